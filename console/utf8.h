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
int utf8_length(uint8_t lead);
// The code point's bits a lead byte of that length carries.
char32_t utf8_lead_bits(uint8_t lead, int length);
inline bool utf8_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The character at `at`: its code point and its length in bytes; `whole` false where the
// bytes there are no whole character (then `size` is 1: the byte to skip).
struct Utf8Char {
  char32_t code = 0;
  size_t size = 1;
  bool whole = false;
};
Utf8Char decode_utf8(std::string_view s, size_t at);

void append_utf8(std::string& out, char32_t code);

}  // namespace glx
