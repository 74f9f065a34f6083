// The renderer tested by its effect: its bytes go into libvterm, and the emulator must then
// show exactly the screen model (characters, colours, cursor), frame after frame.
#include <gtest/gtest.h>

#include <vterm.h>

#include <functional>
#include <string>

#include "console/cp866.h"
#include "console/renderer.h"
#include "console/screen.h"

namespace glx {
namespace {

// The glyphs of a UTF-8 terminal: controls never reach it raw.
Glyphs utf8_glyphs() {
  Glyphs g;
  for (int c = 0; c < 256; ++c)
    g[c] = c < 32 || c == 127 ? "?" : cp866_to_utf8(std::string(1, static_cast<char>(c)));
  return g;
}

// PC colour index -> the ANSI palette index the terminal must show.
int ansi(int pc) {
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return pc < 8 ? kAnsi[pc] : 8 + kAnsi[pc - 8];
}

class Emulator {
 public:
  Emulator(int rows, int cols) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->visible_ = val->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void resize(int rows, int cols) { vterm_set_size(vt_, rows, cols); }

  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    return c;
  }
  std::string row_utf8(int row, int cols) const {
    std::string out;
    for (int c = 1; c <= cols; ++c) {
      const uint32_t ch = cell(row, c).chars[0];
      out += cp866_to_utf8(std::string(1, static_cast<char>(unicode_to_cp866(ch ? ch : ' '))));
    }
    return out;
  }
  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool visible() const { return visible_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool visible_ = true;
};

bool has_index(const VTermColor& colour, int index) {
  return VTERM_COLOR_IS_INDEXED(&colour) && !VTERM_COLOR_IS_DEFAULT_FG(&colour) &&
         !VTERM_COLOR_IS_DEFAULT_BG(&colour) && colour.indexed.idx == index;
}

// Every cell of the grid as the model has it, and the cursor.
void expect_shows(const Emulator& emu, const Screen& screen, const char* step) {
  int wrong = 0;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& want = screen.at(r, c);
      const VTermScreenCell got = emu.cell(r, c);
      const bool ok = got.chars[0] == cp866_to_unicode(want.ch) &&
                      has_index(got.fg, ansi(want.colours.fg)) &&
                      has_index(got.bg, ansi(want.colours.bg));
      if (!ok && ++wrong <= 3)
        ADD_FAILURE() << step << ": cell " << r << "," << c << " shows U+" << std::hex
                      << got.chars[0] << " fg " << std::dec << int(got.fg.indexed.idx) << " bg "
                      << int(got.bg.indexed.idx) << ", model has " << int(want.ch) << " in "
                      << int(want.colours.fg) << " on " << int(want.colours.bg);
    }
  }
  EXPECT_EQ(emu.visible(), screen.cursor_visible()) << step;
  if (screen.cursor_visible()) {
    EXPECT_EQ(emu.cursor().row + 1, screen.row()) << step;
    EXPECT_EQ(emu.cursor().col + 1, screen.col()) << step;
  }
}

struct Step {
  const char* name;
  std::function<void(Screen&)> change;
};

// Screen changes of the kinds the program makes, applied one after another.
const Step kSteps[] = {
    {"title in grey on black",
     [](Screen& s) {
       s.clear_screen();
       s.move_cursor(2, 36);
       s.write_line("GLANDIAX");
       s.write_line(to_cp866("Консультант врача по эндокринологии: ё Ё №"));
     }},
    {"blue menu with a rule and a visible cursor",
     [](Screen& s) {
       s.set_colours(1, 1);
       s.clear_screen();
       s.set_colours(7, 1);
       s.move_cursor(2, 1);
       s.write_line(std::string(80, kRuleChar));
       s.move_cursor(10, 20);
       s.write_line(to_cp866("7- Коматозные состояния"));
       s.move_cursor(23, 2);
       s.put_chars(to_cp866("Ваш выбор ? "));
       s.set_cursor_visible(true);
     }},
    {"one answer digit typed", [](Screen& s) { s.put_char('7'); }},
    {"all sixteen foregrounds on all eight backgrounds",
     [](Screen& s) {
       s.move_cursor(12, 1);
       for (int bg = 0; bg < 8; ++bg)
         for (int fg = 0; fg < 16; ++fg) {
           s.set_colours(fg, bg);
           s.put_char(static_cast<uint8_t>('A' + fg));
         }
     }},
    {"scrolling at the bottom, row 25 kept",
     [](Screen& s) {
       s.set_colours(7, 0);
       s.move_cursor(25, 1);
       s.put_chars("row 25 stays");
       s.move_cursor(24, 1);
       for (int i = 0; i < 5; ++i) s.write_line("scrolled " + std::to_string(i));
       s.set_cursor_visible(false);
     }},
    {"the last cell written",
     [](Screen& s) {
       s.move_cursor(25, 79);
       s.put_chars("XY");
     }},
};

class RendererTest : public ::testing::Test {
 protected:
  Glyphs utf8_ = utf8_glyphs();
  Renderer renderer_{utf8_, [](int rows, int cols) {
                       const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
                       return std::vector<std::string>{
                           to_cp866("Окно терминала слишком мало:"), to_cp866("нужно не меньше 80 x 25,"),
                           to_cp866("сейчас ") + size + ".", "", "The terminal window is too small:",
                           "GLANDIAX needs at least 80 x 25,", "now " + size + "."};
                     }};
  Screen screen_;
};

TEST_F(RendererTest, EmulatorShowsTheModelAfterEachChange) {
  Emulator emu(Screen::kRows, Screen::kCols);
  emu.feed("\x1b[7mold shell output\x1b[0m\r\n$ ");
  for (const auto& step : kSteps) {
    step.change(screen_);
    emu.feed(renderer_.frame(screen_, Screen::kRows, Screen::kCols));
    expect_shows(emu, screen_, step.name);
  }
}

TEST_F(RendererTest, FirstFrameClearsALargerTerminalInBlack) {
  Emulator emu(30, 100);
  emu.feed("\x1b[44mleft over\x1b[28;90Hand here\x1b[0m");
  kSteps[0].change(screen_);
  emu.feed(renderer_.frame(screen_, 30, 100));
  expect_shows(emu, screen_, "larger terminal");
  for (int r = 1; r <= 30; ++r)
    for (int c = 1; c <= 100; ++c) {
      if (r <= Screen::kRows && c <= Screen::kCols) continue;
      const VTermScreenCell cell = emu.cell(r, c);
      EXPECT_TRUE(cell.chars[0] == 0 || cell.chars[0] == ' ') << r << "," << c;
      EXPECT_TRUE(has_index(cell.bg, 0)) << "background at " << r << "," << c;
    }
}

TEST_F(RendererTest, WritesOnlyWhatChanged) {
  kSteps[1].change(screen_);
  EXPECT_GT(renderer_.frame(screen_, 25, 80).size(), 2000u);
  EXPECT_EQ(renderer_.frame(screen_, 25, 80), "") << "unchanged screen";

  screen_.move_cursor(5, 10);
  EXPECT_EQ(renderer_.frame(screen_, 25, 80), "\x1b[5;10H") << "cursor move alone";

  // Five adjacent cells: one move, the grey of the text (the frame ended on a blue
  // blank), the five characters, and the cursor back at the prompt.
  screen_.move_cursor(10, 20);
  screen_.put_chars("12345");
  screen_.move_cursor(23, 14);
  EXPECT_EQ(renderer_.frame(screen_, 25, 80), "\x1b[10;20H\x1b[37m12345\x1b[23;14H");

  // A colour change costs one SGR where it starts and one where it ends.
  screen_.move_cursor(10, 20);
  screen_.set_colours(15, 1);
  screen_.put_chars("ab");
  screen_.set_colours(7, 1);
  screen_.put_chars("c");
  screen_.move_cursor(23, 14);
  EXPECT_EQ(renderer_.frame(screen_, 25, 80), "\x1b[10;20H\x1b[97mab\x1b[37mc\x1b[23;14H");
}

TEST_F(RendererTest, SmallTerminalGetsANoticeThenTheWholeScreen) {
  Emulator emu(20, 60);
  kSteps[1].change(screen_);
  emu.feed(renderer_.frame(screen_, 20, 60));
  EXPECT_EQ(emu.row_utf8(1, 28), "Окно терминала слишком мало:");
  EXPECT_EQ(emu.row_utf8(5, 33), "The terminal window is too small:");
  EXPECT_FALSE(emu.visible());
  EXPECT_EQ(renderer_.frame(screen_, 20, 60), "") << "notice shown once per size";

  screen_.put_char('5');  // the program carries on meanwhile
  emu.resize(25, 80);
  emu.feed(renderer_.frame(screen_, 25, 80));
  expect_shows(emu, screen_, "after growing");
}

TEST_F(RendererTest, RepaintAfterInvalidate) {
  Emulator emu(25, 80);
  kSteps[1].change(screen_);
  emu.feed(renderer_.frame(screen_, 25, 80));
  emu.feed("\x1b[0m\x1b[2J\x1b[?25h");  // what a shell does while the program is stopped
  renderer_.invalidate();
  emu.feed(renderer_.frame(screen_, 25, 80));
  expect_shows(emu, screen_, "after resume");
}

}  // namespace
}  // namespace glx
