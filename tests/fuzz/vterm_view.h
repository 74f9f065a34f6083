// The fuzzers' terminal: libvterm fed the renderer's bytes, and the checks of what it then
// shows against the screen model. A finding prints what differs and aborts.
#pragma once

#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/renderer.h"
#include "console/screen.h"
#include "tests/support/vterm_screen.h"

namespace glx::fuzz {

[[noreturn]] inline void finding(const char* what, int row = 0, int col = 0) {
  std::fprintf(stderr, "finding: %s (row %d, column %d)\n", what, row, col);
  std::abort();
}

// The code point a glyph shows: its first UTF-8 character.
inline uint32_t glyph_code_point(const std::string& bytes) {
  const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
  if (bytes.empty()) return 0;
  if (b(0) < 0x80) return b(0);
  if (b(0) < 0xE0 && bytes.size() >= 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (b(0) < 0xF0 && bytes.size() >= 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return 0;
}

// Where the grid stands in a window of `rows` x `cols` (0: not known, taken as large
// enough), as the user is told it: none in a window too small for it; in one row short,
// rows 2-25 while row 25 holds a character or the cursor, else rows 1-24; centred in a
// larger one, the odd row or column of the margins below and right. Worked out here from
// that rule alone, never from the renderer's own layout, so that the two cannot share a
// fault.
struct Placement {
  int first_row;  // the first screen row in view
  int rows;       // screen rows in view
  int top;        // window rows above the grid
  int left;       // window columns left of it
};

inline std::optional<Placement> placement(const Screen& screen, int rows, int cols) {
  if ((rows > 0 && rows < Screen::kRows - 1) || (cols > 0 && cols < Screen::kCols)) return std::nullopt;
  Placement p{1, Screen::kRows, 0, 0};
  if (rows == Screen::kRows - 1) {
    p.rows = Screen::kRows - 1;
    bool row_25 = screen.row() == Screen::kRows;
    for (int c = 1; c <= Screen::kCols; ++c) row_25 = row_25 || screen.at(Screen::kRows, c).ch != ' ';
    if (row_25) p.first_row = 2;
  }
  if (rows > Screen::kRows) p.top = (rows - Screen::kRows) / 2;
  if (cols > Screen::kCols) p.left = (cols - Screen::kCols) / 2;
  return p;
}

class VtermView : public test::VtermScreen {
 public:
  using VtermScreen::VtermScreen;

  // The screen rows in view where `at` puts them, cell for cell as they look, every other
  // cell of the terminal a blank on black, and the cursor. A blank shows only its
  // background, so its foreground is not compared, and an erased cell (character 0 to
  // libvterm) is a blank.
  void expect_shows(const Screen& screen, const Glyphs& glyphs, const Placement& at) const {
    constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int tr = 1; tr <= rows(); ++tr)
      for (int tc = 1; tc <= cols(); ++tc) {
        const int r = tr - at.top + at.first_row - 1;
        const int c = tc - at.left;
        const VTermScreenCell got = cell(tr, tc);
        const uint32_t shown = got.chars[0] ? got.chars[0] : ' ';
        if (r < at.first_row || r >= at.first_row + at.rows || c < 1 || c > Screen::kCols) {
          if (shown != ' ' || !indexed(got.bg, 0)) finding("the margin around the grid is not blank black", tr, tc);
          continue;
        }
        const Cell& want = screen.at(r, c);
        if (want.colours.fg > 15 || want.colours.bg > 7) finding("a colour outside the palette", r, c);
        const int fg = want.colours.fg < 8 ? kAnsi[want.colours.fg] : 8 + kAnsi[want.colours.fg - 8];
        if (shown != glyph_code_point(glyphs[want.ch])) finding("the terminal shows another character", tr, tc);
        if (want.ch != ' ' && !indexed(got.fg, fg)) finding("the terminal shows another foreground", tr, tc);
        if (!indexed(got.bg, kAnsi[want.colours.bg])) finding("the terminal shows another background", tr, tc);
      }
    if (visible() != screen.cursor_visible()) finding("the cursor's visibility differs");
    if (screen.cursor_visible()) {
      // A cursor on a row out of view stands on the nearest row in view.
      const int r = std::clamp(screen.row(), at.first_row, at.first_row + at.rows - 1);
      const VTermPos pos = cursor();
      if (pos.row + 1 != at.top + r - at.first_row + 1 || pos.col + 1 != at.left + screen.col())
        finding("the terminal's cursor stands elsewhere", pos.row + 1, pos.col + 1);
    }
  }
 private:
  static bool indexed(const VTermColor& colour, int index) { return has_index(colour, index); }
};

}  // namespace glx::fuzz
