// The screen's character set, the DOS Cyrillic code page CP866. Program texts are written
// in the source as UTF-8 and converted with to_cp866 once, when the tables are built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/palette.h"

namespace glx {

char32_t cp866_to_unicode(uint8_t ch);
// The CP866 code of a Unicode character, or -1 when the code page has none.
int unicode_to_cp866(char32_t u);
std::string cp866_to_utf8(std::string_view cp866);
// A program text (the tables, the program's own words): one the code page cannot hold is
// a programming error.
std::string to_cp866(std::string_view utf8);
// A text from outside the program (a file's name, say) to be shown: what the code page
// cannot hold shows as '?'.
std::string to_cp866_shown(std::string_view utf8);

// The horizontal line of the banners and the menu, and the row it stands on.
inline constexpr char kRuleChar = static_cast<char>(196);
inline constexpr int kRuleRow = 2;
// A whole row of it.
inline std::string rule_line() { return std::string(kScreenCols, kRuleChar); }

}  // namespace glx
