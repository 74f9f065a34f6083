// The screen rules: the character rule, the fit rule, new_line with its scroll of rows
// 1-24 (row 25 never moves), and clear_screen.
#include "console/screen.h"

#include <algorithm>
#include <cstring>

#include "console/invariant.h"

namespace glx {

Screen::Screen() = default;

void Screen::clear_screen() {
  cells_.fill(Cell{' ', colours_});
  row_ = 1;
  col_ = 1;
}

void Screen::set_colours(int fg, int bg) {
  GLX_INVARIANT(fg >= 0 && fg <= kMaxForeground && bg >= 0 && bg <= kMaxBackground,
                "a colour outside the palette");
  colours_ = Colours{static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)};
}

void Screen::move_cursor(int row, int col) {
  GLX_INVARIANT(row >= 1 && row <= kRows && col >= 1 && col <= kCols, "a cursor off the screen");
  row_ = row;
  col_ = col;
}

void Screen::set_cursor_visible(bool visible) { visible_ = visible; }

void Screen::put_char(uint8_t ch) {
  cells_[index(row_, col_)] = Cell{ch, colours_};
  if (++col_ > kCols) new_line();
}

void Screen::put_chars(std::string_view cp866) {
  for (char c : cp866) put_char(static_cast<uint8_t>(c));
}

void Screen::write_text(std::string_view cp866) {
  if ((col_ - 1) + static_cast<int>(cp866.size()) > kCols) new_line();
  put_chars(cp866);
}

void Screen::new_line() {
  col_ = 1;
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  // rows 24 and 25 both scroll the rows 2-24 and leave the cursor on row 24
  row_ = kRows - 1;
  scroll();
}

void Screen::scroll() {
  auto row_start = [this](int row) { return cells_.begin() + index(row, 1); };
  // rows 2-24 move up one row; what stood on row 1 is lost
  std::copy(row_start(2), row_start(kRows), row_start(1));
  std::fill(row_start(kRows - 1), row_start(kRows), Cell{' ', colours_});
}

void Screen::write_line(std::string_view cp866) {
  write_text(cp866);
  new_line();
}

void Screen::step_back() {
  if (col_ > 1) {
    --col_;
  } else if (row_ > 1) {
    --row_;
    col_ = kCols;
  }
}

uint64_t Screen::digest() const {
  // FNV-1a's constants over 64-bit words, each word's bits spread by a multiply.
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
    h ^= h >> 29;
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(cells_.data());
  constexpr size_t kBytes = sizeof cells_;
  static_assert(kBytes % 8 == 0);
  for (size_t i = 0; i < kBytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    mix(word);
  }
  mix(static_cast<uint64_t>(row_) << 32 | static_cast<uint64_t>(col_) << 8 | visible_);
  mix(static_cast<uint64_t>(colours_.fg) << 8 | colours_.bg);
  return h;
}

std::string Screen::row_text(int row) const {
  std::string text(kCols, ' ');
  for (int c = 1; c <= kCols; ++c) text[c - 1] = static_cast<char>(at(row, c).ch);
  return text;
}

}  // namespace glx
