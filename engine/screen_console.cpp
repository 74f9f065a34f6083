// The screen console's own rules: the break check of write_text and the tone refusal.
#include "engine/screen_console.h"

namespace glx {

void ScreenConsole::write_text(std::string_view text) {
  // The break key takes effect only here, at the next text the engine writes.
  if (break_request_ && break_request_->load()) throw BreakRequested{};
  screen_.write_text(text);
}

void ScreenConsole::queue_tone(int hz, double ticks) {
  if (hz < kLowestToneHz || hz > kHighestToneHz) return;  // no tone generator plays it
  if (tones_) tones_->queue_tone(Tone{hz, tone_units(ticks)});
}

}  // namespace glx
