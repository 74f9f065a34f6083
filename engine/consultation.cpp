// The engine's keeping of a consultation beside its walk: the record (each question as the
// screen showed it, the answer typed, where it led, the conclusion), the way back one
// question by replaying the walk, and the help and record overlays.
#include <algorithm>
#include <string>

#include "console/cp866.h"
#include "engine/engine.h"

namespace glx {
namespace {

constexpr int kBannerRow = 2;

std::string trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

bool starts_with_word(std::string_view text, std::string_view word) {
  return text.substr(0, word.size()) == word &&
         (text.size() == word.size() || text[word.size()] == ' ');
}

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

std::string Engine::section_title(std::string_view prefix) const {
  const BannerTitle* b = knowledge_.banner(prefix);
  return b ? cp866_to_utf8(trimmed(b->title.cp866)) : std::string(prefix);
}

// A consultation begins at a section's first node reached from outside it (the menu, or
// another section handing over), and ends at the finish step or the menu.
void Engine::note_node(const NodeId& id) {
  if (id == kMenu || id == kFinish) {
    if (in_consultation_) end_consultation(id == kFinish);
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
  record_ = ConsultationRecord{section_title(section_prefix(first)), {}, {}, false};
  step_keys_.clear();
  typing_.clear();
  question_lines_.clear();
  question_.clear();
  conclusion_shown_ = false;
}

void Engine::end_consultation(bool at_finish) {
  // every way to the finish step passes a conclusion; its screen is the conclusion's
  if (at_finish) conclusion_shown_ = true;
  note_conclusion();
  in_consultation_ = false;
  at_consultation_finish_ = at_finish;
  record_.ended = true;
  if (on_consultation_end_ && !replaying_) on_consultation_end_(record_);
}

void Engine::note_put(const Op& op) {
  if (!in_consultation_) return;
  const std::string_view text = op.text.cp866;
  for (const Text& word : knowledge_.help().conclusion_words) {
    const std::string t = trimmed(text);
    if (starts_with_word(t, word.cp866)) conclusion_shown_ = true;
  }
  if (op.row < knowledge_.frame().finish_clear_row) return;
  const std::string line = trimmed(text);
  if (!line.empty()) question_lines_.emplace_back(op.row, cp866_to_utf8(line));
}

// Spaces over a question row take away what this chain of nodes wrote there.
void Engine::note_blank(const Op& op) {
  std::erase_if(question_lines_, [&](const auto& line) { return line.first == op.row; });
}

void Engine::note_question(std::string_view prompt) {
  if (!in_consultation_) return;
  note_conclusion();
  question_.clear();
  for (auto& [row, text] : question_lines_) question_.push_back(std::move(text));
  question_lines_.clear();
  const std::string p = trimmed(prompt);
  if (!p.empty()) question_.push_back(cp866_to_utf8(p));
  typing_.clear();
}

// The conclusion as the screen shows it: its non-blank rows between the banner and the
// question rows. A walk that passes more than one keeps each, in order.
void Engine::note_conclusion() {
  if (!conclusion_shown_) return;
  conclusion_shown_ = false;
  std::vector<std::string> lines;
  for (int row = kBannerRow + 1; row < knowledge_.frame().finish_clear_row; ++row) {
    const std::string line = trimmed(console_.row_text(row));
    if (!line.empty()) lines.push_back(cp866_to_utf8(line));
  }
  std::vector<std::string>& c = record_.conclusion;
  if (lines.size() <= c.size() && std::equal(lines.begin(), lines.end(), c.end() - lines.size()))
    return;  // the same screen still standing
  if (!c.empty() && !lines.empty()) c.emplace_back();
  c.insert(c.end(), lines.begin(), lines.end());
}

void Engine::note_answer(const std::string& line, const NodeId& to) {
  std::string way = &to == fallback_ ? led_to_default()
                                     : led_to_answer(static_cast<int>(&to - targets_->data()) + 1);
  if (to == kMenu)
    way = led_to_menu(way);
  else if (is_section_start(to) && section_prefix(to) != section_prefix(first_))
    way = led_to_section(way, section_title(section_prefix(to)));
  record_.steps.push_back({std::move(question_), line, std::move(way)});
  question_.clear();
  step_keys_.push_back(std::move(typing_));
  typing_.clear();
}

// The break key acts at the next text written; the engine's own screens count as written
// text, so it is checked here too, by writing nothing at all.
void Engine::check_break() { console_.write_text({}); }

// Back one question: the walk again from the consultation's first node, with the keys of
// every answer but the last. The first node's banner clears the screen in the colours the
// menu left, so the replay draws each screen as it was first drawn; it never reaches the
// menu or the finish step, the only nodes with tones, so it is silent.
void Engine::go_back() {
  const bool at_question = waits_ == Waits::kAnswer && in_consultation_;
  if (!(at_question || (waits_ == Waits::kFinishKey && at_consultation_finish_))) return;
  if (record_.steps.empty()) return;
  std::vector<std::vector<Key>> keys = std::move(step_keys_);
  keys.pop_back();
  const NodeId first = first_;
  guarded([&] {
    check_break();
    const Colours menu = knowledge_.frame().menu_colours;
    console_.set_colours(menu.fg, menu.bg);
    replaying_ = true;
    in_consultation_ = false;
    at_consultation_finish_ = false;
    run_from(first);
    for (const std::vector<Key>& answer : keys)
      for (const Key& key : answer) feed_answer(key);
  });
  replaying_ = false;
}

void Engine::open_overlay(Overlay::Kind kind) {
  guarded([this] { check_break(); });
  if (ended()) return;
  const HelpTable& h = knowledge_.help();
  Overlay::Words words{h.help_title.cp866, h.paging_hint.cp866, h.page_word.cp866,
                       h.of_word.cp866, knowledge_.frame().menu_colours};
  std::vector<std::string> lines;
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
    if (record_.section.empty())
      lines.push_back(h.no_record.cp866);
    else
      for (const std::string& line : split_lines(format_record(record_, {})))
        lines.push_back(to_cp866(line));
  }
  overlay_.emplace(kind, lines, std::move(words));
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
