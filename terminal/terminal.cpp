// Raw mode, the input and the signal responses of the terminal. wait() sleeps in poll() on
// standard input and the self-pipe, so an idle program costs nothing.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "terminal/notice.h"
#include "terminal/signals.h"

namespace glx {
namespace {

constexpr const char* kWrapOff = "\x1b[?7l";  // writing the last cell must not scroll
// Back as the terminal was before the program, as far as it can be known: plain
// attributes, auto-wrap on, a visible cursor.
constexpr const char* kReset = "\x1b[0m\x1b[?7h\x1b[?25h";

termios raw_mode(termios t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~OPOST;
  // ISIG stays: Ctrl+C is the break key and Ctrl+Z suspends. NOFLSH keeps the keys typed
  // ahead when one of them raises a signal.
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_lflag |= ISIG | NOFLSH;
  t.c_cflag &= ~(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // Someone left the terminal non-blocking: wait for room, but not for ever.
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 1000) <= 0) return;
    } else {
      return;  // hung up: nothing more can be shown
    }
  }
}

std::string cursor_to(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(OpenError& why) {
  return open(STDIN_FILENO, STDOUT_FILENO, why);
}

std::unique_ptr<Terminal> Terminal::open(int in_fd, int out_fd, OpenError& why) {
  why = OpenError::kNone;
  if (!isatty(in_fd) || !isatty(out_fd)) {
    why = OpenError::kNotATerminal;
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(in_fd, &saved) != 0) {
    why = OpenError::kGetAttr;
    return nullptr;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    why = OpenError::kPipe;
    return nullptr;
  }
  std::unique_ptr<Terminal> terminal(new Terminal(in_fd, out_fd, saved, fds[0], fds[1]));
  signals::install(fds[1]);
  std::lock_guard lock(terminal->output_);
  terminal->read_size();
  if (!terminal->enter_raw()) {
    why = OpenError::kSetAttr;
    terminal->finished_ = true;
    return nullptr;  // the destructor puts the handlers back; nothing was changed
  }
  return terminal;
}

Terminal::Terminal(int in_fd, int out_fd, const termios& saved, int pipe_read, int pipe_write)
    : in_(in_fd),
      out_(out_fd),
      saved_(saved),
      encoding_(TerminalEncoding::locale_codeset()),
      pipe_read_(pipe_read),
      pipe_write_(pipe_write),
      decoder_(encoding_.eight_bit()),
      renderer_(encoding_.glyphs(), notice_lines) {}

Terminal::~Terminal() {
  restore();
  signals::uninstall();
  close(pipe_read_);
  close(pipe_write_);
}

const std::atomic<bool>& Terminal::break_request() const { return signals::break_request(); }

void Terminal::present(const Screen& screen) {
  std::lock_guard lock(output_);
  if (finished_) return;
  last_ = screen;
  signals::set_cursor(screen.row(), screen.col());
  if (raw_) write_out(renderer_.frame(screen, rows_, cols_));
}

void Terminal::bell() {
  std::lock_guard lock(output_);
  if (raw_) write_out("\a");
}

void Terminal::restore() {
  std::lock_guard lock(output_);
  leave_raw();
  finished_ = true;
}

bool Terminal::enter_raw() {
  if (raw_) return true;
  const termios raw = raw_mode(saved_);
  // never TCSAFLUSH: that drops the keys typed ahead
  if (tcsetattr(in_, TCSANOW, &raw) != 0) return false;
  signals::arm(in_, out_, saved_);
  write_out(kWrapOff);
  raw_ = true;
  renderer_.invalidate();
  return true;
}

void Terminal::leave_raw() {
  if (!raw_) return;
  signals::disarm();
  std::string bytes = kReset;
  if (last_) {
    const Renderer::Place at = renderer_.place(last_->row(), last_->col());  // in view
    bytes += cursor_to(at.row, at.col);
  }
  write_out(bytes);
  // Nothing more can be done when the terminal refuses its own settings back.
  (void)tcsetattr(in_, TCSANOW, &saved_);
  raw_ = false;
}

void Terminal::read_size() {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  }
}

void Terminal::repaint() {
  renderer_.invalidate();
  if (raw_ && last_) write_out(renderer_.frame(*last_, rows_, cols_));
}

void Terminal::write_out(std::string_view bytes) { write_all(out_, bytes); }

void Terminal::on_signal(int sig) {
  std::lock_guard lock(output_);
  switch (sig) {
    case SIGWINCH:
      read_size();
      repaint();
      return;
    case SIGCONT:
      // Also after a stop we did not see coming (SIGSTOP from outside); a resize while
      // stopped sent no SIGWINCH that reached us in time, so the size is read again.
      if (!finished_) enter_raw();
      read_size();
      repaint();
      return;
    case SIGTSTP:
      leave_raw();
      signals::raise_default(SIGTSTP);  // stopped here until continued
      if (!finished_) enter_raw();
      read_size();
      repaint();
      return;
    case SIGTERM:
    case SIGHUP:
      leave_raw();
      finished_ = true;
      signals::raise_default(sig);
      return;
    default:
      return;
  }
}

void Terminal::read_input(Input& input) {
  char buf[4096];
  const ssize_t n = read(in_, buf, sizeof buf);
  if (n > 0) {
    decoder_.feed(std::string_view(buf, static_cast<size_t>(n)), input.keys);
    escape_deadline_ = std::chrono::steady_clock::now() + KeyDecoder::kEscapeDelay;
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // end of input, or EIO after a hang-up
    decoder_.timeout(input.keys);
    input_open_ = false;
  }
}

Terminal::Input Terminal::wait(std::optional<std::chrono::milliseconds> timeout) {
  using Clock = std::chrono::steady_clock;
  const auto until = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  Input input;
  while (input.keys.empty() && input_open_) {
    const auto now = Clock::now();
    auto deadline = until;
    if (decoder_.pending() && escape_deadline_ < deadline) deadline = escape_deadline_;
    int wait_ms = -1;
    if (deadline != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
      wait_ms = left.count() < 0 ? 0 : static_cast<int>(left.count());
    }
    pollfd fds[2] = {{pipe_read_, POLLIN, 0}, {in_, POLLIN, 0}};
    const int ready = poll(fds, 2, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      input_open_ = false;
      break;
    }
    if (fds[0].revents & POLLIN) {
      unsigned char sigs[64];
      const ssize_t n = read(pipe_read_, sigs, sizeof sigs);
      for (ssize_t i = 0; i < n; ++i) on_signal(sigs[i]);
    }
    if (fds[1].revents & POLLIN) {
      read_input(input);
    } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      decoder_.timeout(input.keys);
      input_open_ = false;
    }
    if (ready == 0 || Clock::now() >= deadline) {
      if (decoder_.pending() && Clock::now() >= escape_deadline_) decoder_.timeout(input.keys);
      if (Clock::now() >= until) break;
    }
  }
  input.ended = !input_open_;
  return input;
}

}  // namespace glx
