// The help's table as data: every line fits the overlay, every page its rows, and every
// abbreviation the glossary expands is one the screens of the tables really use.
#include <gtest/gtest.h>

#include <string>

#include "console/cp866.h"
#include "engine/overlay.h"
#include "engine/record.h"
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
  EXPECT_LE(h.about.size() + 1, static_cast<size_t>(Overlay::kBodyRows));
  for (const Text& line : h.about) EXPECT_LE(line.cp866.size(), static_cast<size_t>(Overlay::kBodyWidth));
  // the hint leaves room for the page number ("стр. 2 из 3") at the end of its row
  EXPECT_LE(h.paging_hint.cp866.size(), static_cast<size_t>(Overlay::kBodyWidth) - 14);
  EXPECT_LE(h.no_record.cp866.size(), static_cast<size_t>(Overlay::kBodyWidth));
  for (const Text* t : {&h.help_title, &h.record_title})
    EXPECT_LE(t->cp866.size(), static_cast<size_t>(Screen::kCols) - 10) << cp866_to_utf8(t->cp866);
  for (const GlossaryEntry& g : h.glossary)
    EXPECT_FALSE(g.abbreviation.cp866.empty() || g.expansion.cp866.empty());
}

// F1 in both front ends ends its own pages with the one about the program: what kind of
// tool it is, and the version line every record carries, the tables' stamp in it.
TEST(Help, ThePageAboutTheProgramClosesEachFrontEndsPagesWithTheVersionLine) {
  const Knowledge& k = knowledge();
  const std::string version =
      to_cp866(cp866_to_utf8(k.record_words().version.cp866) + ": " +
               version_line(k.provenance(), k.record_words()));
  for (const FrontEnd f : {FrontEnd::kTerminal, FrontEnd::kPage}) {
    const OverlayPages pages = help_pages(help_table(), f, version);
    const size_t about = k.help().pages(f).size() * Overlay::kBodyRows;
    ASSERT_GT(pages.lines.size(), about);
    EXPECT_EQ(cp866_to_utf8(pages.lines[about]), "О программе");
    const std::string page(cp866_to_utf8(pages.lines[about + help_table().about.size()]));
    EXPECT_NE(page.find(k.provenance().tables), std::string::npos) << page;
    EXPECT_NE(page.find("GLANDIAX 1."), std::string::npos) << page;
  }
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
