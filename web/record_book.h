// The page's one seam to the engine's consultation record, its help and its overlays: the
// consultations ended in this page, the text the record button saves, and the screen to
// show. Where the engine has no record yet (engine/record.h absent), there is no record
// to save and no overlay, and F1-F3 still go to the engine, which ignores them.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "console/screen.h"
#include "engine/engine.h"
#include "engine/screen_console.h"

#if __has_include("engine/record.h")
#include "engine/record.h"
#define GLX_WEB_RECORD 1
#else
#define GLX_WEB_RECORD 0
#endif

namespace glx::web {

// The local date and time a record is stamped with.
inline std::string record_time() {
  const std::time_t now = std::time(nullptr);
  char text[32] = "";
  if (const std::tm* local = std::localtime(&now))
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", local);
  return text;
}

class RecordBook {
 public:
  static constexpr bool kAvailable = GLX_WEB_RECORD;

  // Keeps every consultation `engine` ends; the book outlives the engines of restarts.
  void attach([[maybe_unused]] Engine& engine) {
#if GLX_WEB_RECORD
    engine.set_on_consultation_end(
        [this](const ConsultationRecord& r) { ended_.push_back(format_record(r, record_time())); });
#endif
  }

  // The consultations ended so far, then the one under way, each as the record file has it.
  std::string text([[maybe_unused]] const Engine& engine) const {
    std::string out;
    for (const std::string& r : ended_) out += r;
#if GLX_WEB_RECORD
    const ConsultationRecord& current = engine.record();
    if (!current.ended && !current.steps.empty()) out += format_record(current, record_time());
#endif
    return out;
  }

 private:
  std::vector<std::string> ended_;
};

// What the doctor is to see: the help or record overlay while one is open, else the screen.
inline const Screen& shown_screen([[maybe_unused]] const Engine& engine,
                                  const ScreenConsole& console) {
#if GLX_WEB_RECORD
  if (const Screen* overlay = engine.overlay()) return *overlay;
#endif
  return console.screen();
}

}  // namespace glx::web
