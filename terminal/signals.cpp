// The signal handlers and their flags: the only globals of the program. Everything the
// fatal handler needs is prepared before it can run, so it calls only tcsetattr and write.
#include "terminal/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace glx::signals {
namespace {

std::atomic<bool> g_break{false};
std::atomic<int> g_pipe{-1};
std::atomic<bool> g_armed{false};
std::atomic<int> g_in{-1};
std::atomic<int> g_out{-1};
std::atomic<int> g_row{1};
std::atomic<int> g_col{1};
termios g_saved{};

constexpr int kPiped[] = {SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
struct sigaction g_old[NSIG];
bool g_installed = false;

void on_break(int) { g_break.store(true); }

void on_piped(int sig) {
  const int saved_errno = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  const int fd = g_pipe.load();
  if (fd >= 0) (void)!write(fd, &byte, 1);
  errno = saved_errno;
}

char* put_int(char* p, int n) {
  char digits[8];
  int k = 0;
  do digits[k++] = static_cast<char>('0' + n % 10); while ((n /= 10) > 0 && k < 8);
  while (k > 0) *p++ = digits[--k];
  return p;
}

void on_fatal(int sig) {
  if (g_armed.exchange(false)) {
    // CAN first: a frame cut off inside an escape sequence must not swallow the reset.
    static constexpr char kReset[] = "\x18\x1b[0m\x1b[?7h\x1b[?25h\x1b[";
    char buf[64];
    char* p = buf;
    for (const char* r = kReset; *r != '\0'; ++r) *p++ = *r;
    p = put_int(p, g_row.load());
    *p++ = ';';
    p = put_int(p, g_col.load());
    *p++ = 'H';
    (void)!write(g_out.load(), buf, static_cast<size_t>(p - buf));
    tcsetattr(g_in.load(), TCSANOW, &g_saved);
  }
  sigaction(sig, &g_old[sig], nullptr);
  raise(sig);
}

void set_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, &g_old[sig]);
}

}  // namespace

std::atomic<bool>& break_request() { return g_break; }

void install(int pipe_fd) {
  g_pipe.store(pipe_fd);
  set_handler(SIGINT, on_break, SA_RESTART);
  for (int sig : kPiped) set_handler(sig, on_piped, SA_RESTART);
  // Started under nohup: a hang-up stays ignored, and the end of input ends the program.
  if (g_old[SIGHUP].sa_handler == SIG_IGN) sigaction(SIGHUP, &g_old[SIGHUP], nullptr);
  for (int sig : kFatal) set_handler(sig, on_fatal, 0);
  g_installed = true;
}

void uninstall() {
  if (!g_installed) return;
  sigaction(SIGINT, &g_old[SIGINT], nullptr);
  for (int sig : kPiped) sigaction(sig, &g_old[sig], nullptr);
  for (int sig : kFatal) sigaction(sig, &g_old[sig], nullptr);
  g_pipe.store(-1);
  g_installed = false;
}

void arm(int in_fd, int out_fd, const termios& saved) {
  g_saved = saved;
  g_in.store(in_fd);
  g_out.store(out_fd);
  g_armed.store(true);
}

void disarm() { g_armed.store(false); }

void set_cursor(int row, int col) {
  g_row.store(row);
  g_col.store(col);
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
