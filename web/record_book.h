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
  // Keeps every consultation `engine` ends; the book outlives the engines of restarts.
  void attach(Engine& engine) {
    engine.set_on_consultation_end([this](const ConsultationRecord& r) {
      ended_.push_back(format_record(r, record_time(std::time(nullptr))));
    });
  }

  // The consultations ended so far, then the one under way, each as the record file has it.
  std::string text(const Engine& engine) const {
    std::string out;
    for (const std::string& r : ended_) out += r;
    const ConsultationRecord& current = engine.record();
    if (!current.ended && !current.steps.empty())
      out += format_record(current, record_time(std::time(nullptr)));
    return out;
  }

 private:
  std::vector<std::string> ended_;
};

}  // namespace glx::web
