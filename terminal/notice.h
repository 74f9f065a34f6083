// The notice the terminal shows in place of the grid when its window is too small, and
// the size below which it shows.
#pragma once

#include <string>
#include <vector>

namespace glx {

// The least window the program's screen can be read in: the renderer shows 24 of the 25
// rows when it must (the ones that hold the cursor and what is written on row 25).
inline constexpr int kLeastRows = 24;
inline constexpr int kLeastCols = 80;

// The renderer's rule for the notice: a size it knows (0: not known, taken as large
// enough) that is too small for the grid. While the notice shows, typed keys are dropped:
// nothing of the screen they would act on can be seen.
constexpr bool window_too_small(int rows, int cols) {
  return (rows > 0 && rows < kLeastRows) || (cols > 0 && cols < kLeastCols);
}

// Its lines, CP866, for a window of rows x cols: the size wanted and the size now, and the
// two ways on (a bigger window, or Ctrl+C to leave at once).
std::vector<std::string> notice_lines(int rows, int cols);

}  // namespace glx
