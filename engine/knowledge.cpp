// The knowledge's look-ups: nodes by id, banners and titles by section prefix, the words
// that make a text a conclusion.
#include "engine/knowledge.h"

#include "console/cp866.h"
#include "console/invariant.h"

namespace glx {

std::string_view section_prefix(std::string_view id) {
  size_t n = 0;
  while (n < id.size() && id[n] >= 'A' && id[n] <= 'Z') ++n;
  return id.substr(0, n);
}

FrameLines::FrameLines(std::initializer_list<Written> lines) {
  reserve(lines.size());
  for (const Written& l : lines) push_back(FrameLine{l.row, l.col, l.text});
}

Glossary::Glossary(std::initializer_list<Written> entries) {
  reserve(entries.size());
  for (const Written& e : entries) push_back(GlossaryEntry{e.abbreviation, e.expansion});
}

Knowledge::Knowledge(std::vector<const Section*> sections, std::vector<BannerTitle> banners,
                     const FrameTable& frame, const HelpTable* help,
                     const RecordWords* record_words, Provenance provenance)
    : sections_(std::move(sections)),
      banners_(std::move(banners)),
      frame_(frame),
      help_(help),
      record_words_(record_words),
      provenance_(std::move(provenance)) {
  for (const Section* s : sections_)
    for (const Node& node : s->nodes) {
      const bool fresh = nodes_.emplace(node.id, &node).second;
      GLX_INVARIANT(fresh, "two nodes share an id");
    }
}

const Node* Knowledge::find(std::string_view id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second;
}

const HelpTable& Knowledge::help() const {
  static const HelpTable kNone{};
  return help_ ? *help_ : kNone;
}

std::string_view trim(std::string_view s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string Knowledge::section_title(std::string_view prefix) const {
  const BannerTitle* b = banner(prefix);
  return b ? cp866_to_utf8(trim(b->title.cp866)) : std::string(prefix);
}

bool Knowledge::draws_conclusion(std::string_view cp866) const {
  const std::string_view t = trim(cp866);
  for (const Text& word : help().conclusion_words) {
    const std::string_view w = word.cp866;
    if (t.substr(0, w.size()) == w && (t.size() == w.size() || t[w.size()] == ' ')) return true;
  }
  return false;
}

const RecordWords& Knowledge::record_words() const {
  static const RecordWords kNone{};
  return record_words_ ? *record_words_ : kNone;
}

const BannerTitle* Knowledge::banner(std::string_view prefix) const {
  for (const BannerTitle& b : banners_)
    if (prefix == b.prefix) return &b;
  return nullptr;
}

}  // namespace glx
