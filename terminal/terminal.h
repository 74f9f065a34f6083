// The terminal: raw mode on the alternate screen, its input (keys decoded, the Escape delay
// timed), the signal thread that answers the self-pipe, and the one lock under which
// everything reaches the screen (frames and the bell). The drawing itself is the renderer's.
#pragma once

#include <termios.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "console/key.h"
#include "console/key_decoder.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "terminal/encoding.h"
#include "terminal/margin.h"

namespace glx {

class Terminal {
 public:
  enum class OpenError { kNone, kNotATerminal, kGetAttr, kSetAttr, kPipe };

  // Takes over the terminal on standard input and output: saves its settings, enters raw
  // mode on the alternate screen, installs the signal handlers and starts the thread that
  // answers them. Null, with the reason, when that fails; nothing is changed then.
  static std::unique_ptr<Terminal> open(OpenError& why);
  // The same over other descriptors of one terminal (a test's pseudo-terminal).
  static std::unique_ptr<Terminal> open(int in_fd, int out_fd, OpenError& why);
  ~Terminal();  // restores and puts the old signal handlers back
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  struct Input {
    std::vector<Key> keys;  // in the order typed
    bool ended = false;     // end of input, or a hang-up: no key will come again
  };
  // Waits until keys come, the input ends, or `timeout` passes (none: for ever). Keys typed
  // while the window is too small are dropped. A frame the terminal could not take whole
  // is painted again from here once it takes output again.
  Input wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

  // Shows the screen: writes what changed since the last present, in one write, waiting
  // for the terminal at most a second without progress; a frame cut short there makes the
  // next one a full repaint. While a repaint is owed, only remembers the screen. `note`
  // goes in the margin under the grid, where the window has a row there.
  void present(const Screen& screen, const MarginNote& note = {});
  // The terminal bell, for the tone sink when there is no sound device; any thread.
  void bell();
  // Hands the terminal back: attributes reset, auto-wrap on, cursor visible, the main
  // screen as it was before the start, settings as saved. Idempotent; nothing is drawn
  // after.
  void restore();
  // Set by Ctrl+C or a SIGINT from outside.
  const std::atomic<bool>& break_request() const;

 private:
  struct Fds {
    int in, out, write, err, pipe_read, pipe_write, interrupt, notify, shared_flags;
  };
  Terminal(const Fds& fds, const termios& saved);

  // The signal thread: answers the self-pipe until the terminal closes.
  void take_signals();
  void on_signal(int sig);
  // The output lock for the signal thread: a writer waiting on the terminal gives it up.
  std::unique_lock<std::mutex> seize_output();
  bool enter_raw(std::chrono::milliseconds patience, int abort_fd);
  void leave_raw(std::chrono::milliseconds patience, int abort_fd);
  void read_size();
  void repaint(std::chrono::milliseconds patience, int abort_fd);
  void catch_up();
  bool write_out(std::string_view bytes, std::chrono::milliseconds patience, int abort_fd);
  void read_input(Input& input);

  const int in_;
  const int out_;
  const int write_fd_;   // our own non-blocking description of the terminal, or out_
  const int err_fd_;     // where the parting words of an end by a signal go
  const int pipe_read_;  // the self-pipe the handlers write to
  const int pipe_write_;
  const int interrupt_;  // eventfd: the signal thread wants the output lock
  const int notify_;     // eventfd: wakes wait() when a repaint is owed
  // The flags of out_'s description as found, when it is the writer (it is non-blocking
  // while raw), else -1.
  const int shared_flags_;
  const termios saved_;
  const TerminalEncoding encoding_;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point escape_deadline_{};
  bool input_open_ = true;
  std::atomic<bool> behind_{false};  // a frame was cut short: a full repaint is owed

  std::mutex output_;  // guards all below and every write to the terminal
  Renderer renderer_;
  std::optional<Screen> last_;  // the screen last presented, for a repaint
  MarginLine margin_ = blank_margin();  // and the margin line under it
  int rows_ = 0;
  int cols_ = 0;
  bool raw_ = false;
  bool finished_ = false;
  bool cut_ = false;   // the last write stopped short, perhaps inside a sequence
  bool gone_ = false;  // the terminal hung up: nothing more can be shown

  std::thread signal_thread_;
};

}  // namespace glx
