// The harness itself, against a small probe program whose output is known exactly: what
// libvterm shows, the answers relayed to the program, resizes, exits, stops and hang-ups.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/e2e/pty_harness.h"

namespace glx::e2e {
namespace {

class Probe : public ::testing::Test {
 protected:
  // The probe has drawn its cells once the terminal's answer has reached it.
  void SetUp() override { ASSERT_TRUE(s.wait_for_row(5, "reply ok")) << s.screen_text(); }
  PtyRun s{GLX_TERM_PROBE_BINARY};
};

TEST_F(Probe, ShowsCharactersColoursAndCursor) {
  EXPECT_EQ(s.text_at(3, 5, 3), "AБz");
  struct Case { int col; const char* text; int fg; int bg; };
  for (const Case& c : {Case{5, "A", 1, 4}, Case{6, "Б", 1, 4}, Case{7, "z", 9, 7}}) {
    const CellInfo cell = s.cell(3, c.col);
    EXPECT_EQ(cell.text, c.text) << c.col;
    EXPECT_EQ(cell.fg, c.fg) << c.col;
    EXPECT_EQ(cell.bg, c.bg) << c.col;
  }
  // Never written: no character, default colours (neither black nor grey).
  const CellInfo blank = s.cell(1, 1);
  EXPECT_EQ(blank.text, "");
  EXPECT_EQ(blank.fg, kDefaultColour);
  EXPECT_EQ(blank.bg, kDefaultColour);
  EXPECT_EQ(s.row_text(1), std::string(80, ' '));
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_TRUE(s.attributes_reset());
}

TEST_F(Probe, TypedKeysReachTheProgramAndItsCursorIsTracked) {
  s.send("ab");
  ASSERT_TRUE(s.wait_for_row(6, "typed ab")) << s.screen_text();
  EXPECT_EQ(s.cursor_row(), 8);
  EXPECT_EQ(s.cursor_col(), 12);
}

TEST_F(Probe, ResizeReachesTheProgram) {
  s.resize(30, 100);
  ASSERT_TRUE(s.wait_for_row(7, "size 100x30")) << s.screen_text();
  EXPECT_EQ(s.row_text(7).size(), 100u);
}

TEST_F(Probe, NormalEndGivesStatusAndRestoredModes) {
  s.send("q");
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 3);
  EXPECT_EQ(s.termios_diff(), "");
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_NE(s.output().find("\x1b[?25h"), std::string::npos);
}

TEST_F(Probe, KilledProgramLeavesItsRawModeBehind) {
  // The check that every later test relies on must see modes that were not restored.
  s.signal(SIGKILL);
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGKILL);
  EXPECT_NE(s.termios_diff(), "");
  EXPECT_FALSE(s.cursor_visible());
}

TEST_F(Probe, StopsAndContinuesAsAJob) {
  s.signal(SIGTSTP);  // a job of a job-control session: the default action stops it
  ASSERT_TRUE(s.wait_stopped());
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_continued());
  s.send("x");
  EXPECT_TRUE(s.wait_for_row(6, "typed x")) << s.screen_text();
}

TEST_F(Probe, HangUpEndsTheProgram) {
  s.close_master();
  // Either the forwarded SIGHUP or the failed read (status 1) comes first.
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(ended_by_hang_up(*status)) << *status;
}

TEST(PlainRun, NoTerminal) {
  const PlainRun run = run_without_terminal(GLX_TERM_PROBE_BINARY);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 2);
  EXPECT_NE(run.err.find("not a terminal"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace glx::e2e
