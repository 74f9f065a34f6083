// The review notes: each kind found on a small table built to hold it (and a near miss
// that must not be noted), then on the real tables held against the engine's own answer
// rule and a search of the graph made here.
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <sstream>

#include "tools/check.h"
#include "engine/answer.h"
#include "knowledge/knowledge.h"
#include "tools/review.h"

namespace glx::test {
namespace {

// DM1 asks itself again on 2; DM3 -> DM4 -> DM3 is a loop through a node that asks
// nothing; DM4's answer 1 goes round through the conclusion DM5, which is no loop. DM2's
// answer 2, its last, and DM4's answer 3 of four return to the menu; the usual last
// answers 3 (DM1) and 4 (DM4) do not count. At DM6 Enter goes the way of answer 2, at DM4
// to a node no answer names. DM7 finishes with no conclusion, DM8 with one.
const Section& fixture() {
  static const Section dm{
      "DM",
      {{"DM1", {banner(), ask(22, 2, "Первый ?(1-да,2-нет,ENTER)")}, answers({"DM2", "DM1", "MENU"}, "DM2")},
       {"DM2", {ask(22, 2, "Второй *важный*")}, answers({"DM3", "MENU"}, "DM3")},
       {"DM3", {put(6, 1, "1- Список")}, continue_with("DM4")},
       {"DM4", {ask(22, 2, "Третий")}, answers({"DM6", "DM3", "MENU", "MENU"}, "DM5")},
       {"DM5", {banner(), put(12, 1, "ЭТО ОДНО")}, go("DM4")},
       {"DM6", {ask(22, 2, "Четвёртый")}, answers({"DM7", "DM8", "MENU"}, "DM8")},
       {"DM7", {banner(), put(12, 1, "Смотри другой раздел")}, go("FINISH")},
       {"DM8", {banner(), put(12, 1, "Н.В. ЭТО ДРУГОЕ")}, go("FINISH")}}};
  return dm;
}

TEST(Review, EachKindOfNoteOnATableThatHoldsIt) {
  const Knowledge k({&fixture()}, banner_titles(), frame_table());
  const Review r = review_tables(k);

  ASSERT_EQ(r.loops.size(), 2u);
  EXPECT_EQ(r.loops[0].nodes, (std::vector<NodeId>{"DM1"}));
  EXPECT_EQ(r.loops[0].steps, (std::vector<Way>{{"DM1", {2}, false, "DM1"}}));
  EXPECT_EQ(r.loops[1].nodes, (std::vector<NodeId>{"DM3", "DM4"}));
  EXPECT_EQ(r.loops[1].steps, (std::vector<Way>{{"DM3", {}, false, "DM4"}, {"DM4", {2}, false, "DM3"}}));

  ASSERT_EQ(r.menu_returns.size(), 2u);
  EXPECT_EQ(r.menu_returns[0].node, "DM2");
  EXPECT_EQ(r.menu_returns[0].answers, (std::vector<int>{2}));
  EXPECT_TRUE(r.menu_returns[0].last);
  EXPECT_EQ(r.menu_returns[1].node, "DM4");
  EXPECT_EQ(r.menu_returns[1].answers, (std::vector<int>{3}));
  EXPECT_FALSE(r.menu_returns[1].last);

  ASSERT_EQ(r.enter_ways.size(), 2u);
  EXPECT_EQ(r.enter_ways[0].node, "DM4");
  EXPECT_EQ(r.enter_ways[0].enter, "DM5");
  EXPECT_EQ(r.enter_ways[0].answer1, "DM6");
  EXPECT_EQ(r.enter_ways[0].same_as, 0);
  EXPECT_EQ(r.enter_ways[1].node, "DM6");
  EXPECT_EQ(r.enter_ways[1].same_as, 2);

  EXPECT_EQ(r.bare_finishes, (std::vector<NodeId>{"DM7"}));

  EXPECT_TRUE(only_sections(r, {"TH"}).loops.empty());
  EXPECT_EQ(only_sections(r, {"DM"}).loops.size(), 2u);
}

TEST(Review, ThePageNamesEveryNoteWithItsTextAndEscapesMarkdown) {
  const Knowledge k({&fixture()}, banner_titles(), frame_table());
  std::ostringstream page;
  write_review_page(page, k, review_tables(k), {});
  const std::string p = page.str();
  for (const char* part : {"### DM1 (ДИАГНОСТИКА САХАРНОГО ДИАБЕТА)", "### DM3, DM4 (",
                           "- **DM2** «Второй \\*важный\\*»: answer 2 (the question's last answer) → MENU",
                           "- **DM4** «Третий»: answer 3 → MENU", "Enter/иное → DM8 (as answer 2)",
                           "Enter/иное → DM5, the conclusion «ЭТО ОДНО»", "  Смотри другой раздел\n",
                           "At every one of the 4 questions the last answer returns to the main menu"})
    EXPECT_NE(p.find(part), std::string::npos) << part << "\nin\n" << p;
}

// Every node `from` reaches through table nodes that conclude nothing.
std::set<NodeId> reach_without_conclusion(const Knowledge& k, const NodeId& from) {
  std::set<NodeId> seen;
  std::deque<NodeId> todo{from};
  while (!todo.empty()) {
    const NodeId id = todo.front();
    todo.pop_front();
    const Node* n = k.find(id);
    if (!n || conclusion_op(*n) || !seen.insert(id).second) continue;
    for (const Edge& e : node_edges(*n)) todo.push_back(e.to);
  }
  return seen;
}

// A way belongs to a loop exactly when its target leads back to where it started with no
// conclusion between: found here by a plain search from every way of every node.
TEST(Review, TheLoopsOfTheTablesAreEveryWayThatComesBackWithoutAConclusion) {
  const Knowledge& k = knowledge();
  std::set<std::pair<NodeId, NodeId>> in_loops;
  for (const Loop& l : review_tables(k).loops)
    for (const Way& w : l.steps) in_loops.insert({w.from, w.to});
  for (const Section* s : k.sections())
    for (const Node& n : s->nodes) {
      if (conclusion_op(n)) continue;
      for (const Edge& e : node_edges(n)) {
        const bool back = reach_without_conclusion(k, e.to).count(n.id) > 0;
        EXPECT_EQ(in_loops.count({n.id, e.to}) > 0, back) << n.id << " -> " << e.to;
      }
    }
  EXPECT_FALSE(in_loops.empty());
}

// Enter is an empty line, read as 0; the engine's rule says where 0 and each number go.
TEST(Review, EnterAndMenuNotesOfTheTablesFollowTheEnginesAnswerRule) {
  const Knowledge& k = knowledge();
  const Review r = review_tables(k);
  std::set<NodeId> enter_noted;
  for (const EnterWay& w : r.enter_ways) enter_noted.insert(w.node);
  std::set<std::pair<NodeId, int>> menu_noted;
  for (const MenuReturn& m : r.menu_returns)
    for (int a : m.answers) menu_noted.insert({m.node, a});
  for (const Section* s : k.sections())
    for (const Node& n : s->nodes) {
      const Ending& e = n.ending;
      if (e.kind != Ending::Kind::Answers) continue;
      const NodeId& enter = dispatch(0.0f, e.targets, e.fallback);
      EXPECT_EQ(enter_noted.count(n.id) > 0, enter != dispatch(1.0f, e.targets, e.fallback)) << n.id;
    }
  for (const auto& [node, a] : menu_noted) {
    const Ending& e = k.find(node)->ending;
    EXPECT_EQ(dispatch(static_cast<float>(a), e.targets, e.fallback), kMenu) << node << " " << a;
  }
  for (const EnterWay& w : r.enter_ways) {
    const Ending& e = k.find(w.node)->ending;
    EXPECT_EQ(w.enter, dispatch(0.0f, e.targets, e.fallback)) << w.node;
  }
}

}  // namespace
}  // namespace glx::test
