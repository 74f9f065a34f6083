// A section's table as the program keeps it: packed by the compiler and read back, it is
// the table as written, field for field.
#include <gtest/gtest.h>

#include "engine/knowledge.h"

namespace glx::test {
namespace {

// Every kind of operation and ending, the most answers a question lists, an empty text, and
// characters of the code page outside its letters (found by its search, not its short way).
constexpr SectionData kTable{"XY", {
    {"XY1",
     {banner(), put(3, 28, "(Ёё: № 5, 37°, ─)"), put(6, 1, ""), blank(22, 2, 77),
      ask(22, 2, "Вопрос ?(1-да,2-нет,ENTER)")},
     answers({"XY2", "XY1", "MENU", "XY2", "FINISH", "XY1"}, "XY2")},
    {"XY2", {put(6, 1, "1- Список")}, continue_with("XY3")},
    {"XY3", {banner(), put(12, 30, "ЭТО ВСЁ")}, go("FINISH")},
}};

TEST(PackedSection, ReadsBackAsTheTableWritten) {
  const Section& packed = section_of<kTable>();
  Section written{kTable.prefix, {}};
  for (const NodeData& n : kTable.nodes)
    written.nodes.push_back(Node{n.id, std::vector<Op>(n.script.begin(), n.script.end()), n.ending});
  ASSERT_EQ(packed.nodes.size(), 3u);
  EXPECT_EQ(packed.nodes[0].script[1].text.cp866, to_cp866("(Ёё: № 5, 37°, ─)"));
  EXPECT_EQ(packed.nodes[0].ending.targets.size(), kMostAnswers);
  // the stamp digests every field of every node
  EXPECT_EQ(tables_stamp({&packed}, {}, FrameTable{}), tables_stamp({&written}, {}, FrameTable{}));
}

}  // namespace
}  // namespace glx::test
