// The terminal is given back on every way out of a program over the console: a normal
// end, the break key, termination and hang-up signals, fatal signals, a hang-up of the
// terminal itself; Ctrl+Z gives it back for the time of the stop. Given back means the
// main screen as the shell left it, default colours and the modes as they were, also when
// the terminal reads nothing or several fatal signals come at once.
#include <grp.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <random>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/pty_harness.h"
#include "tests/support/temp_dir.h"

namespace glx::e2e {
namespace {

constexpr int kAnswerCol = 17;  // the demo's first answer: row 21, after " Первый ответ? "

// The shell's screen before the program starts; the cursor ends on row 4, column 3.
const std::string kShell = "$ ls\r\n\x1b[1;34mnotes\x1b[0m  report.txt\r\n$ console_demo\r\n$ ";

Launch from_a_shell() { return Launch().showing(kShell); }

void start_at_first_answer(PtyRun& s) {
  ASSERT_TRUE(s.wait_until([&] {
    return s.on_alternate_screen() && s.row_text(21).starts_with("  Первый ответ? ") &&
           s.cursor_row() == 21 && s.cursor_col() == kAnswerCol && s.cursor_visible();
  })) << s.screen_text();
}

void expect_shell_screen(const PtyRun& s) {
  EXPECT_FALSE(s.on_alternate_screen());
  EXPECT_EQ(s.row_text(1), "$ ls" + std::string(76, ' '));
  EXPECT_EQ(s.text_at(2, 1, 17), "notes  report.txt");
  EXPECT_EQ(s.text_at(3, 1, 15), "$ console_demo ");
  EXPECT_EQ(s.row_text(5), std::string(80, ' ')) << s.screen_text();
  EXPECT_EQ(s.cell(1, 1).bg, kDefaultColour);
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_col(), 3);
}

void expect_given_back(const PtyRun& s) {
  EXPECT_EQ(s.termios_diff(), "");
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_TRUE(s.attributes_reset());
  expect_shell_screen(s);
}

// The program's raw mode: no line editing, no echo of the terminal's own.
bool raw(const PtyRun& s) { return (s.termios_now().c_lflag & (ICANON | ECHO)) == 0; }

TEST(GivingBack, EveryWayOut) {
  struct Way {
    const char* name;
    std::function<void(PtyRun&)> act;
    int exit_code;   // -1: ended by `signal`
    int signal;
  };
  const Way ways[] = {
      {"normal end", [](PtyRun& s) { s.send("1\r2\r\x1b"); }, 0, 0},
      // The break acts at the next text written: the echo of the answer.
      {"Ctrl+C", [](PtyRun& s) { s.send("\x03\r"); }, 0, 0},
      {"SIGTERM", [](PtyRun& s) { s.signal(SIGTERM); }, -1, SIGTERM},
      {"SIGHUP", [](PtyRun& s) { s.signal(SIGHUP); }, -1, SIGHUP},
      {"Ctrl+\\", [](PtyRun& s) { s.send("\x1c"); }, -1, SIGQUIT},
      {"SIGSEGV", [](PtyRun& s) { s.signal(SIGSEGV); }, -1, SIGSEGV},
      {"SIGABRT", [](PtyRun& s) { s.signal(SIGABRT); }, -1, SIGABRT},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    PtyRun s(GLX_CONSOLE_DEMO_BINARY, from_a_shell());
    start_at_first_answer(s);
    s.send("3");
    ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == kAnswerCol + 1; }));
    way.act(s);
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_text();
    if (way.exit_code >= 0) {
      ASSERT_TRUE(WIFEXITED(*status)) << *status;
      EXPECT_EQ(WEXITSTATUS(*status), way.exit_code);
    } else {
      ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
      EXPECT_EQ(WTERMSIG(*status), way.signal);
    }
    expect_given_back(s);
  }
}

// Every signal whose default action ends a process (signal(7): "Term" and "Core"), but
// SIGKILL: the terminal is given back whichever comes. SIGPIPE and SIGXFSZ are ignored, so
// that a write they would end the program in fails with an error it reports instead; SIGINT
// is the break key.
std::vector<int> signals_that_end_a_process() {
  std::vector<int> all = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                          SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
                          SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) all.push_back(sig);
  return all;
}

TEST(GivingBack, EverySignalThatEndsTheProcess) {
  for (int sig : signals_that_end_a_process()) {
    SCOPED_TRACE(std::string(sigabbrev_np(sig) ? sigabbrev_np(sig) : "RT") + " " +
                 std::to_string(sig));
    PtyRun s(GLX_CONSOLE_DEMO_BINARY, from_a_shell());
    start_at_first_answer(s);
    s.signal(sig);
    const bool ignored = sig == SIGPIPE || sig == SIGXFSZ;
    if (ignored || sig == SIGINT) {
      EXPECT_FALSE(s.wait_exit(std::chrono::milliseconds(200)).has_value()) << "still running";
      // The break ends the program at the next text written, as an answer's echo.
      s.send(sig == SIGINT ? "\r" : "1\r2\r\x1b");
    }
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_text();
    if (ignored || sig == SIGINT) {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << *status;
    }
    expect_given_back(s);
  }
}

// A fatal signal that comes while the terminal is being given back, or while raw mode is
// being set again after a stop, must still find the restore armed: the settings are not
// disarmed before they are back, and raw mode is not set before the restore is armed.
TEST(GivingBack, AQuitDuringTheGivingBackWithOutputBlocked) {
  std::mt19937 random(7);
  for (int run = 0; run < 20; ++run) {
    const bool by_term = run % 2 == 0;
    SCOPED_TRACE(std::string(by_term ? "SIGTERM" : "normal end") + ", run " + std::to_string(run));
    PtyRun s(GLX_CONSOLE_DEMO_BINARY);
    start_at_first_answer(s);
    if (!by_term) {
      s.send("1\r2\r");
      ASSERT_TRUE(s.wait_for_text("ESC - конец")) << s.screen_text();
    }
    s.stall();
    if (by_term) s.signal(SIGTERM);
    else s.send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 41));
    s.send("\x1c");
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(s.termios_diff(), "");
    s.resume();
  }
}

TEST(GivingBack, AFatalSignalSentWhileStoppedThenContinue) {
  const int fatal[] = {SIGQUIT, SIGUSR1, SIGALRM, SIGTERM, SIGSEGV};
  for (int run = 0; run < 30; ++run) {
    const int sig = fatal[run % std::size(fatal)];
    SCOPED_TRACE(std::string(sigabbrev_np(sig)) + ", run " + std::to_string(run));
    PtyRun s(GLX_CONSOLE_DEMO_BINARY, from_a_shell());
    start_at_first_answer(s);
    s.send("\x1a");
    ASSERT_TRUE(s.wait_stopped()) << s.screen_text();
    s.signal(sig);
    s.signal(SIGCONT);
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << *status;
    EXPECT_EQ(s.termios_diff(), "");
  }
}

TEST(GivingBack, BreakKeyEndsAtTheNextTextWritten) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY, from_a_shell());
  start_at_first_answer(s);
  s.send("\x03");
  // The editor does not look at the break: typing goes on.
  s.send("4");
  ASSERT_TRUE(s.wait_until([&] { return s.text_at(21, kAnswerCol, 1) == "4"; })) << s.screen_text();
  EXPECT_FALSE(s.wait_exit(std::chrono::milliseconds(300)).has_value());
  s.send("\r");  // the echo of the answer is the next text: the program ends before it
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << s.screen_text();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  expect_given_back(s);
}

TEST(GivingBack, HangUpOfTheTerminalEndsTheProgram) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY);
  start_at_first_answer(s);
  s.close_master();
  // By the hang-up signal the shell passes on, or by the end of input: either way it ends.
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(ended_by_hang_up(*status)) << *status;
}

TEST(GivingBack, CtrlZShowsTheShellAndFgRepaintsTheProgram) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY, from_a_shell());
  start_at_first_answer(s);
  s.send("5");
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == kAnswerCol + 1; }));

  s.send("\x1a");
  ASSERT_TRUE(s.wait_stopped()) << s.screen_text();
  s.settle(std::chrono::milliseconds(100));
  expect_given_back(s);

  // The shell writes on its own screen while the program is stopped.
  s.show("\r\n[1]+  Stopped\r\n$ fg\r\n");
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_continued());
  ASSERT_TRUE(s.wait_until([&] {
    return s.on_alternate_screen() && s.row_text(21).starts_with("  Первый ответ? 5") &&
           s.cursor_col() == kAnswerCol + 1;
  })) << s.screen_text();
  EXPECT_EQ(s.text_at(2, 30, 18), " ПРОВЕРКА КОНСОЛИ ");
  EXPECT_EQ(s.screen_text().find("Stopped"), std::string::npos) << s.screen_text();
  EXPECT_EQ(s.cell(1, 1).bg, 1);
  EXPECT_TRUE(raw(s));

  // Raw mode is back: single keys reach the editor without an Enter.
  s.send("6");
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == kAnswerCol + 2; })) << s.screen_text();
  EXPECT_EQ(s.text_at(21, kAnswerCol, 3), "56 ");
  s.send("\r\r\x1b");
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(s.termios_diff(), "");
  EXPECT_FALSE(s.on_alternate_screen());
  EXPECT_NE(s.screen_text().find("$ fg"), std::string::npos) << s.screen_text();
}

TEST(GivingBack, StopFromOutsideThenContinueIsRawAgain) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY, from_a_shell());
  start_at_first_answer(s);
  s.signal(SIGSTOP);  // no handler sees this one coming
  ASSERT_TRUE(s.wait_stopped());
  // A shell puts its own modes back on the terminal while the job is stopped.
  s.set_termios(s.termios_before());
  ASSERT_FALSE(raw(s));
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_continued());
  ASSERT_TRUE(s.wait_until([&] { return raw(s); })) << "raw mode again after the continue";
  s.send("7");
  ASSERT_TRUE(s.wait_until([&] { return s.text_at(21, kAnswerCol, 2) == "7 "; })) << s.screen_text();
  EXPECT_EQ(s.cursor_col(), kAnswerCol + 1);
}

TEST(GivingBack, QuitKeysInOnePasteRestoreTheTerminalEveryTime) {
  // Two or more Ctrl+\ close together reach several threads at once; whichever ends the
  // process, the terminal must have been given back first. The paste comes a byte at a
  // time, as over a slow link: the signals then land a few microseconds apart, which is
  // when a second thread can take one while the first is still restoring.
  std::mt19937 random(2024);
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    PtyRun s(GLX_CONSOLE_DEMO_BINARY, from_a_shell());
    start_at_first_answer(s);
    std::string paste;
    const int quits = 2 + static_cast<int>(random() % 4);
    for (int q = 0; q < quits; ++q) {
      for (int k = static_cast<int>(random() % 6); k > 0; --k) paste += "0123456789\r"[random() % 11];
      paste += '\x1c';
    }
    for (char c : paste) s.send(std::string(1, c));
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_text();
    ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGQUIT) << *status;
    // The modes only: a quit key that comes after them, in the restored cooked mode, makes
    // the kernel flush what the terminal has not read yet, the restoring bytes among them.
    ASSERT_EQ(s.termios_diff(), "");
  }
}

TEST(GivingBack, QuitIgnoredAtTheStartStaysIgnored) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY, from_a_shell().ignoring({SIGQUIT}));
  start_at_first_answer(s);
  s.send("\x1c");
  EXPECT_FALSE(s.wait_exit(std::chrono::milliseconds(300)).has_value()) << "still running";
  EXPECT_TRUE(raw(s));
  s.send("8");
  ASSERT_TRUE(s.wait_until([&] { return s.text_at(21, kAnswerCol, 2) == "8 "; })) << s.screen_text();
  s.send("\r\r\x1b");
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  expect_given_back(s);
}

// Whoever starts the program with a signal ignored (nohup, a script's `cmd &`, a
// supervisor) means it to stay so: every signal that would end or stop the program, but
// the faults, which cannot be ignored usefully, and SIGPIPE and SIGXFSZ, which the program
// ignores itself. The signal sent finds the program going on; so does a key after it.
TEST(GivingBack, EverySignalIgnoredAtTheStartStaysIgnored) {
  const int faults[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS, SIGPIPE, SIGXFSZ};
  std::vector<int> table = signals_that_end_a_process();
  std::erase_if(table, [&](int sig) {
    return std::find(std::begin(faults), std::end(faults), sig) != std::end(faults);
  });
  table.push_back(SIGTSTP);
  const auto name = [](int sig) {
    return std::string(sigabbrev_np(sig) ? sigabbrev_np(sig) : "RT") + " " + std::to_string(sig);
  };
  // One program for each signal, side by side: a signal acts within milliseconds, so one
  // wait covers them all.
  std::vector<std::unique_ptr<PtyRun>> runs;
  for (int sig : table) {
    runs.push_back(std::make_unique<PtyRun>(GLX_CONSOLE_DEMO_BINARY, from_a_shell().ignoring({sig})));
    SCOPED_TRACE(name(sig));
    start_at_first_answer(*runs.back());
  }
  if (HasFatalFailure()) return;
  for (size_t i = 0; i < table.size(); ++i) runs[i]->signal(table[i]);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(name(table[i]));
    PtyRun& s = *runs[i];
    // Stopped first: waiting for an end passes over a stop. A stop or an end shows in the
    // modes and in the echo below as well.
    EXPECT_FALSE(s.wait_stopped(std::chrono::milliseconds(1))) << "stopped by it";
    EXPECT_FALSE(s.wait_exit(std::chrono::milliseconds(1)).has_value()) << "ended by it";
    EXPECT_TRUE(raw(s));
    // A break taken would end the program at this echo.
    s.send("8");
  }
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(name(table[i]));
    PtyRun& s = *runs[i];
    ASSERT_TRUE(s.wait_until([&] { return s.text_at(21, kAnswerCol, 2) == "8 "; })) << s.screen_text();
    s.send("\r\r\x1b");
  }
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(name(table[i]));
    PtyRun& s = *runs[i];
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    expect_given_back(s);
  }
}

// A stop must not wait for a frame the terminal is not taking: the signal thread takes the
// output from the writer at once. Left to the writer's patience (a second without
// progress), the stop is seen here a second after the signal; taken at once, in about
// 110 ms (the 50 ms the leave sequence may wait for room, and the harness's 50 ms of
// quiet before it reports the stop). A time bound cannot be helped here: 300 ms is close
// to three times what it takes, and a third of the late answer.
TEST(GivingBack, AStopWithAFrameInFlightIsAnsweredAtOnce) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    PtyRun s(GLX_CONSOLE_DEMO_BINARY);
    start_at_first_answer(s);
    s.stall();
    // The kernel moves part of a full buffer on to the reader's side soon after: filled
    // again once that is done, no room is left for even a small frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    s.stall();
    s.send("1\r");  // its echo and the next question: a frame that cannot go out
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto sent = std::chrono::steady_clock::now();
    s.signal(SIGTSTP);
    ASSERT_TRUE(s.wait_stopped(std::chrono::seconds(2)));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    EXPECT_LT(took.count(), 300) << "the stop waited for the frame";
    EXPECT_EQ(s.termios_diff(), "");
    s.resume();
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_continued());
    ASSERT_TRUE(s.wait_until([&] { return raw(s) && s.row_text(22).starts_with("  Второй ответ? "); }))
        << s.screen_text();
  }
}

TEST(GivingBack, TerminationWhileTheTerminalReadsNothing) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    PtyRun s(GLX_CONSOLE_DEMO_BINARY);
    start_at_first_answer(s);
    s.stall();
    s.signal(sig);
    // Nothing it writes can get through; it must not wait for that.
    const auto status = s.wait_exit(std::chrono::seconds(1));
    ASSERT_TRUE(status.has_value()) << "still running a second after the signal";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << *status;
    EXPECT_EQ(s.termios_diff(), "");
    s.resume();
  }
}

// A terminal that reads nothing when a signal ends the program: the settings come back at
// once, and once the terminal reads again it is off the alternate screen, on the shell's
// screen as it was, with the cursor shown. The frames still waiting for it belong to the
// alternate screen, so the program drops them (tcflush) to make room for the leave
// sequence.
TEST(GivingBack, TheAlternateScreenIsLeftAlsoWhenTheTerminalReadsNothingAtTheEnd) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    PtyRun s(GLX_CONSOLE_DEMO_BINARY, from_a_shell());
    start_at_first_answer(s);
    s.stall();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    s.stall();  // filled again once the kernel has moved part of it on
    s.send("1\r");  // a frame that cannot go out
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s.signal(sig);
    const auto status = s.wait_exit(std::chrono::seconds(2));
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << *status;
    EXPECT_EQ(s.termios_diff(), "");
    s.resume();
    ASSERT_TRUE(s.wait_until([&] { return !s.on_alternate_screen(); })) << s.screen_text();
    expect_given_back(s);
  }
}

// A fatal signal may end the program inside a frame's escape sequence, or the frames
// waiting for a terminal that reads nothing are dropped wherever they end: the terminal
// would take the first bytes of the giving back as the rest of that sequence. So the
// giving back opens with CAN, which cancels a sequence left open, and the alternate
// screen is left after it, with nothing between them but whole sequences. libvterm mends a
// cut sequence by itself, so the bytes are read, not the screen.
TEST(GivingBack, AFatalSignalCancelsASequenceLeftOpenBeforeLeavingTheScreen) {
  const std::regex whole_sequences("(\x1b\\[[?0-9;]*[@-~])*");
  for (const bool reads : {true, false}) {
    for (int sig : {SIGSEGV, SIGABRT, SIGQUIT}) {
      SCOPED_TRACE(std::string(sigabbrev_np(sig)) + (reads ? "" : ", the terminal reads nothing"));
      PtyRun s(GLX_CONSOLE_DEMO_BINARY);
      start_at_first_answer(s);
      s.clear_output();
      if (!reads) s.stall();
      s.signal(sig);
      const auto status = s.wait_exit(std::chrono::seconds(2));
      ASSERT_TRUE(status.has_value()) << "still running after the signal";
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << *status;
      if (!reads) {
        s.resume();
        ASSERT_TRUE(s.wait_until([&] { return !s.on_alternate_screen(); })) << s.screen_text();
      }
      const std::string& out = s.output();
      const size_t leave = out.rfind("\x1b[?1049l");
      ASSERT_NE(leave, std::string::npos) << "the alternate screen is never left";
      const size_t cancel = out.rfind('\x18', leave);
      ASSERT_NE(cancel, std::string::npos) << "no CAN before the alternate screen is left";
      EXPECT_TRUE(std::regex_match(out.substr(cancel + 1, leave - cancel - 1), whole_sequences))
          << "between the CAN and the leave: " << ::testing::PrintToString(out.substr(cancel));
    }
  }
}

// Whether that user may run the file: every folder above it searchable, the file executable.
bool runs_as(const std::string& path, uid_t uid, gid_t gid) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
    ::_exit(::access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Run by another user than the terminal's owner (after su or sudo -u: the terminal is
// root's, mode 0620), the program cannot open the terminal by its name; its writes must
// still never block the signals.
TEST(GivingBack, AnotherUserThanTheTerminalsOwnerEndsWhileTheTerminalReadsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can run the program as another user";
  constexpr uid_t kNobody = 65534;
  // A build folder under a private one (root's home, say) is out of that user's reach: the
  // program is run from a copy in a folder of its own.
  std::string program = GLX_CONSOLE_DEMO_BINARY;
  std::optional<test::TempDir> copy_dir;
  if (!runs_as(program, kNobody, kNobody)) {
    copy_dir.emplace("other-user");
    ASSERT_TRUE(copy_dir->made());
    ::chmod(copy_dir->path().c_str(), 0755);
    program = *copy_dir / "console_demo";
    std::filesystem::copy_file(GLX_CONSOLE_DEMO_BINARY, program);
    ::chmod(program.c_str(), 0755);
    if (!runs_as(program, kNobody, kNobody))
      GTEST_SKIP() << "no folder here that another user can run a program from";
  }
  for (int sig : {SIGTERM, SIGQUIT}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    PtyRun s(program, Launch().as_user(kNobody, kNobody));
    start_at_first_answer(s);
    s.stall();
    s.signal(sig);
    const auto status = s.wait_exit(std::chrono::seconds(1));
    ASSERT_TRUE(status.has_value()) << "still running a second after the signal";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == sig) << *status;
    EXPECT_EQ(s.termios_diff(), "");
    s.resume();
  }
}

TEST(GivingBack, StopWhileTheTerminalReadsNothingThenResume) {
  PtyRun s(GLX_CONSOLE_DEMO_BINARY);
  start_at_first_answer(s);
  s.send("2");
  ASSERT_TRUE(s.wait_until([&] { return s.cursor_col() == kAnswerCol + 1; }));
  s.stall();
  s.signal(SIGTSTP);
  ASSERT_TRUE(s.wait_stopped(std::chrono::seconds(1))) << "not stopped a second after SIGTSTP";
  EXPECT_EQ(s.termios_diff(), "");
  s.resume();
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_continued());
  ASSERT_TRUE(s.wait_until([&] {
    return raw(s) && s.on_alternate_screen() && s.text_at(21, 2, 16) == " Первый ответ? 2" &&
           s.cursor_row() == 21 && s.cursor_col() == kAnswerCol + 1;
  })) << s.screen_text();
  EXPECT_EQ(s.text_at(2, 30, 18), " ПРОВЕРКА КОНСОЛИ ");
}

TEST(GivingBack, FrameCutShortByAStalledTerminalIsRepaintedWhole) {
  // The output full for more than a second, with the terminal left non-blocking by
  // another holder: part of the frame is lost, and must be painted again.
  PtyRun s(GLX_CONSOLE_DEMO_BINARY, Launch().nonblocking_terminal());
  start_at_first_answer(s);
  s.stall();
  s.send("1\r");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  s.resume();
  ASSERT_TRUE(s.wait_until([&] {
    return s.text_at(17, 2, 11) == "Первый: [1]" && s.row_text(22).starts_with("  Второй ответ? ") &&
           s.cursor_row() == 22 && s.cursor_col() == kAnswerCol;
  }, std::chrono::seconds(3))) << s.screen_text();
  EXPECT_EQ(s.text_at(2, 30, 18), " ПРОВЕРКА КОНСОЛИ ");
  EXPECT_EQ(s.cell(25, 80).bg, 1);
}

}  // namespace
}  // namespace glx::e2e
