// The console operations the engine and the tables use, as an interface: the screen
// console over a screen model serves the terminal, the page and the tests alike. Reading
// an answer comes in two halves, so that the engine never waits for a key: the prompt is
// written, then the keys are fed one by one until Enter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/key.h"

namespace glx {

// Thrown by write_text when the break key was pressed: the program ends at that text,
// which is not written.
struct BreakRequested {};

class Console {
 public:
  virtual ~Console() = default;

  virtual void clear_screen() = 0;
  virtual void set_colours(int fg, int bg) = 0;
  virtual void move_cursor(int row, int col) = 0;
  virtual void set_cursor_visible(bool visible) = 0;
  // Texts are CP866. The break check, the fit rule, then the characters.
  virtual void write_text(std::string_view text) = 0;
  virtual void new_line() = 0;
  void write_line(std::string_view text) {
    write_text(text);
    new_line();
  }
  // The prompt and "? " at the cursor; the editing begins.
  virtual void begin_answer(std::string_view prompt) = 0;
  // One key of the answer. True when Enter ended it: answer_line() holds the typed line and
  // the cursor is on the next line.
  virtual bool feed_answer(Key key) = 0;
  virtual const std::string& answer_line() const = 0;
  // Appends a tone to the tone queue (37-32767 Hz; a lower one is refused).
  virtual void queue_tone(int hz, double ticks) = 0;
  // The characters of one row (CP866, all 80) as they stand: what the consultation's
  // record reads a conclusion from.
  virtual std::string row_text(int row) const = 0;
  // A digest of all a doctor sees: every cell as it looks, the cursor and the pen. Two
  // screens alike have one digest; going back one question holds a replayed screen to it.
  virtual uint64_t digest() const = 0;

  // Everything the console holds that a later call can depend on (the screen, its cursor
  // and colours, the answer being edited), kept aside and put back: going back one
  // question starts from a kept state instead of the first node. A console restores only
  // what it saved itself.
  class Saved {
   public:
    virtual ~Saved() = default;
  };
  virtual std::unique_ptr<Saved> save() const = 0;
  virtual void restore(const Saved& saved) = 0;
};

}  // namespace glx
