// The notice the terminal shows in place of the grid when its window is too small; the
// size below which it shows is the renderer's (console/renderer.h).
#pragma once

#include <string>
#include <vector>

#include "console/renderer.h"

namespace glx {

// Its lines, CP866, for a window of rows x cols: the size wanted and the size now, and the
// two ways on (a bigger window, or Ctrl+C to leave at once).
std::vector<std::string> notice_lines(int rows, int cols);

}  // namespace glx
