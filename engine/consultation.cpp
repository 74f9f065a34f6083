// The engine's keeping of a consultation beside its walk: the record (each question as the
// screen showed it, the answer typed, where it led, each conclusion shown) and its entry in
// the log when it ends. Going back is going_back.cpp's; the overlays, engine_overlays.cpp's.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "console/cp866.h"
#include "console/invariant.h"
#include "engine/engine.h"

namespace glx {
namespace {

std::string trimmed(std::string_view s) { return std::string(trim(s)); }

}  // namespace

bool Engine::is_section_start(const NodeId& id) const {
  for (const Section* s : knowledge_.sections())
    if (!s->nodes.empty() && s->nodes.front().id == id) return true;
  return false;
}

// A consultation begins at a section's first node reached from outside it (the menu, or
// another section handing over), and ends at the finish step or the menu. Left for the
// menu, by an answer or by Enter after its conclusion, it can be gone back into from there.
void Engine::note_node(const NodeId& id, Passage& passage) {
  if (id == kMenu || id == kFinish) {
    if (!in_consultation()) return;
    passage.concluded = id == kFinish;
    end_consultation(id == kFinish, passage.replay);
    return;
  }
  if (!is_section_start(id)) return;
  if (in_consultation() && section_prefix(id) == section_prefix(first_)) return;
  if (in_consultation()) end_consultation(false, passage.replay);
  begin_consultation(id);
}

void Engine::begin_consultation(const NodeId& first) {
  first_ = first;
  record_ = ConsultationRecord{};
  record_.section = knowledge_.section_title(section_prefix(first));
  record_.prefix = section_prefix(first);
  record_.number = log_->next_number();
  reopened_.reset();
  checkpoints_.clear();
  step_keys_.clear();
  typing_.clear();
  asked_.clear();
  notes_ = {};
}

void Engine::end_consultation(bool at_finish, bool replay) {
  // every way to the finish step passes a conclusion; its screen is the conclusion's
  if (at_finish) notes_.conclusion_shown = true;
  note_conclusion();
  record_.ended = true;
  record_.concluded = at_finish;
  if (replay) return;  // a replay ends nothing the doctor did
  // Gone back into and left again the same way: nothing new to enter, the entry stands.
  if (std::optional<ConsultationRecord> earlier = std::exchange(reopened_, std::nullopt);
      earlier && !record_.takes_another_way_than(earlier->way())) {
    record_ = std::move(*earlier);
    return;
  }
  log_->add(record_);
}

void Engine::note_put(const Op& op) {
  if (!in_consultation()) return;
  const std::string_view text = op.text.cp866;
  if (knowledge_.draws_conclusion(text)) {
    notes_.conclusion_shown = true;
    notes_.conclusion_node = current();
  }
  if (op.row < knowledge_.frame().finish_clear_row) return;
  const std::string line = trimmed(text);
  if (!line.empty()) notes_.lines.emplace_back(op.row, line);
}

// Spaces over a question row take away what this chain of nodes wrote there.
void Engine::note_blank(const Op& op) {
  std::erase_if(notes_.lines, [&](const auto& line) { return line.first == op.row; });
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
  if (!in_consultation()) return;
  note_conclusion();
  QuestionNotes& n = notes_;
  n.question.clear();
  n.question_cp866.clear();
  for (auto& [row, text] : n.lines) n.question_cp866.push_back(std::move(text));
  n.lines.clear();
  const std::string p = trimmed(prompt);
  if (!p.empty()) n.question_cp866.push_back(p);
  for (const std::string& line : n.question_cp866) n.question.push_back(cp866_to_utf8(line));
  n.answers = read_screen_answers(n.question_cp866, rows_above_question());
  typing_.clear();
}

// The conclusion as the screen shows it: its non-blank rows between the banner and the
// question rows, after the answers given before it. A walk that passes more than one keeps
// each, in order.
void Engine::note_conclusion() {
  if (!notes_.conclusion_shown) return;
  notes_.conclusion_shown = false;
  RecordConclusion shown{record_.steps.size(), notes_.conclusion_node, {}};
  for (const std::string& row : rows_above_question())
    if (!row.empty()) shown.lines.push_back(cp866_to_utf8(row));
  std::vector<RecordConclusion>& c = record_.conclusions;
  if (!c.empty() && c.back().after == shown.after && c.back().lines == shown.lines)
    return;  // the same screen still standing
  c.push_back(std::move(shown));
}

// The step as the record keeps it: every answer the question takes with what its screen
// said it meant, and the one taken.
void Engine::note_answer(const AtQuestion& at, const std::string& line, const NodeId& to) {
  const ScreenAnswers& answers = notes_.answers;
  RecordStep step;
  step.node = at.node;
  step.question = std::move(notes_.question);
  if (answers.from == ScreenAnswers::From::kList)
    for (const std::string& row : answers.list_rows) step.list.push_back(cp866_to_utf8(row));
  const std::vector<NodeId>& targets = *at.targets;
  for (size_t i = 0; i < targets.size(); ++i) {
    RecordChoice c;
    c.number = static_cast<int>(i) + 1;
    c.to_menu = targets[i] == kMenu;
    if (const NamedAnswer* named = answers.find(c.number)) {
      c.words = cp866_to_utf8(named->words);
      c.shown = cp866_to_utf8(named->shown);
    }
    step.choices.push_back(std::move(c));
  }
  // Enter's way, where it is that of an answer: the first such one the screen names words
  // for, or else the first such one
  for (const RecordChoice& c : step.choices)
    if (targets[c.number - 1] == *at.fallback && !c.words.empty()) {
      step.default_as = c.number;
      break;
    }
  for (const RecordChoice& c : step.choices)
    if (!step.default_as && targets[c.number - 1] == *at.fallback) step.default_as = c.number;
  step.answer = line;
  step.taken = &to == at.fallback ? 0 : static_cast<int>(&to - targets.data()) + 1;
  step.to = to;
  step.to_menu = to == kMenu;
  if (is_section_start(to) && section_prefix(to) != section_prefix(first_))
    step.handed_to = knowledge_.section_title(section_prefix(to));
  record_.steps.push_back(std::move(step));
  notes_.question.clear();
  notes_.question_cp866.clear();
  step_keys_.push_back(std::move(typing_));
  typing_.clear();
}

}  // namespace glx
