// The signal handlers and their flags: the only globals of the program. Everything the
// fatal handler needs is prepared before it can run, so it calls only async-signal-safe
// functions (write, poll, tcsetattr, tcflush, fcntl, clock_gettime, nanosleep, sigaction,
// raise).
#include "terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace glx::signals {
namespace {

// The fatal restore's states: nothing to restore; raw mode being set (the restore waits
// for it); armed; being restored by one thread; restored or nothing left to restore (the
// process is about to end, raw mode is never set again).
enum Restore : int { kIdle, kEntering, kArmed, kRestoring, kDone };

std::atomic<bool> g_break{false};
// A record being written (kRecordWriting), and an end by a signal begun (kRecordsEnding).
constexpr int kRecordWriting = 1;
constexpr int kRecordsEnding = 2;
std::atomic<int> g_records{0};
std::atomic<int> g_pipe{-1};
std::atomic<int> g_restore{kIdle};
Modes g_modes{};

// The parting words, in two buffers: the one g_words_at names is whole at any time.
constexpr size_t kWordsMax = 1024;
char g_words[2][kWordsMax];
std::atomic<size_t> g_words_size[2] = {0, 0};
std::atomic<int> g_words_at{0};
std::mutex g_words_writer;

constexpr int kPiped[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
// Faults: the program cannot go on after one, so they are answered even when ignored at
// the start (the kernel would end the process by them anyway, with the terminal raw).
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// The others whose default action ends the process: sent from outside (kill, timeout, a
// timer, a CPU time limit) or raised by a device.
constexpr int kEnding[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                           SIGIO,
#ifdef SIGSTKFLT
                           SIGSTKFLT,
#endif
#ifdef SIGPWR
                           SIGPWR,
#endif
};
// A write past the file size limit or into a pipe no one reads fails with an error the
// writer reports, rather than ending the process unannounced.
constexpr int kIgnored[] = {SIGPIPE, SIGXFSZ};
// How long a fatal signal waits for room on a terminal that does not read its output, and
// how long a second one waits for the first one's restore.
constexpr long kFatalWriteMs = 100;
constexpr long kFatalWaitMs = 2000;

struct sigaction g_old[NSIG];
bool g_installed = false;

bool is_fault(int sig) { return std::find(std::begin(kFaults), std::end(kFaults), sig) != std::end(kFaults); }

// Every signal the fatal handler answers: the faults, the ending ones, the real-time ones.
template <class F>
void for_each_fatal(F&& f) {
  for (int sig : kFaults) f(sig);
  for (int sig : kEnding) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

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

// Writes what fits within kFatalWriteMs. Waits for room before each write, so that also a
// descriptor that blocks is written to only while the terminal takes output. True when all
// went.
bool write_bounded(int fd, const char* p, size_t n) {
  if (fd < 0) return false;
  const long until = now_ms() + kFatalWriteMs;
  while (n > 0) {
    const long left = until - now_ms();
    pollfd out{fd, POLLOUT, 0};
    const int ready = poll(&out, 1, static_cast<int>(left > 0 ? left : 0));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(out.revents & POLLOUT)) return false;
    const ssize_t w = write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return false;
  }
  return true;
}

// No record write begins from now on, and the one under way is waited for, boundedly (a
// write to a FIFO or a device stops at its own deadline, a second at most after it began).
void finish_records() {
  g_records.fetch_or(kRecordsEnding);
  const long until = now_ms() + kRecordWaitMs;
  const timespec ms{0, 1000000};
  while ((g_records.load() & kRecordWriting) && now_ms() < until) nanosleep(&ms, nullptr);
}

void say_parting_words() {
  const int at = g_words_at.load();
  write_bounded(g_modes.err >= 0 ? g_modes.err : STDERR_FILENO, g_words[at],
                g_words_size[at].load());
}

void restore_terminal() {
  const bool left = write_bounded(g_modes.out, kAfterCut, sizeof kAfterCut - 1) &&
                    write_bounded(g_modes.out, kLeaveScreen, sizeof kLeaveScreen - 1);
  if (!left) {
    // A terminal that reads nothing now would find the alternate screen still on when it
    // reads again: what waits for it is only frames of that screen, so it is dropped and
    // the leave sequence put in its place.
    tcflush(g_modes.out, TCOFLUSH);
    write_bounded(g_modes.out, kAfterCut, sizeof kAfterCut - 1);
    write_bounded(g_modes.out, kLeaveScreen, sizeof kLeaveScreen - 1);
  }
  // Even when nothing could be written: the settings matter most to the shell after us.
  tcsetattr(g_modes.in, TCSANOW, &g_modes.saved);
}

void put_flags_back() {
  if (g_modes.out_flags >= 0) fcntl(g_modes.out, F_SETFL, g_modes.out_flags);
}

// Bounded, in case the thread that holds the state was itself stopped for good.
void wait_while(int state) {
  const long until = now_ms() + kFatalWaitMs;
  const timespec ms{0, 1000000};
  while (g_restore.load() == state && now_ms() < until) nanosleep(&ms, nullptr);
}

void on_fatal(int sig) {
  // The signal raised at the end stays blocked until this handler returns, so it returns:
  // the errno of the code it interrupted must be as it was.
  const int saved_errno = errno;
  finish_records();
  for (;;) {
    int state = g_restore.load();
    if (state == kEntering) {
      // Raw mode is being set on another thread (which blocks these signals meanwhile):
      // restoring before it is set would leave it set.
      wait_while(kEntering);
      // Its owner stopped for good halfway: the settings may be raw, so restore them.
      if (g_restore.load() == kEntering) g_restore.compare_exchange_strong(state, kArmed);
      continue;
    }
    if (state == kArmed) {
      if (!g_restore.compare_exchange_strong(state, kRestoring)) continue;
      restore_terminal();
      say_parting_words();
      put_flags_back();
      g_restore.store(kDone);
      break;
    }
    if (state == kIdle) {
      // Nothing to restore; no thread may set raw mode from now on.
      if (!g_restore.compare_exchange_strong(state, kDone)) continue;
      say_parting_words();
      break;
    }
    // Another thread is restoring: ending the process now would leave the terminal raw.
    if (state == kRestoring) wait_while(kRestoring);
    break;
  }
  sigaction(sig, &g_old[sig], nullptr);
  if (g_old[sig].sa_handler == SIG_IGN) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(sig, &dfl, nullptr);
  }
  raise(sig);
  errno = saved_errno;
}

sigset_t fatal_set() {
  sigset_t set;
  sigemptyset(&set);
  for_each_fatal([&](int sig) { sigaddset(&set, sig); });
  return set;
}

// The fatal signals that come from outside, not from the thread's own fault: blocking a
// fault would let the kernel end the process with no handler at all.
sigset_t sent_fatal_set() {
  sigset_t set = fatal_set();
  for (int sig : kFaults) sigdelset(&set, sig);
  return set;
}

void set_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  // A fatal handler is not interrupted by another fatal signal in the same thread.
  if (handler == on_fatal) sa.sa_mask = fatal_set();
  else sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, &g_old[sig]);
  // Whoever started the program with it ignored meant it to be: nohup for the hang-up, a
  // script's `cmd &` for the keyboard's interrupt and quit, and so for the others.
  if (g_old[sig].sa_handler == SIG_IGN && !is_fault(sig)) sigaction(sig, &g_old[sig], nullptr);
}

}  // namespace

std::atomic<bool>& break_request() { return g_break; }

void install(int pipe_fd) {
  g_pipe.store(pipe_fd);
  for (int sig : kPiped) set_handler(sig, sig == SIGINT ? on_break : on_piped, SA_RESTART);
  for_each_fatal([](int sig) { set_handler(sig, on_fatal, 0); });
  for (int sig : kIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(sig, &ignore, &g_old[sig]);
  }
  g_installed = true;
}

void uninstall() {
  if (!g_installed) return;
  for (int sig : kPiped) sigaction(sig, &g_old[sig], nullptr);
  for_each_fatal([](int sig) { sigaction(sig, &g_old[sig], nullptr); });
  for (int sig : kIgnored) sigaction(sig, &g_old[sig], nullptr);
  g_pipe.store(-1);
  g_installed = false;
}

bool enter(const Modes& modes) {
  // No fatal handler on this thread while the state says raw mode is being set: it would
  // wait for this very thread.
  const sigset_t fatal = fatal_set();
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &fatal, &old);
  int state = kIdle;
  bool ok = false;
  if (g_restore.compare_exchange_strong(state, kEntering)) {
    g_modes = modes;  // no handler reads these while idle or entering
    ok = tcsetattr(modes.in, TCSANOW, &modes.raw) == 0;
    g_restore.store(ok ? kArmed : kIdle);
  } else if (state == kArmed && g_restore.compare_exchange_strong(state, kEntering)) {
    // Raw already, as far as we know; after a stop from outside the shell may have put its
    // own settings back.
    ok = tcsetattr(g_modes.in, TCSANOW, &g_modes.raw) == 0;
    g_restore.store(kArmed);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

bool restore_taken() {
  const int state = g_restore.load();
  return state == kRestoring || state == kDone;
}

bool disarm() {
  int state = kArmed;
  if (g_restore.compare_exchange_strong(state, kIdle) || state == kIdle) return true;
  // A fatal signal is restoring on another thread: whoever ends the process next must not
  // end it before that is done.
  wait_while(kRestoring);
  return false;
}

void set_parting_words(std::string_view words) {
  std::lock_guard lock(g_words_writer);
  const int next = 1 - g_words_at.load();
  const size_t n = std::min(words.size(), kWordsMax);
  std::memcpy(g_words[next], words.data(), n);
  g_words_size[next].store(n);
  g_words_at.store(next);
}

RecordWrite::RecordWrite() {
  const sigset_t sent = sent_fatal_set();
  pthread_sigmask(SIG_BLOCK, &sent, &old_);
  int state = g_records.load();
  while (!(state & kRecordsEnding) &&
         !g_records.compare_exchange_weak(state, state | kRecordWriting)) {
  }
  may_ = !(state & kRecordsEnding);
}

RecordWrite::~RecordWrite() {
  if (may_) g_records.fetch_and(~kRecordWriting);
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

void raise_default(int sig) {
  if (sig != SIGTSTP) {
    finish_records();
    say_parting_words();
  }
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

void exit_now(int status) {
  finish_records();
  say_parting_words();
  _exit(status);
}

}  // namespace glx::signals
