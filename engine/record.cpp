// The record's text form. Its words are the knowledge's (RecordWords), its layout the
// engine's: a heading, the section, each question with its rows as the screen showed them
// and the meaning of the answer, the conclusion. Every character is one the screen's code
// page holds, so the record overlay can show the same text.
#include "engine/record.h"

#include "console/cp866.h"
#include "console/invariant.h"
#include "engine/digits.h"
#include "engine/knowledge.h"

namespace glx {
namespace {

std::string u(const Text& t) { return cp866_to_utf8(t.cp866); }

std::string identity(const RecordHeading& h, const RecordWords& w) {
  std::string out = h.id;
  if (h.revision) out += ", " + u(w.revision) + " " + std::to_string(h.revision);
  return out;
}

std::string named_with_time(const RecordHeading& h, const RecordWords& w) {
  std::string out = identity(h, w);
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a literal put before a
  // temporary string here.
  if (h.has_time) {
    out += ' ';
    out += u(w.dated);
    out += ' ';
    out += h.when.text();
  }
  return out;
}

}  // namespace

const RecordChoice* RecordStep::choice(int number) const {
  for (const RecordChoice& c : choices)
    if (c.number == number) return &c;
  return nullptr;
}

std::string answer_label(const RecordChoice& c) {
  if (!c.shown.empty()) return c.shown;
  return std::to_string(c.number) + (c.words.empty() ? "" : " - " + c.words);
}

std::string default_way_words(const RecordStep& step, const RecordWords& w) {
  std::string out = u(w.default_way);
  if (const RecordChoice* c = step.choice(step.default_as))
    out += ", " + u(w.as_answer) + " " + answer_label(*c);
  return out;
}

std::string answer_meaning(const RecordStep& step, const RecordWords& w) {
  std::string out;
  if (step.taken) {
    const RecordChoice* c = step.choice(step.taken);
    const std::string l = c ? answer_label(*c) : std::to_string(step.taken);
    out = step.answer == std::to_string(step.taken) ? l : step.answer + " (" + l + ")";
  } else {
    out = step.answer.empty() ? u(w.enter) + " - " : step.answer + " - " + u(w.unlisted) + ": ";
    out += default_way_words(step, w);
  }
  if (step.to_menu) out += " - " + u(w.to_menu);
  if (!step.handed_to.empty()) out += " - " + u(w.handed_over) + " \"" + step.handed_to + "\"";
  return out;
}

std::string version_line(const Provenance& p, const RecordWords& w) {
  return p.program + ", " + u(w.tables) + " " + p.tables;
}

std::string corrected_by_line(const RecordHeading& by, const RecordWords& w) {
  return u(w.corrected_by) + " " + named_with_time(by, w) + ".\n";
}

bool RecordStep::leaves_unnamed() const {
  const RecordChoice* c = choice(taken ? taken : default_as);
  return to_menu && (!c || c->words.empty());
}

std::vector<std::string> ConsultationRecord::conclusion_lines() const {
  std::vector<std::string> out;
  for (const RecordConclusion& c : conclusions) out.insert(out.end(), c.lines.begin(), c.lines.end());
  return out;
}

// The question's way is the node its answer led to; leaving a reopened consultation by the
// question's unnamed way to the menu changes nothing the record says of the patient.
std::vector<NodeId> ConsultationRecord::way() const {
  std::vector<NodeId> out;
  for (const RecordStep& step : steps) out.push_back(step.to);
  return out;
}

bool ConsultationRecord::takes_another_way_than(const std::vector<NodeId>& earlier) const {
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i >= earlier.size()) return true;
    if (steps[i].to == earlier[i]) continue;
    if (steps[i].leaves_unnamed()) return false;
    return true;
  }
  return false;
}

namespace {

void put_conclusion(std::string& out, const std::string& heading, const RecordConclusion& c) {
  out += heading + ":\n";
  for (const std::string& line : c.lines) out += "   " + line + "\n";
}

}  // namespace

std::string format_record(const ConsultationRecord& record, const RecordWords& w,
                          const RecordHeading& h) {
  std::string out = u(w.heading);
  if (h.has_time) out += ", " + h.when.text();
  out += "\n";
  if (!h.id.empty()) out += u(w.record_id) + ": " + identity(h, w) + "\n";
  if (h.provenance) out += u(w.version) + ": " + version_line(*h.provenance, w) + "\n";
  if (h.corrects && h.reopened)
    out += u(w.reopened) + " " + named_with_time(*h.corrects, w) + ": " + u(w.still_stands) + ".\n";
  else if (h.corrects)
    out += u(w.corrects) + " " + named_with_time(*h.corrects, w) + ": " + u(w.void_earlier) + ".\n";
  if (h.corrected_by) out += corrected_by_line(*h.corrected_by, w);
  out += u(w.section) + ": " + record.section + "\n";
  const RecordConclusion* final_one = record.final_conclusion();
  auto conclusions = record.conclusions.begin();
  // the conclusions shown after `answered` answers, each where it was shown
  auto conclusions_after = [&](size_t answered) {
    for (; conclusions != record.conclusions.end() && conclusions->after <= answered; ++conclusions)
      put_conclusion(out, u(&*conclusions == final_one ? w.final_conclusion : w.conclusion),
                     *conclusions);
  };
  if (record.steps.empty()) out += u(w.no_questions) + "\n";
  conclusions_after(0);
  int number = 0;
  for (const RecordStep& step : record.steps) {
    const std::string label = std::to_string(++number) + ". ";
    const std::string indent(label.size(), ' ');
    bool first = true;
    for (const std::vector<std::string>* rows : {&step.list, &step.question})
      for (const std::string& line : *rows) {
        out += (first ? label : indent) + line + "\n";
        first = false;
      }
    if (first) out += label + "\n";
    out += indent + u(w.answer) + ": " + answer_meaning(step, w) + "\n";
    conclusions_after(static_cast<size_t>(number));
  }
  conclusions_after(record.steps.size());
  if (record.ended && !final_one)
    out += record.conclusions.empty() ? u(w.conclusion) + ": " + u(w.no_conclusion) + "\n"
                                      : u(w.left_after_conclusion) + "\n";
  if (!record.ended) out += u(w.not_ended) + "\n";
  return out;
}

RecordTime local_record_time(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return {when, local.tm_gmtoff};
}

namespace {

// A date and time of day in the proleptic Gregorian calendar.
struct CivilTime {
  long long year;
  unsigned month, day, hour, minute, second;
};

// `seconds` since 1970 as a date and time, counted in whole days from 0000-03-01, so that
// each 400-year era repeats and a leap day falls at the end of its year.
CivilTime civil_time(long long seconds) {
  long long days = seconds / 86400, in_day = seconds % 86400;
  if (in_day < 0) {
    in_day += 86400;
    --days;
  }
  days += 719468;  // 1970-01-01 from 0000-03-01
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const auto of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  const unsigned of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned month_from_march = (5 * of_year + 2) / 153;
  const unsigned month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  const auto s = static_cast<unsigned>(in_day);
  return {year_of_era + era * 400 + (month <= 2), month,
          of_year - (153 * month_from_march + 2) / 5 + 1, s / 3600, s / 60 % 60, s % 60};
}

// The local wall-clock time, in the time's own offset (not the process's time zone now),
// written as `format` gives it: strftime's numeric fields (%Y %m %d %H %M %S) between
// plain characters.
std::string wall_clock(const RecordTime& when, std::string_view format) {
  const CivilTime t = civil_time(static_cast<long long>(when.seconds) + when.utc_offset);
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    GLX_INVARIANT(++i < format.size(), "a time format ends in a field");
    switch (format[i]) {
      case 'Y': out += std::to_string(t.year); break;  // as C's strftime: glibc's: no zeros in front
      case 'm': out += padded_digits(t.month, 2); break;
      case 'd': out += padded_digits(t.day, 2); break;
      case 'H': out += padded_digits(t.hour, 2); break;
      case 'M': out += padded_digits(t.minute, 2); break;
      case 'S': out += padded_digits(t.second, 2); break;
      default: GLX_INVARIANT(false, "a time format's fields are numbers");
    }
  }
  return out;
}

}  // namespace

std::string RecordTime::text() const { return wall_clock(*this, kRecordTimeFormat); }

std::string RecordTime::iso() const {
  const auto off = static_cast<unsigned long long>(utc_offset < 0 ? -utc_offset : utc_offset);
  return wall_clock(*this, "%Y-%m-%dT%H:%M:%S") + (utc_offset < 0 ? "-" : "+") +
         padded_digits(off / 3600 % 100, 2) + ":" + padded_digits(off / 60 % 60, 2);
}

}  // namespace glx
