// The WebAssembly entry of the page: one session (screen console, engine, the page's record
// log) with its tone buffer, fed key names from the page script, and the screen it shows
// copied into a flat snapshot the script reads from memory where the exported layout says.
// Plain C functions, so the script needs no binding layer.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten/emscripten.h>

#include "console/cp866.h"
#include "core_stamp.h"
#include "console/tones.h"
#include "engine/fhir.h"
#include "engine/record.h"
#include "engine/record_log.h"
#include "engine/session.h"
#include "engine/way.h"
#include "knowledge/knowledge.h"
#include "web/keys.h"

namespace {

using glx::Screen;

// The tones queued since the script last took them; it schedules them on its own clock.
class ToneBuffer final : public glx::ToneOutput {
 public:
  void queue_tone(const glx::Tone& tone) override { tones_.push_back(tone); }
  std::vector<glx::Tone>& tones() { return tones_; }

 private:
  std::vector<glx::Tone> tones_;
};

// The page's record log: every consultation ended in this page, kept across restarts of
// the program (a new patient empties it). Its clock is the page's: the page sets it before
// each key, so keys replayed after a reload stamp the records they end as first stamped.
struct RecordBook {
  RecordBook() { log.set_clock([this] { return now ? now : std::time(nullptr); }); }
  glx::RecordLog log{glx::knowledge().record_words(), glx::knowledge().provenance()};
  std::time_t now = 0;
};

// The layout the script reads: Unicode characters, foregrounds and backgrounds row by
// row, the cursor, and which rows differ from the snapshot before.
struct Snapshot {
  uint16_t ch[Screen::kRows * Screen::kCols];
  uint8_t fg[Screen::kRows * Screen::kCols];
  uint8_t bg[Screen::kRows * Screen::kCols];
  int32_t cursor_row, cursor_col, cursor_visible, pen;
  int32_t changed_rows;  // bit r-1 for row r
  int32_t ended;
};

// Where the script finds each part of the snapshot, in bytes from its start, and the
// numbers it reads the program's state by: taken from the structure itself, so the
// script has no offset of its own to get wrong.
struct SnapshotLayout {
  int32_t rows = Screen::kRows, cols = Screen::kCols;
  int32_t ch = offsetof(Snapshot, ch), fg = offsetof(Snapshot, fg), bg = offsetof(Snapshot, bg);
  int32_t cursor_row = offsetof(Snapshot, cursor_row), cursor_col = offsetof(Snapshot, cursor_col);
  int32_t cursor_visible = offsetof(Snapshot, cursor_visible), pen = offsetof(Snapshot, pen);
  int32_t changed_rows = offsetof(Snapshot, changed_rows), ended = offsetof(Snapshot, ended);
  int32_t waits_answer = static_cast<int32_t>(glx::Engine::Waits::kAnswer);  // glx_state() >> 1
};

RecordBook book;
ToneBuffer tones;
// The program as it runs now, from its title screen (glx_start) to the next start.
std::unique_ptr<glx::Session> session;
Snapshot snapshot;
const SnapshotLayout layout;
std::string record_text;

}  // namespace

extern "C" {

// A new program from its title screen, with none of the tones the one before queued; the
// record book keeps what was ended before.
EMSCRIPTEN_KEEPALIVE void glx_start() {
  tones.tones().clear();
  session = std::make_unique<glx::Session>(
      glx::knowledge(),
      glx::Session::Parts{.tones = &tones, .front_end = glx::FrontEnd::kPage, .log = &book.log});
  session->start();
}

// The hash of the sources this module was built from, as the native twin of the browser
// tests has it too: a page and a twin of different sources are not compared.
EMSCRIPTEN_KEEPALIVE const char* glx_core_stamp() { return GLX_CORE_STAMP; }

// The program's version, as the printed record and the installed page name it.
EMSCRIPTEN_KEEPALIVE const char* glx_version() { return GLX_VERSION; }

// The time of the key that follows, in seconds since 1970, as the page's clock reads it.
EMSCRIPTEN_KEEPALIVE void glx_set_clock(double unix_seconds) {
  book.now = static_cast<std::time_t>(unix_seconds);
}

// One key by its page name; 0 when the name is no key of the program's.
EMSCRIPTEN_KEEPALIVE int glx_key(const char* name) {
  const std::optional<glx::Key> key = glx::web::key_named(name);
  if (!key) return 0;
  session->feed(*key);
  return 1;
}

// Where glx_snapshot's parts lie (SnapshotLayout, int32 each).
EMSCRIPTEN_KEEPALIVE const SnapshotLayout* glx_snapshot_layout() { return &layout; }

EMSCRIPTEN_KEEPALIVE const Snapshot* glx_snapshot() {
  const Screen& screen = session->shown();
  int32_t changed = 0;
  for (int r = 1; r <= Screen::kRows; ++r) {
    bool differs = false;
    for (int c = 1; c <= Screen::kCols; ++c) {
      const int i = (r - 1) * Screen::kCols + (c - 1);
      const glx::Cell& cell = screen.at(r, c);
      const auto ch = static_cast<uint16_t>(glx::cp866_to_unicode(cell.ch));
      if (snapshot.ch[i] != ch || snapshot.fg[i] != cell.colours.fg ||
          snapshot.bg[i] != cell.colours.bg)
        differs = true;
      snapshot.ch[i] = ch;
      snapshot.fg[i] = cell.colours.fg;
      snapshot.bg[i] = cell.colours.bg;
    }
    if (differs) changed |= 1 << (r - 1);
  }
  snapshot.changed_rows = changed;
  snapshot.cursor_row = screen.row();
  snapshot.cursor_col = screen.col();
  snapshot.cursor_visible = screen.cursor_visible();
  snapshot.pen = screen.colours().fg;
  snapshot.ended = session->ended();
  return &snapshot;
}

// What the page tells readers besides the screen: bit 0 an overlay open, the bits above
// what the engine waits for (Engine::Waits).
EMSCRIPTEN_KEEPALIVE int glx_state() {
  const glx::Engine& engine = session->engine();
  return (engine.overlay() ? 1 : 0) | static_cast<int>(engine.waits()) << 1;
}

// The tones queued since the last call: hz and length in 1/32 tick, in pairs; cleared.
EMSCRIPTEN_KEEPALIVE int glx_tone_count() {
  return static_cast<int>(tones.tones().size());
}
EMSCRIPTEN_KEEPALIVE int glx_tone_hz(int i) { return tones.tones()[i].hz; }
EMSCRIPTEN_KEEPALIVE double glx_tone_units(int i) {
  return static_cast<double>(tones.tones()[i].length.count());
}
EMSCRIPTEN_KEEPALIVE void glx_tones_taken() { tones.tones().clear(); }

// The record as it stands, UTF-8: each consultation ended in this page as last entered, and
// the current one (what is saved, copied and printed).
EMSCRIPTEN_KEEPALIVE const char* glx_record_text() {
  record_text = book.log.standing_text(&session->engine().record());
  return record_text.c_str();
}

// The consultations ended and the corrections entered, counted apart: consultations in the
// bits from 16 up, corrections below.
EMSCRIPTEN_KEEPALIVE int glx_counts() {
  const glx::RecordLog::Counts c = book.log.counts();
  return c.consultations << 16 | (c.corrections & 0xffff);
}

// The consultation under way or last ended: its number in the run (0 before the first),
// whether it is under way (past its first question, not ended), and whether the program
// waits at the menu's question; the tab's store starts what it replays from there.
EMSCRIPTEN_KEEPALIVE int glx_consultation() { return session->engine().record().number; }
EMSCRIPTEN_KEEPALIVE int glx_under_way() {
  const glx::ConsultationRecord& r = session->engine().record();
  return !r.ended && !r.steps.empty() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int glx_at_menu() { return session->engine().current() == glx::kMenu ? 1 : 0; }

// The numbering goes on after `n` in an empty log: how a store whose consultations were
// begun after a new patient tells the log, before its records are put back.
EMSCRIPTEN_KEEPALIVE void glx_number_from(int n) { book.log.number_from(n); }

// Whether a consultation already entered is open again (F2), not yet taken another way.
EMSCRIPTEN_KEEPALIVE int glx_reopened() { return session->engine().reopened() ? 1 : 0; }

// The version line every record carries: the program and the tables' stamp.
EMSCRIPTEN_KEEPALIVE const char* glx_version_line() {
  record_text = glx::version_line(glx::knowledge().provenance(), glx::knowledge().record_words());
  return record_text.c_str();
}

// The consultation under way or last ended on its section's map, for the page's map: one
// line each, its fields split by tabs, in UTF-8: "section" and the prefix; "at" and the node
// it stands at; a "node" for each node of its way and an "arrow" (from, to) for each arrow
// (engine/way.h, the way glandiax-map --trace draws from its record); then each conclusion
// shown and, while it is under way, each still reachable, with its text ("shown",
// "reachable": node, text). Empty before the first consultation.
EMSCRIPTEN_KEEPALIVE const char* glx_map_way() {
  const glx::Knowledge& k = glx::knowledge();
  const glx::ConsultationRecord& r = session->engine().record();
  const glx::WayTaken way = glx::way_of(k, r);
  record_text.clear();
  if (way.prefix.empty()) return record_text.c_str();
  const auto line = [](std::initializer_list<std::string_view> fields) {
    for (std::string_view f : fields) (record_text += f) += '\t';
    record_text.back() = '\n';
  };
  line({"section", way.prefix});
  line({"at", way.at});
  for (const glx::NodeId& n : way.nodes) line({"node", n});
  for (const auto& [from, to] : way.edges) line({"arrow", from, to});
  const auto conclusion = [&](std::string_view kind, const glx::NodeId& id) {
    if (const glx::Node* n = k.find(id)) line({kind, id, glx::conclusion_text(*n, k)});
  };
  for (const glx::RecordConclusion& c : r.conclusions) conclusion("shown", c.node);
  if (!r.ended)
    for (const glx::NodeId& id : glx::reachable_conclusions(k, way.at)) conclusion("reachable", id);
  return record_text.c_str();
}

// The ended consultations' structured copies: FHIR R4 QuestionnaireResponse, one a line.
EMSCRIPTEN_KEEPALIVE const char* glx_fhir_text() {
  record_text = book.log.fhir();
  return record_text.c_str();
}

// The records as entered, oldest first, for the tab's store: each one's text and structured
// copy as written, the consultation's number, its correction number, identity and time.
EMSCRIPTEN_KEEPALIVE int glx_entry_count() { return static_cast<int>(book.log.entries().size()); }
EMSCRIPTEN_KEEPALIVE const char* glx_entry_text(int i) { return book.log.entries()[i].text.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* glx_entry_fhir(int i) { return book.log.entries()[i].fhir.c_str(); }
EMSCRIPTEN_KEEPALIVE int glx_entry_number(int i) { return book.log.entries()[i].number; }
EMSCRIPTEN_KEEPALIVE int glx_entry_revision(int i) {
  return book.log.entries()[i].heading.revision;
}
EMSCRIPTEN_KEEPALIVE const char* glx_entry_id(int i) {
  return book.log.entries()[i].heading.id.c_str();
}
EMSCRIPTEN_KEEPALIVE double glx_entry_seconds(int i) {
  return static_cast<double>(book.log.entries()[i].heading.when.seconds);
}
EMSCRIPTEN_KEEPALIVE int glx_entry_offset(int i) {
  return static_cast<int>(book.log.entries()[i].heading.when.utc_offset);
}

// A record the tab's store kept, put back as it was written (by this build or another),
// before the program starts again.
EMSCRIPTEN_KEEPALIVE void glx_restore_entry(int number, int revision, const char* id,
                                            double seconds, int utc_offset, const char* text,
                                            const char* fhir) {
  glx::RecordHeading h;
  h.id = id;
  h.revision = revision;
  h.when = {static_cast<std::time_t>(seconds), utc_offset};
  book.log.restore(number, h, text, fhir);
}

// The rules the page script shares with the program, from the program itself: how a
// record heads each consultation and writes its times, whether a tone is heard, and the
// length of a tone unit in seconds.
EMSCRIPTEN_KEEPALIVE const char* glx_record_heading() {
  static const std::string heading = glx::cp866_to_utf8(glx::knowledge().record_words().heading.cp866);
  return heading.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* glx_record_time_format() { return glx::kRecordTimeFormat; }
// The record's words the page reads a record's text by (its section, version and closing
// lines), for the sheet and the short copy: a JSON object, UTF-8.
EMSCRIPTEN_KEEPALIVE const char* glx_record_words() {
  static const std::string words = [] {
    const glx::RecordWords& w = glx::knowledge().record_words();
    const std::pair<const char*, const glx::Text*> named[] = {
        {"section", &w.section}, {"version", &w.version}, {"conclusion", &w.conclusion},
        {"final_conclusion", &w.final_conclusion},
        {"left_after_conclusion", &w.left_after_conclusion},
        {"no_conclusion", &w.no_conclusion}, {"not_ended", &w.not_ended}};
    std::string out = "{";
    for (const auto& [name, text] : named)
      out += (out.size() > 1 ? "," : "") + glx::json_string(name) + ":" +
             glx::json_string(glx::cp866_to_utf8(text->cp866));
    return out + "}";
  }();
  return words.c_str();
}
EMSCRIPTEN_KEEPALIVE int glx_heard(int hz) { return glx::heard(hz) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE double glx_seconds_per_tone_unit() {
  using Unit = glx::ToneUnits::period;
  return static_cast<double>(Unit::num) / static_cast<double>(Unit::den);
}

// The part of the records' identities that is this page's (set once, before the first
// key, from the page's random source).
EMSCRIPTEN_KEEPALIVE void glx_set_run_id(const char* id) { book.log.set_run_id(id); }

// A new patient: the record book emptied, the program from its title screen again.
EMSCRIPTEN_KEEPALIVE void glx_new_patient() {
  book.log.clear();
  glx_start();
}

}  // extern "C"
