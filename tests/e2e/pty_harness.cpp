// The pseudo-terminal, the job-control parent and the libvterm screen of the end-to-end
// harness. Knows nothing of the program under test.
#include "tests/e2e/pty_harness.h"

#include "console/utf8.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace glx::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Longer than the pause between two reads of one frame, short enough not to slow a test.
constexpr std::chrono::milliseconds kFrameGap{50};

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// ANSI colour order back to the PC's (black, blue, green, cyan, red, magenta, brown, grey).
constexpr int kPcFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int pc_colour(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return kDefaultColour;
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return kOtherColour;
  const int idx = colour.indexed.idx;
  return idx < 8 ? kPcFromAnsi[idx] : 8 + kPcFromAnsi[idx - 8];
}


void write_all(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = ::write(fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    length -= static_cast<size_t>(n);
  }
}

// The job-control parent's one job, for its SIGHUP handler: a shell passes a hang-up on
// to its jobs.
volatile sig_atomic_t g_job = 0;

void forward_hangup(int) {
  if (g_job > 0) ::kill(static_cast<pid_t>(g_job), SIGHUP);
}

// In the child after fork: only async-signal-safe calls from here on.
[[noreturn]] void run_job_parent(const char* slave_name, int status_fd, char* const argv[],
                                 char* const envp[], const Launch& launch) {
  ::setsid();
  const int tty = ::open(slave_name, O_RDWR);  // the session's controlling terminal
  if (tty < 0) ::_exit(126);
  ::ioctl(tty, TIOCSCTTY, 0);

  struct sigaction hup {};
  hup.sa_handler = forward_hangup;
  ::sigemptyset(&hup.sa_mask);
  ::sigaction(SIGHUP, &hup, nullptr);

  const pid_t job = ::fork();
  if (job == 0) {
    // The job: its own process group, in the foreground, as a shell starts one.
    ::setpgid(0, 0);
    sigset_t block;
    ::sigemptyset(&block);
    ::sigaddset(&block, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &block, nullptr);
    ::tcsetpgrp(tty, ::getpid());
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    for (int sig : launch.ignored) ::signal(sig, SIG_IGN);
    // The quit key and the fatal signals the tests send leave no core files behind.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(tty, 0);
    ::dup2(tty, 1);
    ::dup2(tty, 2);
    if (launch.nonblocking) ::fcntl(1, F_SETFL, ::fcntl(1, F_GETFL) | O_NONBLOCK);
    if (launch.file_size_limit >= 0) {
      const rlimit size{static_cast<rlim_t>(launch.file_size_limit),
                        static_cast<rlim_t>(launch.file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &size);
    }
    if (launch.uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(launch.gid) != 0 ||
                            ::setuid(launch.uid) != 0))
      ::_exit(125);
    ::closefrom(3);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  if (job < 0) ::_exit(126);
  // Nothing of the test process stays open here: a master held by this parent would keep
  // the terminal from hanging up when the test closes its side.
  if (status_fd > 3) ::close_range(3, static_cast<unsigned>(status_fd - 1), 0);
  ::closefrom(status_fd + 1);
  ::setpgid(job, job);
  g_job = job;
  ::close(tty);
  write_all(status_fd, &job, sizeof job);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(job, &status, WUNTRACED | WCONTINUED);
    if (r < 0) {
      if (errno == EINTR) continue;
      ::_exit(0);
    }
    write_all(status_fd, &status, sizeof status);
    if (WIFEXITED(status) || WIFSIGNALED(status)) ::_exit(0);
  }
}

// Under a sanitizer build, the fatal signals a test sends are for the program's own
// handlers, not for the sanitizer's report.
constexpr const char* kSanitizers[] = {"ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"};
constexpr const char* kOwnFatalSignals =
    "handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";

std::string_view env_name(std::string_view var) { return var.substr(0, var.find('=')); }

std::vector<std::string> child_environment(const std::vector<std::string>& given = {}) {
  std::vector<std::string> env;
  const auto is_given = [&](std::string_view var) {
    for (const std::string& g : given)
      if (env_name(g) == env_name(var)) return true;
    return false;
  };
  for (char** e = environ; *e; ++e) {
    const std::string_view var(*e);
    // The locale and terminal of the run are ours to choose, and the folders the
    // program keeps its configuration and data in.
    if (var.starts_with("TERM=") || var.starts_with("LANG=") || var.starts_with("LC_") ||
        var.starts_with("COLUMNS=") || var.starts_with("LINES=") ||
        var.starts_with("XDG_CONFIG_HOME=") || var.starts_with("XDG_DATA_HOME=") || is_given(var))
      continue;
    bool sanitizer = false;
    for (const char* name : kSanitizers)
      sanitizer = sanitizer || (var.starts_with(name) && var.substr(std::strlen(name), 1) == "=");
    if (!sanitizer) env.emplace_back(var);
  }
  env.emplace_back("TERM=xterm-256color");
  env.emplace_back("LANG=C.UTF-8");
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    if (!is_given(std::string(name) + "=")) env.push_back(std::string(name) + "=" + kNoXdgFolder);
  for (const std::string& g : given) env.push_back(g);
  for (const char* name : kSanitizers) {
    const char* given = std::getenv(name);
    const std::string before = given && *given ? std::string(given) + ":" : "";
    env.push_back(std::string(name) + "=" + before + kOwnFatalSignals);
  }
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

PtyRun::PtyRun(const std::string& program, Launch launch)
    : rows_(launch.rows), cols_(launch.cols) {
  const int rows = launch.rows;
  const int cols = launch.cols;
  std::vector<std::string>& args = launch.args;
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) fail("posix_openpt");
  const std::string slave_name = ::ptsname(master_);
  slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  if (slave_ < 0) fail("open " + slave_name);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &size);
  ::tcgetattr(slave_, &before_);
  // Small enough for the terminal's input buffer: this write cannot block.
  if (!launch.typed_ahead.empty() &&
      ::write(master_, launch.typed_ahead.data(), launch.typed_ahead.size()) !=
          static_cast<ssize_t>(launch.typed_ahead.size()))
    fail("typing ahead");

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) fail("pipe");

  args.insert(args.begin(), program);
  std::vector<std::string> env = child_environment(launch.env);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);

  parent_ = ::fork();
  if (parent_ < 0) fail("fork");
  if (parent_ == 0) {
    ::close(pipe_fds[0]);
    run_job_parent(slave_name.c_str(), pipe_fds[1], argv.data(), envp.data(), launch);
  }
  ::close(pipe_fds[1]);
  events_ = pipe_fds[0];
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &PtyRun::on_termprop;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  // Before any output of the program is read: what the terminal showed when it started.
  show(launch.shown_before);

  // The first message of the job-control parent is the job's process id.
  pollfd p{events_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(kTimeout.count())) != 1 ||
      ::read(events_, &pid_, sizeof pid_) != sizeof pid_)
    throw std::runtime_error("the program under test did not start: " + program);
}

PtyRun::~PtyRun() {
  if (!ended_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::kill(pid_, SIGCONT);
    wait_exit();
  }
  if (parent_ > 0) ::waitpid(parent_, nullptr, 0);
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  if (events_ >= 0) ::close(events_);
  if (vt_) vterm_free(vt_);
}

int PtyRun::on_termprop(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<PtyRun*>(user)->cursor_visible_ = value->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) static_cast<PtyRun*>(user)->alternate_ = value->boolean;
  return 1;
}

void PtyRun::send(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The program is not reading: keep its output flowing so that it can go on.
      pump(std::chrono::milliseconds(10));
    } else {
      throw std::runtime_error("cannot write to the terminal");
    }
  }
}

void PtyRun::feed(const char* bytes, size_t length) {
  output_.append(bytes, length);
  vterm_input_write(vt_, bytes, length);
  // The terminal's answers to the program's queries (device attributes, cursor position).
  char reply[256];
  size_t n;
  while ((n = vterm_output_read(vt_, reply, sizeof reply)) > 0) send(std::string_view(reply, n));
}

void PtyRun::read_master() {
  if (stalled_) return;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      // The filler is NUL bytes, which the program never writes: dropped wherever they
      // come, also when the program has flushed part of them away (tcflush) and its own
      // bytes follow the rest.
      size_t kept = 0;
      for (ssize_t i = 0; i < n; ++i) {
        if (filler_ > 0 && buffer[i] == '\0') {
          --filler_;
          continue;
        }
        buffer[kept++] = buffer[i];
      }
      feed(buffer, kept);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // EAGAIN: all read for now
  }
}

void PtyRun::read_events() {
  int status;
  while (::read(events_, &status, sizeof status) == sizeof status) {
    statuses_.push_back(status);
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      ended_ = true;
      return;  // the parent closes the pipe after this one
    }
    pollfd p{events_, POLLIN, 0};
    if (::poll(&p, 1, 0) != 1) return;
  }
}

bool PtyRun::pump(std::chrono::milliseconds timeout) {
  pollfd fds[2] = {{stalled_ ? -1 : master_, POLLIN, 0}, {ended_ ? -1 : events_, POLLIN, 0}};
  const int n = ::poll(fds, 2, static_cast<int>(timeout.count()));
  if (n <= 0) return false;
  if (fds[0].fd >= 0 && (fds[0].revents & (POLLIN | POLLHUP))) read_master();
  if (fds[1].revents & (POLLIN | POLLHUP)) read_events();
  return true;
}

bool PtyRun::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (master_ >= 0) read_master();
    // A frame may arrive in several reads; a state seen halfway through one (a cursor
    // passing the place waited for) counts only if it holds once the output pauses.
    if (done()) {
      settle(kFrameGap, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
      if (done()) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pump(std::min(left, std::chrono::milliseconds(50)));
  }
}

bool PtyRun::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until([&] { return screen_text().find(text) != std::string::npos; }, timeout);
}

bool PtyRun::wait_for_row(int row, std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until([&] { return row_text(row).find(text) != std::string::npos; }, timeout);
}

void PtyRun::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  auto last = Clock::now();
  size_t seen = output_.size();
  while (Clock::now() < deadline && Clock::now() - last < quiet) {
    pump(std::chrono::milliseconds(20));
    if (output_.size() != seen) {
      seen = output_.size();
      last = Clock::now();
    }
  }
}

CellInfo PtyRun::cell(int row, int col) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  CellInfo info;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) {
    if (c.chars[i] == static_cast<uint32_t>(-1)) break;  // right half of a wide character
    append_utf8(info.text, static_cast<char32_t>(c.chars[i]));
  }
  info.fg = pc_colour(c.fg, true);
  info.bg = pc_colour(c.bg, false);
  return info;
}

std::string PtyRun::text_at(int row, int col, int length) const {
  std::string out;
  for (int c = col; c < col + length && c <= cols_; ++c) {
    const std::string t = cell(row, c).text;
    out += t.empty() ? " " : t;
  }
  return out;
}

std::string PtyRun::row_text(int row) const { return text_at(row, 1, cols_); }

std::string PtyRun::screen_text() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) out += row_text(r) + "\n";
  return out;
}

int PtyRun::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtyRun::cursor_col() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

bool PtyRun::attributes_reset() const {
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue v;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&v.color)) return false;
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
  if (!VTERM_COLOR_IS_DEFAULT_BG(&v.color)) return false;
  for (VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC,
                         VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
    vterm_state_get_penattr(state, attr, &v);
    if (attr == VTERM_ATTR_UNDERLINE ? v.number != 0 : v.boolean != 0) return false;
  }
  return true;
}

void PtyRun::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void PtyRun::signal(int sig) { ::kill(pid_, sig); }

void PtyRun::close_master() {
  if (master_ < 0) return;
  read_master();
  ::close(master_);
  master_ = -1;
}

void PtyRun::stall() {
  read_master();
  stalled_ = true;
  // Written from the program's side of the terminal, a description of our own that does
  // not block: the same buffer the program's output waits in.
  const std::string path = "/proc/self/fd/" + std::to_string(slave_);
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail("open " + path);
  const std::string filler(4096, '\0');
  for (size_t chunk = filler.size(); chunk > 0; chunk /= 2) {
    ssize_t n;
    while ((n = ::write(fd, filler.data(), chunk)) > 0) filler_ += static_cast<size_t>(n);
  }
  ::close(fd);
}

void PtyRun::resume() {
  stalled_ = false;
  read_master();
}

void PtyRun::set_termios(const termios& modes) { ::tcsetattr(slave_, TCSANOW, &modes); }

std::optional<int> PtyRun::take_event(const std::function<bool(int)>& wanted) {
  while (!statuses_.empty()) {
    const int status = statuses_.front();
    statuses_.pop_front();
    if (wanted(status)) return status;
  }
  return std::nullopt;
}

std::optional<int> PtyRun::wait_exit(std::chrono::milliseconds timeout) {
  std::optional<int> status;
  wait_until([&] {
    if (!status) status = take_event([](int s) { return WIFEXITED(s) || WIFSIGNALED(s); });
    return status.has_value();
  }, timeout);
  // Whatever the program wrote before it ended is still on its way through the terminal
  // (the kernel passes it on asynchronously): read until it has all come.
  if (status && master_ >= 0) settle(std::chrono::milliseconds(20), kFrameGap * 4);
  return status;
}

bool PtyRun::wait_stopped(std::chrono::milliseconds timeout) {
  bool seen = false;
  return wait_until([&] { return seen = seen || take_event([](int s) { return WIFSTOPPED(s); }); },
                    timeout);
}

bool PtyRun::wait_continued(std::chrono::milliseconds timeout) {
  bool seen = false;
  return wait_until(
      [&] { return seen = seen || take_event([](int s) { return WIFCONTINUED(s); }); }, timeout);
}

termios PtyRun::termios_now() const {
  termios now{};
  ::tcgetattr(slave_, &now);
  return now;
}

std::string PtyRun::termios_diff() const {
  const termios now = termios_now();
  std::string diff;
  auto flags = [&](const char* name, tcflag_t a, tcflag_t b) {
    if (a != b) diff += std::string(name) + " " + std::to_string(a) + " -> " + std::to_string(b) + "; ";
  };
  flags("c_iflag", before_.c_iflag, now.c_iflag);
  flags("c_oflag", before_.c_oflag, now.c_oflag);
  flags("c_cflag", before_.c_cflag, now.c_cflag);
  flags("c_lflag", before_.c_lflag, now.c_lflag);
  for (int i = 0; i < NCCS; ++i)
    if (before_.c_cc[i] != now.c_cc[i])
      diff += "c_cc[" + std::to_string(i) + "] " + std::to_string(before_.c_cc[i]) + " -> " +
              std::to_string(now.c_cc[i]) + "; ";
  return diff;
}

PlainRun run_without_terminal(const std::string& program, std::chrono::milliseconds timeout) {
  return run_without_terminal(program, Launch{}, timeout);
}

PlainRun run_without_terminal(const std::string& program, const Launch& launch,
                              std::chrono::milliseconds timeout) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) fail("pipe");
  std::vector<std::string> args{program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env = child_environment(launch.env);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    ::setsid();  // no controlling terminal either
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  PlainRun run;
  const auto deadline = Clock::now() + timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  while ((fds[0].fd >= 0 || fds[1].fd >= 0) && Clock::now() < deadline) {
    if (::poll(fds, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  while (::waitpid(pid, &run.status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &run.status, 0);
      break;
    }
    ::poll(nullptr, 0, 20);
  }
  return run;
}

}  // namespace glx::e2e
