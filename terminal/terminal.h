// The terminal: raw mode, its input (keys decoded, the Escape delay timed, the signals taken
// from the self-pipe), and the one lock under which everything reaches the screen (frames
// and the bell). The drawing itself is the renderer's; the screen rules are the model's.
#pragma once

#include <termios.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "console/key.h"
#include "console/key_decoder.h"
#include "console/renderer.h"
#include "console/screen.h"
#include "terminal/encoding.h"

namespace glx {

class Terminal {
 public:
  enum class OpenError { kNone, kNotATerminal, kGetAttr, kSetAttr, kPipe };

  // Takes over the terminal on standard input and output: saves its settings, enters raw
  // mode and installs the signal handlers. Null, with the reason, when that fails; nothing
  // is changed then.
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
  // Waits until keys come, the input ends, or `timeout` passes (none: for ever). Window
  // changes, stops and resumes are dealt with here, and a termination signal ends the
  // process from here, with the terminal given back.
  Input wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

  // Shows the screen: writes what changed since the last present, in one write.
  void present(const Screen& screen);
  // The terminal bell, for the tone sink when there is no sound device; any thread.
  void bell();
  // Hands the terminal back: settings as saved, attributes reset, auto-wrap on, cursor
  // visible at the screen's cursor; the content stays. Idempotent; nothing is drawn after.
  void restore();
  // Set by Ctrl+C or a SIGINT from outside.
  const std::atomic<bool>& break_request() const;

 private:
  Terminal(int in_fd, int out_fd, const termios& saved, int pipe_read, int pipe_write);

  void on_signal(int sig);
  bool enter_raw();
  void leave_raw();
  void read_size();
  void repaint();
  void write_out(std::string_view bytes);
  void read_input(Input& input);

  const int in_;
  const int out_;
  const termios saved_;
  const TerminalEncoding encoding_;
  const int pipe_read_;
  const int pipe_write_;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point escape_deadline_{};
  bool input_open_ = true;

  std::mutex output_;  // guards all below and every write to the terminal
  Renderer renderer_;
  std::optional<Screen> last_;  // the screen last presented, for a repaint
  int rows_ = 0;
  int cols_ = 0;
  bool raw_ = false;
  bool finished_ = false;
};

}  // namespace glx
