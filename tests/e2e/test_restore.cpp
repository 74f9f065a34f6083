// The terminal is given back on every way out of a program over the console: a normal
// end, the break key, termination and hang-up signals, fatal signals, a hang-up of the
// terminal itself; and Ctrl+Z gives it back for the time of the stop.
#include <signal.h>
#include <sys/wait.h>

#include <functional>

#include <gtest/gtest.h>

#include "tests/e2e/pty_harness.h"

namespace glx::e2e {
namespace {

constexpr int kAnswerCol = 17;  // the demo's first answer: row 21, after " Первый ответ? "

void start_at_first_answer(PtySession& s) {
  ASSERT_TRUE(s.wait_until([&] {
    return s.row_text(21).starts_with("  Первый ответ? ") && s.cursor_row() == 21 &&
           s.cursor_col() == kAnswerCol && s.cursor_visible();
  })) << s.screen_text();
}

void expect_given_back(const PtySession& s) {
  EXPECT_EQ(s.termios_diff(), "");
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_NE(s.output().find("\x1b[?25h"), std::string::npos) << "cursor shown on the way out";
  EXPECT_TRUE(s.attributes_reset());
}

TEST(GivingBack, EveryWayOut) {
  struct Way {
    const char* name;
    std::function<void(PtySession&)> act;
    int exit_code;   // -1: ended by `signal`
    int signal;
  };
  const Way ways[] = {
      {"normal end", [](PtySession& s) { s.send("1\r2\r\x1b"); }, 0, 0},
      {"SIGTERM", [](PtySession& s) { s.signal(SIGTERM); }, -1, SIGTERM},
      {"SIGHUP", [](PtySession& s) { s.signal(SIGHUP); }, -1, SIGHUP},
      {"SIGSEGV", [](PtySession& s) { s.signal(SIGSEGV); }, -1, SIGSEGV},
      {"SIGABRT", [](PtySession& s) { s.signal(SIGABRT); }, -1, SIGABRT},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    PtySession s(GLX_CONSOLE_DEMO_BINARY);
    start_at_first_answer(s);
    s.send("3");
    ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == kAnswerCol + 1; }));
    s.clear_output();
    way.act(s);
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_text();
    if (way.exit_code >= 0) {
      ASSERT_TRUE(WIFEXITED(*status)) << *status;
      EXPECT_EQ(WEXITSTATUS(*status), way.exit_code);
    } else {
      ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
      EXPECT_EQ(WTERMSIG(*status), way.signal);
      // The screen stays as it was, the cursor where it stood.
      EXPECT_EQ(s.text_at(21, 2, 16), " Первый ответ? 3");
      EXPECT_EQ(s.cursor_row(), 21);
      EXPECT_EQ(s.cursor_col(), kAnswerCol + 1);
    }
    expect_given_back(s);
  }
}

TEST(GivingBack, BreakKeyEndsAtTheNextTextWritten) {
  PtySession s(GLX_CONSOLE_DEMO_BINARY);
  start_at_first_answer(s);
  s.send("\x03");
  // The editor does not look at the break: typing goes on.
  s.send("4");
  ASSERT_TRUE(s.wait_until([&] { return s.text_at(21, kAnswerCol, 1) == "4"; })) << s.screen_text();
  EXPECT_FALSE(s.wait_exit(std::chrono::milliseconds(300)).has_value());
  s.clear_output();
  s.send("\r");  // the echo of the answer is the next text: the program ends before it
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << s.screen_text();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(s.row_text(17), s.row_text(16)) << "row 17 untouched, blue like row 16";
  EXPECT_EQ(s.text_at(17, 2, 1), " ");
  EXPECT_EQ(s.text_at(21, 2, 16), " Первый ответ? 4");
  expect_given_back(s);
}

TEST(GivingBack, HangUpOfTheTerminalEndsTheProgram) {
  PtySession s(GLX_CONSOLE_DEMO_BINARY);
  start_at_first_answer(s);
  s.close_master();
  // By the hang-up signal the shell passes on, or by the end of input: either way it ends.
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(ended_by_hang_up(*status)) << *status;
}

TEST(GivingBack, CtrlZStopsWithTheTerminalRestoredAndResumesRaw) {
  PtySession s(GLX_CONSOLE_DEMO_BINARY);
  start_at_first_answer(s);
  s.send("5");
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == kAnswerCol + 1; }));

  s.clear_output();
  s.send("\x1a");
  ASSERT_TRUE(s.wait_stopped()) << s.screen_text();
  expect_given_back(s);

  // The shell writes over the screen while the program is stopped.
  s.show("\x1b[0m\x1b[H\x1b[2J$ jobs\r\n[1]+  Stopped\r\n$ fg\r\n");
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_continued());
  ASSERT_TRUE(s.wait_until([&] {
    return s.row_text(21).starts_with("  Первый ответ? 5") && s.cursor_col() == kAnswerCol + 1;
  })) << s.screen_text();
  EXPECT_EQ(s.text_at(2, 30, 18), " ПРОВЕРКА КОНСОЛИ ");
  EXPECT_EQ(s.screen_text().find("Stopped"), std::string::npos) << s.screen_text();
  EXPECT_EQ(s.cell(1, 1).bg, 1);
  EXPECT_FALSE(s.termios_now().c_lflag & (ICANON | ECHO));

  // Raw mode is back: single keys reach the editor without an Enter, with no echo of
  // the terminal's own.
  s.send("6");
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == kAnswerCol + 2; })) << s.screen_text();
  EXPECT_EQ(s.text_at(21, kAnswerCol, 3), "56 ");
  s.clear_output();
  s.send("\r\r\x1b");
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(s.text_at(17, 2, 12), "Первый: [56]");
  expect_given_back(s);
}

}  // namespace
}  // namespace glx::e2e
