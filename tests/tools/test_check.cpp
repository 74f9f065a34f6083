// The table check on the real tables and on small broken ones, and the conclusion paths:
// each found by the search, then typed into a whole run of the program, must end on its
// conclusion screen.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tools/check.h"
#include "knowledge/knowledge.h"
#include "tests/support/driver.h"

namespace glx::test {
namespace {

// Seven sections that pass the check: DM holds a list that runs on into a question, two
// conclusions and a question whose every answer but the unlisted ones returns to the menu;
// every other section is a single conclusion.
struct Tables {
  std::vector<Section> sections;

  Tables() {
    sections.push_back({"DM",
                        {{"DM1", {banner(), put(6, 1, "1- Список")}, continue_with("DM2")},
                         {"DM2",
                          {put(22, 2, "Вопрос"), ask(23, 1, "(1-да,2-нет)")},
                          answers({"DM3", "DM4", "MENU"}, "DM3")},
                         {"DM3", {banner(), put(12, 30, "  ЭТО ОДНО  ")}, go("FINISH")},
                         {"DM4", {banner(), put(11, 20, "Н.В. ЭТО ДРУГОЕ")}, go("DM5")},
                         {"DM5", {ask(22, 2, "Дальше")}, answers({"MENU", "MENU"}, "DM6")},
                         {"DM6", {banner(), put(12, 1, "ЭТО ТРЕТЬЕ")}, go("FINISH")}}});
    // A longer way to TH3 comes first in table order; the shorter one must win.
    sections.push_back({"TH",
                        {{"TH1", {banner(), ask(22, 2, "Первый")}, answers({"TH2", "TH3"}, "TH2")},
                         {"TH2", {ask(22, 2, "Второй")}, answers({"TH3", "MENU"}, "TH3")},
                         {"TH3", {banner(), put(12, 1, "ЭТО ТЕ")}, go("FINISH")}}});
    for (const char* p : {"OB", "AD", "IC", "CL", "CO"})
      sections.push_back({p, {{std::string(p) + "1", {banner(), put(12, 1, "ЭТО ВСЁ")}, go("FINISH")}}});
  }
  Node& node(const std::string& id) {
    for (Section& s : sections)
      for (Node& n : s.nodes)
        if (n.id == id) return n;
    throw std::out_of_range(id);
  }
  std::vector<TableFault> check() const { return check_tables(Knowledge(pointers(), banner_titles(), frame_table())); }
  std::vector<ConclusionPath> paths() const { return conclusion_paths(Knowledge(pointers(), banner_titles(), frame_table())); }
  std::vector<const Section*> pointers() const {
    std::vector<const Section*> out;
    for (const Section& s : sections) out.push_back(&s);
    return out;
  }
};

std::string describe(const std::vector<TableFault>& faults) {
  std::string out;
  for (const TableFault& f : faults) out += f.node + ": " + f.what + "\n";
  return out;
}

TEST(CheckTables, TheRealTablesHaveNoFault) {
  const auto faults = check_tables(knowledge());
  EXPECT_TRUE(faults.empty()) << describe(faults);
}

TEST(CheckTables, TheFixtureHasNoFault) {
  const auto faults = Tables().check();
  EXPECT_TRUE(faults.empty()) << describe(faults);
}

struct Broken {
  const char* name;
  std::function<void(Tables&)> breakit;
  const char* node;
  const char* what;  // a part of the message
};

TEST(CheckTables, EachKindOfFaultIsReportedWithItsNode) {
  const Broken cases[] = {
      {"missing answer target", [](Tables& t) { t.node("DM2").ending.targets[1] = "DM9"; },
       "DM2", "answer 2 leads to missing node DM9"},
      {"missing fallback", [](Tables& t) { t.node("DM5").ending.fallback = "XX1"; },
       "DM5", "any other answer leads to missing node XX1"},
      {"missing go target", [](Tables& t) { t.node("DM3").ending = go("FINISHED"); },
       "DM3", "go leads to missing node FINISHED"},
      {"missing menu entry", [](Tables& t) { t.sections.pop_back(); }, "MENU",
       "missing node CO1"},
      {"unreachable node",
       [](Tables& t) { t.sections[0].nodes.push_back({"DM7", {banner()}, go("FINISH")}); },
       "DM7", "not reachable"},
      {"node cut off by its question", [](Tables& t) { t.node("DM2").ending.targets[1] = "DM3"; },
       "DM4", "not reachable"},
      {"ask before another operation",
       [](Tables& t) { t.node("DM2").script.push_back(put(24, 1, "x")); }, "DM2",
       "ask is not the last operation"},
      {"two asks", [](Tables& t) { t.node("DM2").script.insert(t.node("DM2").script.begin(), ask(21, 1, "a")); },
       "DM2", "2 asks"},
      {"answers without an ask", [](Tables& t) { t.node("DM2").script.pop_back(); }, "DM2",
       "answers without an ask"},
      {"ask without answers", [](Tables& t) { t.node("DM3").script.push_back(ask(22, 2, "a")); },
       "DM3", "ask without answers"},
      {"one target", [](Tables& t) { t.node("DM5").ending.targets = {"MENU"}; }, "DM5",
       "1 answer targets"},
      {"ten targets",
       [](Tables& t) { t.node("DM5").ending.targets = std::vector<NodeId>(10, "MENU"); }, "DM5",
       "10 answer targets"},
      {"fallback off the table order", [](Tables& t) { t.node("DM2").ending.fallback = "DM4"; },
       "DM2", "not the next node DM3"},
      {"continue with a later node", [](Tables& t) { t.node("DM1").ending = continue_with("DM3"); },
       "DM1", "continue with DM3 is not the next node"},
      {"first node without a banner",
       [](Tables& t) { t.node("TH1").script.erase(t.node("TH1").script.begin()); }, "TH1",
       "does not start with a banner"},
      {"node out of order", [](Tables& t) { std::swap(t.sections[0].nodes[2], t.sections[0].nodes[3]); },
       "DM4", "expected id DM3"},
      {"put past column 80",
       [](Tables& t) { t.node("DM3").script.push_back(put(14, 4, std::string(78, 'x').c_str())); },
       "DM3", "put at 14,4 runs to column 81"},
      {"prompt and its question mark past column 80",
       [](Tables& t) { t.node("DM5").script.back() = ask(22, 2, std::string(78, 'x').c_str()); },
       "DM5", "ask at 22,2 runs to column 81"},
      {"blank past column 80", [](Tables& t) { t.node("DM3").script.push_back(blank(22, 2, 80)); },
       "DM3", "blank at 22,2 runs to column 81"},
      {"row 26", [](Tables& t) { t.node("DM3").script.push_back(put(26, 1, "x")); }, "DM3",
       "put at 26,1 lies off the screen"},
      {"column 0", [](Tables& t) { t.node("DM3").script.push_back(blank(3, 0, 2)); }, "DM3",
       "blank at 3,0 lies off the screen"},
  };
  for (const Broken& c : cases) {
    Tables t;
    c.breakit(t);
    const auto faults = t.check();
    bool found = false;
    for (const TableFault& f : faults) found |= f.node == c.node && f.what.find(c.what) != std::string::npos;
    EXPECT_TRUE(found) << c.name << ": expected " << c.node << ": " << c.what << ", got\n"
                       << describe(faults);
  }
}

// A table holds each coordinate and count in a byte: one past that range stops the table's
// build rather than wrap round to a place on the screen the check would pass (row 268 to 12).
TEST(CheckTables, ACoordinateOrCountPastAByteStopsTheTable) {
  EXPECT_DEATH(put(256 + 12, 1, "x"), "out of range");
  EXPECT_DEATH(ask(22, 256 + 2, "x"), "out of range");
  EXPECT_DEATH(blank(22, 2, 256 + 10), "out of range");
  EXPECT_DEATH(blank(-1, 2, 1), "out of range");
}

std::string letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "Ж";
  return s;
}

// A Cyrillic letter is one cell but two UTF-8 bytes: the fit counts cells.
TEST(CheckTables, TextsAreMeasuredInScreenCells) {
  Tables t;
  t.node("DM3").script.push_back(put(15, 2, letters(79).c_str()));  // columns 2..80
  t.node("DM5").script.back() = ask(22, 2, letters(77).c_str());     // and "? " to 80
  auto faults = t.check();
  EXPECT_TRUE(faults.empty()) << describe(faults);
  t.node("DM3").script.push_back(put(16, 3, letters(79).c_str()));  // columns 3..81
  faults = t.check();
  ASSERT_EQ(faults.size(), 1u) << describe(faults);
  EXPECT_EQ(faults[0].what, "put at 16,3 runs to column 81");
}

TEST(ConclusionPaths, ShortestAnswersWithEnterOnlyWhereNoAnswerGoesTheSameWay) {
  using Answers = std::vector<std::string>;
  const struct {
    const char* node;
    const char* conclusion;
    Answers answers;
  } expected[] = {
      {"DM3", "ЭТО ОДНО", {"1", "1"}},          // DM1 runs on into DM2 without an answer
      {"DM4", "Н.В. ЭТО ДРУГОЕ", {"1", "2"}},
      {"DM6", "ЭТО ТРЕТЬЕ", {"1", "2", ""}},    // go DM5, then only an unlisted answer
      {"TH3", "ЭТО ТЕ", {"2", "2"}},
      {"OB1", "ЭТО ВСЁ", {"3"}},
      {"AD1", "ЭТО ВСЁ", {"4"}},
      {"IC1", "ЭТО ВСЁ", {"5"}},
      {"CL1", "ЭТО ВСЁ", {"6"}},
      {"CO1", "ЭТО ВСЁ", {"7"}},
  };
  const auto paths = Tables().paths();
  ASSERT_EQ(paths.size(), std::size(expected));
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(paths[i].node, expected[i].node);
    EXPECT_EQ(paths[i].conclusion, expected[i].conclusion) << paths[i].node;
    EXPECT_EQ(paths[i].answers, expected[i].answers) << paths[i].node;
  }
}

TEST(ConclusionPaths, EveryConclusionOfTheTablesIsFound) {
  std::set<NodeId> concluding;
  for (const Section* s : knowledge().sections())
    for (const Node& n : s->nodes)
      if (conclusion_op(n)) concluding.insert(n.id);
  std::set<NodeId> found;
  for (const ConclusionPath& p : conclusion_paths(knowledge())) found.insert(p.node);
  EXPECT_EQ(found, concluding);
  EXPECT_GT(found.size(), 70u);  // the seven sections hold well over seventy conclusions
}

std::string keys_for(const ConclusionPath& p) {
  std::string keys = "\r";  // past the title screen
  for (const std::string& a : p.answers) keys += a + "\r";
  return keys;
}

// Typed into a whole run, the answers of a path reach its node with the last one: the walk
// from there on needs no answer (it waits at the finish step, or at the next question
// below the conclusion), and the conclusion stands at the place its put gives.
TEST(ConclusionPaths, EveryPathReplayedEndsOnItsConclusion) {
  for (const ConclusionPath& p : conclusion_paths(knowledge())) {
    const std::string keys = keys_for(p);
    Driver s;
    EXPECT_EQ(s.run_program(keys), Driver::kOutOfKeys) << p.node;
    const Node* node = knowledge().find(p.node);
    ASSERT_NE(node, nullptr);
    const Op* op = conclusion_op(*node);
    ASSERT_NE(op, nullptr);
    const auto& visited = s.visited();
    const auto at = std::find(visited.rbegin(), visited.rend(), p.node);
    ASSERT_NE(at, visited.rend()) << p.node << " not reached by " << keys;
    for (auto it = at.base() - 1; it + 1 != visited.end(); ++it) {
      const Node* n = knowledge().find(*it);
      EXPECT_TRUE(n && n->ending.kind != Ending::Kind::Answers)
          << p.node << ": an answer was still typed at " << *it << " after " << keys;
    }
    EXPECT_EQ(s.text_at(op->row, op->col, static_cast<int>(op->text.cp866.size())),
              cp866_to_utf8(op->text.cp866))
        << p.node << " after " << keys;
  }
}

}  // namespace
}  // namespace glx::test
