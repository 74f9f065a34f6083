// The engine's keeping of a consultation beside its walk: the record (each question as the
// screen showed it, the answer typed, where it led, the conclusion), the way back one
// question from the states kept along the walk, and the help and record overlays.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

#include "console/cp866.h"
#include "console/invariant.h"
#include "engine/checkpoint.h"
#include "engine/engine.h"

namespace glx {
namespace {

std::string trimmed(std::string_view s) { return std::string(trim(s)); }

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

}  // namespace

bool Engine::is_section_start(const NodeId& id) const {
  for (const Section* s : knowledge_.sections())
    if (!s->nodes.empty() && s->nodes.front().id == id) return true;
  return false;
}

// A consultation begins at a section's first node reached from outside it (the menu, or
// another section handing over), and ends at the finish step or the menu. Left for the
// menu, by an answer or by Enter after its conclusion, it can be gone back into from there.
void Engine::note_node(const NodeId& id) {
  if (id == kMenu || id == kFinish) {
    if (id == kMenu && (in_consultation_ || at_consultation_finish_) && !record_.steps.empty())
      can_reopen_ = true;
    if (in_consultation_) end_consultation(id == kFinish);
    else if (id == kMenu) at_consultation_finish_ = false;
    return;
  }
  at_consultation_finish_ = false;
  if (!is_section_start(id)) return;
  if (in_consultation_ && section_prefix(id) == section_prefix(first_)) return;
  if (in_consultation_) end_consultation(false);
  begin_consultation(id);
}

void Engine::begin_consultation(const NodeId& first) {
  in_consultation_ = true;
  first_ = first;
  record_ = ConsultationRecord{knowledge_.section_title(section_prefix(first)), {}, {}, false, 0, 0};
  record_.number = log_->next_number();
  can_reopen_ = false;
  checkpoints_.clear();
  step_keys_.clear();
  typing_.clear();
  question_lines_.clear();
  question_.clear();
  question_cp866_.clear();
  conclusion_shown_ = false;
}

void Engine::end_consultation(bool at_finish) {
  // every way to the finish step passes a conclusion; its screen is the conclusion's
  if (at_finish) conclusion_shown_ = true;
  note_conclusion();
  in_consultation_ = false;
  at_consultation_finish_ = at_finish;
  record_.ended = true;
  if (replaying_) return;
  log_->add(record_);
  if (on_consultation_end_) on_consultation_end_(record_);
}

void Engine::note_put(const Op& op) {
  if (!in_consultation_) return;
  const std::string_view text = op.text.cp866;
  if (knowledge_.draws_conclusion(text)) conclusion_shown_ = true;
  if (op.row < knowledge_.frame().finish_clear_row) return;
  const std::string line = trimmed(text);
  if (!line.empty()) question_lines_.emplace_back(op.row, line);
}

// Spaces over a question row take away what this chain of nodes wrote there.
void Engine::note_blank(const Op& op) {
  std::erase_if(question_lines_, [&](const auto& line) { return line.first == op.row; });
}

// The rows between the banner and the question rows as the screen shows them, blank ones
// as empty strings.
std::vector<std::string> Engine::rows_above_question() const {
  std::vector<std::string> rows;
  for (int row = kRuleRow + 1; row < knowledge_.frame().finish_clear_row; ++row)
    rows.push_back(trimmed(console_.row_text(row)));
  return rows;
}

void Engine::note_question(std::string_view prompt) {
  if (!in_consultation_) return;
  note_conclusion();
  question_.clear();
  question_cp866_.clear();
  for (auto& [row, text] : question_lines_) question_cp866_.push_back(std::move(text));
  question_lines_.clear();
  const std::string p = trimmed(prompt);
  if (!p.empty()) question_cp866_.push_back(p);
  for (const std::string& line : question_cp866_) question_.push_back(cp866_to_utf8(line));
  question_answers_ = read_screen_answers(question_cp866_, rows_above_question());
  typing_.clear();
}

// The conclusion as the screen shows it: its non-blank rows between the banner and the
// question rows. A walk that passes more than one keeps each, in order.
void Engine::note_conclusion() {
  if (!conclusion_shown_) return;
  conclusion_shown_ = false;
  std::vector<std::string> lines;
  for (const std::string& row : rows_above_question())
    if (!row.empty()) lines.push_back(cp866_to_utf8(row));
  std::vector<std::string>& c = record_.conclusion;
  if (lines.size() <= c.size() && std::equal(lines.begin(), lines.end(), c.end() - lines.size()))
    return;  // the same screen still standing
  if (!c.empty() && !lines.empty()) c.emplace_back();
  c.insert(c.end(), lines.begin(), lines.end());
}

// The step as the record keeps it: every answer the question takes with what its screen
// said it meant, and the one taken.
void Engine::note_answer(const std::string& line, const NodeId& to) {
  RecordStep step;
  step.node = current_;
  step.question = std::move(question_);
  if (question_answers_.from == ScreenAnswers::From::kList)
    for (const std::string& row : question_answers_.list_rows) step.list.push_back(cp866_to_utf8(row));
  const std::vector<NodeId>& targets = *targets_;
  for (size_t i = 0; i < targets.size(); ++i) {
    RecordChoice c;
    c.number = static_cast<int>(i) + 1;
    c.to_menu = targets[i] == kMenu;
    if (const NamedAnswer* named = question_answers_.find(c.number)) {
      c.words = cp866_to_utf8(named->words);
      c.shown = cp866_to_utf8(named->shown);
    }
    step.choices.push_back(std::move(c));
  }
  // Enter's way, where it is that of an answer: the first such one the screen names words
  // for, or else the first such one
  for (const RecordChoice& c : step.choices)
    if (targets[c.number - 1] == *fallback_ && !c.words.empty()) {
      step.default_as = c.number;
      break;
    }
  for (const RecordChoice& c : step.choices)
    if (!step.default_as && targets[c.number - 1] == *fallback_) step.default_as = c.number;
  step.answer = line;
  step.taken = &to == fallback_ ? 0 : static_cast<int>(&to - targets.data()) + 1;
  step.to_menu = to == kMenu;
  if (is_section_start(to) && section_prefix(to) != section_prefix(first_))
    step.handed_to = knowledge_.section_title(section_prefix(to));
  record_.steps.push_back(std::move(step));
  question_.clear();
  question_cp866_.clear();
  step_keys_.push_back(std::move(typing_));
  typing_.clear();
}

// The break key acts at the next text written; the engine's own screens count as written
// text, so it is checked here too, by writing nothing at all.
void Engine::check_break() { console_.write_text({}); }

// Back one question: the consultation's state at the nearest question kept at or before
// the one wanted, put back, and the keys of the answers given since then typed again. Each
// kept state is the one the walk first showed there, so the replay draws each screen as it
// was first drawn; it never reaches the menu or the finish step, the only nodes with tones,
// so it is silent. From the menu it goes back into the consultation just left, to the
// question it was left from; a consultation already entered in the log is entered again,
// when it ends, as a correction.
void Engine::go_back() {
  const bool at_question = waits_ == Waits::kAnswer && in_consultation_;
  const bool at_finish = waits_ == Waits::kFinishKey && at_consultation_finish_;
  const bool at_menu = waits_ == Waits::kAnswer && current_ == kMenu && can_reopen_;
  if (!(at_question || at_finish || at_menu)) return;
  if (record_.steps.empty()) return;
  const size_t wanted = record_.steps.size() - 1;
  guarded([&] {
    check_break();
    // the states after the question wanted belong to a walk no longer taken
    std::erase_if(checkpoints_, [&](const Checkpoint& c) { return c.answers > wanted; });
    GLX_INVARIANT(!checkpoints_.empty(), "a consultation without its first question's state");
    const Checkpoint& from = checkpoints_.back();
    std::vector<std::vector<Key>> keys(
        std::make_move_iterator(step_keys_.begin() + static_cast<std::ptrdiff_t>(from.answers)),
        std::make_move_iterator(step_keys_.begin() + static_cast<std::ptrdiff_t>(wanted)));
    restore_checkpoint(from);
    replaying_ = true;
    for (const std::vector<Key>& answer : keys)
      for (const Key& key : answer)
        if (!ended()) feed_answer(key);
  });
  replaying_ = false;
}

// At a question of the consultation, as first asked (run_from's wait).
void Engine::keep_checkpoint() {
  const size_t answers = record_.steps.size();
  if (!CheckpointRule::taken(answers)) return;
  if (!checkpoints_.empty() && checkpoints_.back().answers >= answers) return;
  Checkpoint c;
  c.answers = answers;
  c.console = console_.save();
  c.current = current_;
  c.answer = answer_;
  c.targets = targets_;
  c.fallback = fallback_;
  c.conclusion_lines = record_.conclusion.size();
  c.question_lines = question_lines_;
  c.question = question_;
  c.question_cp866 = question_cp866_;
  c.question_answers = question_answers_;
  c.conclusion_shown = conclusion_shown_;
  checkpoints_.push_back(std::move(c));
  std::erase_if(checkpoints_,
                [&](const Checkpoint& k) { return !CheckpointRule::kept(k.answers, answers); });
}

// The consultation under way again, at the checkpoint's question with nothing typed: the
// record cut back to what it held there, one already ended to be entered as a correction.
void Engine::restore_checkpoint(const Checkpoint& from) {
  if (record_.ended) ++record_.revision;
  record_.ended = false;
  record_.steps.erase(record_.steps.begin() + static_cast<std::ptrdiff_t>(from.answers),
                      record_.steps.end());
  record_.conclusion.resize(from.conclusion_lines);
  step_keys_.resize(from.answers);
  typing_.clear();
  console_.restore(*from.console);
  current_ = from.current;
  answer_ = from.answer;
  targets_ = from.targets;
  fallback_ = from.fallback;
  question_lines_ = from.question_lines;
  question_ = from.question;
  question_cp866_ = from.question_cp866;
  question_answers_ = from.question_answers;
  conclusion_shown_ = from.conclusion_shown;
  waits_ = Waits::kAnswer;
  in_consultation_ = true;
  at_consultation_finish_ = false;
  can_reopen_ = false;
}

void Engine::open_overlay(Overlay::Kind kind) {
  guarded([this] { check_break(); });
  if (ended()) return;
  const HelpTable& h = knowledge_.help();
  Overlay::Words words{h.help_title.cp866, h.paging_hint.cp866, h.page_word.cp866,
                       h.of_word.cp866, knowledge_.frame().menu_colours};
  std::vector<std::string> lines;
  int first_page = 0;
  if (kind == Overlay::Kind::kHelp) {
    for (const std::vector<Text>& page : h.pages(front_end_)) {
      for (const Text& line : page) lines.push_back(line.cp866);
      // each page of the help's own starts a page of the overlay
      while (lines.size() % Overlay::kBodyRows) lines.emplace_back();
    }
    lines.push_back(h.glossary_heading.cp866);
    lines.emplace_back();
    size_t width = 0;
    for (const GlossaryEntry& g : h.glossary) width = std::max(width, g.abbreviation.cp866.size());
    for (const GlossaryEntry& g : h.glossary) {
      std::string a = g.abbreviation.cp866;
      a.resize(width, ' ');
      lines.push_back("  " + a + " - " + g.expansion.cp866);
    }
  } else {
    words.title = h.record_title.cp866;
    lines = record_overlay_lines(first_page);
    if (lines.empty()) lines.push_back(h.no_record.cp866);
  }
  overlay_.emplace(kind, lines, std::move(words), first_page);
}

// The record log as looked back on, the consultation under way last, opened at the page
// where the newest record begins. Each row the screen showed stays one line: where the
// record's indent would push it past the overlay's width, the indent gives way.
std::vector<std::string> Engine::record_overlay_lines(int& first_page) const {
  std::vector<size_t> starts;
  const std::string text = log_->view(&record_, &starts);
  std::vector<std::string> lines;
  const size_t newest = starts.empty() ? 0 : starts.back();
  size_t newest_at = 0;
  size_t index = 0;
  for (const std::string& line : split_lines(text)) {
    if (index++ == newest) newest_at = lines.size();
    std::string l = to_cp866_shown(line);  // the record holds typed text and file names too
    while (l.size() > static_cast<size_t>(Overlay::kBodyWidth) && l.front() == ' ') l.erase(0, 1);
    // a line of the record's own longer than a row breaks as the overlay breaks its lines
    if (l.size() > static_cast<size_t>(Screen::kCols)) {
      for (std::string& piece : wrap_line(l, Overlay::kBodyWidth)) lines.push_back(std::move(piece));
    } else {
      lines.push_back(std::move(l));
    }
  }
  first_page = static_cast<int>(newest_at / Overlay::kBodyRows);
  return lines;
}

// Escape or the overlay's own key closes it; the other overlay's key opens that one.
void Engine::feed_overlay(Key key) {
  guarded([this] { check_break(); });
  if (ended()) {
    overlay_.reset();
    return;
  }
  const Overlay::Kind kind = overlay_->kind();
  const Key own = scan_key(kind == Overlay::Kind::kHelp ? kScanF1 : kScanF3);
  if (key == kEscapeKey || key == own) {
    overlay_.reset();
  } else if (key == scan_key(kScanF1) || key == scan_key(kScanF3)) {
    overlay_.reset();
    open_overlay(kind == Overlay::Kind::kHelp ? Overlay::Kind::kRecord : Overlay::Kind::kHelp);
  } else {
    overlay_->feed(key);
  }
}

}  // namespace glx
