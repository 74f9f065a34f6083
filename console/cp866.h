// The screen's character set, the DOS Cyrillic code page CP866. Program texts are written
// in the source as UTF-8 and converted once: the section tables' by the compiler
// (to_cp866_at), the others with to_cp866 when their tables are built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/invariant.h"
#include "console/palette.h"
#include "console/utf8.h"

namespace glx {

// Unicode of CP866 characters 128-255, in code order.
inline constexpr char32_t kCp866High[128] = {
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

char32_t cp866_to_unicode(uint8_t ch);
// The CP866 code of a Unicode character, or -1 when the code page has none. The letters,
// most of every text, are found without a search (a table's texts are converted by the
// compiler, which counts its steps).
constexpr int unicode_to_cp866(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  if (u >= 0x0410 && u <= 0x043F) return 0x80 + static_cast<int>(u - 0x0410);
  if (u >= 0x0440 && u <= 0x044F) return 0xE0 + static_cast<int>(u - 0x0440);
  for (int i = 0; i < 128; ++i)
    if (kCp866High[i] == u) return 0x80 + i;
  return -1;
}
std::string cp866_to_utf8(std::string_view cp866);
// A program text (the tables, the program's own words): one the code page cannot hold is
// a programming error.
std::string to_cp866(std::string_view utf8);
// The same where the compiler can work it out (a table's texts): the bytes written from
// `out` on, when it is not null, and their count returned. In a constant expression a
// text the code page cannot hold does not compile.
constexpr std::size_t to_cp866_at(std::string_view utf8, unsigned char* out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); ++n) {
    const Utf8Char c = decode_utf8(utf8, i);
    GLX_INVARIANT(c.whole, "malformed UTF-8 in a program text");
    const int ch = unicode_to_cp866(c.code);
    GLX_INVARIANT(ch >= 0, "a program text holds a character outside CP866");
    if (out) out[n] = static_cast<unsigned char>(ch);
    i += c.size;
  }
  return n;
}
// A text from outside the program (a file's name, say) to be shown: what the code page
// cannot hold shows as '?'.
std::string to_cp866_shown(std::string_view utf8);

// The horizontal line of the banners and the menu, and the row it stands on.
inline constexpr char kRuleChar = static_cast<char>(196);
inline constexpr int kRuleRow = 2;
// A whole row of it.
inline std::string rule_line() { return std::string(kScreenCols, kRuleChar); }

}  // namespace glx
