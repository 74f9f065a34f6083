// Expected screens written as the texts they hold: every other cell a blank, every cell in
// one colour pair. Compared cell by cell, so a stray character anywhere is caught.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "console/screen.h"

namespace glx::test {

struct Placed {
  int row, col;
  std::string text;  // UTF-8
};

// `blanks` is the colour pair of the cells no text covers, when it differs from the texts'.
inline Screen golden_screen(const std::vector<Placed>& texts, Colours colours = {7, 1},
                            std::optional<Colours> blanks = std::nullopt) {
  Screen s;
  const Colours clear = blanks.value_or(colours);
  s.set_colours(clear.fg, clear.bg);
  s.clear_screen();
  s.set_colours(colours.fg, colours.bg);
  for (const Placed& p : texts) {
    s.move_cursor(p.row, p.col);
    s.put_chars(to_cp866(p.text));
  }
  return s;
}

// The differences between two screens' cells, one line for each row that differs.
inline std::string screen_diff(const Screen& actual, const Screen& expected) {
  std::string out;
  for (int r = 1; r <= Screen::kRows; ++r) {
    bool same = true;
    for (int c = 1; c <= Screen::kCols; ++c) same = same && actual.at(r, c) == expected.at(r, c);
    if (same) continue;
    out += "row " + std::to_string(r) + "\n  is   [" + cp866_to_utf8(actual.row_text(r)) +
           "]\n  want [" + cp866_to_utf8(expected.row_text(r)) + "]\n";
    if (actual.row_text(r) == expected.row_text(r)) out += "  (colours differ)\n";
  }
  return out;
}

inline const std::string kFooter =
    "           ESC - ВЫХОД В DOS              ENTER - ВЫХОД В МЕНЮ GLANDIAX       ";

inline std::string rule_with(const std::string& title, int col) {
  std::string rule;
  for (int c = 1; c < col; ++c) rule += "─";
  rule += title;
  const int used = col - 1 + static_cast<int>(to_cp866(title).size());
  for (int c = used; c < Screen::kCols; ++c) rule += "─";
  return rule;
}

}  // namespace glx::test
