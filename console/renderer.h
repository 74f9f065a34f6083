// The renderer: knows what the terminal shows (a front copy of the cells, the pen, the
// cursor) and turns a screen model into the escape codes that change only what differs.
// Pure: it builds bytes and writes none; the terminal owns the writing and its lock.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/screen.h"

namespace glx {

// The bytes that show each CP866 character on the terminal (UTF-8, or an 8-bit code set).
using Glyphs = std::array<std::string, 256>;
// The too-small notice: its lines, CP866, for a terminal of rows x cols.
using NoticeLines = std::function<std::vector<std::string>(int rows, int cols)>;

class Renderer {
 public:
  Renderer(const Glyphs& glyphs, NoticeLines notice)
      : glyphs_(glyphs), notice_(std::move(notice)) {}

  // The bytes that bring a terminal of `rows` x `cols` (0: not known, taken as large
  // enough) from what it shows to `screen`. Empty when nothing changed. A terminal
  // smaller than the grid gets a notice instead, once per size.
  std::string frame(const Screen& screen, int rows, int cols);
  // What the terminal shows is no longer known (a resize, a resume, a reset): the next
  // frame clears it and paints every cell.
  void invalidate() { shows_ = Shows::kUnknown; }

  // SGR for a PC colour pair, with the PC palette in ANSI order.
  static std::string sgr(Colours colours);

 private:
  enum class Shows { kUnknown, kNotice, kGrid };

  std::string notice(int rows, int cols);
  void move_to(std::string& out, int row, int col);
  void pen(std::string& out, Colours colours);

  const Glyphs& glyphs_;
  NoticeLines notice_;
  Shows shows_ = Shows::kUnknown;
  int notice_rows_ = 0;
  int notice_cols_ = 0;
  int grid_rows_ = 0;
  int grid_cols_ = 0;
  std::array<Cell, Screen::kRows * Screen::kCols> front_{};
  Colours pen_{};
  int row_ = 0;  // where the terminal's cursor stands; 0: not known
  int col_ = 0;
  bool visible_ = false;
};

}  // namespace glx
