// The record log: entering a record, with its identity, time and version, and the log's
// texts: as written, as looked back on, and as it stands.
#include "engine/record_log.h"

#include <algorithm>
#include <utility>

#include "console/cp866.h"
#include "engine/fhir.h"

namespace glx {

std::string RecordLog::id_of(int number) const {
  return run_id_.empty() ? std::to_string(number) : run_id_ + "-" + std::to_string(number);
}

const RecordLog::Entry* RecordLog::last_of(int number) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->number == number) return &*it;
  return nullptr;
}

RecordLog::Entry* RecordLog::last_of(int number) {
  return const_cast<Entry*>(std::as_const(*this).last_of(number));
}

const RecordLog::Entry& RecordLog::add(const ConsultationRecord& record) {
  Entry e;
  e.number = record.number;
  e.way = record.way();
  e.heading.id = id_of(record.number);
  e.heading.revision = record.revision;
  e.heading.when = local_record_time(now());
  e.heading.has_time = true;
  if (!provenance_.program.empty()) e.heading.provenance = &provenance_;
  if (const Entry* earlier = last_of(record.number)) e.heading.corrects = &earlier->heading;
  e.text = format_record(record, words_, e.heading) + "\n";
  e.fhir = fhir_questionnaire_response(record, e.heading, words_, e.text) + "\n";
  Entry& added = enter(std::move(e));
  if (on_entry_) on_entry_(added, record);
  if (!keeps_written_) {
    std::string().swap(added.text);
    std::string().swap(added.fhir);
  }
  return added;
}

const RecordLog::Entry& RecordLog::restore(int number, const RecordHeading& heading,
                                           std::string text, std::string fhir) {
  Entry e;
  e.number = number;
  e.heading.id = heading.id;
  e.heading.revision = heading.revision;
  e.heading.when = heading.when;
  e.heading.has_time = true;
  e.text = std::move(text);
  e.fhir = std::move(fhir);
  numbers_ = std::max(numbers_, number);
  return enter(std::move(e));
}

RecordLog::Entry& RecordLog::enter(Entry e) {
  Entry* earlier = last_of(e.number);
  if (earlier) e.heading.corrects = &earlier->heading;
  // a later correction's line stands just before the section's
  const std::string section_line = "\n" + cp866_to_utf8(words_.section.cp866) + ": ";
  const size_t section = e.text.find(section_line);
  e.marks_at = section == std::string::npos ? 0 : section + 1;
  e.shown = record_lines(e.text);
  e.marks_line = record_lines(std::string_view(e.text).substr(0, e.marks_at)).size();
  entries_.push_back(std::move(e));
  line_starts_.push_back(line_starts_.back() + entries_.back().shown.size());
  Entry& added = entries_.back();
  if (earlier) {
    earlier->corrected_by = &added;
    // marked where looked back on: its lines, and every later entry's start, move down
    std::vector<std::string> mark = record_lines(corrected_by_line(added.heading, words_));
    earlier->shown.insert(earlier->shown.begin() + static_cast<std::ptrdiff_t>(earlier->marks_line),
                          mark.begin(), mark.end());
    const size_t at = static_cast<size_t>(earlier - &entries_.front());
    for (size_t i = at + 1; i < line_starts_.size(); ++i) line_starts_[i] += mark.size();
  }
  return added;
}

std::string RecordLog::text(const ConsultationRecord* under_way) const {
  std::string out;
  for (const Entry& e : entries_) out += e.text;
  if (shows(under_way)) out += saved_now(*under_way);
  return out;
}

std::string RecordLog::saved_now(const ConsultationRecord& under_way) const {
  RecordHeading h = heading_under_way(under_way);
  h.when = local_record_time(now());
  h.has_time = true;
  return format_record(under_way, words_, h);
}

std::string RecordLog::fhir() const {
  std::string out;
  for (const Entry& e : entries_) out += e.fhir;
  return out;
}

std::vector<const RecordLog::Entry*> RecordLog::standing() const {
  // by number, each after the ones entered before it with the same number: a stable sort,
  // each entry put after its number's last (they come nearly in order: only a correction
  // goes back)
  std::vector<const Entry*> out;
  for (const Entry& e : entries_)
    if (!e.corrected_by)
      out.insert(std::upper_bound(out.begin(), out.end(), e.number,
                                  [](int n, const Entry* x) { return n < x->number; }),
                 &e);
  return out;
}

std::string RecordLog::standing_text(const ConsultationRecord* under_way) const {
  std::string out;
  for (const Entry* e : standing()) out += e->text;
  if (shows(under_way) && !heading_under_way(*under_way).reopened) out += saved_now(*under_way);
  return out;
}

RecordLog::Counts RecordLog::counts() const {
  Counts c;
  for (const Entry& e : entries_) ++(e.heading.corrects ? c.corrections : c.consultations);
  return c;
}

RecordHeading RecordLog::heading_under_way(const ConsultationRecord& record) const {
  RecordHeading h;
  if (!provenance_.program.empty()) h.provenance = &provenance_;
  if (const Entry* earlier = last_of(record.number)) {
    h.corrects = &earlier->heading;
    h.reopened = !record.takes_another_way_than(earlier->way);
  }
  return h;
}

std::string RecordLog::view(const ConsultationRecord* under_way, std::vector<size_t>* starts) const {
  std::vector<std::string> records;
  for (const Entry& e : entries_) {
    std::string r = e.text;
    if (e.corrected_by) r.insert(e.marks_at, corrected_by_line(e.corrected_by->heading, words_));
    records.push_back(std::move(r));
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

void RecordLog::clear() {
  entries_.clear();
  line_starts_.assign(1, 0);
}

// The view's lines in four runs: the entries before the newest record, the status and the
// blank line after it, the rest of the entries (the newest, when no consultation is under
// way), and the consultation under way.
class LogLines final : public OverlayLines {
 public:
  LogLines(const RecordLog& log, size_t before, std::vector<std::string> status,
           std::vector<std::string> under_way)
      : log_(log), before_(before), status_(std::move(status)), under_way_(std::move(under_way)) {}
  size_t status_at() const { return log_.line_starts_[before_]; }
  size_t under_way_at() const { return log_.line_starts_.back() + status_.size(); }
  size_t size() const override { return under_way_at() + under_way_.size(); }
  const std::string& line(size_t i) const override {
    if (i >= status_at() && i < status_at() + status_.size()) return status_[i - status_at()];
    if (i >= under_way_at()) return under_way_[i - under_way_at()];
    if (i >= status_at()) i -= status_.size();
    const auto& starts = log_.line_starts_;
    const size_t entry = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin()) - 1;
    return log_.entries_[entry].shown[i - starts[entry]];
  }

 private:
  const RecordLog& log_;
  size_t before_;
  std::vector<std::string> status_, under_way_;
};

RecordLog::Lines RecordLog::view_lines(const ConsultationRecord* under_way,
                                       std::string_view none) const {
  std::vector<std::string> now;
  if (shows(under_way)) now = record_lines(format_record(*under_way, words_, heading_under_way(*under_way)));
  if (entries_.empty() && now.empty() && status_.empty()) now.emplace_back(none);
  // the status stands just before the newest record, where the overlay opens
  const size_t before = now.empty() && !entries_.empty() ? entries_.size() - 1 : entries_.size();
  std::vector<std::string> status;
  if (!status_.empty()) {
    status = record_lines(status_);
    status.emplace_back();
  }
  auto lines = std::make_shared<LogLines>(*this, before, std::move(status), std::move(now));
  return {lines, lines->status_at()};
}

}  // namespace glx
