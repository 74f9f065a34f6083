// The benchmark: drives the real program through a pseudo-terminal along the typical run
// (title screen, menu, 7, the comatose states) and prints start-up time, keystroke-to-echo
// latency, CPU used while idle at a question and at the finish step, bytes written against
// the changed cells, and peak memory. A measuring tool, not a test: it asserts nothing.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/cp866.h"
#include "tests/support/session.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::string seen;  // everything the program wrote since the last take()

  void start() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      execl(GLANDIAX_BINARY, GLANDIAX_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // Reads what arrives within `ms`; false when nothing came.
  bool pump(int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[8192];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    return true;
  }
  bool wait_for(const std::string& text, int timeout_ms = 10000) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (seen.find(text) == std::string::npos) {
      if (Clock::now() > end) return false;
      pump(50);
    }
    return true;
  }
  // Reads until the program has been quiet for `quiet_ms`.
  void settle(int quiet_ms = 200) {
    while (pump(quiet_ms)) {
    }
  }
  std::string take() { return std::exchange(seen, {}); }
  void send(const std::string& bytes) {
    [[maybe_unused]] ssize_t n = write(fd, bytes.data(), bytes.size());
  }
};

// CPU time of every thread of the process, in nanoseconds.
long long cpu_ns(pid_t pid) {
  long long total = 0;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream f(dir + "/" + e->d_name + "/schedstat");
      long long ns = 0;
      if (f >> ns) total += ns;
    }
    closedir(d);
  }
  return total;
}

long peak_rss_kb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

double idle_cpu_ms(Child& c, int seconds) {
  const long long before = cpu_ns(c.pid);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) c.pump(100);
  return static_cast<double>(cpu_ns(c.pid) - before) / 1e6;
}

// The least a terminal must be sent to turn one screen into another: the characters of the
// cells that differ, in UTF-8, with no cursor moves and no colours at all.
size_t changed_cell_bytes(const glx::Screen& from, const glx::Screen& to) {
  size_t bytes = 0;
  for (int r = 1; r <= glx::Screen::kRows; ++r)
    for (int c = 1; c <= glx::Screen::kCols; ++c)
      if (!(from.at(r, c) == to.at(r, c)))
        bytes += glx::cp866_to_utf8(std::string(1, static_cast<char>(to.at(r, c).ch))).size();
  return bytes;
}

glx::Screen model_after(const std::string& keys) {
  glx::test::Session s;
  s.run_program(keys);
  return s.screen();
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main() {
  const std::string footer = "ENTER - ВЫХОД В МЕНЮ GLANDIAX";
  const std::string menu_question = "Нажмите соответств. цифру и введите ENTER";
  Child c;
  const auto t0 = Clock::now();
  c.start();
  if (!c.wait_for(footer)) {
    std::fprintf(stderr, "glandiax-bench: the title screen did not appear\n");
    return 1;
  }
  const double start_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  c.settle();

  c.take();
  c.send("\r");
  c.wait_for(menu_question);
  c.settle();

  // Echo latency: a digit and its erasure, many times over, at the menu question.
  std::vector<double> latency_us;
  size_t first_echo_bytes = 0;
  size_t echo_bytes = 0;
  for (int i = 0; i < 200; ++i) {
    for (const char* key : {"5", "\x7f"}) {
      c.take();
      const auto sent = Clock::now();
      c.send(key);
      while (c.seen.empty() && c.pump(2000)) {
      }
      latency_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      c.settle(20);
      // the first echo also sets the pen, left on the blue of the cleared cells; later ones
      // find it set
      if (key[0] == '5') (i == 0 ? first_echo_bytes : echo_bytes) = c.seen.size();
    }
  }

  const double menu_idle_ms = idle_cpu_ms(c, 5);

  // menu -> CO1: the bytes written after "7" was echoed, Enter to CO1's question
  c.send("7");
  c.settle();
  c.take();
  c.send("\r");
  c.wait_for("Уровень сахара крови");
  c.settle();
  const size_t co1_bytes = c.take().size();
  glx::Screen menu_typed = model_after("\r");
  menu_typed.put_chars("7");
  const size_t co1_bound = changed_cell_bytes(menu_typed, model_after("\r7\r"));

  c.send("\r\r");
  c.wait_for(footer);
  c.settle();
  const double finish_idle_ms = idle_cpu_ms(c, 5);
  const long rss_kb = peak_rss_kb(c.pid);

  c.send("\x1b");
  int status = 0;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (waitpid(c.pid, &status, WNOHANG) == 0 && Clock::now() < end) c.pump(50);

  std::printf("%-52s %12s %12s\n", "measure", "value", "goal");
  std::printf("%-52s %12.1f %12s\n", "start to title screen drawn (ms)", start_ms, "");
  std::printf("%-52s %12.0f %12s\n", "keystroke to echo, median (us)", percentile(latency_us, 0.5), "");
  std::printf("%-52s %12.0f %12s\n", "keystroke to echo, p99 (us)", percentile(latency_us, 0.99), "");
  std::printf("%-52s %12.2f %12s\n", "CPU while waiting 5 s at the menu question (ms)", menu_idle_ms, "< 20");
  std::printf("%-52s %12.2f %12s\n", "CPU while waiting 5 s at the finish step (ms)", finish_idle_ms, "< 20");
  std::printf("%-52s %12zu %12s\n", "bytes written, menu -> CO1", co1_bytes, "");
  std::printf("%-52s %12zu %12s\n", "  changed cells' characters (lower bound)", co1_bound, "");
  std::printf("%-52s %12.2f %12s\n", "  ratio", static_cast<double>(co1_bytes) / static_cast<double>(co1_bound), "<= 1.5");
  std::printf("%-52s %12zu %12s\n", "bytes written, first echoed character", first_echo_bytes, "");
  std::printf("%-52s %12zu %12s\n", "bytes written, one echoed character", echo_bytes, "");
  std::printf("%-52s %12d %12s\n", "  lower bound", 1, "");
  std::printf("%-52s %12ld %12s\n", "peak resident memory (kB)", rss_kb, "< 8192");
  return 0;
}
