// The console operations the engine calls, wired over the screen model, the key queue and
// the tone queue. The terminal is not known here: it sees the screen through `present`.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"

namespace glx {

class ToneQueue;

// Thrown out of the engine when the program must end before EXIT: the break key, or the
// end of input (a hang-up, or a test's keys run out).
struct ProgramEnd {
  enum class Why { Break, EndOfInput } why;
};

class Console {
 public:
  // `present` shows the screen model on the terminal; it is called whenever the program
  // is about to wait for a key, and at close. Tests pass none.
  using Present = std::function<void(const Screen&)>;
  Console(KeyQueue& keys, ToneQueue& tones, const std::atomic<bool>& break_request,
          Present present = {});

  void clear_screen() { screen_.clear_screen(); }
  void set_colours(int fg, int bg) { screen_.set_colours(fg, bg); }
  void move_cursor(int row, int col) { screen_.move_cursor(row, col); }
  void set_cursor_visible(bool visible) { screen_.set_cursor_visible(visible); }
  // Texts are CP866.
  void write_text(std::string_view text);
  void new_line() { screen_.new_line(); }
  void write_line(std::string_view text);
  std::string read_answer(std::string_view prompt);
  // Returns at once: empty when no key waits.
  Key poll_key();
  // Sleeps until poll_key has something to return, so that a loop on poll_key never spins.
  void wait_for_key();
  void queue_tone(int hz, double ticks);
  void beep();
  void close_console();

  const Screen& screen() const { return screen_; }

 private:
  Key next_key();
  void present();

  Screen screen_;
  KeyQueue& keys_;
  ToneQueue& tones_;
  const std::atomic<bool>& break_request_;
  Present present_;
};

}  // namespace glx
