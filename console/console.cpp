// The console operations: the break check of write_text, the answer-line editor, the key
// poll and the tones, over the screen model.
#include "console/console.h"

#include "console/editor.h"
#include "console/tones.h"

namespace glx {

Console::Console(KeyQueue& keys, ToneQueue& tones, const std::atomic<bool>& break_request,
                 Present present)
    : keys_(keys), tones_(tones), break_request_(break_request), present_(std::move(present)) {}

void Console::write_text(std::string_view text) {
  // The break key takes effect only here, at the next text the engine writes: the keys
  // typed so far are dropped and nothing more is drawn.
  if (break_request_.load()) {
    keys_.clear();
    throw ProgramEnd{ProgramEnd::Why::Break};
  }
  screen_.write_text(text);
}

void Console::write_line(std::string_view text) {
  write_text(text);
  screen_.new_line();
}

std::string Console::read_answer(std::string_view prompt) {
  return edit_answer(screen_, prompt, [this] { return next_key(); });
}

Key Console::next_key() {
  for (;;) {
    if (auto key = keys_.try_pop()) return *key;
    wait_for_key();
  }
}

Key Console::poll_key() { return keys_.try_pop().value_or(Key{}); }

void Console::wait_for_key() {
  present();
  if (!keys_.wait_nonempty()) throw ProgramEnd{ProgramEnd::Why::EndOfInput};
}

void Console::queue_tone(int hz, double ticks) { tones_.queue_tone(hz, ticks); }

void Console::beep() { queue_tone(800, 4.5); }

void Console::close_console() {
  present();
  tones_.drain();
}

void Console::present() {
  if (present_) present_(screen_);
}

}  // namespace glx
