// Fuzzes the renderer: random screen operations and window sizes, each frame fed to
// libvterm. Every window the grid fits shows the model cell for cell where the grid must
// stand in it (80 x 25, one row short, centred in a larger one), on black around it; and
// at any size the renderer must never write outside the window, which a terminal larger
// than the window shows: none of its cells beyond the window's rows and columns may be
// written.
// Input: a stream of operations, read with libFuzzer's data provider.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "console/renderer.h"
#include "console/screen.h"
#include "terminal/encoding.h"
#include "terminal/notice.h"
#include "tests/fuzz/vterm_view.h"

namespace glx {
namespace {

using fuzz::finding;

// Room around the window in which nothing may appear.
constexpr int kMargin = 6;

const Glyphs& glyphs() {
  static const TerminalEncoding utf8("UTF-8");
  return utf8.glyphs();
}

// The window, and a larger terminal that sees the frames of this size only.
struct Window {
  int rows;
  int cols;
  std::unique_ptr<fuzz::VtermView> larger;

  Window(int r, int c) : rows(r), cols(c) {
    if (rows > 0 && cols > 0) larger = std::make_unique<fuzz::VtermView>(rows + kMargin, cols + kMargin);
  }

  void expect_nothing_outside() const {
    if (!larger) return;
    for (int r = 1; r <= rows + kMargin; ++r)
      for (int c = 1; c <= cols + kMargin; ++c)
        if ((r > rows || c > cols) && larger->cell(r, c).chars[0] != 0) {
          std::fprintf(stderr, "window of %d rows, %d columns\n", rows, cols);
          finding("the renderer wrote outside the window", r, c);
        }
  }
};

}  // namespace
}  // namespace glx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glx;
  FuzzedDataProvider in(data, size);
  Screen screen;
  Renderer renderer(glyphs(), notice_lines);
  // The terminal as the user has it, resized with the window; 0 (not known) as 80 x 25.
  fuzz::VtermView terminal(Screen::kRows, Screen::kCols);
  auto window = std::make_unique<Window>(Screen::kRows, Screen::kCols);

  const auto frame = [&] {
    const std::string bytes = renderer.frame(screen, window->rows, window->cols);
    terminal.feed(bytes);
    if (window->larger) window->larger->feed(bytes);
    window->expect_nothing_outside();
    if (const auto at = fuzz::placement(screen, window->rows, window->cols))
      terminal.expect_shows(screen, glyphs(), *at);
  };
  const auto text = [&] { return in.ConsumeRandomLengthString(120); };

  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 12)) {
      case 0: screen.clear_screen(); break;
      case 1: {
        const int fg = in.ConsumeIntegralInRange(0, 15);
        screen.set_colours(fg, in.ConsumeIntegralInRange(0, 7));
        break;
      }
      case 2: {
        const int row = in.ConsumeIntegralInRange(1, Screen::kRows);
        screen.move_cursor(row, in.ConsumeIntegralInRange(1, Screen::kCols));
        break;
      }
      case 3: screen.set_cursor_visible(in.ConsumeBool()); break;
      case 4: screen.put_char(in.ConsumeIntegral<uint8_t>()); break;
      case 5: screen.put_chars(text()); break;
      case 6: screen.write_text(text()); break;
      case 7: screen.new_line(); break;
      case 8: screen.write_line(text()); break;
      case 9: screen.step_back(); break;
      case 10: {
        // A resize: the terminal keeps what it can of its cells, the renderer is told. The
        // sizes where the grid's place changes come often (one row short, larger, the
        // grid's own), any size else, 0 (not known) among them.
        int rows = Screen::kRows;
        int cols = Screen::kCols;
        switch (in.ConsumeIntegralInRange(0, 3)) {
          case 0:
            rows = Screen::kRows - 1;
            cols = in.ConsumeIntegralInRange(Screen::kCols, 120);
            break;
          case 1:
            rows = in.ConsumeIntegralInRange(Screen::kRows, 60);
            cols = in.ConsumeIntegralInRange(Screen::kCols, 200);
            break;
          case 2: break;
          default:
            rows = in.ConsumeIntegralInRange(0, 60);
            cols = in.ConsumeIntegralInRange(0, 200);
        }
        terminal.resize(rows > 0 ? rows : Screen::kRows, cols > 0 ? cols : Screen::kCols);
        window = std::make_unique<Window>(rows, cols);
        renderer.invalidate();
        break;
      }
      case 11:
        // What a shell does while the program is stopped; the renderer is told on resume.
        terminal.feed("\x1b[0m\x1b[2J\x1b[?25h");
        window = std::make_unique<Window>(window->rows, window->cols);
        renderer.invalidate();
        break;
      default: frame(); break;
    }
  }
  frame();
  return 0;
}
