// The tables' stamp: the one the build wrote is the digest of the tables the program runs;
// a copy of the tables gives the same, and every kind of change to one gives another.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "knowledge/knowledge.h"

namespace glx::test {
namespace {

struct Tables {
  std::vector<Section> sections;
  std::vector<BannerTitle> banners;
  FrameTable frame;
  std::string stamp() const {
    std::vector<const Section*> s;
    for (const Section& one : sections) s.push_back(&one);
    return tables_stamp(s, banners, frame);
  }
};

Tables copied() {
  Tables t{{}, banner_titles(), frame_table()};
  for (const Section* s : menu_sections()) t.sections.push_back(*s);
  return t;
}

TEST(TablesStamp, TheBuiltStampIsTheTablesDigestAndAnyChangeChangesIt) {
  const std::string built = knowledge().provenance().tables;
  ASSERT_EQ(built.size(), 16u);
  EXPECT_EQ(copied().stamp(), built);
  EXPECT_EQ(tables_stamp(menu_sections(), banner_titles(), frame_table()), built);
  struct Case {
    const char* what;
    std::function<void(Tables&)> change;
  } cases[] = {
      {"a word of a conclusion", [](Tables& t) { t.sections[6].nodes[2].script[2].text.cp866 += "."; }},
      {"an answer's target", [](Tables& t) { std::swap(t.sections[6].nodes[0].ending.targets[0],
                                                       t.sections[6].nodes[0].ending.targets[1]); }},
      {"the default way", [](Tables& t) { t.sections[0].nodes[0].ending.fallback = "MENU"; }},
      {"a text's row", [](Tables& t) { ++t.sections[3].nodes[1].script.back().row; }},
      {"a node dropped", [](Tables& t) { t.sections[2].nodes.pop_back(); }},
      {"a banner's column", [](Tables& t) { ++t.banners[0].column; }},
      {"the menu's question", [](Tables& t) { t.frame.question.cp866 += " "; }},
      {"the finish beep", [](Tables& t) { t.frame.finish_beep.hz += 1; }},
      {"a text moved between two operations", [](Tables& t) {
         Op& a = t.sections[6].nodes[1].script[1];
         Op& b = t.sections[6].nodes[1].script[2];
         b.text.cp866 = a.text.cp866.back() + b.text.cp866;
         a.text.cp866.pop_back();
       }},
  };
  for (const Case& c : cases) {
    Tables t = copied();
    c.change(t);
    EXPECT_NE(t.stamp(), built) << c.what;
  }
}

}  // namespace
}  // namespace glx::test
