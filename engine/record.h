// The record of one consultation: each question as the screen showed it, what each of its
// answers meant, the answer typed and the way it took, and the conclusion; and its plain
// text, the one a doctor pastes into a patient's file. The engine keeps the record; the
// record log (record_log.h) numbers, stamps and keeps the records a run writes.
#pragma once

#include <ctime>

#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"

namespace glx {

struct RecordWords;

// One answer a question takes, as its screen gave it meaning. UTF-8.
struct RecordChoice {
  int number = 0;      // 1..n
  std::string words;   // the question's word for it ("нет") or a list line's words; empty: none
  std::string shown;   // a list line as the screen showed it ("3 - Нормальный"); empty otherwise
  bool to_menu = false;  // it returns to the menu with no conclusion
};

struct RecordStep {
  NodeId node;                        // the node that asked
  std::vector<std::string> question;  // UTF-8: the question rows as written, prompt last
  std::vector<std::string> list;      // UTF-8: a list question's rows above it, as shown
  std::vector<RecordChoice> choices;  // answers 1..n
  int default_as = 0;                 // the answer whose way Enter takes; 0: none of them
  std::string answer;                 // UTF-8, as typed; empty for Enter alone
  int taken = 0;                      // the answer taken, 1..n; 0: the default way
  bool to_menu = false;               // the way taken returns to the menu
  std::string handed_to;              // UTF-8: the section the way taken hands over to
  const RecordChoice* choice(int number) const;
};

struct ConsultationRecord {
  std::string section;                  // UTF-8, the banner title without its outer spaces
  std::vector<RecordStep> steps;
  std::vector<std::string> conclusion;  // UTF-8 lines; empty: none
  bool ended = false;                   // reached the finish step or the menu
  int number = 0;    // the consultation's number in this run, from 1
  int revision = 0;  // 0 as first ended; each ending again after F2 is the next
};

// Local time as the record has it.
// How a record's text writes a time (strftime): "2026-12-23 14:05". The page finds the
// times in a record's headings by it.
inline constexpr char kRecordTimeFormat[] = "%Y-%m-%d %H:%M";

struct RecordTime {
  std::time_t seconds = 0;  // since 1970, UTC
  long utc_offset = 0;  // seconds east of UTC
  std::string text() const;  // in kRecordTimeFormat
  std::string iso() const;   // "2026-12-23T14:05:07+03:00"
};
RecordTime local_record_time(std::time_t when);

// How a record is headed: its identity, when it was written, and what it corrects.
struct RecordHeading {
  std::string id;        // e.g. "5f0c2a9e-2"; empty: none (the record under way)
  int revision = 0;
  RecordTime when;
  bool has_time = false;
  const RecordHeading* corrects = nullptr;  // the record this one corrects
  const RecordHeading* corrected_by = nullptr;  // shown only where the record is looked back on
};

// The record as plain UTF-8 text a doctor can paste into a patient's file.
std::string format_record(const ConsultationRecord& record, const RecordWords& words,
                          const RecordHeading& heading);
// One answer line's meaning, for the record's text and its structured copy alike.
std::string answer_meaning(const RecordStep& step, const RecordWords& words);

}  // namespace glx
