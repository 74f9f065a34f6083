// The key decoder: terminal bytes (UTF-8 or an 8-bit code set) to keys. The escape
// sequences of xterm-like terminals, rxvt and the Linux console are parsed by a table of
// byte ranges and next states, and named keys are looked up in a table of sequences.
#include "console/key_decoder.h"

#include "console/cp866.h"
#include "console/utf8.h"

namespace glx {
namespace {

constexpr size_t kMaxParams = 32;

// A sequence as it names its key: the introducer ("[" for CSI, "O" for SS3, "[[" for the
// Linux console's function keys), the number of a "~" key, and the final byte. Modifiers
// are not part of the name: the program reads Ctrl+Right as Right.
struct SequenceKey {
  std::string_view name;
  Key key;
};

constexpr Key sk(ScanCode scan) { return scan_key(scan); }
constexpr Key fk(int n) { return scan_key(static_cast<uint8_t>(kScanF1 + n - 1)); }

constexpr SequenceKey kSequences[] = {
    // cursor keys, Home and End: xterm's CSI and SS3 forms, rxvt's Shift (CSI a-d) and
    // Ctrl (SS3 a-d)
    {"[A", sk(kScanUp)}, {"[B", sk(kScanDown)}, {"[C", sk(kScanRight)}, {"[D", sk(kScanLeft)},
    {"[H", sk(kScanHome)}, {"[F", sk(kScanEnd)},
    {"OA", sk(kScanUp)}, {"OB", sk(kScanDown)}, {"OC", sk(kScanRight)}, {"OD", sk(kScanLeft)},
    {"OH", sk(kScanHome)}, {"OF", sk(kScanEnd)},
    {"[a", sk(kScanUp)}, {"[b", sk(kScanDown)}, {"[c", sk(kScanRight)}, {"[d", sk(kScanLeft)},
    {"Oa", sk(kScanUp)}, {"Ob", sk(kScanDown)}, {"Oc", sk(kScanRight)}, {"Od", sk(kScanLeft)},
    // F1-F4: xterm's SS3, and its modified CSI 1;m P-S
    {"OP", fk(1)}, {"OQ", fk(2)}, {"OR", fk(3)}, {"OS", fk(4)},
    {"[P", fk(1)}, {"[Q", fk(2)}, {"[R", fk(3)}, {"[S", fk(4)},
    // the "~" keys of the VT220, xterm, rxvt and the Linux console
    {"[1~", sk(kScanHome)}, {"[7~", sk(kScanHome)}, {"[4~", sk(kScanEnd)}, {"[8~", sk(kScanEnd)},
    {"[2~", sk(kScanInsert)}, {"[3~", sk(kScanDelete)},
    {"[5~", sk(kScanPageUp)}, {"[6~", sk(kScanPageDown)},
    {"[11~", fk(1)}, {"[12~", fk(2)}, {"[13~", fk(3)}, {"[14~", fk(4)}, {"[15~", fk(5)},
    {"[17~", fk(6)}, {"[18~", fk(7)}, {"[19~", fk(8)}, {"[20~", fk(9)}, {"[21~", fk(10)},
    {"[23~", sk(kScanF11)}, {"[24~", sk(kScanF12)},
    // the Linux console's F1-F5
    {"[[A", fk(1)}, {"[[B", fk(2)}, {"[[C", fk(3)}, {"[[D", fk(4)}, {"[[E", fk(5)},
    // the keypad in application mode: Enter, "=", the operators and the digits
    {"OM", kEnterKey}, {"OX", char_key('=')},
    {"Oj", char_key('*')}, {"Ok", char_key('+')}, {"Ol", char_key(',')}, {"Om", char_key('-')},
    {"On", char_key('.')}, {"Oo", char_key('/')},
    {"Op", char_key('0')}, {"Oq", char_key('1')}, {"Or", char_key('2')}, {"Os", char_key('3')},
    {"Ot", char_key('4')}, {"Ou", char_key('5')}, {"Ov", char_key('6')}, {"Ow", char_key('7')},
    {"Ox", char_key('8')}, {"Oy", char_key('9')},
};

bool is_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The name a finished sequence looks its key up by; empty for one that names no key. Only
// digits and one semicolon make a key's parameters: a "?" of a device reply, a "<" of a
// mouse report or an intermediate make a sequence no key.
std::string sequence_name(std::string_view intro, std::string_view params, uint8_t final) {
  const size_t semicolon = params.find(';');
  std::string_view number = params.substr(0, semicolon);
  const std::string_view modifier =
      semicolon == std::string_view::npos ? std::string_view() : params.substr(semicolon + 1);
  if (!is_digits(number) || !is_digits(modifier)) return {};
  while (number.size() > 1 && number[0] == '0') number.remove_prefix(1);

  std::string name(intro);
  if (intro == "[") {
    // rxvt ends its "~" keys with "^" for Ctrl, "$" for Shift and "@" for both.
    if (final == '~' || final == '^' || final == '$' || final == '@') {
      if (number.empty()) return {};
      return name.append(number) += '~';
    }
    // CSI row;col R is also a cursor position report: F1-F4 take no number but xterm's 1.
    if (final >= 'P' && final <= 'S' && !number.empty() && number != "1") return {};
    // rxvt's Shift+arrows have no parameters; CSI n a-d is something else.
    if (final >= 'a' && final <= 'd' && !params.empty()) return {};
  }
  // Every other number is a modifier, as in xterm's older CSI 5C and SS3 2P.
  return name += static_cast<char>(final);
}

Key sequence_key(std::string_view intro, std::string_view params, uint8_t final) {
  const std::string name = sequence_name(intro, params, final);
  for (const auto& s : kSequences)
    if (s.name == name) return s.key;
  return kNoKey;
}

}  // namespace

// One state's transitions, as ranges of bytes; a later range overrides an earlier one.
struct KeyDecoder::Range {
  uint8_t first, last;
  Act act;
  State next;
};

const KeyDecoder::Table& KeyDecoder::table() {
  using S = State;
  using A = Act;
  // What ends any sequence but a string: a control byte, ESC, DEL or a non-ASCII byte
  // cannot continue it, so the sequence is dropped and the byte taken anew.
  constexpr Range kBreak = {0x00, 0xFF, A::kReplay, S::kGround};
  // The ranges of each state, in the order of State.
  static const std::vector<Range> kRanges[kStates] = {
      // kGround: text, control keys, UTF-8; ESC starts a sequence
      {{0x00, 0xFF, A::kPlain, S::kGround}, {0x1B, 0x1B, A::kStart, S::kEscape}},
      // kEscape: Alt with a key (no key), or the start of a sequence
      {{0x00, 0x7F, A::kIgnore, S::kGround},
       {0x1B, 0x1B, A::kEscapeKey, S::kEscape},
       {0x20, 0x2F, A::kCollect, S::kEscInter},
       {'[', '[', A::kIgnore, S::kCsi},
       {'O', 'O', A::kIgnore, S::kSs3},
       {']', ']', A::kIgnore, S::kString}, {'P', 'P', A::kIgnore, S::kString},
       {'_', '_', A::kIgnore, S::kString}, {'^', '^', A::kIgnore, S::kString},
       {'X', 'X', A::kIgnore, S::kString},
       {0x80, 0xFF, A::kAltHigh, S::kGround}},
      // kEscInter
      {kBreak, {0x20, 0x2F, A::kCollect, S::kEscInter}, {0x30, 0x7E, A::kIgnore, S::kGround}},
      // kCsi
      {kBreak,
       {0x20, 0x2F, A::kCollect, S::kCsiInter},
       {0x30, 0x39, A::kCollect, S::kCsiNumber},
       {0x3A, 0x3F, A::kCollect, S::kCsiParam},
       {0x40, 0x7E, A::kFinal, S::kGround},
       {'[', '[', A::kIgnore, S::kLinuxF},
       {'M', 'M', A::kMouse, S::kMouse}},
      // kCsiNumber
      {kBreak,
       {0x20, 0x2F, A::kCollect, S::kCsiInter},
       {'$', '$', A::kFinal, S::kGround},
       {0x30, 0x39, A::kCollect, S::kCsiNumber},
       {0x3A, 0x3F, A::kCollect, S::kCsiParam},
       {0x40, 0x7E, A::kFinal, S::kGround}},
      // kCsiParam
      {kBreak,
       {0x20, 0x2F, A::kCollect, S::kCsiInter},
       {0x30, 0x3F, A::kCollect, S::kCsiParam},
       {0x40, 0x7E, A::kFinal, S::kGround}},
      // kCsiInter: a parameter after an intermediate breaks the sequence
      {kBreak, {0x20, 0x2F, A::kCollect, S::kCsiInter}, {0x40, 0x7E, A::kFinal, S::kGround}},
      // kLinuxF: F1-F5 as A-E; anything else is taken anew
      {kBreak, {'A', 'E', A::kFinal, S::kGround}},
      // kSs3
      {kBreak,
       {0x20, 0x2F, A::kCollect, S::kSs3Inter},
       {0x30, 0x3F, A::kCollect, S::kSs3},
       {0x40, 0x7E, A::kFinal, S::kGround}},
      // kSs3Inter
      {kBreak, {0x20, 0x2F, A::kCollect, S::kSs3Inter}, {0x40, 0x7E, A::kFinal, S::kGround}},
      // kString: swallowed up to BEL, or ESC and its backslash
      {{0x00, 0xFF, A::kIgnore, S::kString},
       {0x07, 0x07, A::kIgnore, S::kGround},
       {0x1B, 0x1B, A::kIgnore, S::kStringEsc}},
      // kStringEsc: an ESC that is not the terminator ends the string and starts anew
      {{0x00, 0xFF, A::kReplay, S::kEscape}, {'\\', '\\', A::kIgnore, S::kGround}},
      // kMouse: three raw bytes, whatever they are
      {{0x00, 0xFF, A::kMouse, S::kMouse}},
  };
  static const Table kTable = [] {
    Table t{};
    for (int s = 0; s < kStates; ++s)
      for (const Range& r : kRanges[s])
        for (int b = r.first; b <= r.last; ++b) t[s][b] = Transition{r.act, r.next};
    return t;
  }();
  return kTable;
}

KeyDecoder::KeyDecoder(EightBit eight_bit) : eight_bit_(std::move(eight_bit)) {}

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
  after_cr_ = false;  // CR LF is one Enter only when both come in one read
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    const bool lf_after_cr = after_cr_ && b == '\n';
    after_cr_ = false;
    feed_byte(b, lf_after_cr, out);
  }
}

void KeyDecoder::timeout(std::vector<Key>& out) {
  if (state_ == State::kEscape) out.push_back(kEscapeKey);
  state_ = State::kGround;
  params_.clear();
  mouse_left_ = 0;
  utf8_left_ = 0;
  utf8_drop_ = false;
}

bool KeyDecoder::pending() const { return state_ != State::kGround || utf8_left_ > 0; }

void KeyDecoder::feed_byte(uint8_t b, bool lf_after_cr, std::vector<Key>& out) {
  const State from = state_;
  const Transition t = table()[static_cast<int>(from)][b];
  state_ = t.next;
  switch (t.act) {
    case Act::kPlain:
      if (!lf_after_cr) plain_byte(b, out);
      break;
    case Act::kStart:
      // An ESC ends any UTF-8 character under way: that one was broken.
      utf8_left_ = 0;
      utf8_drop_ = false;
      break;
    case Act::kIgnore:
      break;
    case Act::kCollect:
      collect(b);
      break;
    case Act::kFinal:
      final_byte(from, b, out);
      break;
    case Act::kEscapeKey:
      // The first ESC had nothing after it that belongs to it: Escape, then a new start.
      out.push_back(kEscapeKey);
      break;
    case Act::kAltHigh:
      // Alt with a non-ASCII character: neither the ESC nor the character is a key.
      if (!eight_bit_) {
        feed_utf8(b, out);
        utf8_drop_ = utf8_left_ > 0;
      }
      break;
    case Act::kReplay:
      params_.clear();
      feed_byte(b, lf_after_cr, out);
      return;
    case Act::kMouse:
      // An X10 mouse report: three raw bytes of button and position follow the M.
      if (from != State::kMouse) mouse_left_ = 3;
      else if (--mouse_left_ == 0) state_ = State::kGround;
      break;
  }
  if (state_ == State::kGround || state_ == State::kEscape) params_.clear();
}

void KeyDecoder::collect(uint8_t b) {
  // An overlong sequence is no key; marking it private keeps it unknown to the end.
  if (params_.size() < kMaxParams) params_ += static_cast<char>(b);
  else params_[0] = '?';
}

void KeyDecoder::final_byte(State from, uint8_t b, std::vector<Key>& out) {
  std::string_view intro = "[";
  if (from == State::kSs3 || from == State::kSs3Inter) intro = "O";
  else if (from == State::kLinuxF) intro = "[[";
  const Key key = sequence_key(intro, params_, b);
  if (key != kNoKey) out.push_back(key);
}

void KeyDecoder::plain_byte(uint8_t b, std::vector<Key>& out) {
  if (b >= 0x80) {
    if (eight_bit_) {
      const int code = eight_bit_(b);
      if (code > 0 && code < 256) out.push_back(char_key(static_cast<uint8_t>(code)));
    } else {
      feed_utf8(b, out);
    }
    return;
  }
  // An ASCII byte ends any UTF-8 character under way: that one was broken.
  utf8_left_ = 0;
  utf8_drop_ = false;
  switch (b) {
    case '\r': out.push_back(kEnterKey); after_cr_ = true; return;
    case '\n': out.push_back(kEnterKey); return;
    case 0x7F: case 0x08: out.push_back(kBackspaceKey); return;
    case 0x00: return;  // Ctrl+Space: code 0 would read as the start of a two-byte key
    default: out.push_back(char_key(b)); return;
  }
}

void KeyDecoder::feed_utf8(uint8_t b, std::vector<Key>& out) {
  if (utf8_left_ > 0 && utf8_continuation(b)) {
    utf8_ = (utf8_ << 6) | (b & 0x3F);
    if (--utf8_left_ > 0) return;
    const bool drop = utf8_drop_;
    utf8_drop_ = false;
    const int code = utf8_ >= 0x80 ? unicode_to_cp866(utf8_) : -1;
    if (!drop && code >= 128) out.push_back(char_key(static_cast<uint8_t>(code)));
    return;
  }
  // A lead byte (any partial character before it was broken), or a stray byte.
  utf8_drop_ = false;
  const int length = utf8_length(b);
  utf8_left_ = length > 1 ? length - 1 : 0;
  if (utf8_left_) utf8_ = utf8_lead_bits(b, length);
}

}  // namespace glx
