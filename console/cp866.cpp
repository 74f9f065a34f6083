// The DOS Cyrillic code page: conversion of the program's UTF-8 source texts into screen
// characters, and of screen characters back into Unicode for the terminal.
#include "console/cp866.h"

namespace glx {

char32_t cp866_to_unicode(uint8_t ch) {
  return ch < 0x80 ? ch : kCp866High[ch - 0x80];
}

// The letters' short way agrees with the table.
static_assert([] {
  for (int i = 0; i < 128; ++i)
    if (unicode_to_cp866(kCp866High[i]) != 0x80 + i) return false;
  return true;
}());

std::string cp866_to_utf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char c : cp866) append_utf8(out, cp866_to_unicode(static_cast<uint8_t>(c)));
  return out;
}

std::string to_cp866(std::string_view utf8) {
  std::string out(to_cp866_at(utf8, nullptr), '\0');
  to_cp866_at(utf8, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string to_cp866_shown(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char c = decode_utf8(utf8, i);
    const int ch = c.whole ? unicode_to_cp866(c.code) : -1;
    out += static_cast<char>(ch < 0 ? '?' : ch);
    i += c.size;  // a broken sequence costs one '?' and no byte after it
  }
  return out;
}

}  // namespace glx
