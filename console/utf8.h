// UTF-8 both ways, for every part of the program that reads or writes it: the screen's
// texts, the page's key names and the terminal's input, read a byte at a time. Only the
// well-formed leads count (C2-DF, E0-EF, F0-F4), so an overlong or stray byte is no
// character's start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace glx {

// How many bytes a character that begins with `lead` takes: 1 to 4; 0 for a byte no
// character begins with (a continuation, C0, C1, F5-FF).
constexpr int utf8_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}
// The code point's bits a lead byte of that length carries.
constexpr char32_t utf8_lead_bits(uint8_t lead, int length) {
  constexpr uint8_t kMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  return lead & kMask[length];
}
constexpr bool utf8_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The character at `at`: its code point and its length in bytes; `whole` false where the
// bytes there are no whole character (then `size` is 1: the byte to skip).
struct Utf8Char {
  char32_t code = 0;
  size_t size = 1;
  bool whole = false;
};
constexpr Utf8Char decode_utf8(std::string_view s, size_t at) {
  const auto lead = static_cast<uint8_t>(s[at]);
  const int length = utf8_length(lead);
  if (length == 0 || at + static_cast<size_t>(length) > s.size()) return {};
  char32_t code = utf8_lead_bits(lead, length);
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<uint8_t>(s[at + static_cast<size_t>(k)]);
    if (!utf8_continuation(b)) return {};
    code = (code << 6) | (b & 0x3F);
  }
  return {code, static_cast<size_t>(length), true};
}

void append_utf8(std::string& out, char32_t code);

}  // namespace glx
