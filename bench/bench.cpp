// The benchmark: drives the real program through a pseudo-terminal and prints start-up
// time, keystroke-to-echo latency, CPU used while idle at a question and at the finish
// step, peak memory, and the bytes of every screen change along the typical run and each
// section's walk to its first conclusion, against the visible change and against ncurses
// painting the same two screens; and, in the engine itself, F2 deep in a long walk. A
// measuring tool, not a test: it asserts nothing.
//
//   glandiax-bench [PROGRAM]   (PROGRAM: another build of glandiax to measure)
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/ncurses_paint.h"
#include "console/cp866.h"
#include "tools/check.h"
#include "knowledge/knowledge.h"
#include "tests/support/driver.h"

namespace {

using Clock = std::chrono::steady_clock;

// A program in an 80 x 25 pseudo-terminal with TERM=xterm-256color and a UTF-8 locale.
struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::string seen;  // everything the program wrote since the last take(), bells left out

  void start(const char* program, std::vector<const char*> args = {}) {
    winsize ws{};
    ws.ws_row = glx::bench::kRows;
    ws.ws_col = glx::bench::kCols;
    pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      args.insert(args.begin(), program);
      args.push_back(nullptr);
      execv(program, const_cast<char* const*>(args.data()));
      _exit(127);
    }
  }
  // Reads what arrives within `ms`; false when nothing but bells (or nothing) came. The
  // bells are the tones where there is no sound device: not screen output.
  bool pump(int ms) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[8192];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    const size_t before = seen.size();
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] != '\a') seen.push_back(buf[i]);
    return seen.size() > before;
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
  // One frame: the first bytes, then whatever follows at once (a frame is one write).
  void frame() {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (seen.empty() && Clock::now() < end) pump(100);
    settle(40);
  }
  std::string take() { return std::exchange(seen, {}); }
  void send(const std::string& bytes) {
    [[maybe_unused]] ssize_t n = write(fd, bytes.data(), bytes.size());
  }
  // Everything until the program ends.
  std::string drain() {
    std::string all;
    char buf[8192];
    for (;;) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0)
        all.append(buf, static_cast<size_t>(n));
      else if (n < 0 && errno == EINTR)
        continue;
      else
        break;  // EIO once the program has gone
    }
    waitpid(pid, nullptr, 0);
    return all;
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

// A memory figure of the process's, in kB, by its name in /proc/PID/status ("VmHWM:", the
// peak resident memory; "VmRSS:", the resident memory now).
long status_kb(pid_t pid, const std::string& field) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  return -1;
}
long peak_rss_kb(pid_t pid) { return status_kb(pid, "VmHWM:"); }

double idle_cpu_ms(Child& c, int seconds) {
  const long long before = cpu_ns(c.pid);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) c.pump(100);
  return static_cast<double>(cpu_ns(c.pid) - before) / 1e6;
}

bool looks_same(const glx::Cell& a, const glx::Cell& b) {
  return a.ch == b.ch && a.colours.bg == b.colours.bg &&
         (a.ch == ' ' || a.colours.fg == b.colours.fg);
}

// The visible change: the characters, in UTF-8, of the cells that look different (a
// blank's foreground does not show), with no cursor moves and no colours. Erasing can go
// below it; writing cannot.
size_t visible_bound(const glx::Screen& from, const glx::Screen& to) {
  size_t bytes = 0;
  for (int r = 1; r <= glx::Screen::kRows; ++r)
    for (int c = 1; c <= glx::Screen::kCols; ++c)
      if (!looks_same(from.at(r, c), to.at(r, c)))
        bytes += glx::cp866_to_utf8(std::string(1, static_cast<char>(to.at(r, c).ch))).size();
  return bytes;
}

glx::Screen model_after(const std::string& keys) {
  glx::test::Driver s;
  s.run_program(keys);
  return s.screen();
}

std::string serialise(const glx::Screen& s) {
  std::string out;
  for (int r = 1; r <= glx::Screen::kRows; ++r)
    for (int c = 1; c <= glx::Screen::kCols; ++c) {
      const glx::Cell& cell = s.at(r, c);
      out += static_cast<char>(cell.ch);
      out += static_cast<char>(cell.colours.fg);
      out += static_cast<char>(cell.colours.bg);
    }
  out += static_cast<char>(s.row());
  out += static_cast<char>(s.col());
  out += static_cast<char>(s.cursor_visible());
  return out;
}

// Bytes for a reader: escapes as \e, line feeds as \n.
std::string shown(const std::string& bytes) {
  std::string out;
  for (char b : bytes) {
    if (b == '\x1b') out += "\\e";
    else if (b == '\n') out += "\\n";
    else out += b;
  }
  return out;
}

// What ncurses sends for the second screen of each pair, painted after the first.
std::vector<size_t> ncurses_bytes(const std::vector<std::pair<glx::Screen, glx::Screen>>& pairs) {
  char path[] = "/tmp/glandiax-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  std::string file;
  for (const auto& [a, b] : pairs) file += serialise(a) + serialise(b);
  [[maybe_unused]] ssize_t n = write(fd, file.data(), file.size());
  close(fd);
  Child c;
  c.start(NCURSES_PAINT_BINARY, {path});
  const std::string all = c.drain();
  unlink(path);
  std::vector<size_t> sizes;
  const std::string mark = glx::bench::kMark;
  size_t from = 0;
  for (size_t i = 0;; ++i) {
    const size_t at = all.find(mark, from);
    if (at == std::string::npos) break;
    if (i % 2 == 1) sizes.push_back(at - from);
    if (i % 2 == 1 && std::getenv("GLX_BENCH_TRACE"))
      std::fprintf(stderr, "ncurses %zu: %s\n", i / 2 + 1, shown(all.substr(from, at - from)).c_str());
    from = at + mark.size();
  }
  return sizes;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

struct Change {
  std::string label;
  glx::Screen before;
  glx::Screen after;
  size_t bytes = 0;
  size_t bound = 0;
  size_t ncurses = 0;
};

// One walk: the lines typed from the menu's answer on, each a label for the change its
// Enter makes; and whether the walk ends at the finish step, where Enter brings the menu.
struct Walk {
  std::vector<std::pair<std::string, std::string>> answers;
};

// The comatose states first (the typical run: 7, then the questions to the first
// conclusion, then Enter at the finish step), then each other section to its first
// conclusion.
std::vector<Walk> walks() {
  std::vector<Walk> out;
  std::vector<std::string> seen;
  for (const glx::ConclusionPath& p : glx::conclusion_paths(glx::knowledge())) {
    const std::string prefix(glx::section_prefix(p.node));
    if (std::find(seen.begin(), seen.end(), prefix) != seen.end()) continue;
    seen.push_back(prefix);
    Walk walk;
    std::string typed = "\r";
    for (size_t i = 0; i < p.answers.size(); ++i) {
      typed += p.answers[i] + "\r";
      walk.answers.push_back(
          {p.answers[i], prefix + " answer " + std::to_string(i + 1) + " \"" + p.answers[i] + "\"" +
                             (i + 1 == p.answers.size() ? " -> " + p.node : "")});
    }
    glx::test::Driver s;
    s.run_program(typed);
    if (s.visited().back() == glx::kFinish)
      walk.answers.push_back({"", prefix + " finish -> menu"});
    out.push_back(walk);
  }
  std::stable_partition(out.begin(), out.end(),
                        [](const Walk& w) { return w.answers.front().second.starts_with("CO "); });
  return out;
}

// Every key of a walk from the menu on, one screen change each: a digit's echo, or Enter
// and the screen it leads to. `typed` holds the keys up to the menu.
void measure(Child& c, const Walk& walk, std::string typed, std::vector<Change>& changes) {
  for (const auto& [line, label] : walk.answers) {
    for (char key : line + "\r") {
      Change change;
      change.label = key == '\r' ? label : std::string("  echo of ") + key;
      change.before = model_after(typed);
      typed += key;
      change.after = model_after(typed);
      change.bound = visible_bound(change.before, change.after);
      c.take();
      c.send(std::string(1, key));
      c.frame();
      const std::string got = c.take();
      change.bytes = got.size();
      if (std::getenv("GLX_BENCH_TRACE"))
        std::fprintf(stderr, "%s: %zu\n%s\n", change.label.c_str(), change.bytes, shown(got).c_str());
      changes.push_back(std::move(change));
    }
  }
}

// F2 deep in a walk, in the engine over the screen model: AD1's answer 2 asks AD1 again, so
// "4" at the menu and then `depth` answers "2" stand at AD1 after `depth` answers. Each F2 is
// timed alone, then the same answer typed again; then `ahead` F2 in a row, all timed together.
struct DeepBack {
  double median_ms = 0;
  double worst_ms = 0;
  double ahead_ms = 0;
};

DeepBack deep_back(int depth, int rounds, int ahead) {
  using glx::test::typed;
  glx::test::Driver s;
  std::string keys = "\r4\r";
  for (int i = 0; i < depth; ++i) keys += "2\r";
  s.run_program(keys);
  const glx::Key f2 = glx::scan_key(glx::kScanF2);
  const std::vector<glx::Key> again = typed("2\r");
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    const auto t = Clock::now();
    s.engine().feed(f2);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    s.feed(again);
  }
  DeepBack out;
  out.median_ms = percentile(ms, 0.5);
  out.worst_ms = percentile(ms, 1.0);
  const auto t = Clock::now();
  for (int i = 0; i < ahead; ++i) s.engine().feed(f2);
  out.ahead_ms = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
  return out;
}

}  // namespace

// A long run: short comas consultations typed ahead (CO1 answer 2, the hypoglycaemic coma,
// Enter back to the menu); F3 opened (the median of a few openings) after 100 and after
// 10,000 of them, and what the program's resident memory grew by between the two.
struct LongRun {
  double f3_ms[2] = {0, 0};
  double kb_per_consultation = 0;
};

LongRun long_run_figures(const char* program, const std::string& footer) {
  LongRun out;
  Child c;
  c.start(program, {"--quiet"});  // the chime and the beep take their time; the keys do not
  c.wait_for(footer);
  c.settle();
  c.send("\r");
  c.settle();
  const int counts[2] = {100, 10000};
  long rss[2] = {0, 0};
  int done = 0;
  for (int k = 0; k < 2; ++k) {
    std::string keys;
    for (; done < counts[k]; ++done) keys += "7\r2\r\r";
    // every byte in, reading the screens meanwhile, so that neither side waits on the other
    for (size_t at = 0; at < keys.size();) {
      pollfd p{c.fd, POLLOUT, 0};
      if (poll(&p, 1, 10) > 0) {
        const ssize_t n = write(c.fd, keys.data() + at, std::min<size_t>(keys.size() - at, 512));
        if (n > 0) at += static_cast<size_t>(n);
      }
      c.pump(0);
      c.take();
    }
    c.settle(1000);
    c.take();
    rss[k] = status_kb(c.pid, "VmRSS:");
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
      c.take();
      const auto sent = Clock::now();
      c.send("\x1bOR");
      c.frame();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      c.send("\x1b");
      c.settle(300);
    }
    out.f3_ms[k] = percentile(ms, 0.5);
  }
  out.kb_per_consultation = static_cast<double>(rss[1] - rss[0]) / (counts[1] - counts[0]);
  kill(c.pid, SIGTERM);
  c.drain();
  close(c.fd);
  return out;
}

int main(int argc, char** argv) {
  const char* program = argc > 1 ? argv[1] : GLANDIAX_BINARY;
  const std::string footer = "ENTER - ВЫХОД В МЕНЮ GLANDIAX";
  std::vector<Change> changes;
  const std::vector<Walk> all_walks = walks();

  // The typical run: start, title, menu, the comatose states to their conclusion and back
  // to the menu; then the echo, and the idle CPU at the menu and at the finish step.
  Child c;
  const auto t0 = Clock::now();
  c.start(program);
  if (!c.wait_for(footer)) {
    std::fprintf(stderr, "glandiax-bench: the title screen did not appear\n");
    return 1;
  }
  const double start_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  c.settle();
  measure(c, Walk{{{"", "title -> menu"}}}, "", changes);
  measure(c, all_walks.front(), "\r", changes);
  c.settle();

  // Echo latency: a digit and its erasure, many times over, at the menu question.
  std::vector<double> latency_us;
  size_t first_echo_bytes = 0;
  size_t echo_bytes = 0;
  size_t erase_bytes = 0;
  for (int i = 0; i < 200; ++i) {
    for (const char* key : {"5", "\x7f"}) {
      c.take();
      const auto sent = Clock::now();
      c.send(key);
      while (c.seen.empty() && c.pump(2000)) {
      }
      latency_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      c.settle(20);
      if (key[0] == '5')
        (i == 0 ? first_echo_bytes : echo_bytes) = c.seen.size();
      else
        erase_bytes = c.seen.size();
    }
  }
  const double menu_idle_ms = idle_cpu_ms(c, 5);

  c.send("7\r\r\r");
  c.wait_for(footer);
  c.settle();
  const double finish_idle_ms = idle_cpu_ms(c, 5);
  const long rss_kb = peak_rss_kb(c.pid);
  c.send("\x1b");
  int status = 0;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (waitpid(c.pid, &status, WNOHANG) == 0 && Clock::now() < end) c.pump(50);
  close(c.fd);

  // Each other section in a run of its own, from the menu.
  for (size_t w = 1; w < all_walks.size(); ++w) {
    Child run;
    run.start(program);
    run.wait_for(footer);
    run.settle();
    run.send("\r");
    run.frame();
    run.settle();
    measure(run, all_walks[w], "\r", changes);
    kill(run.pid, SIGTERM);
    run.drain();
    close(run.fd);
  }

  const LongRun long_run = long_run_figures(program, footer);

  const int ahead = std::getenv("GLX_BENCH_F2_AHEAD") ? std::atoi(std::getenv("GLX_BENCH_F2_AHEAD"))
                                                       : 10000;
  const DeepBack deep = deep_back(10000, 101, ahead);

  std::vector<std::pair<glx::Screen, glx::Screen>> pairs;
  for (const Change& ch : changes) pairs.push_back({ch.before, ch.after});
  const std::vector<size_t> ncurses = ncurses_bytes(pairs);
  if (ncurses.size() != changes.size()) {
    std::fprintf(stderr, "glandiax-bench: ncurses painted %zu of %zu changes\n", ncurses.size(),
                 changes.size());
    return 1;
  }

  std::printf("%-44s %8s %8s %8s %8s\n", "screen change (key)", "visible", "ncurses", "bytes",
              "ratio");
  size_t total = 0, total_ncurses = 0, total_bound = 0;
  double worst = 0;
  std::string worst_label;
  size_t co1_bytes = 0, co1_ncurses = 0;
  for (size_t i = 0; i < changes.size(); ++i) {
    Change& ch = changes[i];
    ch.ncurses = ncurses[i];
    const double ratio =
        ch.ncurses ? static_cast<double>(ch.bytes) / static_cast<double>(ch.ncurses) : 0;
    std::printf("%-44s %8zu %8zu %8zu %8.2f\n", ch.label.c_str(), ch.bound, ch.ncurses, ch.bytes,
                ratio);
    total += ch.bytes;
    total_ncurses += ch.ncurses;
    total_bound += ch.bound;
    if (ratio > worst) {
      worst = ratio;
      worst_label = ch.label;
    }
    if (co1_bytes == 0 && ch.label.starts_with("CO answer 1 ")) {
      co1_bytes = ch.bytes;
      co1_ncurses = ch.ncurses;
    }
  }
  std::printf("\n%-52s %12s %12s\n", "measure", "value", "goal");
  std::printf("%-52s %12.1f %12s\n", "start to title screen drawn (ms)", start_ms, "");
  std::printf("%-52s %12.0f %12s\n", "keystroke to echo, median (us)", percentile(latency_us, 0.5),
              "");
  std::printf("%-52s %12.0f %12s\n", "keystroke to echo, p99 (us)", percentile(latency_us, 0.99),
              "");
  std::printf("%-52s %12.2f %12s\n", "CPU while waiting 5 s at the menu question (ms)",
              menu_idle_ms, "< 20");
  std::printf("%-52s %12.2f %12s\n", "CPU while waiting 5 s at the finish step (ms)",
              finish_idle_ms, "< 20");
  std::printf("%-52s %12ld %12s\n", "peak resident memory (kB)", rss_kb, "< 8192");
  std::printf("%-52s %12zu %12s\n", "screen changes measured", changes.size(), "");
  std::printf("%-52s %12zu %12s\n", "bytes written, all changes", total, "");
  std::printf("%-52s %12zu %12s\n", "  ncurses, the same changes", total_ncurses, "");
  std::printf("%-52s %12zu %12s\n", "  visible change", total_bound, "");
  std::printf("%-52s %12.2f %12s\n", "  total ratio against ncurses",
              static_cast<double>(total) / static_cast<double>(total_ncurses), "<= 0.9");
  std::printf("%-52s %12.2f %12s\n", "  total ratio against the visible change",
              static_cast<double>(total) / static_cast<double>(total_bound), "");
  std::printf("%-52s %12.2f %12s\n", "  worst ratio against ncurses", worst, "<= 1.0");
  std::printf("%-52s %12s %12s\n", "    at", worst_label.c_str(), "");
  std::printf("%-52s %12zu %12s\n", "bytes written, menu -> CO1", co1_bytes, "");
  std::printf("%-52s %12zu %12s\n", "  ncurses", co1_ncurses, "");
  std::printf("%-52s %12zu %12s\n", "bytes written, first echoed character", first_echo_bytes, "");
  std::printf("%-52s %12zu %12s\n", "bytes written, one echoed character", echo_bytes, "1");
  std::printf("%-52s %12zu %12s\n", "bytes written, its erasure (Backspace)", erase_bytes, "<= 3");
  std::printf("%-52s %12.2f %12s\n", "F3 after 100 consultations (ms)", long_run.f3_ms[0], "");
  std::printf("%-52s %12.2f %12s\n", "F3 after 10,000 consultations (ms)", long_run.f3_ms[1],
              "< 2 x at 100");
  std::printf("%-52s %12.2f %12s\n", "resident memory per consultation ended (kB)",
              long_run.kb_per_consultation, "<= 4");
  std::printf("%-52s %12.3f %12s\n", "F2 at depth 10,000, median (ms)", deep.median_ms, "< 5");
  std::printf("%-52s %12.3f %12s\n", "F2 at depth 10,000, worst of 101 (ms)", deep.worst_ms, "");
  std::printf("%-52s %12.1f %12s\n",
              ("F2 typed " + std::to_string(ahead) + " times ahead from there (ms)").c_str(),
              deep.ahead_ms, "");
  return 0;
}
