// The terminal over a real pseudo-terminal in this process: raw mode and its restore, the
// keys wait() gives (typed ahead, in order, the escape delay), a hang-up, and the signals
// that reach it through the self-pipe.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "terminal/signals.h"
#include "terminal/terminal.h"

namespace glx {
namespace {

using namespace std::chrono_literals;

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    terminal_.reset();
    if (master_ >= 0) close(master_);
    close(slave_);
    signals::break_request() = false;
  }

  void open() {
    Terminal::OpenError why{};
    terminal_ = Terminal::open(slave_, slave_, why);
    ASSERT_TRUE(terminal_);
    EXPECT_EQ(why, Terminal::OpenError::kNone);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program wrote, until the terminal has been quiet for a while.
  std::string output() {
    std::string out;
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 200) > 0) {
      char buf[8192];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  // The keys that come within a few seconds, up to n of them.
  std::vector<Key> keys(size_t n) {
    std::vector<Key> got;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
      const Terminal::Input in = terminal_->wait(100ms);
      got.insert(got.end(), in.keys.begin(), in.keys.end());
      if (in.ended) break;
    }
    return got;
  }
  bool ended_within(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline)
      if (terminal_->wait(50ms).ended) return true;
    return false;
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
  std::unique_ptr<Terminal> terminal_;
};

TEST_F(TerminalTest, NotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Terminal::OpenError why{};
  EXPECT_FALSE(Terminal::open(fds[0], slave_, why));
  EXPECT_EQ(why, Terminal::OpenError::kNotATerminal);
  EXPECT_FALSE(Terminal::open(slave_, fds[1], why));
  EXPECT_EQ(why, Terminal::OpenError::kNotATerminal);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(TerminalTest, KeysTypedAheadAndAfterArriveInOrder) {
  type("7\r");  // before the program starts, in the terminal's cooked mode
  open();
  type("ab\x1b[");
  std::this_thread::sleep_for(5ms);  // a sequence split across two reads
  type("C\x1b");
  const std::vector<Key> want = {char_key('7'), char_key(kEnter), char_key('a'), char_key('b'),
                                 scan_key(kScanRight), char_key(kEscape)};
  EXPECT_EQ(keys(want.size()), want);
}

TEST_F(TerminalTest, RawModeWhileRunningAndRestoredExactly) {
  open();
  termios raw{};
  ASSERT_EQ(tcgetattr(slave_, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(raw.c_lflag & (ISIG | NOFLSH), ISIG | NOFLSH) << "Ctrl+C and Ctrl+Z stay signals";
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(output(), signals::kEnterScreen);

  Screen screen;
  screen.move_cursor(7, 12);
  terminal_->present(screen);
  EXPECT_NE(output().find("\x1b[2J"), std::string::npos);
  terminal_->present(screen);
  EXPECT_EQ(output(), "") << "nothing changed";

  terminal_->restore();
  EXPECT_EQ(output(), signals::kLeaveScreen);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(after.c_oflag, before_.c_oflag);
  EXPECT_EQ(after.c_cflag, before_.c_cflag);
  EXPECT_EQ(std::string(after.c_cc, after.c_cc + NCCS), std::string(before_.c_cc, before_.c_cc + NCCS));

  terminal_->restore();
  terminal_->present(screen);
  EXPECT_EQ(output(), "") << "restore is idempotent and final";
}

TEST_F(TerminalTest, HangUpEndsTheInput) {
  open();
  type("5");
  EXPECT_EQ(keys(1), std::vector<Key>{char_key('5')});
  close(master_);
  master_ = -1;
  EXPECT_TRUE(ended_within(5s));
}

TEST_F(TerminalTest, BreakIsAFlagNotAKey) {
  open();
  raise(SIGINT);
  EXPECT_TRUE(terminal_->break_request().load());
  type("1");
  EXPECT_EQ(keys(1), std::vector<Key>{char_key('1')});
  EXPECT_EQ(terminal_->wait(200ms).keys, std::vector<Key>{});
}

// A resize is told by SIGWINCH, or only by SIGCONT: one sent while the program was stopped
// may never reach it.
TEST_F(TerminalTest, WindowChangeRepaintsFromTheLastScreen) {
  for (const int told_by : {SIGWINCH, SIGCONT}) {
    SCOPED_TRACE(sigabbrev_np(told_by));
    open();
    Screen screen;
    screen.put_chars("hello");
    terminal_->present(screen);
    output();

    const auto resized = [&](unsigned short rows, unsigned short cols) {
      winsize ws{};
      ws.ws_row = rows;
      ws.ws_col = cols;
      EXPECT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
      raise(told_by);
      terminal_->wait(100ms);
      return output();
    };
    EXPECT_NE(resized(20, 60).find("GLANDIAX needs at least 80 x 24"), std::string::npos);
    const std::string repaint = resized(25, 80);
    EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(repaint.find("hello"), std::string::npos);
    terminal_.reset();
    output();
  }
}

TEST_F(TerminalTest, BellFromAnotherThreadNeverLandsInsideAFrame) {
  // The tone player rings the bell on its own thread while frames are written: every bell
  // must stand between whole frames, never inside an escape sequence.
  open();
  output();
  Screen a, b;
  a.set_colours(7, 1);
  a.clear_screen();
  b.set_colours(1, 7);
  b.clear_screen();
  std::string out;
  std::thread reader([&] { out = output(); });
  std::thread ringer([&] {
    for (int i = 0; i < 200; ++i) terminal_->bell();
  });
  for (int i = 0; i < 100; ++i) terminal_->present(i % 2 ? a : b);
  ringer.join();
  reader.join();
  size_t bells = 0;
  bool in_escape = false;
  for (char c : out) {
    if (c == '\x1b') in_escape = true;
    else if (in_escape && c >= 0x40 && c <= 0x7e && c != '[') in_escape = false;
    if (c == '\a') {
      ++bells;
      EXPECT_FALSE(in_escape) << "a bell inside an escape sequence";
    }
  }
  EXPECT_EQ(bells, 200u);
}

// Frames far larger than the terminal takes at once, read slowly: each goes out in many
// writes, the writer waiting for room between them. A bell rung meanwhile waits for the
// frame's end under the output lock; written beside the frame instead, it lands between
// its pieces, inside the frame's synchronized-output brackets.
TEST_F(TerminalTest, BellWaitsForAFrameTheTerminalTakesSlowly) {
  open();
  output();
  // Every cell in a colour of its own from its neighbours: no frame is short.
  Screen a, b;
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) {
      a.set_colours((r + c) % 16, (r * c) % 8);
      a.put_char(static_cast<uint8_t>(0xA0 + (r + c) % 16));
      b.set_colours((r + 2 * c) % 16, (r + c) % 8);
      b.put_char(static_cast<uint8_t>(0xE0 + (r * c) % 16));
    }
  std::string out;
  std::atomic<bool> presenting{true};
  std::thread reader([&] {
    char buf[512];
    pollfd p{master_, POLLIN, 0};
    while (presenting.load() ? poll(&p, 1, 1000) > 0 : poll(&p, 1, 200) > 0) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
      std::this_thread::sleep_for(200us);
    }
  });
  constexpr int kBells = 40;
  std::thread ringer([&] {
    for (int i = 0; i < kBells; ++i) {
      terminal_->bell();
      std::this_thread::sleep_for(5ms);
    }
  });
  for (int i = 0; i < 20; ++i) terminal_->present(i % 2 ? a : b);
  ringer.join();
  presenting = false;
  reader.join();
  size_t frames = 0, bells = 0, inside = 0;
  for (size_t at = 0; (at = out.find("\x1b[?2026h", at)) != std::string::npos; ++at) {
    const size_t end = out.find("\x1b[?2026l", at);
    ASSERT_NE(end, std::string::npos) << "a frame without its end";
    ++frames;
    inside += static_cast<size_t>(std::count(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(end), '\a'));
  }
  bells = static_cast<size_t>(std::count(out.begin(), out.end(), '\a'));
  EXPECT_EQ(frames, 20u);
  EXPECT_EQ(inside, 0u) << "bells inside a frame";
  EXPECT_EQ(bells, static_cast<size_t>(kBells)) << "a bell lost";
}

}  // namespace
}  // namespace glx
