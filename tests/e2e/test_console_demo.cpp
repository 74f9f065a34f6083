// The console on a real terminal: the demo program's screen read back through libvterm,
// the answer editor's echo, keys typed ahead, terminals of other sizes and no terminal.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/e2e/pty_harness.h"

namespace glx::e2e {
namespace {

const std::string kRule = [] {
  std::string s;
  for (int i = 0; i < 80; ++i) s += "─";
  return s;
}();

// The first answer is typed from row 21, column 17: " Первый ответ" at column 2, "? ".
constexpr int kAnswerCol = 17;

bool at_first_answer(const PtyRun& s) {
  return s.row_text(21).starts_with("  Первый ответ? ") && s.cursor_row() == 21 &&
         s.cursor_col() == kAnswerCol && s.cursor_visible();
}

void expect_clean_end(PtyRun& s, int code) {
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << s.screen_text();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), code);
  EXPECT_EQ(s.termios_diff(), "");
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_TRUE(s.attributes_reset());
  EXPECT_FALSE(s.on_alternate_screen());
}

TEST(ConsoleDemo, ScreenCharactersColoursAndCursor) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY);
  ASSERT_TRUE(s.wait_until([&] { return at_first_answer(s); })) << s.screen_text();

  EXPECT_EQ(s.text_at(2, 1, 29), kRule.substr(0, 29 * 3));
  EXPECT_EQ(s.text_at(2, 30, 18), " ПРОВЕРКА КОНСОЛИ ");
  EXPECT_EQ(s.text_at(2, 48, 33), kRule.substr(0, 33 * 3));
  EXPECT_EQ(s.text_at(5, 1, 32), "         Строка в цветах 7 на 1 ");
  EXPECT_EQ(s.text_at(6, 1, 27), "Вторая строка, с колонки 1 ");
  EXPECT_EQ(s.row_text(25), std::string(80, ' '));

  struct Case { int row, col; const char* text; int fg, bg; };
  const Case cases[] = {
      {2, 1, "─", 7, 1},   // the rule, grey on blue
      {2, 31, "П", 7, 1},
      {5, 10, "С", 7, 1},
      {5, 9, " ", 1, 1},   // cleared in 1 on 1: blue on blue
      {25, 80, " ", 1, 1}, // the last cell too
      {21, 1, " ", 1, 1},
      {21, 2, " ", 7, 1},  // the prompt's own blank
  };
  for (const Case& c : cases) {
    const CellInfo cell = s.cell(c.row, c.col);
    EXPECT_EQ(cell.text.empty() ? " " : cell.text, c.text) << c.row << "," << c.col;  // erased or written
    if (std::string(c.text) != " ") { EXPECT_EQ(cell.fg, c.fg) << c.row << "," << c.col; }  // a blank's does not show
    EXPECT_EQ(cell.bg, c.bg) << c.row << "," << c.col;
  }
}

TEST(ConsoleDemo, EditorEchoBackspaceAndTheAnswersRead) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY);
  ASSERT_TRUE(s.wait_until([&] { return at_first_answer(s); })) << s.screen_text();

  s.send("123");
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == kAnswerCol + 3; }));
  EXPECT_EQ(s.text_at(21, kAnswerCol, 4), "123 ");
  // Both Backspace codes erase one character: DEL (most terminals) and BS (some).
  s.send("\x7f");
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == kAnswerCol + 2; })) << s.screen_text();
  EXPECT_EQ(s.text_at(21, kAnswerCol, 3), "12 ");
  s.send("\b");
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == kAnswerCol + 1; })) << s.screen_text();
  EXPECT_EQ(s.text_at(21, kAnswerCol, 3), "1  ");
  // A Cyrillic letter and an arrow other than Left are ignored.
  s.send("ж\x1b[C5\r");
  ASSERT_TRUE(s.wait_for_row(17, "Первый: [15]")) << s.screen_text();
  EXPECT_EQ(s.cursor_row(), 22);
  EXPECT_EQ(s.cursor_col(), kAnswerCol);

  s.send("\r");
  ASSERT_TRUE(s.wait_for_row(18, "Второй: []  ESC - конец")) << s.screen_text();
  EXPECT_EQ(s.cell(18, 2).fg, 7);
  s.send("x\x1b");
  expect_clean_end(s, 0);
}

TEST(ConsoleDemo, KeysTypedAheadAreAnsweredInOrder) {
  // Before the program starts (the terminal still in its cooked mode), and while it starts.
  for (bool before_start : {true, false}) {
    SCOPED_TRACE(before_start ? "typed before the start" : "typed during the start");
    const std::string keys = "7\r42\r";
    PtyRun s(GLX_CONSOLE_DEMO_BINARY, Launch().typing_ahead(before_start ? keys : ""));
    if (!before_start) s.send(keys);
    ASSERT_TRUE(s.wait_for_row(18, "Второй: [42]")) << s.screen_text();
    EXPECT_EQ(s.text_at(17, 2, 11), "Первый: [7]");
    s.send("\x1b");
    expect_clean_end(s, 0);
  }
}

TEST(ConsoleDemo, ShiftDeleteThenAnAnswerInOneRead) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY);
  ASSERT_TRUE(s.wait_until([&] { return at_first_answer(s); })) << s.screen_text();
  s.send("\x1b[3;2~12\r");  // xterm's Shift+Delete: ignored, and it swallows nothing after it
  ASSERT_TRUE(s.wait_for_row(17, "Первый: [12]")) << s.screen_text();
}

// Where the grid stands in a window larger than it: found by its title, wherever that is.
std::pair<int, int> grid_origin(const PtyRun& s) {
  for (int row = 1; row <= s.rows(); ++row)
    for (int col = 1; col + 17 <= s.cols(); ++col)
      if (s.text_at(row, col, 18) == " ПРОВЕРКА КОНСОЛИ ") return {row - 2, col - 30};
  return {-1, -1};
}

TEST(ConsoleDemo, LargerTerminalShowsTheGridAndNothingAroundIt) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY, Launch().size(30, 100));
  ASSERT_TRUE(s.wait_until([&] { return grid_origin(s).first >= 0 && s.cursor_visible(); }))
      << s.screen_text();
  s.settle();
  const auto [top, left] = grid_origin(s);
  ASSERT_TRUE(top >= 0 && top + 25 <= 30 && left >= 0 && left + 80 <= 100) << top << "," << left;
  EXPECT_EQ(s.text_at(top + 2, left + 1, 29), kRule.substr(0, 3 * 29));
  EXPECT_EQ(s.text_at(top + 21, left + 2, 15), " Первый ответ? ");
  EXPECT_EQ(s.cursor_row(), top + 21);
  EXPECT_EQ(s.cursor_col(), left + kAnswerCol);
  EXPECT_EQ(s.cell(top + 25, left + 80).bg, 1);
  EXPECT_EQ(s.cell(top + 1, left + 1).bg, 1);
  for (int row = 1; row <= 30; ++row)
    for (int col = 1; col <= 100; ++col) {
      if (row > top && row <= top + 25 && col > left && col <= left + 80) continue;
      const std::string text = s.cell(row, col).text;
      ASSERT_TRUE(text.empty() || text == " ") << row << "," << col << ": " << text;
      ASSERT_NE(s.cell(row, col).bg, 1) << row << "," << col;
    }
}

// A SIGWINCH with the size unchanged (sent by hand, or by a terminal on every move) leaves
// the screen as it stands: not a byte written. A real change repaints.
TEST(ConsoleDemo, AResizeToTheSameSizeWritesNothing) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY);
  ASSERT_TRUE(s.wait_until([&] { return at_first_answer(s); })) << s.screen_text();
  s.settle();
  s.clear_output();
  s.signal(SIGWINCH);
  s.resize(25, 80);
  s.settle();
  EXPECT_EQ(s.output(), "");
  s.resize(30, 100);
  ASSERT_TRUE(s.wait_until([&] { return s.text_at(4, 40, 18) == " ПРОВЕРКА КОНСОЛИ "; })) << s.screen_text();
}

TEST(ConsoleDemo, SmallerTerminalShowsANoticeAndDropsTheKeysTyped) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY, Launch().size(20, 70));
  ASSERT_TRUE(s.wait_for_text("80 x 24")) << s.screen_text();
  EXPECT_NE(s.screen_text().find("Ctrl+C"), std::string::npos) << "it says how to leave";
  EXPECT_EQ(s.screen_text().find("ПРОВЕРКА"), std::string::npos);
  // Nothing of the answer can be seen: the key does not go into it.
  s.send("9");
  s.settle();
  s.resize(25, 80);
  ASSERT_TRUE(s.wait_until([&] { return at_first_answer(s); })) << s.screen_text();
  EXPECT_EQ(s.text_at(2, 30, 18), " ПРОВЕРКА КОНСОЛИ ");
  EXPECT_EQ(s.text_at(21, kAnswerCol, 2), "  ");
  EXPECT_EQ(s.screen_text().find("80 x 24"), std::string::npos);
  EXPECT_EQ(s.cell(20, 80).bg, 1);
  EXPECT_EQ(s.cell(25, 1).bg, 1);
  // Typed once the screen shows, keys act again.
  s.send("4\r");
  ASSERT_TRUE(s.wait_for_row(17, "Первый: [4]")) << s.screen_text();
}

TEST(ConsoleDemo, CtrlCWhileTheNoticeShowsEndsTheProgramAtOnce) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY, Launch().size(20, 70).showing("$ console_demo\r\n"));
  ASSERT_TRUE(s.wait_for_text("80 x 24")) << s.screen_text();
  s.send("\x03");
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << s.screen_text();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(s.termios_diff(), "");
  EXPECT_FALSE(s.on_alternate_screen());
  EXPECT_EQ(s.text_at(1, 1, 14), "$ console_demo");
  EXPECT_TRUE(s.attributes_reset());
}

TEST(NoTerminal, StatusTwoAndAMessage) {
  for (const char* program : {GLX_CONSOLE_DEMO_BINARY, GLX_GLANDIAX_BINARY}) {
    SCOPED_TRACE(program);
    const PlainRun run = run_without_terminal(program);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 2);
    EXPECT_NE(run.err.find("terminal"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace glx::e2e
