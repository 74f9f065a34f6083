// Fuzzes the key decoder: terminal bytes in UTF-8 or one of the 8-bit code sets, split into
// random reads, with and without the Escape delay running out between them. The keys must
// not depend on how the bytes were split, a delay must leave nothing pending, and every key
// must be one the console knows; printable UTF-8 must give the keys glibc's own decoder
// finds in it.
// Input: one byte choosing the code set, one choosing how the reads fall, one choosing where
// the delays fall,
// then the terminal's bytes.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp866.h"
#include "console/key_decoder.h"
#include "terminal/encoding.h"

namespace glx {
namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// The code sets a terminal may use, their 8-bit maps made once through iconv.
const std::vector<KeyDecoder::EightBit>& code_sets() {
  static const std::vector<KeyDecoder::EightBit> sets = [] {
    std::vector<KeyDecoder::EightBit> s{KeyDecoder::EightBit{}};  // UTF-8
    for (const char* name : {"KOI8-R", "CP1251", "CP866", "ISO-8859-5"}) {
      KeyDecoder::EightBit map = TerminalEncoding(name).eight_bit();
      if (!map) finding("an 8-bit code set came out as UTF-8");
      s.push_back(std::move(map));
    }
    return s;
  }();
  return sets;
}

// A small generator of where reads end.
struct Splitter {
  uint64_t state;
  uint64_t next() {
    state += 0x9E3779B97F4A7C15u;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
};

// Where the bytes are cut into reads: never between a CR and its LF, which are one Enter
// only within one read.
std::vector<size_t> cuts(std::string_view bytes, uint8_t pattern) {
  std::vector<size_t> at;
  Splitter split{pattern};
  const uint64_t every = 1 + pattern % 7;
  for (size_t i = 1; i < bytes.size(); ++i) {
    if (bytes[i - 1] == '\r' && bytes[i] == '\n') continue;
    if (split.next() % every == 0) at.push_back(i);
  }
  return at;
}

bool known_scan(uint8_t scan) {
  return (scan >= kScanF1 && scan <= kScanF1 + 9) || scan == kScanHome || scan == kScanUp ||
         scan == kScanPageUp || scan == kScanLeft || scan == kScanRight || scan == kScanEnd ||
         scan == kScanDown || scan == kScanPageDown || scan == kScanInsert ||
         scan == kScanDelete || scan == kScanF11 || scan == kScanF12;
}

// The code points of `bytes` by glibc's own UTF-8 decoder, a decoder independent of ours;
// false when they are not valid UTF-8 throughout.
bool code_points(std::string_view bytes, std::u32string& out) {
  static const iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) finding("no UTF-8 decoder in iconv");
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(bytes);
  std::string wide(bytes.size() * 4 + 4, '\0');
  char* src = in.data();
  size_t src_left = in.size();
  char* dst = wide.data();
  size_t dst_left = wide.size();
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1) || src_left != 0)
    return false;
  const size_t n = (wide.size() - dst_left) / 4;
  out.clear();
  for (size_t i = 0; i < n; ++i) {
    const auto* b = reinterpret_cast<const unsigned char*>(wide.data() + 4 * i);
    out.push_back(static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24));
  }
  return true;
}

// Printable text: no control character, C0, DEL or C1, so no sequence and no editing key.
bool printable(char32_t u) { return u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0); }

// The keys printable UTF-8 text must give: each ASCII character as itself, each other
// character as its code in the screen's code page, one the code page lacks as nothing.
std::vector<Key> printable_keys(const std::u32string& text) {
  std::vector<Key> keys;
  for (char32_t u : text) {
    if (u < 0x80) keys.push_back(char_key(static_cast<uint8_t>(u)));
    else if (const int code = unicode_to_cp866(u); code >= 0x80)
      keys.push_back(char_key(static_cast<uint8_t>(code)));
  }
  return keys;
}

// The bytes fed whole, then the delay over.
std::vector<Key> whole(const KeyDecoder::EightBit& set, std::string_view bytes) {
  KeyDecoder decoder(set);
  std::vector<Key> keys;
  decoder.feed(bytes, keys);
  decoder.timeout(keys);
  if (decoder.pending()) finding("something pending after the delay");
  return keys;
}

}  // namespace
}  // namespace glx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glx;
  if (size < 3) return 0;
  const auto& sets = code_sets();
  const KeyDecoder::EightBit& set = sets[data[0] % sets.size()];
  const uint8_t read_pattern = data[1];
  const uint8_t delay_pattern = data[2];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);

  const std::vector<Key> expected = whole(set, bytes);
  for (const Key& key : expected) {
    if (key.kind == Key::Kind::kNone) finding("an empty key");
    if (key.kind == Key::Kind::kChar && key.code == 0) finding("a character key of code 0");
    if (key.kind == Key::Kind::kScan && !known_scan(key.code)) finding("a scan code the console does not know");
  }

  // Printable UTF-8 gives the keys an independent decoder finds in it.
  std::u32string text;
  if (data[0] % sets.size() == 0 && code_points(bytes, text)) {
    bool all_printable = true;
    for (char32_t u : text) all_printable = all_printable && printable(u);
    if (all_printable && expected != printable_keys(text))
      finding("printable UTF-8 decoded otherwise than by iconv");
  }

  // The same bytes in random reads give the same keys.
  const std::vector<size_t> at = cuts(bytes, read_pattern);
  {
    KeyDecoder decoder(set);
    std::vector<Key> keys;
    size_t from = 0;
    for (size_t cut : at) {
      decoder.feed(bytes.substr(from, cut - from), keys);
      from = cut;
    }
    decoder.feed(bytes.substr(from), keys);
    decoder.timeout(keys);
    if (keys != expected) finding("the keys depend on how the bytes were split");
  }

  // The delay running out after some of the reads: each stretch between two delays decodes
  // as if it came alone, nothing is pending after a delay, and a delay that falls outside
  // every sequence changes nothing.
  {
    KeyDecoder decoder(set);
    std::vector<Key> keys;
    std::vector<Key> stretches;
    bool inside_sequence = false;
    Splitter delays{delay_pattern};
    size_t from = 0;
    size_t stretch = 0;
    for (size_t i = 0; i <= at.size(); ++i) {
      const size_t cut = i < at.size() ? at[i] : bytes.size();
      decoder.feed(bytes.substr(from, cut - from), keys);
      from = cut;
      if (i < at.size() && delays.next() % 4 != 0) continue;
      inside_sequence = inside_sequence || decoder.pending();
      decoder.timeout(keys);
      if (decoder.pending()) finding("something pending after the delay");
      const std::vector<Key> alone = whole(set, bytes.substr(stretch, cut - stretch));
      stretches.insert(stretches.end(), alone.begin(), alone.end());
      stretch = cut;
    }
    if (keys != stretches) finding("a stretch between delays decodes otherwise than alone");
    if (!inside_sequence && keys != expected) finding("a delay between keys changed the keys");
  }
  return 0;
}
