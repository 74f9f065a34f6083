// The 25 x 80 grid of coloured CP866 characters and its cursor, with the rules for
// writing, wrapping, scrolling and clearing. Pure: it knows nothing of a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/palette.h"

namespace glx {

struct Colours {
  uint8_t fg = kLightGrey;  // 0-15
  uint8_t bg = kBlack;      // 0-7
  bool operator==(const Colours&) const = default;
};

struct Cell {
  uint8_t ch = ' ';
  Colours colours;
  bool operator==(const Cell&) const = default;
};
// No padding: a cell is its three bytes, and equal cells are equal bytes.
static_assert(sizeof(Cell) == 3);

class Screen {
 public:
  static constexpr int kRows = kScreenRows;
  static constexpr int kCols = kScreenCols;

  // Blanks in light grey on black, the cursor hidden at row 1, column 1.
  Screen();

  void clear_screen();
  void set_colours(int fg, int bg);
  void move_cursor(int row, int col);
  void set_cursor_visible(bool visible);

  // The character rule: store at the cursor, advance, wrap after column 80.
  void put_char(uint8_t ch);
  void put_chars(std::string_view cp866);
  // The fit rule, then the character rule (the break check belongs to the console).
  void write_text(std::string_view cp866);
  void new_line();
  void write_line(std::string_view cp866);
  // One cell back, from column 1 to column 80 of the row above: the editor's erase.
  void step_back();

  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_visible() const { return visible_; }
  Colours colours() const { return colours_; }

  // The characters of one row, CP866, all 80 of them.
  std::string row_text(int row) const;
  // A digest of the whole screen: every cell, the cursor, its visibility and the pen. Equal
  // screens have equal digests; the cells are hashed as they lie in memory, eight bytes at
  // a time, so it is cheap enough to take at every question.
  uint64_t digest() const;
  bool operator==(const Screen&) const = default;

 private:
  static int index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  void scroll();

  std::array<Cell, kRows * kCols> cells_{};
  Colours colours_{};
  int row_ = 1;
  int col_ = 1;
  bool visible_ = false;
};

}  // namespace glx
