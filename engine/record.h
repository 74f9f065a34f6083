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
struct Provenance;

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
  NodeId to;                          // where the way taken leads
  const RecordChoice* choice(int number) const;
  // The question's own way back to the menu, the one it does not name ("3 - возврат в
  // меню без заключения"): a doctor leaving, not an answer about the patient.
  bool leaves_unnamed() const;
};

// A conclusion as the screen showed it: its non-blank rows between the banner and the
// question rows, after the answers before it.
struct RecordConclusion {
  size_t after = 0;                // the steps answered before it was shown
  NodeId node;                     // the node that drew it
  std::vector<std::string> lines;  // UTF-8, without their outer spaces
};

struct ConsultationRecord {
  std::string section;                  // UTF-8, the banner title without its outer spaces
  std::string prefix;                   // the section's node prefix ("DM")
  std::vector<RecordStep> steps;
  // Each conclusion shown, in the order shown; a walk can show one and ask on.
  std::vector<RecordConclusion> conclusions;
  bool ended = false;      // reached the finish step or the menu
  bool concluded = false;  // ended at the finish step: the last conclusion is the final one
  int number = 0;    // the consultation's number in this run, from 1
  int revision = 0;  // 0 as first ended; each ending again after F2 is the next

  // The final conclusion, or null: none shown, or shown and then left for the menu.
  const RecordConclusion* final_conclusion() const {
    return concluded && !conclusions.empty() ? &conclusions.back() : nullptr;
  }
  // Every conclusion line shown, in order.
  std::vector<std::string> conclusion_lines() const;
  // Where each answer led, in order.
  std::vector<NodeId> way() const;
  // Whether ending it again changes what the record of it says: some question took
  // another way than the `earlier` one recorded (the unnamed way back to the menu aside).
  bool takes_another_way_than(const std::vector<NodeId>& earlier) const;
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
  // The record under way reopens `corrects` and has not yet taken another way: the earlier
  // record still stands.
  bool reopened = false;
  const Provenance* provenance = nullptr;  // none: no version line (a record under way)
};

// The record as plain UTF-8 text a doctor can paste into a patient's file.
std::string format_record(const ConsultationRecord& record, const RecordWords& words,
                          const RecordHeading& heading);
// What produced a record, as its version line says it: "GLANDIAX 1.1.0, таблицы …".
std::string version_line(const Provenance& provenance, const RecordWords& words);
// The line a record looked back on gets when a later one corrects it (`by`).
std::string corrected_by_line(const RecordHeading& by, const RecordWords& words);
// One answer line's meaning, as the record's text gives it.
std::string answer_meaning(const RecordStep& step, const RecordWords& words);
// The words the record's text and its structured copy both give an answer and the way
// Enter takes: "2 - нет", "3 - Нормальный" as the list showed it, or the bare number; and
// "путь по умолчанию, как ответ 1 - да".
std::string answer_label(const RecordChoice& choice);
std::string default_way_words(const RecordStep& step, const RecordWords& words);

}  // namespace glx
