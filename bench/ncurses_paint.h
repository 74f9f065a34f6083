// What the benchmark and its ncurses yardstick share: the screen file's layout and the mark
// written after each refresh.
#pragma once

#include <cstddef>

namespace glx::bench {

constexpr int kRows = 25;
constexpr int kCols = 80;
// cells of three bytes, then the cursor's row, column and visibility
constexpr size_t kScreenBytes = 3 * kRows * kCols + 3;
// An OSC string no curses library sends; a terminal ignores it.
constexpr char kMark[] = "\x1b]7772;glx-mark\x07";

}  // namespace glx::bench
