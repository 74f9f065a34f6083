// The record of one consultation: each question as the screen showed it, the answer typed
// and where it led, and the conclusion; and the plain text a doctor pastes into a patient's
// file. The engine keeps it; front ends show it, save it, or both.
#pragma once

#include <ctime>

#include <string>
#include <string_view>
#include <vector>

namespace glx {

struct RecordStep {
  std::vector<std::string> question;  // UTF-8: the texts the node wrote on the question rows, prompt included, one per line
  std::string answer;                 // UTF-8, as typed
  std::string led_to;                 // UTF-8, Russian: which listed answer, the default way, or the return to the menu
};

struct ConsultationRecord {
  std::string section;                 // UTF-8, the banner title without its outer spaces
  std::vector<RecordStep> steps;
  std::vector<std::string> conclusion;  // UTF-8 lines; empty: none
  bool ended = false;                  // reached the finish step or the menu
};

// The record as plain UTF-8 text a doctor can paste into a patient's file; `when` is the
// date and time to head it with (the caller formats it, e.g. "2026-12-23 14:05").
std::string format_record(const ConsultationRecord& record, std::string_view when);
// Local date and time as a record is headed with: "2026-12-23 14:05".
std::string record_time(std::time_t when);

// The words of led_to, for the engine that fills it in.
std::string led_to_answer(int answer);                // a listed answer, by its number
std::string led_to_default();                         // every answer the question does not list
std::string led_to_menu(std::string_view way);        // that way, back to the menu
std::string led_to_section(std::string_view way, std::string_view section);  // handed over

}  // namespace glx
