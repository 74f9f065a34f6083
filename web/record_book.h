// The page's record: the record log of every consultation ended in this page, kept across
// restarts of the program, and the texts the page saves — the log's own bytes, the same
// the terminal's record file holds for the same keys.
#pragma once

#include <ctime>
#include <string>

#include "engine/engine.h"
#include "engine/record_log.h"
#include "knowledge/knowledge.h"

namespace glx::web {

class RecordBook {
 public:
  RecordBook() : log_(knowledge().record_words()) {
    log_.set_clock([this] { return now(); });
  }

  // The time records are stamped with; the page sets it before each key, so that keys
  // replayed after a reload stamp the records they end as they were first stamped.
  void set_clock(std::time_t now) { now_ = now; }
  void set_run_id(std::string id) { log_.set_run_id(std::move(id)); }

  // Every consultation `engine` ends goes into this book, which outlives the engines of
  // restarts.
  void attach(Engine& engine) { engine.set_record_log(log_); }

  // The consultations ended so far, as the record file has them, then the one under way.
  std::string text(const Engine& engine) const {
    std::string out = log_.text();
    const ConsultationRecord& current = engine.record();
    if (!current.ended && !current.steps.empty()) {
      RecordHeading h = log_.heading_under_way(current);
      h.when = local_record_time(now());
      h.has_time = true;
      out += format_record(current, log_.words(), h);
    }
    return out;
  }
  // The ended consultations' structured copies, one a line.
  std::string fhir() const { return log_.fhir(); }
  // A new patient: the book emptied.
  void clear() { log_.clear(); }

 private:
  std::time_t now() const { return now_ ? now_ : std::time(nullptr); }
  RecordLog log_;
  std::time_t now_ = 0;
};

}  // namespace glx::web
