// The renderer: knows what the terminal shows (a copy of the cells in view, the pen, the
// cursor) and turns a screen model into the shortest escape codes it finds that change only
// what a viewer would see differ. Pure: it builds bytes and writes none; the terminal owns
// the writing and its lock. It holds no text of its own: glyphs and the notice are given.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/screen.h"

namespace glx {

// The least window the screen can be read in: one row short shows 24 of the 25 rows (the
// ones that hold the cursor and what is written on row 25); smaller, the renderer shows its
// notice instead. A size not known (0) is taken as large enough. The terminal drops typed
// keys while the notice shows: nothing of the screen they would act on can be seen.
inline constexpr int kLeastRows = kScreenRows - 1;
inline constexpr int kLeastCols = kScreenCols;
constexpr bool window_too_small(int rows, int cols) {
  return (rows > 0 && rows < kLeastRows) || (cols > 0 && cols < kLeastCols);
}

// The bytes that show each CP866 character on the terminal (UTF-8, or an 8-bit code set).
using Glyphs = std::array<std::string, 256>;
// The too-small notice: its lines, CP866, for a terminal of rows x cols.
using NoticeLines = std::function<std::vector<std::string>(int rows, int cols)>;

// A line of the margin under the grid, one cell for each of the grid's columns: drawn
// under it where the window has a row to spare below it (more than 25 rows, at least 80
// columns), never over a cell of the grid, and nowhere in a window of 25 rows or fewer.
// Not part of any screen: what a front end says beside the program's own screens. Blank
// cells are the margin's black.
using MarginLine = std::array<Cell, kScreenCols>;
inline constexpr Cell kMarginBlank{' ', Colours{7, 0}};
inline MarginLine blank_margin() {
  MarginLine line;
  line.fill(kMarginBlank);
  return line;
}

// Where the grid stands on a terminal: the screen rows in view and the margins around them.
struct Viewport {
  int first_row = 1;  // the first screen row in view
  int rows = 25;      // screen rows in view: 25, or 24 on a terminal one row short
  int top = 0;        // terminal rows above the grid
  int left = 0;       // terminal columns left of it
  bool operator==(const Viewport&) const = default;
};

class Renderer {
 public:
  Renderer(const Glyphs& glyphs, NoticeLines notice);  // keeps a reference to glyphs

  // The bytes that bring a terminal of `rows` x `cols` (0: not known, taken as large
  // enough) from what it shows to `screen`. Empty when nothing visible changed. A terminal
  // of 24 rows shows 24 of the 25; a larger one shows the grid centred on black; a smaller
  // one gets the notice instead, once per size. `margin` goes under the grid where there
  // is a row for it; the margin line shown is tracked as the cells are.
  std::string frame(const Screen& screen, int rows, int cols);
  std::string frame(const Screen& screen, int rows, int cols, const MarginLine& margin);
  // What the terminal shows is no longer known (a resize, a resume, a reset): the next
  // frame clears it and paints every cell.
  void invalidate() { shows_ = Shows::kUnknown; }

  // Where a screen position stands on the terminal under the last frame, terminal rows
  // and columns from 1; a row out of view is taken to the nearest row in view. Unmapped
  // while the grid is not shown. For a front end that places the cursor itself.
  struct Place {
    int row;
    int col;
  };
  Place place(int row, int col) const;

 private:
  enum class Shows { kUnknown, kNotice, kGrid };
  // What the terminal shows, as far as it is known: the cells in view (by screen
  // position), the pen, and the cursor in terminal coordinates (0: not known).
  struct Tty {
    std::array<Cell, Screen::kRows * Screen::kCols> cells{};
    MarginLine margin{};  // the line under the grid, where there is one
    Colours pen{};
    int row = 0;
    int col = 0;  // 0 with a known row: somewhere on that row
  };
  // The terminal's size as the frame was given it, with the viewport on it.
  struct Layout {
    int rows = 0;
    int cols = 0;
    Viewport view;
    bool operator==(const Layout&) const = default;
  };
  class Painter;

  static Layout layout_for(const Screen& screen, int rows, int cols);
  static Place map(const Viewport& view, int row, int col);
  // The terminal row under the grid, or 0 where the window has none to spare.
  static int margin_row(const Layout& layout);
  std::string paint_margin(const MarginLine& margin, int& changed);
  std::string notice(int rows, int cols);

  const Glyphs& glyphs_;
  NoticeLines notice_;
  Shows shows_ = Shows::kUnknown;
  int notice_rows_ = 0;
  int notice_cols_ = 0;
  Layout layout_;
  Tty tty_;
  bool visible_ = false;
};

}  // namespace glx
