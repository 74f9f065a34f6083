// Raw mode, the input and the signal responses of the terminal. wait() sleeps in poll() on
// standard input, so an idle program costs nothing; the signals are answered on a thread
// of their own, so that a main thread busy or blocked (a full tone queue, a terminal that
// reads nothing) never delays them, and every write waits on the terminal only boundedly.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "terminal/notice.h"
#include "terminal/signals.h"

namespace glx {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a frame may make no progress before it is cut short: a terminal that reads
// nothing for that long is not reading. Slow but steady output is never cut.
constexpr milliseconds kFramePatience{1000};
// The signal thread's writes: a stop or an end must come at once, drawn or not.
constexpr milliseconds kSignalPatience{50};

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

bool same_terminal(int a, int b) {
  struct stat sa {}, sb {};
  return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
         sa.st_rdev == sb.st_rdev;
}

// The same terminal opened anew, non-blocking: a description of our own, so that writes
// never block and no other holder of the terminal sees its flags change. By its name in
// /proc or /dev/pts first; a terminal owned by another user than ours (after su or sudo -u,
// 0620 and the first user's) refuses that, but not /dev/tty, whose permission is everyone's
// and which names our controlling terminal. -1 when none of them is the terminal.
int open_for_writing(int fd) {
  constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  int w = ::open(path.c_str(), kFlags);
  if (w < 0) {
    char name[256];
    if (ttyname_r(fd, name, sizeof name) == 0) w = ::open(name, kFlags);
  }
  if (w >= 0 && !same_terminal(w, fd)) {
    close(w);
    w = -1;
  }
  if (w < 0) {
    w = ::open("/dev/tty", kFlags);
    if (w >= 0 && !same_terminal(w, fd)) {
      close(w);
      w = -1;
    }
  }
  return w;
}

void clear_event(int fd) {
  eventfd_t value;
  (void)eventfd_read(fd, &value);
}

// The window's size now, without the lock: what the user sees the keys land in.
bool too_small_now(int fd) {
  winsize ws{};
  return ioctl(fd, TIOCGWINSZ, &ws) == 0 && window_too_small(ws.ws_row, ws.ws_col);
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
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    why = OpenError::kPipe;
    return nullptr;
  }
  const int interrupt = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const int notify = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (interrupt < 0 || notify < 0) {
    for (int fd : {pipe_fds[0], pipe_fds[1], interrupt, notify})
      if (fd >= 0) close(fd);
    why = OpenError::kPipe;
    return nullptr;
  }
  const int own = open_for_writing(out_fd);
  // No description of our own: the shared one does not block while the program runs, and
  // gets its flags back on every way out and for the time of a stop.
  const int shared_flags = own >= 0 ? -1 : fcntl(out_fd, F_GETFL);
  const int write_fd = own >= 0 ? own : out_fd;
  // The parting words of an end by a signal: on the terminal, through the writer that
  // never blocks, when standard error is that terminal.
  const int err_fd = same_terminal(STDERR_FILENO, out_fd) ? write_fd : STDERR_FILENO;
  const Fds fds{in_fd, out_fd, write_fd, err_fd, pipe_fds[0], pipe_fds[1], interrupt, notify,
                shared_flags};
  std::unique_ptr<Terminal> terminal(new Terminal(fds, saved));
  signals::install(pipe_fds[1]);
  {
    std::lock_guard lock(terminal->output_);
    terminal->read_size();
    if (!terminal->enter_raw(kFramePatience, -1)) {
      why = OpenError::kSetAttr;
      terminal->finished_ = true;
      return nullptr;  // the destructor puts the handlers back; nothing was changed
    }
  }
  terminal->signal_thread_ = std::thread([t = terminal.get()] { t->take_signals(); });
  return terminal;
}

Terminal::Terminal(const Fds& fds, const termios& saved)
    : in_(fds.in),
      out_(fds.out),
      write_fd_(fds.write),
      err_fd_(fds.err),
      pipe_read_(fds.pipe_read),
      pipe_write_(fds.pipe_write),
      interrupt_(fds.interrupt),
      notify_(fds.notify),
      shared_flags_(fds.shared_flags),
      saved_(saved),
      encoding_(TerminalEncoding::locale_codeset()),
      decoder_(encoding_.eight_bit()),
      renderer_(encoding_.glyphs(), notice_lines) {}

Terminal::~Terminal() {
  restore();
  signals::uninstall();
  if (signal_thread_.joinable()) {
    const unsigned char stop = 0;  // no signal has the number 0
    while (write(pipe_write_, &stop, 1) != 1 && errno == EINTR) {
    }
    signal_thread_.join();
  }
  for (int fd : {pipe_read_, pipe_write_, interrupt_, notify_}) close(fd);
  if (write_fd_ != out_) close(write_fd_);
}

const std::atomic<bool>& Terminal::break_request() const { return signals::break_request(); }

void Terminal::present(const Screen& screen, const MarginNote& note) {
  std::lock_guard lock(output_);
  if (finished_) return;
  last_ = screen;
  margin_ = margin_line(note, encoding_.glyphs());
  // A terminal that has not taken the last frame gets the whole screen once it can.
  if (raw_ && !behind_.load())
    write_out(renderer_.frame(screen, rows_, cols_, margin_), kFramePatience, interrupt_);
}

void Terminal::bell() {
  std::lock_guard lock(output_);
  // Not while the terminal reads nothing: the bell would only hold up the next frame.
  if (raw_ && !behind_.load()) write_out("\a", kFramePatience, interrupt_);
}

void Terminal::restore() {
  std::lock_guard lock(output_);
  leave_raw(kFramePatience, interrupt_);
  finished_ = true;
}

std::unique_lock<std::mutex> Terminal::seize_output() {
  (void)eventfd_write(interrupt_, 1);
  std::unique_lock lock(output_);
  clear_event(interrupt_);
  return lock;
}

bool Terminal::enter_raw(milliseconds patience, int abort_fd) {
  // Never TCSAFLUSH: that drops the keys typed ahead. Set again even when raw already:
  // after a stop from outside, the shell may have put its own settings back. Armed before
  // the settings change, so that a fatal signal never finds them raw and unarmed.
  const signals::Modes modes{in_, write_fd_, err_fd_, saved_, raw_mode(saved_), shared_flags_};
  if (!signals::enter(modes)) return false;
  if (shared_flags_ >= 0) (void)fcntl(out_, F_SETFL, shared_flags_ | O_NONBLOCK);
  // Entering the alternate screen again would save the cursor over the user's own.
  write_out(raw_ ? "\x1b[?7l" : signals::kEnterScreen, patience, abort_fd);
  raw_ = true;
  renderer_.invalidate();
  return true;
}

void Terminal::leave_raw(milliseconds patience, int abort_fd) {
  if (!raw_) return;
  raw_ = false;
  // A fatal signal on another thread has given the terminal back already, or is doing so.
  if (signals::restore_taken()) {
    signals::disarm();
    return;
  }
  if (!write_out(signals::kLeaveScreen, patience, abort_fd) && !gone_) {
    // A terminal that takes no output now would still show the alternate screen when it
    // reads again: what waits for it is only frames of that screen, so it is dropped and
    // the leave sequence (after the cut) put in its place.
    (void)tcflush(write_fd_, TCOFLUSH);
    write_out(signals::kLeaveScreen, patience, abort_fd);
  }
  // Nothing more can be done when the terminal refuses its own settings back.
  (void)tcsetattr(in_, TCSANOW, &saved_);
  if (shared_flags_ >= 0) (void)fcntl(out_, F_SETFL, shared_flags_);
  // Only now: a fatal signal until here still restores.
  signals::disarm();
}

void Terminal::read_size() {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  }
}

void Terminal::repaint(milliseconds patience, int abort_fd) {
  renderer_.invalidate();
  behind_.store(false);
  if (raw_ && last_) write_out(renderer_.frame(*last_, rows_, cols_, margin_), patience, abort_fd);
}

void Terminal::catch_up() {
  std::lock_guard lock(output_);
  if (behind_.load()) repaint(kFramePatience, interrupt_);
}

bool Terminal::write_out(std::string_view bytes, milliseconds patience, int abort_fd) {
  if (gone_) return false;
  std::string joined;
  if (cut_) {
    joined = signals::kAfterCut;
    joined += bytes;
    bytes = joined;
  }
  auto give_up = Clock::now() + patience;
  while (!bytes.empty()) {
    const ssize_t n = write(write_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      give_up = Clock::now() + patience;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // 0 or EAGAIN: no room now (a full buffer, output stopped, another writer's turn).
    if (n == 0 || errno == EAGAIN) {
      const auto left = std::chrono::ceil<milliseconds>(give_up - Clock::now()).count();
      if (left <= 0) break;
      pollfd fds[2] = {{write_fd_, POLLOUT, 0}, {abort_fd, POLLIN, 0}};
      const int ready = poll(fds, abort_fd >= 0 ? 2 : 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (fds[1].revents & POLLIN)) break;
      continue;
    }
    gone_ = true;  // hung up: nothing more can be shown
    return false;
  }
  cut_ = !bytes.empty();
  if (cut_) {
    // The renderer counts the frame as shown; it is not, so the next one paints it all.
    renderer_.invalidate();
    behind_.store(true);
    (void)eventfd_write(notify_, 1);
  }
  return !cut_;
}

void Terminal::take_signals() {
  for (;;) {
    pollfd p{pipe_read_, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    unsigned char sig = 0;
    const ssize_t n = read(pipe_read_, &sig, 1);
    if (n == 1 && sig == 0) return;
    if (n == 1) on_signal(sig);
  }
}

void Terminal::on_signal(int sig) {
  // A break while the grid shows is only the flag: no need to stop a frame for it.
  if (sig == SIGINT && !too_small_now(out_)) return;
  std::unique_lock lock = seize_output();
  switch (sig) {
    case SIGWINCH: {
      // The same size (a SIGWINCH sent by hand, a terminal that reports every move): the
      // screen shown stands, and nothing is written; a repaint owed is made all the same.
      const int rows = rows_, cols = cols_;
      read_size();
      if (rows == rows_ && cols == cols_ && !behind_.load()) return;
      repaint(kSignalPatience, pipe_read_);
      return;
    }
    case SIGCONT:
      // Also after a stop we did not see coming (SIGSTOP from outside); a resize while
      // stopped sent no SIGWINCH that reached us in time, so the size is read again.
      if (!finished_) enter_raw(kSignalPatience, pipe_read_);
      read_size();
      repaint(kSignalPatience, pipe_read_);
      return;
    case SIGTSTP:
      leave_raw(kSignalPatience, -1);
      signals::raise_default(SIGTSTP);  // stopped here until continued
      // Continued: SIGCONT follows with the repaint. Where no stop was possible (an
      // orphaned job) none follows, so raw mode is entered here already.
      if (!finished_) enter_raw(kSignalPatience, pipe_read_);
      return;
    case SIGTERM:
    case SIGHUP:
      // Ends now: tones still waiting are not waited for.
      leave_raw(kSignalPatience, -1);
      finished_ = true;
      signals::raise_default(sig);
      return;
    case SIGINT:
      // The break ends the program at the next text written; while the notice shows no
      // text can be seen, so it ends the program at once.
      // The size is only looked at: the one the screen was drawn for stays until SIGWINCH
      // repaints it.
      if (raw_ && too_small_now(out_)) {
        leave_raw(kSignalPatience, -1);
        finished_ = true;
        signals::exit_now(0);
      }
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
    escape_deadline_ = Clock::now() + KeyDecoder::kEscapeDelay;
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // end of input, or EIO after a hang-up
    decoder_.timeout(input.keys);
    input_open_ = false;
  }
}

Terminal::Input Terminal::wait(std::optional<milliseconds> timeout) {
  const auto until = timeout ? Clock::now() + *timeout : Clock::time_point::max();
  Input input;
  while (input.keys.empty() && input_open_) {
    const auto now = Clock::now();
    auto deadline = until;
    if (decoder_.pending() && escape_deadline_ < deadline) deadline = escape_deadline_;
    int wait_ms = -1;
    if (deadline != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<milliseconds>(deadline - now);
      wait_ms = left.count() < 0 ? 0 : static_cast<int>(left.count());
    }
    pollfd fds[3] = {{notify_, POLLIN, 0}, {in_, POLLIN, 0},
                     {behind_.load() ? write_fd_ : -1, POLLOUT, 0}};
    const int ready = poll(fds, 3, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      input_open_ = false;
      break;
    }
    if (fds[0].revents & POLLIN) clear_event(notify_);
    if (fds[2].revents & POLLOUT) catch_up();
    else if (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)) behind_.store(false);  // gone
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
    // Keys typed while the notice shows would go, unseen, into an answer.
    if (!input.keys.empty() && too_small_now(out_)) input.keys.clear();
  }
  input.ended = !input_open_;
  return input;
}

}  // namespace glx
