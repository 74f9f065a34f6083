// Helpers for walking a consultation through the whole program and comparing the screen it
// ends on with the texts that should be on it. Shared by the section tests in this folder;
// the expected screens themselves belong to each section's test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/check.h"
#include "knowledge/knowledge.h"
#include "tests/support/expect.h"
#include "tests/support/golden.h"
#include "tests/support/driver.h"

namespace glx::test {

// A question as it stands while the doctor has typed nothing yet: the prompt, "?" and a space.
inline std::string asked(const std::string& prompt) { return prompt + "? "; }

// Where the cursor waits after that prompt was written at (row, col).
inline Cursor after_prompt(int row, int col, const std::string& prompt) {
  return {row, col + static_cast<int>(to_cp866(asked(prompt)).size())};
}

// The shortest walk to every conclusion of one section, as keys from the title screen on.
struct ConclusionWalk {
  NodeId node;
  std::string conclusion;  // its line beginning with ЭТО, as the tables hold it
  std::string keys;
};
inline std::vector<ConclusionWalk> conclusion_walks(std::string_view prefix) {
  std::vector<ConclusionWalk> walks;
  for (const ConclusionPath& p : conclusion_paths(knowledge())) {
    if (section_prefix(p.node) != prefix) continue;
    std::string keys = "\r";
    for (const std::string& a : p.answers) keys += a + "\r";
    walks.push_back({p.node, p.conclusion, keys});
  }
  return walks;
}

// The nodes run after the section was chosen in the menu (title screen and menu dropped).
inline std::vector<NodeId> walk_after_menu(const Driver& s) {
  const auto& v = s.visited();
  auto menu = std::find(v.begin(), v.end(), kMenu);
  if (menu == v.end()) return {};
  return {menu + 1, v.end()};
}

// The nodes run after the section's opening question, the one the menu starts.
inline std::vector<NodeId> walk_after_opening(const Driver& s) {
  std::vector<NodeId> walk = walk_after_menu(s);
  if (!walk.empty()) walk.erase(walk.begin());
  return walk;
}

// The same for a run of the program by `keys` from the title screen, however it stops.
inline std::vector<NodeId> walk_after_opening(std::string_view keys) {
  Driver s;
  s.run_program(keys);
  return walk_after_opening(s);
}

// The node that an answer at a question leads to: `keys` must bring the program to that
// question, where it waits; the answer typed there is followed by Enter.
inline NodeId answer_leads_to(const std::string& keys, const NodeId& question,
                              const std::string& answer) {
  Driver before;
  before.run_program(keys);
  if (before.visited().empty() || before.visited().back() != question) {
    ADD_FAILURE() << shown(keys) << " does not wait at " << question;
    return {};
  }
  Driver after;
  after.run_program(keys + answer + "\r");
  const size_t n = before.visited().size();
  return after.visited().size() > n ? after.visited()[n] : NodeId{};
}

// A walk from the title screen and the screen it must end on, waiting for a key.
struct Walk {
  std::string name;
  std::string keys;                // from the title screen on
  std::vector<NodeId> tail;        // the last nodes run, the one waiting for a key last
  std::vector<Placed> texts;       // everything on the screen but the banner and the wait
  std::optional<Placed> question;  // the prompt waited at; none: the finish step's footer
};

inline std::vector<Placed> with(std::vector<Placed> a, const std::vector<Placed>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline void check_walk(const Walk& w, const std::string& banner) {
  Driver s;
  ASSERT_EQ(s.run_program(w.keys), Driver::kOutOfKeys) << w.name;
  const auto& v = s.visited();
  ASSERT_GE(v.size(), w.tail.size()) << w.name;
  EXPECT_EQ(std::vector<NodeId>(v.end() - static_cast<long>(w.tail.size()), v.end()), w.tail)
      << w.name;
  std::vector<Placed> texts{{2, 1, banner}};
  texts.insert(texts.end(), w.texts.begin(), w.texts.end());
  std::optional<Cursor> cursor;
  if (w.question) {
    texts.push_back({w.question->row, w.question->col, asked(w.question->text)});
    cursor = after_prompt(w.question->row, w.question->col, w.question->text);
  } else {
    texts.push_back({22, 1, kFooter});
  }
  expect_screen(s, texts, cursor, w.name + " by " + shown(w.keys));
}

// What a conclusion leaves on the screen when the program stops for a key: the texts under
// the banner, and the question that follows it (none: the finish step's footer).
struct Conclusion {
  NodeId node;
  NodeId waits_at;
  std::vector<Placed> texts;
  std::optional<Placed> question;
};

inline const Conclusion& find_conclusion(const std::vector<Conclusion>& all, const NodeId& node) {
  for (const Conclusion& c : all)
    if (c.node == node) return c;
  throw std::out_of_range("no expected screen for " + node);
}

inline Walk walk_to(const Conclusion& c, const std::string& keys, const std::string& name) {
  return {name, keys, {c.node, c.waits_at}, c.texts, c.question};
}

// Every conclusion of the section reached by its shortest walk, in the order of `all`, and
// each on the screen `all` expects of it.
inline void check_every_conclusion(std::string_view prefix, const std::vector<Conclusion>& all,
                                   const std::string& banner) {
  std::vector<NodeId> reached;
  for (const ConclusionWalk& w : conclusion_walks(prefix)) {
    reached.push_back(w.node);
    check_walk(walk_to(find_conclusion(all, w.node), w.keys, w.node), banner);
  }
  std::vector<NodeId> expected;
  for (const Conclusion& c : all) expected.push_back(c.node);
  EXPECT_EQ(reached, expected);
}

// A screen the program waits on for an answer, written out whole but for the banner.
struct Waiting {
  const char* name;
  const char* keys;           // from the title screen
  std::vector<Placed> texts;  // the whole screen besides the banner
  int row, col;               // where the next answer will be typed
};

inline void check_waiting(const Waiting& w, const std::string& banner) {
  Driver s;
  ASSERT_EQ(s.run_program(w.keys), Driver::kOutOfKeys) << w.name;
  std::vector<Placed> texts{{2, 1, banner}};
  texts.insert(texts.end(), w.texts.begin(), w.texts.end());
  expect_screen(s, texts, Cursor{w.row, w.col}, w.name);
}

// One question's row of the answer table: where 1, 2, 3 and 4 lead, and where every other
// answer (Enter alone, 0, text, negatives, numbers beyond the list) does.
struct Question {
  NodeId node;
  std::string keys;  // up to the question
  NodeId one, two, three, four, other;
};

inline void check_answers(const Question& q) {
  const std::pair<const char*, NodeId> answers[] = {
      {"1", q.one},    {"2", q.two},     {"3", q.three},  {"4", q.four},  {"", q.other},
      {"0", q.other},  {"abc", q.other}, {"-1", q.other}, {"5", q.other}, {"9", q.other}};
  for (const auto& [typed_answer, target] : answers) {
    EXPECT_EQ(answer_leads_to(q.keys, q.node, typed_answer), target)
        << q.node << " answer [" << typed_answer << "]";
  }
}

}  // namespace glx::test
