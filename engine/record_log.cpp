// The record log: entering a record, with its identity and time, and the log's texts.
#include "engine/record_log.h"

#include <algorithm>
#include <utility>

#include "engine/fhir.h"

namespace glx {

std::string RecordLog::id_of(int number) const {
  return run_id_.empty() ? std::to_string(number) : run_id_ + "-" + std::to_string(number);
}

const RecordLog::Entry* RecordLog::last_of(int number) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->record.number == number) return &*it;
  return nullptr;
}

RecordLog::Entry* RecordLog::last_of(int number) {
  return const_cast<Entry*>(std::as_const(*this).last_of(number));
}

const RecordLog::Entry& RecordLog::add(const ConsultationRecord& record) {
  Entry e;
  e.record = record;
  e.heading.id = id_of(record.number);
  e.heading.revision = record.revision;
  e.heading.when = local_record_time(now());
  e.heading.has_time = true;
  Entry* earlier = last_of(record.number);
  if (earlier) e.heading.corrects = &earlier->heading;
  e.text = format_record(e.record, words_, e.heading) + "\n";
  e.fhir = fhir_questionnaire_response(e.record, e.heading, words_, e.text) + "\n";
  entries_.push_back(std::move(e));
  Entry& added = entries_.back();
  if (earlier) earlier->corrected_by = &added;
  if (on_entry_) on_entry_(added);
  return added;
}

std::string RecordLog::text(const ConsultationRecord* under_way) const {
  std::string out;
  for (const Entry& e : entries_) out += e.text;
  if (shows(under_way)) {
    RecordHeading h = heading_under_way(*under_way);
    h.when = local_record_time(now());
    h.has_time = true;
    out += format_record(*under_way, words_, h);
  }
  return out;
}

std::string RecordLog::fhir() const {
  std::string out;
  for (const Entry& e : entries_) out += e.fhir;
  return out;
}

RecordHeading RecordLog::heading_under_way(const ConsultationRecord& record) const {
  RecordHeading h;
  if (const Entry* earlier = last_of(record.number)) h.corrects = &earlier->heading;
  return h;
}

std::string RecordLog::view(const ConsultationRecord* under_way, std::vector<size_t>* starts) const {
  std::vector<std::string> records;
  for (const Entry& e : entries_) {
    RecordHeading h = e.heading;
    if (e.corrected_by) h.corrected_by = &e.corrected_by->heading;
    records.push_back(format_record(e.record, words_, h) + "\n");
  }
  if (shows(under_way))
    records.push_back(format_record(*under_way, words_, heading_under_way(*under_way)));
  // The status stands just before the newest record, where the overlay opens.
  if (!status_.empty()) {
    if (records.empty()) records.emplace_back();
    records.back().insert(0, status_ + "\n\n");
  }
  std::string out;
  for (const std::string& r : records) {
    if (starts) starts->push_back(static_cast<size_t>(std::count(out.begin(), out.end(), '\n')));
    out += r;
  }
  return out;
}

void RecordLog::clear() { entries_.clear(); }

}  // namespace glx
