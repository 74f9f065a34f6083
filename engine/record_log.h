// The records a run writes, one log for every front end: each ended consultation numbered
// within the run, stamped with its time, its text and its structured copy made once, so
// the terminal's file, the page's saved text and the F3 overlay all hold the same bytes. A
// consultation reopened by F2 and ended again is entered as a correction of the last record
// of it: the earlier entry stays as written and is marked where the log is looked back on.
#pragma once

#include <ctime>

#include <algorithm>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/knowledge.h"
#include "engine/overlay.h"
#include "engine/record.h"

namespace glx {

struct RecordWords;
class LogLines;

class RecordLog {
 public:
  // What the log keeps of a record: what its views need, not the record itself.
  struct Entry {
    int number = 0;                       // the consultation's number in the run
    std::vector<NodeId> way;              // where each answer led, for a reopened one's
    RecordHeading heading;  // corrects: the entry this one corrects
    const Entry* corrected_by = nullptr;
    std::string text;  // as written: the record, and a blank line parting it from the next
    size_t marks_at = 0;  // where in `text` a later correction's line goes, looked back on
    // The record as the record overlay shows it (CP866 lines, laid out), marked once
    // corrected; and the line the mark goes before.
    std::vector<std::string> shown;
    size_t marks_line = 0;
    std::string fhir;  // one line of NDJSON, its newline included
    // (both empty once told where the log keeps no written copies)
  };

  RecordLog(const RecordWords& words, Provenance provenance = {})
      : words_(words), provenance_(std::move(provenance)) {}

  // What makes the records' identities unique beyond this run (a front end sets it once,
  // from a random source); the clock that stamps them. Defaults: none, and the system's.
  void set_run_id(std::string id) { run_id_ = std::move(id); }
  void set_clock(std::function<std::time_t()> now) { now_ = std::move(now); }
  // A line the log's view shows before its newest record (where the record overlay
  // opens), from the front end that stores the records: that some could not be written,
  // say. Empty: none.
  void set_status(std::string utf8) { status_ = std::move(utf8); }
  // Told of every consultation as it ends and is entered (at the finish step, back at the
  // menu, or handed over to another section): the entry, once it is in the log, and the
  // record it was made from. Entries restored are not told.
  using OnEntry = std::function<void(const Entry&, const ConsultationRecord&)>;
  void set_on_entry(OnEntry f) { on_entry_ = std::move(f); }
  // Whether the records as written (text and structured copy) are kept once told (by
  // default: the page saves them) or only handed on, to files written as they come (the
  // terminal): what the record overlay shows is kept either way, laid out.
  void set_keeps_written(bool keeps) { keeps_written_ = keeps; }

  // The number of the consultation that begins now.
  int next_number() { return ++numbers_; }
  // The numbering goes on after `n` at least (a store's consultations begun before it was
  // kept, a new patient's among them), so that no identity of the run comes twice.
  void number_from(int n) { numbers_ = std::max(numbers_, n); }
  // A consultation ended: entered, stamped and told.
  const Entry& add(const ConsultationRecord& record);
  // An entry kept elsewhere (the page's store), by this build or another: entered exactly
  // as written, marking the one it corrects, and untold. The numbering goes on after it.
  // `heading` gives its identity, correction number and time; the rest is taken from the
  // log.
  const Entry& restore(int number, const RecordHeading& heading, std::string text,
                       std::string fhir);

  const std::deque<Entry>& entries() const { return entries_; }
  // Every entry's text as written, in order: what the record file holds. With `under_way`
  // (not null, not ended, past its first question), that consultation after them as it
  // would be entered now: what a record saved in the middle of a consultation holds.
  std::string text(const ConsultationRecord* under_way = nullptr) const;
  // Every entry's structured copy, in order: what the structured file holds.
  std::string fhir() const;
  // What stands: each consultation's newest record, in the order the consultations began,
  // and `under_way` as text() takes it unless it is one reopened and not yet taken
  // another way (its earlier record stands). What a doctor prints, copies and saves.
  std::string standing_text(const ConsultationRecord* under_way = nullptr) const;
  // The consultations ended and their corrections, counted apart.
  struct Counts {
    int consultations = 0;
    int corrections = 0;
  };
  Counts counts() const;
  // The log as looked back on (the record overlay): every entry, the corrected ones marked,
  // then `under_way` unless it is null or has no question yet. `starts` gets the line each
  // record begins at.
  std::string view(const ConsultationRecord* under_way, std::vector<size_t>* starts = nullptr) const;
  // The same view laid out as the record overlay's lines, read a page at a time (so that
  // opening it costs the same after ten thousand consultations as after ten), and the line
  // the newest record begins at; `none` (CP866) the one line of an empty log.
  struct Lines {
    std::shared_ptr<const OverlayLines> lines;
    size_t newest = 0;
  };
  Lines view_lines(const ConsultationRecord* under_way, std::string_view none) const;
  // A new patient: nothing kept. The numbering goes on, so no two records of a run share
  // an identity.
  void clear();

  const RecordWords& words() const { return words_; }
  const Provenance& provenance() const { return provenance_; }

 private:
  static bool shows(const ConsultationRecord* under_way) {
    return under_way && !under_way->steps.empty() && !under_way->ended;
  }
  std::time_t now() const { return now_ ? now_() : std::time(nullptr); }
  // The heading a consultation under way would get now: its correction, if it is one, or
  // the record it reopens, while that one stands.
  RecordHeading heading_under_way(const ConsultationRecord& record) const;
  // The consultation under way as a save made now writes it.
  std::string saved_now(const ConsultationRecord& under_way) const;
  // In the log, marking the entry it corrects.
  Entry& enter(Entry e);
  // The entries that stand, in the order their consultations began.
  std::vector<const Entry*> standing() const;
  std::string id_of(int number) const;
  // The newest entry of a consultation, or null.
  const Entry* last_of(int number) const;
  Entry* last_of(int number);

  const RecordWords& words_;
  std::string run_id_;
  std::function<std::time_t()> now_;
  OnEntry on_entry_;
  Provenance provenance_;
  bool keeps_written_ = true;
  std::string status_;
  std::deque<Entry> entries_;  // a deque, so the entries' addresses hold as it grows
  std::vector<size_t> line_starts_{0};  // the overlay line each entry's `shown` begins at, and the end
  friend class LogLines;
  int numbers_ = 0;
};

}  // namespace glx
