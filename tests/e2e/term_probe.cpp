// A tiny terminal program for the harness's own tests: it draws known cells, asks the
// terminal for its attributes, echoes keys and reports resizes. Not part of GLANDIAX.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t g_resized = 0;

void on_winch(int) { g_resized = 1; }

void put(const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(1, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main() {
  if (!::isatty(0)) {
    std::fputs("term_probe: standard input is not a terminal\n", stderr);
    return 2;
  }
  termios saved{};
  ::tcgetattr(0, &saved);
  termios raw = saved;
  cfmakeraw(&raw);
  ::tcsetattr(0, TCSANOW, &raw);

  // SIGWINCH is taken only inside ppoll, so that none slips in between a check and a read.
  struct sigaction sa {};
  sa.sa_handler = on_winch;
  ::sigaction(SIGWINCH, &sa, nullptr);
  sigset_t winch, unblocked;
  ::sigemptyset(&winch);
  ::sigaddset(&winch, SIGWINCH);
  ::sigprocmask(SIG_BLOCK, &winch, &unblocked);

  // Row 3 from column 5: "A" blue on red, "Б" the same, "z" bright blue on grey.
  put("\x1b[H\x1b[2J\x1b[3;5H\x1b[34;41mAБ\x1b[94;47mz\x1b[0m\x1b[?25l");
  // Device attributes: the answer comes back through the terminal's input.
  put("\x1b[c");
  std::string reply;
  char ch;
  while (reply.empty() || reply.back() != 'c') {
    if (::read(0, &ch, 1) != 1) return 1;
    reply += ch;
  }
  put(std::string("\x1b[5;1Hreply ") + (reply.starts_with("\x1b[?") ? "ok" : "bad"));

  std::string typed;
  for (;;) {
    pollfd in{0, POLLIN, 0};
    if (::ppoll(&in, 1, nullptr, &unblocked) < 0) {
      if (errno != EINTR) return 1;
      if (g_resized) {
        g_resized = 0;
        winsize ws{};
        ::ioctl(1, TIOCGWINSZ, &ws);
        put("\x1b[7;1Hsize " + std::to_string(ws.ws_col) + "x" + std::to_string(ws.ws_row));
      }
      continue;
    }
    if (::read(0, &ch, 1) != 1) return 1;
    if (ch == 'q') break;
    typed += ch;
    put("\x1b[6;1Htyped " + typed + "\x1b[8;12H");
  }
  ::tcsetattr(0, TCSANOW, &saved);
  put("\x1b[?25h");
  return 3;
}
