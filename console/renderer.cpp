// The renderer's diff: a cursor move only where the changed cells are not adjacent, an SGR
// only where the colours change, and every cell written with its own colours.
#include "console/renderer.h"

#include <algorithm>
#include <cstdlib>


namespace glx {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string fg_code(int fg) {
  return std::to_string(fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8]);
}
std::string bg_code(int bg) { return std::to_string(40 + kAnsi[bg & 7]); }

constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kHideCursor = "\x1b[?25l";
// Black, whatever the terminal's default background, over all of the terminal.
constexpr const char* kClearBlack = "\x1b[0;37;40m\x1b[2J";

}  // namespace

std::string Renderer::sgr(Colours colours) {
  return "\x1b[" + fg_code(colours.fg) + ";" + bg_code(colours.bg) + "m";
}

void Renderer::move_to(std::string& out, int row, int col) {
  if (row == row_ && col == col_) return;
  // The shorter of an absolute move and a relative one: an echo and its erasure cost a
  // byte or three instead of a full cursor address each.
  std::string absolute = "\x1b[";
  absolute += std::to_string(row);
  if (col > 1) {
    absolute += ';';
    absolute += std::to_string(col);
  }
  absolute += 'H';
  std::string relative;
  if (row_ == row && col_ > col && col_ - col <= 3) {
    relative.append(static_cast<size_t>(col_ - col), '\b');
  } else if (row_ == row && col == 1) {
    relative.push_back('\r');
  } else if (row_ == row && col_ > 0) {
    const int n = std::abs(col - col_);
    relative = "\x1b[";
    if (n > 1) relative += std::to_string(n);
    relative += col > col_ ? 'C' : 'D';
  } else if (row_ > 0 && row == row_ + 1 && col == 1) {
    // a line feed never scrolls here: it leaves a row above the last one
    relative.push_back('\r');
    relative.push_back('\n');
  }
  out += !relative.empty() && relative.size() < absolute.size() ? relative : absolute;
  row_ = row;
  col_ = col;
}

void Renderer::pen(std::string& out, Colours colours) {
  if (colours == pen_) return;
  if (colours.bg == pen_.bg) out += "\x1b[" + fg_code(colours.fg) + "m";
  else if (colours.fg == pen_.fg) out += "\x1b[" + bg_code(colours.bg) + "m";
  else out += sgr(colours);
  pen_ = colours;
}

std::string Renderer::frame(const Screen& screen, int rows, int cols) {
  const bool too_small = (rows > 0 && rows < Screen::kRows) || (cols > 0 && cols < Screen::kCols);
  if (too_small) {
    if (shows_ == Shows::kNotice && rows == notice_rows_ && cols == notice_cols_) return {};
    return notice(rows, cols);
  }

  std::string out;
  // A terminal that changed its size may have moved or reflowed what it showed.
  const bool all = shows_ != Shows::kGrid || rows != grid_rows_ || cols != grid_cols_;
  grid_rows_ = rows;
  grid_cols_ = cols;
  if (all) {
    // The first frame, or after a resize or a resume: nothing of the earlier content
    // stays around the grid, and the grid stands at the top left.
    out += kClearBlack;
    pen_ = Colours{7, 0};
    row_ = col_ = 0;
  }
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& cell = screen.at(r, c);
      Cell& shown = front_[(r - 1) * Screen::kCols + (c - 1)];
      if (!all && cell == shown) continue;
      move_to(out, r, c);
      pen(out, cell.colours);
      out += glyphs_[cell.ch];
      shown = cell;
      // Auto-wrap is off: after the last column the cursor stays put, so the next
      // character needs a move.
      if (c < Screen::kCols) ++col_;
      else row_ = col_ = 0;
    }
  }
  if (screen.cursor_visible()) {
    move_to(out, screen.row(), screen.col());
    if (all || !visible_) out += kShowCursor;
  } else if (all || visible_) {
    out += kHideCursor;
  }
  visible_ = screen.cursor_visible();
  shows_ = Shows::kGrid;
  return out;
}

std::string Renderer::notice(int rows, int cols) {
  std::string out = kClearBlack;
  out += kHideCursor;
  int row = 1;
  for (const auto& line : notice_(rows, cols)) {
    if (rows > 0 && row > rows) break;
    out += "\x1b[" + std::to_string(row++) + ";1H";
    // Cut at the window's edge: with auto-wrap off the rest would pile up in its last column.
    const size_t shown = cols > 0 ? std::min(line.size(), static_cast<size_t>(cols)) : line.size();
    for (size_t i = 0; i < shown; ++i) out += glyphs_[static_cast<uint8_t>(line[i])];
  }
  shows_ = Shows::kNotice;
  notice_rows_ = rows;
  notice_cols_ = cols;
  pen_ = Colours{7, 0};
  row_ = col_ = 0;
  visible_ = false;
  return out;
}

}  // namespace glx
