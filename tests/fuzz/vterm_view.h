// The fuzzers' terminal: libvterm fed the renderer's bytes, and the checks of what it then
// shows against the screen model. A finding prints what differs and aborts.
#pragma once

#include <vterm.h>

#include <cstdio>
#include <cstdlib>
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

class VtermView : public test::VtermScreen {
 public:
  using VtermScreen::VtermScreen;

  // The whole grid at the top left, cell for cell as it looks, and the cursor. A blank shows
  // only its background, so its foreground is not compared, and an erased cell (character
  // 0 to libvterm) is a blank.
  void expect_shows(const Screen& screen, const Glyphs& glyphs) const {
    constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int r = 1; r <= Screen::kRows; ++r)
      for (int c = 1; c <= Screen::kCols; ++c) {
        const Cell& want = screen.at(r, c);
        const VTermScreenCell got = cell(r, c);
        if (want.colours.fg > 15 || want.colours.bg > 7) finding("a colour outside the palette", r, c);
        const int fg = want.colours.fg < 8 ? kAnsi[want.colours.fg] : 8 + kAnsi[want.colours.fg - 8];
        const uint32_t shown = got.chars[0] ? got.chars[0] : ' ';
        if (shown != glyph_code_point(glyphs[want.ch])) finding("the terminal shows another character", r, c);
        if (want.ch != ' ' && !indexed(got.fg, fg)) finding("the terminal shows another foreground", r, c);
        if (!indexed(got.bg, kAnsi[want.colours.bg])) finding("the terminal shows another background", r, c);
      }
    if (visible() != screen.cursor_visible()) finding("the cursor's visibility differs");
    if (screen.cursor_visible()) {
      const VTermPos pos = cursor();
      if (pos.row + 1 != screen.row() || pos.col + 1 != screen.col())
        finding("the terminal's cursor stands elsewhere", pos.row + 1, pos.col + 1);
    }
  }

 private:
  static bool indexed(const VTermColor& colour, int index) { return has_index(colour, index); }
};

}  // namespace glx::fuzz
