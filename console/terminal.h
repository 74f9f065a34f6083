// The terminal: raw mode, the reader thread that fills the key queue, the signals, and the
// one lock under which everything reaches the screen (frames and the bell). The drawing
// itself is the renderer's; the screen rules are the screen model's.
#pragma once

#include <termios.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "console/encoding.h"
#include "console/keys.h"
#include "console/renderer.h"
#include "console/screen.h"

namespace glx {

class Terminal {
 public:
  // Takes over the terminal on standard input and output: saves its settings, enters raw
  // mode, installs the signal handlers and starts the reader. Null when standard input or
  // output is not a terminal (nothing is changed then).
  static std::unique_ptr<Terminal> open(KeyQueue& keys);
  // The same over other descriptors of one terminal (a test's pseudo-terminal).
  static std::unique_ptr<Terminal> open(KeyQueue& keys, int in_fd, int out_fd);
  ~Terminal();  // restores, stops the reader, puts the old signal handlers back
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Shows the screen: writes what changed since the last present, in one write.
  void present(const Screen& screen);
  // The terminal bell, for the tone sink when there is no sound device.
  void bell();
  // Hands the terminal back: settings as saved, attributes reset, auto-wrap on, cursor
  // visible at the screen's cursor; the content stays. Idempotent; nothing is drawn after.
  void restore();
  // Set by Ctrl+C or a SIGINT from outside.
  const std::atomic<bool>& break_request() const;

 private:
  Terminal(KeyQueue& keys, int in_fd, int out_fd, const termios& saved, int pipe_read,
           int pipe_write);

  void read_keys();
  void on_signal(int sig);
  void enter_raw();
  void leave_raw();
  void read_size();
  void repaint();
  void write_out(std::string_view bytes);

  KeyQueue& keys_;
  const int in_;
  const int out_;
  const termios saved_;
  const TerminalEncoding encoding_;
  const int pipe_read_;
  const int pipe_write_;

  std::mutex output_;  // guards all below and every write to the terminal
  Renderer renderer_;
  std::optional<Screen> last_;  // the screen last presented, for a repaint
  int rows_ = 0;
  int cols_ = 0;
  bool raw_ = false;
  bool finished_ = false;

  std::thread reader_;
};

}  // namespace glx
