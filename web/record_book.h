// The page's record: the consultations ended in this page, and the text the record button
// saves — each in the words of the terminal's record file.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/record.h"

namespace glx::web {

class RecordBook {
 public:
  // The time records are stamped with; the page sets it before each key, so that keys
  // replayed after a reload stamp the records they end as they were first stamped.
  void set_clock(std::time_t now) { now_ = now; }

  // Keeps every consultation `engine` ends; the book outlives the engines of restarts.
  void attach(Engine& engine) {
    engine.set_on_consultation_end([this](const ConsultationRecord& r) {
      ended_.push_back(format_record(r, record_time(now())));
    });
  }

  // The consultations ended so far, then the one under way, each as the record file has it.
  std::string text(const Engine& engine) const {
    std::string out;
    for (const std::string& r : ended_) out += r;
    const ConsultationRecord& current = engine.record();
    if (!current.ended && !current.steps.empty())
      out += format_record(current, record_time(now()));
    return out;
  }

 private:
  std::time_t now() const { return now_ ? now_ : std::time(nullptr); }
  std::vector<std::string> ended_;
  std::time_t now_ = 0;
};

}  // namespace glx::web
