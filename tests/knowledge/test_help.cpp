// The help's table as data: every line fits the overlay, every page its rows, and every
// abbreviation the glossary expands is one the screens of the tables really use.
#include <gtest/gtest.h>

#include <string>

#include "console/cp866.h"
#include "engine/overlay.h"
#include "knowledge/knowledge.h"

namespace glx {
namespace {

// Every text the tables put on a screen, CP866, one after another.
std::string all_screen_texts() {
  std::string all;
  for (const Section* s : knowledge().sections())
    for (const Node& n : s->nodes)
      for (const Op& op : n.script) all += op.text.cp866 + "\n";
  return all;
}

TEST(Help, EveryLineFitsTheOverlayAndEveryPageItsRows) {
  const HelpTable& h = help_table();
  for (const FrontEnd f : {FrontEnd::kTerminal, FrontEnd::kPage}) {
    EXPECT_FALSE(h.pages(f).empty());
    for (const std::vector<Text>& page : h.pages(f)) {
      EXPECT_LE(page.size(), static_cast<size_t>(Overlay::kBodyRows));
      for (const Text& line : page)
        EXPECT_LE(line.cp866.size(), static_cast<size_t>(Overlay::kBodyWidth)) << cp866_to_utf8(line.cp866);
    }
  }
  // the hint leaves room for the page number ("стр. 2 из 3") at the end of its row
  EXPECT_LE(h.paging_hint.cp866.size(), static_cast<size_t>(Overlay::kBodyWidth) - 14);
  EXPECT_LE(h.no_record.cp866.size(), static_cast<size_t>(Overlay::kBodyWidth));
  for (const Text* t : {&h.help_title, &h.record_title})
    EXPECT_LE(t->cp866.size(), static_cast<size_t>(Screen::kCols) - 10) << cp866_to_utf8(t->cp866);
  for (const GlossaryEntry& g : h.glossary)
    EXPECT_FALSE(g.abbreviation.cp866.empty() || g.expansion.cp866.empty());
}

TEST(Help, EveryAbbreviationExpandedOccursOnTheScreens) {
  const std::string screens = all_screen_texts();
  for (const GlossaryEntry& g : help_table().glossary) {
    // "Б-нь, б-ни": each spelling given is one the screens use
    const std::string& all = g.abbreviation.cp866;
    size_t from = 0;
    while (from <= all.size()) {
      size_t end = all.find(", ", from);
      if (end == std::string::npos) end = all.size();
      const std::string one = all.substr(from, end - from);
      EXPECT_NE(screens.find(one), std::string::npos) << cp866_to_utf8(one);
      from = end + 2;
    }
  }
}

TEST(Help, EveryConclusionWordBeginsAConclusionOfTheTables) {
  const std::string screens = all_screen_texts();
  for (const Text& word : help_table().conclusion_words)
    EXPECT_NE(screens.find(word.cp866 + " "), std::string::npos) << cp866_to_utf8(word.cp866);
}

}  // namespace
}  // namespace glx
