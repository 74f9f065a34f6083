// The screen console's own rules: the break check of write_text, the tone refusal, and its
// state kept aside for going back.
#include "engine/screen_console.h"

#include "console/invariant.h"

namespace glx {
namespace {

// A screen copy is some 6 KB; the editor holds at most one answer line.
struct ScreenSaved final : Console::Saved {
  ScreenSaved(const Screen& s, const AnswerEditor& e) : screen(s), editor(e) {}
  Screen screen;
  AnswerEditor editor;
};

}  // namespace

void ScreenConsole::write_text(std::string_view text) {
  // The break key takes effect only here, at the next text the engine writes. A build
  // without exceptions (the page's) has no break key.
#if __cpp_exceptions
  if (break_request_ && break_request_->load()) throw BreakRequested{};
#else
  GLX_INVARIANT(!break_request_, "a break key in a build without exceptions");
#endif
  screen_.write_text(text);
}

void ScreenConsole::queue_tone(int hz, double ticks) {
  if (hz < kLowestToneHz || hz > kHighestToneHz) return;  // no tone generator plays it
  if (tones_) tones_->queue_tone(Tone{hz, tone_units(ticks)});
}

std::unique_ptr<Console::Saved> ScreenConsole::save() const {
  return std::make_unique<ScreenSaved>(screen_, editor_);
}

void ScreenConsole::restore(const Saved& saved) {
  const auto* own = dynamic_cast<const ScreenSaved*>(&saved);
  GLX_INVARIANT(own, "a console given a state another console saved");
  screen_ = own->screen;
  editor_ = own->editor;
}

}  // namespace glx
