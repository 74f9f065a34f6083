// The end-to-end harness: runs a real program in a pseudo-terminal and reads what it shows
// back through libvterm, as a user's terminal would show it. Not a terminal model of our
// own: the screen, colours and cursor are libvterm's.
//
// Usage:
//   glx::e2e::PtyRun s(GLX_GLANDIAX_BINARY);              // 25 x 80, TERM=xterm-256color
//   glx::e2e::PtyRun big(GLX_GLANDIAX_BINARY, glx::e2e::Launch().size(30, 100));
//   ASSERT_TRUE(s.wait_for_text("GLANDIAX"));              // pumps output, 10 s at most
//   EXPECT_EQ(s.cell(2, 36).fg, 7);                        // PC colour numbers
//   s.send("\r");
//   auto status = s.wait_exit();                           // the raw wait status
//   EXPECT_EQ(s.termios_diff(), "");                       // the modes it found, restored
//
// The program runs as the foreground job of a small job-control parent in its own session
// with the pty as its controlling terminal, so Ctrl+Z, SIGWINCH and hang-ups behave as
// under a shell.
#pragma once

#include <csignal>
#include <sys/wait.h>

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vterm.h>

namespace glx::e2e {

// Generous: the machines that run the suite are shared and noisy.
inline constexpr std::chrono::milliseconds kTimeout{10000};

// A colour of a cell as a PC colour number (foreground 0-15, background 0-7).
inline constexpr int kDefaultColour = -1;  // the terminal's own default colour
inline constexpr int kOtherColour = -2;    // an RGB or 256-palette colour

// How a program is started: the terminal's size, its arguments, keys typed before it
// starts (they wait in the terminal, as a user's typing ahead in a shell does), what the
// terminal showed before (a shell's screen), and signals it inherits as ignored (nohup,
// `cmd &` from a script).
struct Launch {
  int rows = 25;
  int cols = 80;
  std::vector<std::string> args;
  std::string typed_ahead;
  std::string shown_before;
  std::vector<int> ignored;
  bool nonblocking = false;
  long long file_size_limit = -1;  // RLIMIT_FSIZE in bytes, as `ulimit -f` sets it; -1: none
  uid_t uid = 0;                   // run as this user (the harness must be root); 0: as we are
  gid_t gid = 0;
  // NAME=VALUE, over the harness's own environment. By default XDG_CONFIG_HOME and
  // XDG_DATA_HOME name a folder that does not exist: no configuration file of the user's
  // who runs the tests is read, no record kept in their data folder.
  std::vector<std::string> env;

  Launch& size(int r, int c) { rows = r; cols = c; return *this; }
  Launch& typing_ahead(std::string keys) { typed_ahead = std::move(keys); return *this; }
  Launch& showing(std::string bytes) { shown_before = std::move(bytes); return *this; }
  Launch& ignoring(std::vector<int> signals) { ignored = std::move(signals); return *this; }
  // Another holder of the terminal has set O_NONBLOCK on the description the program
  // inherits.
  Launch& nonblocking_terminal() { nonblocking = true; return *this; }
  Launch& limit_file_size(long long bytes) { file_size_limit = bytes; return *this; }
  // Another user than the terminal's owner, as after `su` or `sudo -u`: the terminal stays
  // root's, mode 0620.
  Launch& as_user(uid_t u, gid_t g) { uid = u; gid = g; return *this; }
  // NAME=VALUE; a later one of the same name replaces the earlier.
  Launch& with_env(std::string name_value) {
    const std::string name = name_value.substr(0, name_value.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
    env.push_back(std::move(name_value));
    return *this;
  }
};

struct CellInfo {
  std::string text;  // UTF-8; empty for a cell nothing was ever written to
  int fg = kDefaultColour;
  int bg = kDefaultColour;
};

// One run of a program under a real pty, from its start to its exit.
class PtyRun {
 public:
  explicit PtyRun(const std::string& program, Launch launch = {});
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // Writes bytes to the program's terminal input, as typed.
  void send(std::string_view bytes);
  // Shows bytes on the terminal as another program would (a shell while ours is stopped);
  // they do not reach the program.
  void show(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Pumps the program's output into the emulator until `done` holds or the time is up.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = kTimeout);
  // UTF-8 text anywhere on the screen; or on one row (1-based).
  bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = kTimeout);
  bool wait_for_row(int row, std::string_view text, std::chrono::milliseconds timeout = kTimeout);
  // Pumps until the program has written nothing for `quiet` (or `timeout` has passed), for
  // checks that something does not appear.
  void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
              std::chrono::milliseconds timeout = kTimeout);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // All `cols` cells of a row (1-based) as UTF-8; a never-written cell reads as a space.
  std::string row_text(int row) const;
  // The text of `length` cells from (row, col).
  std::string text_at(int row, int col, int length) const;
  // Every row, each followed by a newline: for failure messages.
  std::string screen_text() const;
  CellInfo cell(int row, int col) const;
  int cursor_row() const;
  int cursor_col() const;
  bool cursor_visible() const { return cursor_visible_; }
  // The terminal shows its alternate screen (a full-screen program's), not the main one.
  bool on_alternate_screen() const { return alternate_; }
  // The pen the terminal would draw the next text in has no colour or attribute set.
  bool attributes_reset() const;
  // Every byte the program has written so far.
  const std::string& output() const { return output_; }
  // Drops the bytes collected so far, e.g. before the step whose output a test inspects.
  void clear_output() { output_.clear(); }

  // Resizes the terminal: the kernel sends SIGWINCH to the program.
  void resize(int rows, int cols);
  void signal(int sig);
  // Closes the terminal's master side: the program's terminal hangs up.
  void close_master();
  // The terminal stops reading the program's output (a hung emulator, a stalled link):
  // what the program wrote so far is shown, then its output buffer is filled to the brim.
  void stall();
  // Reads on; the filler never reaches the screen.
  void resume();
  // Sets the terminal's modes, as a shell does for a job it stopped.
  void set_termios(const termios& modes);
  pid_t pid() const { return pid_; }

  // The raw wait status once the program has ended; nullopt if it is still running.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = kTimeout);
  // The program has stopped (Ctrl+Z, SIGSTOP) / continued.
  bool wait_stopped(std::chrono::milliseconds timeout = kTimeout);
  bool wait_continued(std::chrono::milliseconds timeout = kTimeout);

  // The terminal's modes as they were before the program started, and as they are now;
  // termios_diff names the flags that differ (empty when the modes are the same).
  const termios& termios_before() const { return before_; }
  termios termios_now() const;
  std::string termios_diff() const;

 private:
  bool pump(std::chrono::milliseconds timeout);
  void read_master();
  void read_events();
  void feed(const char* bytes, size_t length);
  std::optional<int> take_event(const std::function<bool(int)>& wanted);
  static int on_termprop(VTermProp prop, VTermValue* value, void* user);

  int rows_;
  int cols_;
  int master_ = -1;
  int slave_ = -1;  // held so the modes can be read after the program has ended
  int events_ = -1; // wait statuses from the job-control parent
  pid_t parent_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::deque<int> statuses_;
  std::string output_;
  termios before_{};

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  bool alternate_ = false;
  bool stalled_ = false;
  size_t filler_ = 0;  // NUL bytes of filler still to be dropped from the output
};

// For the case of a program started with no terminal at all: stdin from /dev/null,
// stdout and stderr collected.
struct PlainRun {
  int status = -1;  // raw wait status
  std::string out;
  std::string err;
};
PlainRun run_without_terminal(const std::string& program,
                              std::chrono::milliseconds timeout = kTimeout);
// The same with the arguments and environment of `launch` (its other fields unused).
PlainRun run_without_terminal(const std::string& program, const Launch& launch,
                              std::chrono::milliseconds timeout = kTimeout);

// Where the harness's XDG folders point by default: a folder that does not exist.
inline constexpr const char* kNoXdgFolder = "/nonexistent/glandiax-tests";

// A hang-up ends a program either by the SIGHUP passed on to it or by its failed read of
// the terminal (status 1), whichever comes first.
inline bool ended_by_hang_up(int status) {
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) ||
         (WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

}  // namespace glx::e2e
