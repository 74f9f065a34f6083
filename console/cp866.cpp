// The DOS Cyrillic code page: conversion of the program's UTF-8 source texts into screen
// characters, and of screen characters back into Unicode for the terminal.
#include "console/cp866.h"

#include "console/invariant.h"
#include "console/utf8.h"


namespace glx {
namespace {

// Unicode of CP866 characters 128-255, in code order.
constexpr char32_t kHigh[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

}  // namespace

char32_t cp866_to_unicode(uint8_t ch) {
  return ch < 0x80 ? ch : kHigh[ch - 0x80];
}

int unicode_to_cp866(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == u) return 0x80 + i;
  return -1;
}

std::string cp866_to_utf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char c : cp866) append_utf8(out, cp866_to_unicode(static_cast<uint8_t>(c)));
  return out;
}

namespace {

// `strict`: a program text, where malformed UTF-8 or a character outside the code page is
// a programming error; otherwise either shows as '?'.
std::string converted(std::string_view utf8, bool strict) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char c = decode_utf8(utf8, i);
    if (strict) GLX_INVARIANT(c.whole, "malformed UTF-8 in a program text");
    const int ch = c.whole ? unicode_to_cp866(c.code) : -1;
    if (strict) GLX_INVARIANT(ch >= 0, "a program text holds a character outside CP866");
    out += static_cast<char>(ch < 0 ? '?' : ch);
    i += c.size;  // a broken sequence costs one '?' and no byte after it
  }
  return out;
}

}  // namespace

std::string to_cp866(std::string_view utf8) { return converted(utf8, true); }
std::string to_cp866_shown(std::string_view utf8) { return converted(utf8, false); }

}  // namespace glx
