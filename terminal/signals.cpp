// The signal handlers and their flags: the only globals of the program. Everything the
// fatal handler needs is prepared before it can run, so it calls only async-signal-safe
// functions (write, poll, tcsetattr, clock_gettime, nanosleep, sigaction, raise).
#include "terminal/signals.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace glx::signals {
namespace {

// The fatal restore's states: nothing to restore, armed, being restored by one thread,
// restored (the process is about to end).
enum Restore : int { kIdle, kArmed, kRestoring, kRestored };

std::atomic<bool> g_break{false};
std::atomic<int> g_pipe{-1};
std::atomic<int> g_restore{kIdle};
std::atomic<int> g_in{-1};
std::atomic<int> g_out{-1};
termios g_saved{};

constexpr int kPiped[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
// Whoever started the program with these ignored meant them to be: nohup for the hang-up,
// a script's `cmd &` for the keyboard's interrupt and quit.
constexpr int kKeptIgnored[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP};
// How long a fatal signal waits for room on a terminal that does not read its output, and
// how long a second one waits for the first one's restore.
constexpr long kFatalWriteMs = 100;
constexpr long kFatalWaitMs = 2000;

struct sigaction g_old[NSIG];
bool g_installed = false;

long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void to_pipe(int sig) {
  const unsigned char byte = static_cast<unsigned char>(sig);
  const int fd = g_pipe.load();
  if (fd >= 0) (void)!write(fd, &byte, 1);
}

void on_break(int sig) {
  const int saved_errno = errno;
  g_break.store(true);
  to_pipe(sig);
  errno = saved_errno;
}

void on_piped(int sig) {
  const int saved_errno = errno;
  to_pipe(sig);
  errno = saved_errno;
}

// Writes what fits within kFatalWriteMs; the descriptor does not block.
void write_bounded(int fd, const char* p, size_t n) {
  const long until = now_ms() + kFatalWriteMs;
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    const long left = until - now_ms();
    if (w == 0 || errno != EAGAIN || left <= 0) return;
    pollfd out{fd, POLLOUT, 0};
    if (poll(&out, 1, static_cast<int>(left)) <= 0) return;
  }
}

void restore_terminal() {
  write_bounded(g_out.load(), kAfterCut, sizeof kAfterCut - 1);
  write_bounded(g_out.load(), kLeaveScreen, sizeof kLeaveScreen - 1);
  // Even when nothing could be written: the settings matter most to the shell after us.
  tcsetattr(g_in.load(), TCSANOW, &g_saved);
}

// Bounded, in case the restoring thread itself was stopped for good.
void wait_for_restore() {
  const long until = now_ms() + kFatalWaitMs;
  const timespec ms{0, 1000000};
  while (g_restore.load() == kRestoring && now_ms() < until) nanosleep(&ms, nullptr);
}

void on_fatal(int sig) {
  int state = kArmed;
  if (g_restore.compare_exchange_strong(state, kRestoring)) {
    restore_terminal();
    g_restore.store(kRestored);
  } else if (state == kRestoring) {
    // Another thread is restoring: ending the process now would leave the terminal raw.
    wait_for_restore();
  }
  sigaction(sig, &g_old[sig], nullptr);
  if (g_old[sig].sa_handler == SIG_IGN) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(sig, &dfl, nullptr);
  }
  raise(sig);
}

void set_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  // A fatal handler is not interrupted by another fatal signal in the same thread.
  if (handler == on_fatal)
    for (int other : kFatal) sigaddset(&sa.sa_mask, other);
  sigaction(sig, &sa, &g_old[sig]);
}

bool ignored_at_start(int sig) {
  for (int kept : kKeptIgnored)
    if (kept == sig) return g_old[sig].sa_handler == SIG_IGN;
  return false;
}

}  // namespace

std::atomic<bool>& break_request() { return g_break; }

void install(int pipe_fd) {
  g_pipe.store(pipe_fd);
  for (int sig : kPiped) {
    set_handler(sig, sig == SIGINT ? on_break : on_piped, SA_RESTART);
    if (ignored_at_start(sig)) sigaction(sig, &g_old[sig], nullptr);
  }
  for (int sig : kFatal) {
    set_handler(sig, on_fatal, 0);
    if (ignored_at_start(sig)) sigaction(sig, &g_old[sig], nullptr);
  }
  g_installed = true;
}

void uninstall() {
  if (!g_installed) return;
  for (int sig : kPiped) sigaction(sig, &g_old[sig], nullptr);
  for (int sig : kFatal) sigaction(sig, &g_old[sig], nullptr);
  g_pipe.store(-1);
  g_installed = false;
}

void arm(int in_fd, int out_fd, const termios& saved) {
  // Armed again after a resume: a fatal handler may be reading these right now.
  if (g_restore.load() != kIdle) return;
  g_saved = saved;
  g_in.store(in_fd);
  g_out.store(out_fd);
  g_restore.store(kArmed);
}

bool disarm() {
  int state = kArmed;
  if (g_restore.compare_exchange_strong(state, kIdle) || state == kIdle) return true;
  // A fatal signal is restoring on another thread: whoever ends the process next must not
  // end it before that is done.
  wait_for_restore();
  return false;
}

void raise_default(int sig) {
  struct sigaction dfl {};
  struct sigaction ours {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  // Only a stop comes back here, once the process is continued.
  sigaction(sig, &ours, nullptr);
}

}  // namespace glx::signals
