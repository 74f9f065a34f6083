// The yardstick of the benchmark: ncurses painting pairs of screens on its terminal. For
// each pair it paints the first screen, then the second, and after each refresh writes a
// mark, so that what ncurses sends for the second screen alone can be counted. Not part of
// GLANDIAX; the program itself never links ncurses.
//
// Usage: glandiax-ncurses-paint FILE, where FILE holds the screens one after another, each
// 25 x 80 cells of three bytes (CP866 character, foreground 0-15, background 0-7) row by
// row, then the cursor's row, column and visibility, one byte each.
#define NCURSES_WIDECHAR 1
#include <ncurses.h>
#include <unistd.h>

#include <clocale>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/ncurses_paint.h"
#include "console/cp866.h"

namespace {

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int pair_of(int fg, int bg) { return 1 + bg * 16 + fg; }

void paint(const unsigned char* screen) {
  for (int r = 0; r < glx::bench::kRows; ++r)
    for (int c = 0; c < glx::bench::kCols; ++c) {
      const unsigned char* cell = screen + 3 * (r * glx::bench::kCols + c);
      wchar_t text[2] = {static_cast<wchar_t>(glx::cp866_to_unicode(cell[0])), 0};
      cchar_t cc;
      setcchar(&cc, text, A_NORMAL, static_cast<short>(pair_of(cell[1], cell[2])), nullptr);
      mvadd_wch(r, c, &cc);  // the last cell reports ERR, having been written
    }
  const unsigned char* cursor = screen + 3 * glx::bench::kRows * glx::bench::kCols;
  curs_set(cursor[2] ? 1 : 0);
  move(cursor[0] - 1, cursor[1] - 1);
  refresh();
  (void)!write(STDOUT_FILENO, glx::bench::kMark, sizeof glx::bench::kMark - 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string screens((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::setlocale(LC_ALL, "");
  initscr();
  start_color();
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg)
      init_pair(static_cast<short>(pair_of(fg, bg)),
                static_cast<short>(fg < 8 ? kAnsi[fg] : 8 + kAnsi[fg - 8]),
                static_cast<short>(kAnsi[bg]));
  cbreak();
  noecho();
  // ncurses at its best: hardware line insertion and deletion allowed for scrolling
  idlok(stdscr, TRUE);
  const auto* bytes = reinterpret_cast<const unsigned char*>(screens.data());
  for (size_t at = 0; at + glx::bench::kScreenBytes <= screens.size();
       at += glx::bench::kScreenBytes)
    paint(bytes + at);
  endwin();
  return 0;
}
