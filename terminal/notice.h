// The notice the terminal shows in place of the grid when its window is too small.
#pragma once

#include <string>
#include <vector>

namespace glx {

// Its lines, CP866, for a window of rows x cols.
std::vector<std::string> notice_lines(int rows, int cols);

}  // namespace glx
