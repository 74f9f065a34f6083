// The renderer tested by its effect: its bytes go into libvterm, and the emulator must then
// show what the screen model shows (every character, the background of every cell, the
// foreground of every non-blank cell, the cursor), frame after frame, within a byte budget.
#include <gtest/gtest.h>

#include <vterm.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp866.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "tests/support/vterm_screen.h"

namespace glx {
namespace {

// A UTF-8 terminal's glyphs; the control codes never reach it.
Glyphs utf8_glyphs() {
  Glyphs glyphs;
  for (int c = 0; c < 256; ++c)
    glyphs[c] = c < 32 || c == 127 ? "?" : cp866_to_utf8(std::string(1, static_cast<char>(c)));
  return glyphs;
}
const Glyphs kUtf8 = utf8_glyphs();

std::vector<std::string> small_notice(int rows, int cols) {
  return {to_cp866("Мало места"), std::to_string(cols) + " x " + std::to_string(rows)};
}

// PC colour index -> the ANSI palette index the terminal must show.
int ansi(int pc) {
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return pc < 8 ? kAnsi[pc] : 8 + kAnsi[pc - 8];
}

// Every SGR sets colours explicitly: no default colour (39, 49), and a reset (0) only
// together with a foreground and a background.
void expect_explicit_colours(const std::string& bytes) {
  for (size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 2)) {
    const size_t end = bytes.find_first_of("ABCDGHJKLMXdhlm", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::vector<int> params;
    for (size_t p = at + 2; p <= end; ++p) {
      size_t q = bytes.find_first_of(";m", p);
      params.push_back(q == p ? 0 : std::stoi(bytes.substr(p, q - p)));
      p = q;
    }
    bool fg = false;
    bool bg = false;
    bool reset = false;
    for (int n : params) {
      EXPECT_TRUE(n != 39 && n != 49) << "default colour in " << bytes.substr(at, end + 1 - at);
      reset |= n == 0;
      fg |= (n >= 30 && n <= 37) || (n >= 90 && n <= 97);
      bg |= n >= 40 && n <= 47;
    }
    if (reset) {
      EXPECT_TRUE(fg && bg) << "reset without colours in " << bytes.substr(at, end + 1 - at);
    }
  }
}

// The terminal the renderer's bytes go to; every SGR they hold is checked on the way in.
class Emulator : public test::VtermScreen {
 public:
  using VtermScreen::VtermScreen;

  // The renderer's bytes.
  void feed(const std::string& bytes) {
    expect_explicit_colours(bytes);
    show(bytes);
  }
  // Another program's.
  void show(const std::string& bytes) { VtermScreen::feed(bytes); }

  uint32_t ch(int row, int col) const {
    const uint32_t c = cell(row, col).chars[0];
    return c ? c : ' ';
  }
  std::string row_utf8(int row, int col, int length) const {
    std::string out;
    for (int c = col; c < col + length; ++c)
      out += cp866_to_utf8(std::string(1, static_cast<char>(unicode_to_cp866(ch(row, c)))));
    return out;
  }
};

bool has_index(const VTermColor& colour, int index) { return test::VtermScreen::has_index(colour, index); }

// The rows of the model in view as a viewer sees them, every terminal cell around the grid
// a blank in black, and the cursor.
void expect_shows(const Emulator& emu, const Screen& screen, const std::string& step,
                  Viewport view = {}) {
  int wrong = 0;
  for (int tr = 1; tr <= emu.rows(); ++tr) {
    for (int tc = 1; tc <= emu.cols(); ++tc) {
      const int r = tr - view.top + view.first_row - 1;
      const int c = tc - view.left;
      const VTermScreenCell got = emu.cell(tr, tc);
      const bool in_grid =
          r >= view.first_row && r < view.first_row + view.rows && c >= 1 && c <= Screen::kCols;
      const Cell want = in_grid ? screen.at(r, c) : Cell{' ', Colours{7, 0}};
      const bool ok = emu.ch(tr, tc) == cp866_to_unicode(want.ch) &&
                      has_index(got.bg, ansi(want.colours.bg)) &&
                      (want.ch == ' ' || has_index(got.fg, ansi(want.colours.fg)));
      if (!ok && ++wrong <= 3)
        ADD_FAILURE() << step << ": terminal cell " << tr << "," << tc << " shows U+" << std::hex
                      << emu.ch(tr, tc) << " fg " << std::dec << int(got.fg.indexed.idx) << " bg "
                      << int(got.bg.indexed.idx) << ", must show " << int(want.ch) << " in "
                      << int(want.colours.fg) << " on " << int(want.colours.bg);
    }
  }
  EXPECT_EQ(emu.visible(), screen.cursor_visible()) << step;
  if (screen.cursor_visible()) {
    EXPECT_EQ(emu.cursor().row + 1, view.top + screen.row() - view.first_row + 1) << step;
    EXPECT_EQ(emu.cursor().col + 1, view.left + screen.col()) << step;
  }
}

// Screens of the kinds the program draws (texts of the same make, not the program's own).
void menu(Screen& s) {
  s.set_colours(1, 1);
  s.clear_screen();
  s.set_colours(7, 1);
  s.move_cursor(2, 1);
  s.write_line(std::string(80, kRuleChar));
  s.move_cursor(2, 33);
  s.write_line(to_cp866(" КОНСУЛЬТАЦИЯ "));
  const char* topics[] = {"Первая тема",
                          "Вторая тема и ещё слова",
                          "Третья",
                          "Четвёртая тема",
                          "Пятая тема консультаций",
                          "Шестая",
                          "Седьмая тема при условии",
                          "Выход"};
  for (int i = 0; i < 8; ++i) {
    s.move_cursor(6 + i, 20);
    s.write_line(to_cp866(std::to_string(i + 1) + "- " + topics[i]));
  }
  s.move_cursor(22, 2);
  s.set_cursor_visible(true);
  s.put_chars(to_cp866(" Наберите цифру и нажмите ENTER? "));
}

// Cleared in the colours the menu leaves, grey on blue.
void banner(Screen& s) {
  s.set_colours(7, 1);
  s.clear_screen();
  s.move_cursor(2, 1);
  s.set_cursor_visible(false);
  s.write_line(std::string(80, kRuleChar));
  s.move_cursor(2, 19);
  s.write_line(to_cp866(" СОСТОЯНИЯ ПРИ ОДНОЙ БОЛЕЗНИ ЖЕЛЁЗ "));
}

void ask(Screen& s, int row, const std::string& question) {
  s.move_cursor(row, 2);
  s.set_cursor_visible(true);
  s.put_chars(to_cp866(question + "? "));
}

void candidates(Screen& s) {
  s.move_cursor(3, 28);
  s.write_line(to_cp866("(повышенный сахар крови)"));
  const char* lines[] = {"1- Первая кома", "2- Вторая (длинное название) кома", "3- Третья кома",
                         "4- Четвёртая кома"};
  for (int i = 0; i < 4; ++i) {
    s.move_cursor(9 + i, 1);
    s.write_line(to_cp866(lines[i]));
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
    {"blue menu with a rule and a visible cursor", menu},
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
    {"lines blanked in their background, some in another",
     [](Screen& s) {
       s.set_colours(7, 1);
       s.move_cursor(7, 20);
       s.put_chars(std::string(23, ' '));
       s.move_cursor(22, 10);
       s.put_chars(std::string(71, ' '));
       s.set_colours(2, 4);
       s.move_cursor(13, 5);
       s.put_chars(std::string(60, ' '));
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
    {"text up to the last column, more right under its end",
     [](Screen& s) {
       s.set_colours(7, 0);
       s.move_cursor(5, 75);
       s.put_chars("abcdef");
       s.move_cursor(6, 78);
       s.put_chars("xyz");
     }},
    {"a blank of another background between letters",
     [](Screen& s) {
       s.move_cursor(8, 30);
       s.set_colours(7, 0);
       s.put_char('a');
       s.set_colours(7, 4);
       s.put_char(' ');
       s.set_colours(7, 0);
       s.put_char('b');
     }},
    {"cleared in green",
     [](Screen& s) {
       s.set_colours(2, 2);
       s.clear_screen();
       s.set_colours(15, 2);
       s.put_chars("ok");
     }},
};

class RendererTest : public ::testing::Test {
 protected:
  Renderer renderer_{kUtf8, small_notice};
  Screen screen_;
};

TEST_F(RendererTest, EmulatorShowsTheModelAfterEachChange) {
  Emulator emu(Screen::kRows, Screen::kCols);
  emu.show("\x1b[7mold shell output\x1b[0m\r\n$ ");
  for (const auto& step : kSteps) {
    step.change(screen_);
    emu.feed(renderer_.frame(screen_, Screen::kRows, Screen::kCols));
    expect_shows(emu, screen_, step.name);
  }
}

// Pairs of screens as the program changes one into the other, each with the most bytes
// the change may take: 16 of them for the synchronized-output brackets, the rest a little
// over what the renderer needs today (ncurses sends more for each).
struct Pair {
  const char* name;
  std::function<void(Screen&)> before;
  std::function<void(Screen&)> change;
  size_t at_most;
};

const Pair kPairs[] = {
    {"a section banner after the menu",
     [](Screen& s) {
       menu(s);
       s.put_char('7');
     },
     [](Screen& s) {
       banner(s);
       ask(s, 22, "Уровень чего-то в крови ?(1-повышен, 2-понижен,ENTER)");
     },
     240},
    {"a partial overwrite",
     [](Screen& s) {
       banner(s);
       candidates(s);
     },
     [](Screen& s) {
       s.move_cursor(3, 28);
       s.write_line(to_cp866("(пониженный сахар крови)"));
       s.move_cursor(10, 1);
       s.write_line(to_cp866("2- Вторая (короткое название) кома"));
     },
     90},
    {"an erase of a candidate line",
     [](Screen& s) {
       banner(s);
       candidates(s);
     },
     [](Screen& s) {
       s.move_cursor(10, 1);
       s.write_line(std::string(40, ' '));
     },
     24},
    {"a cleared question row",
     [](Screen& s) {
       banner(s);
       candidates(s);
       ask(s, 22, "Клинические признаки чего-то есть ?(1-да, 2-нет)");
       s.put_chars("12");
     },
     [](Screen& s) {
       s.move_cursor(22, 1);
       s.write_line(std::string(76, ' '));
       ask(s, 22, "Есть ли ещё");
     },
     50},
    {"a long answer wrapping to row 25 and scrolling",
     [](Screen& s) {
       banner(s);
       candidates(s);
       for (int r = 14; r <= 23; ++r) {
         s.move_cursor(r, 3);
         s.write_line(to_cp866("строка " + std::to_string(r) + " с текстом"));
       }
       s.move_cursor(25, 1);
       s.set_cursor_visible(true);
       s.put_chars(to_cp866("Вопрос на последней строке? "));
       s.put_chars(std::string(50, '1'));
     },
     [](Screen& s) { s.put_chars("2345"); }, 52},
    {"the menu after a conclusion",
     [](Screen& s) {
       banner(s);
       candidates(s);
       s.move_cursor(22, 1);
       s.write_line(to_cp866("   ESC - ВЫХОД                ENTER - В МЕНЮ   "));
     },
     menu, 520},
    // Erasing the blanks just before an unchanged '?' must stop at it: one cell too many
    // and the '?' goes, though the model still holds it.
    {"a run of blanks erased up to an unchanged character",
     [](Screen& s) {
       s.move_cursor(10, 1);
       s.put_chars("ABCDEFG?  X");
     },
     [](Screen& s) {
       s.move_cursor(10, 1);
       s.put_chars("A      ?  Y");
     },
     14},
};

TEST_F(RendererTest, EachChangeShowsExactlyAndWithinItsBudget) {
  for (const Pair& pair : kPairs) {
    Renderer renderer(kUtf8, small_notice);
    Emulator emu(Screen::kRows, Screen::kCols);
    Screen screen;
    pair.before(screen);
    emu.feed(renderer.frame(screen, Screen::kRows, Screen::kCols));
    expect_shows(emu, screen, std::string(pair.name) + " (before)");
    pair.change(screen);
    const std::string bytes = renderer.frame(screen, Screen::kRows, Screen::kCols);
    emu.feed(bytes);
    expect_shows(emu, screen, pair.name);
    EXPECT_LE(bytes.size(), pair.at_most) << pair.name;
    EXPECT_EQ(renderer.frame(screen, Screen::kRows, Screen::kCols), "")
        << pair.name << ": nothing left";
  }
}

// Screens of the program's make drawn from a few lines of text: a background, a rule with
// a title, lines anywhere in a few colours, a numbered list, a question with the cursor
// after it or a hidden cursor.
struct Drawing {
  struct Line {
    int row, col;
    std::string text;  // CP866
    Colours colours;
  };
  Colours clear{7, 1};
  std::vector<Line> lines;
  bool cursor = true;
  int cursor_row = 22, cursor_col = 1;

  Screen screen() const {
    Screen s;
    s.set_colours(clear.fg, clear.bg);
    s.clear_screen();
    for (const Line& line : lines) {
      s.set_colours(line.colours.fg, line.colours.bg);
      s.move_cursor(line.row, std::clamp(line.col, 1, Screen::kCols));
      // No wrap: a line shifted right loses what would go past column 80.
      s.put_chars(std::string_view(line.text).substr(
          0, static_cast<size_t>(Screen::kCols + 1 - std::clamp(line.col, 1, Screen::kCols))));
    }
    s.move_cursor(cursor_row, cursor_col);
    s.set_cursor_visible(cursor);
    return s;
  }
};

class Drawings {
 public:
  explicit Drawings(uint32_t walk) : random_(walk) {}

  int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

  std::string words(int at_most) {
    static const std::string kLetters =
        to_cp866("абвгдежзиклмнопрстуфхцчшщыьэюяАБВГДЕЖЗИКЛМНОПРСТЭЮЯ") + "abcdefXYZ0123456789";
    std::string out;
    const int n = between(1, at_most);
    while (static_cast<int>(out.size()) < n) {
      if (!out.empty()) out += between(0, 5) == 0 ? "  " : " ";
      for (int k = between(1, 9); k > 0; --k)
        out += kLetters[static_cast<size_t>(between(0, static_cast<int>(kLetters.size()) - 1))];
      if (between(0, 6) == 0) out += "?,.:-("[between(0, 5)];
    }
    return out.substr(0, static_cast<size_t>(n));
  }
  Colours colours(int bg) {
    static const int kForegrounds[] = {7, 15, 14, 11, 10, 12, 0, 1};
    return Colours{static_cast<uint8_t>(kForegrounds[between(0, 7)]), static_cast<uint8_t>(bg)};
  }

  Drawing screen() {
    static const int kBackgrounds[] = {0, 1, 1, 2, 4, 7};
    Drawing d;
    const int bg = kBackgrounds[between(0, 5)];
    d.clear = Colours{7, static_cast<uint8_t>(bg)};
    d.lines.push_back({2, 1, std::string(80, kRuleChar), colours(bg)});
    const std::string title = " " + words(30) + " ";
    d.lines.push_back({2, 40 - static_cast<int>(title.size()) / 2, title, colours(bg)});
    for (int k = between(0, 8); k > 0; --k)
      d.lines.push_back({between(3, 20), between(1, 60), words(70), colours(between(0, 3) ? bg : 4)});
    list_ = between(3, 20);
    const int items = between(0, 10);
    for (int i = 1; i <= items && list_ + i <= 21; ++i)
      d.lines.push_back({list_ + i, 3, std::to_string(i) + "- " + words(50), colours(bg)});
    const std::string question = " " + words(50) + "? ";
    d.lines.push_back({22, 1, question, colours(bg)});
    d.cursor = between(0, 3) != 0;
    d.cursor_row = 22;
    d.cursor_col = 1 + static_cast<int>(question.size());
    return d;
  }

  // What the program does to a screen next.
  Drawing next(const Drawing& d, std::string& kind) {
    Drawing n = d;
    switch (between(0, 3)) {
      case 0: {
        kind = "cleared and repainted";
        n = screen();
        // Much the same text on the new screen, some of it in other places.
        for (const Drawing::Line& line : d.lines)
          if (between(0, 1)) n.lines.push_back({line.row, line.col + between(-1, 1), line.text, line.colours});
        break;
      }
      case 1: {
        kind = "a list shrunk";
        n.lines.clear();
        int dropped = between(1, 4);
        for (auto it = d.lines.rbegin(); it != d.lines.rend(); ++it) {
          const bool item = it->col == 3 && it->row > 2 && it->row < 22;
          if (item && dropped > 0) {
            --dropped;
            continue;
          }
          n.lines.insert(n.lines.begin(), *it);
        }
        break;
      }
      case 2: {
        kind = "text shifted by a few columns";
        const int by = between(0, 1) ? between(1, 4) : -between(1, 4);
        for (Drawing::Line& line : n.lines)
          if (line.row != 2 && line.row != 22) line.col = std::max(1, line.col + by);
        break;
      }
      default: {
        kind = "lines moved up a few rows";
        const int by = between(1, 3);
        for (Drawing::Line& line : n.lines)
          if (line.row > 2 && line.row < 22) line.row = std::max(3, line.row - by);
        n.lines.push_back({21, between(1, 40), words(40), colours(d.clear.bg)});
        break;
      }
    }
    return n;
  }

 private:
  std::mt19937 random_;
  int list_ = 0;
};

TEST_F(RendererTest, ProgramLikeScreenPairsShowExactly) {
  struct Size {
    int rows, cols;
    Viewport view;
  };
  const Size sizes[] = {{25, 80, {1, 25, 0, 0}}, {30, 100, {1, 25, 2, 10}}};
  for (const Size& size : sizes) {
    for (uint32_t walk = 1; walk <= 40; ++walk) {
      Drawings drawings(walk);
      Renderer renderer(kUtf8, small_notice);
      Emulator emu(size.rows, size.cols);
      Drawing d = drawings.screen();
      Screen before = d.screen();
      emu.feed(renderer.frame(before, size.rows, size.cols));
      // A walk of a few screens, each made from the one before.
      for (int step = 0; step < 8 && !HasFailure(); ++step) {
        std::string kind;
        d = drawings.next(d, kind);
        const Screen after = d.screen();
        emu.feed(renderer.frame(after, size.rows, size.cols));
        expect_shows(emu, after,
                     kind + " (" + std::to_string(size.cols) + " x " + std::to_string(size.rows) +
                         ", walk " + std::to_string(walk) + ", step " + std::to_string(step) + ")",
                     size.view);
        EXPECT_EQ(renderer.frame(after, size.rows, size.cols), "") << kind << ": nothing left";
      }
    }
  }
}

TEST_F(RendererTest, WritesOnlyWhatLooksDifferent) {
  menu(screen_);
  renderer_.frame(screen_, 25, 80);
  EXPECT_EQ(renderer_.frame(screen_, 25, 80), "") << "unchanged screen";

  screen_.move_cursor(5, 10);
  EXPECT_EQ(renderer_.frame(screen_, 25, 80), "\x1b[5;10H") << "cursor move alone";

  // Five adjacent cells: one move from the cursor's row, the five characters in the pen
  // the menu's text left, and the cursor back at the prompt.
  screen_.move_cursor(10, 20);
  screen_.put_chars("12345");
  screen_.move_cursor(22, 35);
  EXPECT_EQ(renderer_.frame(screen_, 25, 80), "\x1b[10;20H12345\x1b[22;35H");

  // A colour change costs one SGR where it starts and one where it ends.
  screen_.move_cursor(10, 20);
  screen_.set_colours(15, 1);
  screen_.put_chars("ab");
  screen_.set_colours(7, 1);
  screen_.put_chars("c");
  screen_.move_cursor(22, 35);
  EXPECT_EQ(renderer_.frame(screen_, 25, 80), "\x1b[10;20H\x1b[97mab\x1b[37mc\x1b[22;35H");

  // Blanks of one background look alike whatever their foreground.
  screen_.set_colours(7, 1);
  screen_.clear_screen();
  screen_.set_colours(1, 1);
  screen_.clear_screen();
  screen_.move_cursor(22, 35);
  const std::string cleared = renderer_.frame(screen_, 25, 80);
  screen_.set_colours(7, 1);
  screen_.clear_screen();
  screen_.move_cursor(22, 35);
  EXPECT_EQ(renderer_.frame(screen_, 25, 80), "") << "only the blanks' foreground changed";
  EXPECT_LT(cleared.size(), 40u) << "a whole screen erased in its own background";
}

TEST_F(RendererTest, EchoIsOneByteAndItsErasureThree) {
  Emulator emu(25, 80);
  menu(screen_);
  emu.feed(renderer_.frame(screen_, 25, 80));
  for (int i = 0; i < 3; ++i) {
    screen_.put_char('5');
    const std::string echo = renderer_.frame(screen_, 25, 80);
    EXPECT_EQ(echo, "5") << "echo " << i;
    emu.feed(echo);
    screen_.step_back();
    screen_.put_char(' ');
    screen_.step_back();
    const std::string erase = renderer_.frame(screen_, 25, 80);
    EXPECT_LE(erase.size(), 3u) << "erasure " << i;
    emu.feed(erase);
    expect_shows(emu, screen_, "after erasure " + std::to_string(i));
  }
}

TEST_F(RendererTest, LargeFramesAreShownWholeSmallOnesGoOutBare) {
  menu(screen_);
  const std::string first = renderer_.frame(screen_, 25, 80);
  EXPECT_TRUE(first.starts_with("\x1b[?2026h") && first.ends_with("\x1b[?2026l")) << first;
  screen_.put_chars("12");
  EXPECT_EQ(renderer_.frame(screen_, 25, 80), "12");
  banner(screen_);
  const std::string next = renderer_.frame(screen_, 25, 80);
  EXPECT_TRUE(next.starts_with("\x1b[?2026h") && next.ends_with("\x1b[?2026l")) << next;
  EXPECT_EQ(next.find("\x1b[?2026", 1), next.size() - 8) << "one pair";
}

TEST_F(RendererTest, OneRowShortShowsTheRowsAroundTheQuestion) {
  Emulator emu(24, 80);
  banner(screen_);
  candidates(screen_);
  ask(screen_, 22, "Вопрос на строке двадцать два");
  emu.feed(renderer_.frame(screen_, 24, 80));
  expect_shows(emu, screen_, "rows 1-24", Viewport{1, 24, 0, 0});

  // Something on row 25 brings the view down a row, as a terminal that scrolled would.
  screen_.move_cursor(25, 2);
  screen_.put_chars(to_cp866("текст на 25-й строке"));
  screen_.move_cursor(22, 32);
  emu.feed(renderer_.frame(screen_, 24, 80));
  expect_shows(emu, screen_, "text on row 25", Viewport{2, 24, 0, 0});
  EXPECT_EQ(renderer_.place(22, 32).row, 21);

  // So does the cursor alone, hidden or not.
  screen_.move_cursor(25, 2);
  screen_.put_chars(std::string(20, ' '));
  screen_.move_cursor(22, 32);
  emu.feed(renderer_.frame(screen_, 24, 80));
  expect_shows(emu, screen_, "row 25 blank again", Viewport{1, 24, 0, 0});
  screen_.set_cursor_visible(false);
  screen_.move_cursor(25, 1);
  emu.feed(renderer_.frame(screen_, 24, 80));
  expect_shows(emu, screen_, "hidden cursor on row 25", Viewport{2, 24, 0, 0});

  // The view keeps its place while the answer is typed and scrolls the screen.
  screen_.set_cursor_visible(true);
  for (int i = 0; i < 90; ++i) {
    screen_.put_char('9');
    emu.feed(renderer_.frame(screen_, 24, 80));
  }
  expect_shows(emu, screen_, "answer scrolled from row 25", Viewport{2, 24, 0, 0});
}

TEST_F(RendererTest, LargerTerminalShowsTheGridCentredOnBlack) {
  Emulator emu(30, 100);
  emu.show("\x1b[44mleft over\x1b[28;90Hand here\x1b[0m");
  const Viewport centred{1, 25, 2, 10};
  const Pair& menu_to_banner = kPairs[0];
  menu_to_banner.before(screen_);
  emu.feed(renderer_.frame(screen_, 30, 100));
  expect_shows(emu, screen_, "menu", centred);
  // Erasing must stay inside the grid: the blue never reaches the margins.
  menu_to_banner.change(screen_);
  emu.feed(renderer_.frame(screen_, 30, 100));
  expect_shows(emu, screen_, "banner", centred);
  screen_.move_cursor(22, 2);
  screen_.write_line(std::string(76, ' '));
  emu.feed(renderer_.frame(screen_, 30, 100));
  expect_shows(emu, screen_, "question row blanked", centred);
  EXPECT_EQ(renderer_.place(22, 2).row, 24);
  EXPECT_EQ(renderer_.place(22, 2).col, 12);
}

TEST_F(RendererTest, EverySizeInTurn) {
  struct Size {
    int rows, cols;
    Viewport view;  // first_row 0: the notice
  };
  const Size sizes[] = {
      {25, 80, {1, 25, 0, 0}}, {30, 100, {1, 25, 2, 10}}, {24, 80, {2, 24, 0, 0}},
      {20, 60, {0, 0, 0, 0}},  {24, 79, {0, 0, 0, 0}},    {26, 81, {1, 25, 0, 0}},
      {24, 90, {2, 24, 0, 5}}, {25, 80, {1, 25, 0, 0}},
  };
  Emulator emu(25, 80);
  menu(screen_);
  screen_.move_cursor(25, 2);
  screen_.put_chars("row 25");
  screen_.move_cursor(22, 35);
  for (const Size& size : sizes) {
    const std::string name = std::to_string(size.cols) + " x " + std::to_string(size.rows);
    emu.resize(size.rows, size.cols);
    renderer_.invalidate();  // as the terminal does on a resize
    emu.feed(renderer_.frame(screen_, size.rows, size.cols));
    if (size.view.first_row == 0) {
      EXPECT_EQ(emu.row_utf8(1, 1, 10), "Мало места") << name;
      EXPECT_EQ(emu.row_utf8(2, 1, 7), size.cols == 60 ? "60 x 20" : "79 x 24") << name;
      EXPECT_FALSE(emu.visible()) << name;
      EXPECT_EQ(renderer_.frame(screen_, size.rows, size.cols), "")
          << name << ": notice shown once";
    } else {
      expect_shows(emu, screen_, name, size.view);
    }
    screen_.put_char('1');  // the program carries on meanwhile
    emu.feed(renderer_.frame(screen_, size.rows, size.cols));
    if (size.view.first_row != 0) expect_shows(emu, screen_, name + ", typed", size.view);
  }
}

TEST_F(RendererTest, RepaintAfterInvalidate) {
  Emulator emu(25, 80);
  menu(screen_);
  emu.feed(renderer_.frame(screen_, 25, 80));
  emu.show("\x1b[0m\x1b[2J\x1b[?25h");  // what a shell does while the program is stopped
  renderer_.invalidate();
  emu.feed(renderer_.frame(screen_, 25, 80));
  expect_shows(emu, screen_, "after resume");
}

}  // namespace
}  // namespace glx
