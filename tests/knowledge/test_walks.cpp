// Properties of the whole knowledge base, computed from the tables rather than written out:
// every answer of every question leads where its table says, and every conclusion is on the
// screen at the end of its shortest walk.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>

#include "knowledge/knowledge.h"
#include "tests/support/driver.h"
#include "tools/check.h"

namespace glx::test {
namespace {

// The shortest keys from the title screen to where each question waits (MENU included).
std::map<NodeId, std::string> keys_to_every_question() {
  std::map<NodeId, std::string> to;  // keys that bring the program to run the node
  std::deque<NodeId> todo;
  auto reach = [&](const NodeId& id, const std::string& keys) {
    if (to.count(id) || id == kFinish || id == kExit) return;
    to[id] = keys;
    todo.push_back(id);
  };
  reach(kMenu, "\r");
  while (!todo.empty()) {
    const NodeId id = todo.front();
    todo.pop_front();
    const std::string keys = to[id];
    if (id == kMenu) {
      const auto& t = menu_targets();
      for (size_t k = 0; k < t.size(); ++k) reach(t[k], keys + std::to_string(k + 1) + "\r");
      continue;
    }
    for (const Edge& e : node_edges(*knowledge().find(id))) {
      switch (e.kind) {
        case Edge::Kind::Answer: reach(e.to, keys + std::to_string(e.answer) + "\r"); break;
        case Edge::Kind::Fallback: reach(e.to, keys + "\r"); break;
        case Edge::Kind::Go:
        case Edge::Kind::ContinueWith: reach(e.to, keys); break;
      }
    }
  }
  return to;
}

TEST(Walks, EveryAnswerOfEveryQuestionLeadsWhereItsTableSays) {
  int questions = 0;
  for (const auto& [id, keys] : keys_to_every_question()) {
    const Node* node = knowledge().find(id);
    const bool menu = id == kMenu;
    if (!menu && (!node || node->ending.kind != Ending::Kind::Answers)) continue;
    // where the program waits once `keys` are typed: the question itself, or the node that
    // a chain of go and continue with leads to
    Driver before;
    before.run_program(keys);
    const size_t n_before = before.visited().size();
    EXPECT_EQ(before.visited().back(), id) << "the keys " << keys << " do not wait at " << id;
    if (before.visited().back() != id) continue;
    ++questions;
    const std::vector<NodeId>& targets = menu ? menu_targets() : node->ending.targets;
    const NodeId& fallback = menu ? menu_fallback() : node->ending.fallback;
    std::vector<std::pair<std::string, NodeId>> answers;
    for (size_t k = 0; k < targets.size(); ++k) answers.push_back({std::to_string(k + 1), targets[k]});
    for (const char* other : {"", "0", "-1", "abc"}) answers.push_back({other, fallback});
    answers.push_back({std::to_string(targets.size() + 1), fallback});
    for (const auto& [answer, target] : answers) {
      Driver s;
      s.run_program(keys + answer + "\r");
      ASSERT_GT(s.visited().size(), n_before) << id << " answer [" << answer << "]";
      EXPECT_EQ(s.visited()[n_before], target) << id << " answer [" << answer << "]";
    }
  }
  int in_tables = 1;  // the menu's
  for (const Section* sec : knowledge().sections())
    for (const Node& n : sec->nodes) in_tables += n.ending.kind == Ending::Kind::Answers;
  EXPECT_EQ(questions, in_tables) << "every question of the tables is reached and tried";
}

TEST(Walks, EveryConclusionIsOnTheScreenAtTheEndOfItsShortestWalk) {
  for (const ConclusionPath& p : conclusion_paths(knowledge())) {
    std::string keys = "\r";
    for (const std::string& a : p.answers) keys += a + "\r";
    Driver s;
    s.run_program(keys);
    const auto& v = s.visited();
    EXPECT_NE(std::find(v.begin(), v.end(), p.node), v.end()) << p.node;
    bool shown = false;
    for (int r = 1; r <= Screen::kRows; ++r) shown = shown || s.row(r).find(p.conclusion) != std::string::npos;
    EXPECT_TRUE(shown) << p.node << ": " << p.conclusion;
  }
}

}  // namespace
}  // namespace glx::test
