// The key decoder: terminal bytes (UTF-8 or an 8-bit code set) to keys, with the escape
// sequences of xterm-like terminals, rxvt and the Linux console.
#include "console/key_decoder.h"

#include "console/cp866.h"

namespace glx {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxParams = 32;

bool is_param(uint8_t b) { return b >= 0x20 && b <= 0x3F; }   // parameters, intermediates
bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// A key's parameters are digits and semicolons; anything else (a "?" of a device reply,
// a "<" of a mouse report, an intermediate) makes the sequence one we do not know.
bool plain_params(const std::string& params) {
  for (char c : params)
    if (!(c == ';' || (c >= '0' && c <= '9'))) return false;
  return true;
}

int first_param(const std::string& params) {
  int n = 0;
  size_t i = 0;
  for (; i < params.size() && params[i] != ';'; ++i) {
    n = n * 10 + (params[i] - '0');
    if (n > 10000) return -1;
  }
  return i == 0 ? 1 : n;
}

// The final letter shared by CSI and SS3: cursor keys, Home, End and F1-F4.
int letter_scan(uint8_t final) {
  switch (final) {
    case 'A': case 'a': return kScanUp;
    case 'B': case 'b': return kScanDown;
    case 'C': case 'c': return kScanRight;
    case 'D': case 'd': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return kScanF1;
    case 'Q': return kScanF1 + 1;
    case 'R': return kScanF1 + 2;
    case 'S': return kScanF1 + 3;
    default: return -1;
  }
}

// CSI n ~ (rxvt also ends them with ^, $ or @ for Ctrl and Shift).
int tilde_scan(int n) {
  switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPageUp;
    case 6: return kScanPageDown;
    case 11: case 12: case 13: case 14: case 15: return kScanF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return kScanF1 + 5 + (n - 17);
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return -1;
  }
}

int csi_scan(const std::string& params, uint8_t final) {
  if (!plain_params(params)) return -1;
  if (final == '~' || final == '^' || final == '$' || final == '@')
    return tilde_scan(first_param(params));
  // CSI row;col R is also a cursor position report: F1-F4 only with no row, or row 1
  // (xterm's modified F1-F4 are CSI 1;m P-S).
  if (final >= 'P' && final <= 'S' && first_param(params) != 1) return -1;
  // rxvt's Shift+arrows are CSI a-d; with parameters they are something else.
  if (final >= 'a' && final <= 'd' && !params.empty()) return -1;
  return letter_scan(final);
}

void push_scan(int scan, std::vector<Key>& out) {
  if (scan > 0) out.push_back(scan_key(static_cast<uint8_t>(scan)));
}

}  // namespace

KeyDecoder::KeyDecoder(EightBit eight_bit) : eight_bit_(std::move(eight_bit)) {}

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& out) {
  after_cr_ = false;  // CR LF is one Enter only when both come in one read
  for (char c : bytes) feed_byte(static_cast<uint8_t>(c), out);
}

void KeyDecoder::timeout(std::vector<Key>& out) {
  if (state_ == State::kEscape && params_.empty()) out.push_back(char_key(kEscape));
  end_sequence();
  mouse_left_ = 0;
  utf8_left_ = 0;
  utf8_drop_ = false;
}

bool KeyDecoder::pending() const { return state_ != State::kGround || utf8_left_ > 0; }

void KeyDecoder::feed_byte(uint8_t b, std::vector<Key>& out) {
  const bool lf_after_cr = after_cr_ && b == '\n';
  after_cr_ = state_ == State::kGround && b == '\r';
  switch (state_) {
    case State::kGround:
      if (!lf_after_cr) plain_byte(b, out);
      return;
    case State::kEscape:
      escape_byte(b, out);
      return;
    case State::kCsi:
      csi_byte(b, out);
      return;
    case State::kSs3:
      ss3_byte(b, out);
      return;
    case State::kLinuxF:
      if (b >= 'A' && b <= 'E') {
        push_scan(kScanF1 + (b - 'A'), out);
        end_sequence();
      } else if (b >= 0x20 && b <= 0x7E) {
        end_sequence();
      } else {
        end_sequence();
        plain_byte(b, out);
      }
      return;
    case State::kString:
      if (b == 0x07) end_sequence();
      else if (b == kEsc) state_ = State::kStringEsc;
      return;
    case State::kStringEsc:
      if (b == '\\') {
        end_sequence();
      } else {
        // An ESC that is not the string terminator ends the string and starts anew.
        state_ = State::kEscape;
        escape_byte(b, out);
      }
      return;
    case State::kMouse:
      if (--mouse_left_ == 0) end_sequence();
      return;
  }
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
    case kEsc: state_ = State::kEscape; return;
    case '\r': case '\n': out.push_back(char_key(kEnter)); return;
    case 0x7F: case 0x08: out.push_back(char_key(kBackspace)); return;
    case 0x00: return;  // Ctrl+Space: code 0 would read as the start of a two-byte key
    default: out.push_back(char_key(b)); return;
  }
}

void KeyDecoder::escape_byte(uint8_t b, std::vector<Key>& out) {
  if (!params_.empty()) {  // ESC and intermediates: waiting for the final byte
    if (is_param(b) && b < 0x30) {
      if (params_.size() < kMaxParams) params_ += static_cast<char>(b);
    } else if (b >= 0x30 && b <= 0x7E) {
      end_sequence();
    } else {
      end_sequence();
      plain_byte(b, out);
    }
    return;
  }
  switch (b) {
    case '[': state_ = State::kCsi; return;
    case 'O': state_ = State::kSs3; return;
    case ']': case 'P': case '_': case '^': case 'X': state_ = State::kString; return;
    case kEsc:
      // The first ESC had nothing after it that belongs to it: Escape, then a new start.
      out.push_back(char_key(kEscape));
      return;
    default: break;
  }
  if (b >= 0x20 && b <= 0x2F) {
    params_ += static_cast<char>(b);
  } else if (b >= 0x80) {
    // Alt with a non-ASCII character: neither the ESC nor the character is a key.
    end_sequence();
    if (!eight_bit_) {
      feed_utf8(b, out);
      utf8_drop_ = utf8_left_ > 0;
    }
  } else {
    // Alt with an ASCII key, or a two-byte escape sequence: no key.
    end_sequence();
  }
}

void KeyDecoder::csi_byte(uint8_t b, std::vector<Key>& out) {
  if (params_.empty() && b == '[') {
    state_ = State::kLinuxF;
  } else if (params_.empty() && b == 'M') {
    // An X10 mouse report: three raw bytes of button and position follow.
    state_ = State::kMouse;
    mouse_left_ = 3;
  } else if (is_param(b)) {
    // An overlong sequence is no key; marking it private keeps it unknown to the end.
    if (params_.size() < kMaxParams) params_ += static_cast<char>(b);
    else params_[0] = '?';
  } else if (is_final(b)) {
    push_scan(csi_scan(params_, b), out);
    end_sequence();
  } else {
    end_sequence();
    plain_byte(b, out);
  }
}

void KeyDecoder::ss3_byte(uint8_t b, std::vector<Key>& out) {
  if (is_param(b)) {
    if (params_.size() < kMaxParams) params_ += static_cast<char>(b);
    return;
  }
  if (!is_final(b)) {
    end_sequence();
    plain_byte(b, out);
    return;
  }
  if (plain_params(params_)) {
    // The keypad in application mode: Enter, the operators and the digits.
    static constexpr char kKeypad[] = "*+,-./0123456789";
    if (b == 'M') out.push_back(char_key(kEnter));
    else if (b == 'X') out.push_back(char_key('='));
    else if (b >= 'j' && b <= 'y') out.push_back(char_key(static_cast<uint8_t>(kKeypad[b - 'j'])));
    else push_scan(letter_scan(b), out);
  }
  end_sequence();
}

void KeyDecoder::feed_utf8(uint8_t b, std::vector<Key>& out) {
  if (utf8_left_ > 0 && (b & 0xC0) == 0x80) {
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
  if (b >= 0xC2 && b <= 0xDF) {
    utf8_ = b & 0x1F;
    utf8_left_ = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8_ = b & 0x0F;
    utf8_left_ = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8_ = b & 0x07;
    utf8_left_ = 3;
  } else {
    utf8_left_ = 0;
  }
}

}  // namespace glx
