// Helpers for walking a consultation through the whole program and comparing the screen it
// ends on with the texts that should be on it. Shared by the section tests in this folder;
// the expected screens themselves belong to each section's test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/check.h"
#include "knowledge/knowledge.h"
#include "tests/support/golden.h"
#include "tests/support/session.h"

namespace glx::test {

// A question as it stands while the doctor has typed nothing yet: the prompt, "?" and a space.
inline std::string asked(const std::string& prompt) { return prompt + "? "; }

// Where the cursor waits after that prompt was written at (row, col).
struct Cursor {
  int row, col;
};
inline Cursor after_prompt(int row, int col, const std::string& prompt) {
  return {row, col + static_cast<int>(to_cp866(asked(prompt)).size())};
}

// The shortest walk to every conclusion of one section, as keys from the title screen on.
struct ConclusionWalk {
  NodeId node;
  std::string keys;
};
inline std::vector<ConclusionWalk> conclusion_walks(std::string_view prefix) {
  std::vector<ConclusionWalk> walks;
  for (const ConclusionPath& p : conclusion_paths(knowledge())) {
    if (section_prefix(p.node) != prefix) continue;
    std::string keys = "\r";
    for (const std::string& a : p.answers) keys += a + "\r";
    walks.push_back({p.node, keys});
  }
  return walks;
}

// The nodes run after the section was chosen in the menu (title screen and menu dropped).
inline std::vector<NodeId> walk_after_menu(const Session& s) {
  const auto& v = s.visited();
  auto menu = std::find(v.begin(), v.end(), kMenu);
  if (menu == v.end()) return {};
  return {menu + 1, v.end()};
}

// The node that ran right after the last visit of `node`, or "" when none did.
inline NodeId next_after(const Session& s, const NodeId& node) {
  const auto& v = s.visited();
  auto last = std::find(v.rbegin(), v.rend(), node);
  if (last == v.rend() || last == v.rbegin()) return {};
  return *(last - 1);
}

// The screen must hold exactly `texts` over blue blanks, every cell in 7 on 1; when `cursor`
// is given, the program must be waiting there for an answer with the cursor shown.
inline void expect_screen(const Session& s, const std::vector<Placed>& texts,
                          std::optional<Cursor> cursor, const std::string& what) {
  const std::string diff = screen_diff(s.screen(), golden_screen(texts));
  EXPECT_TRUE(diff.empty()) << what << "\n" << diff;
  if (cursor) {
    EXPECT_EQ(s.screen().row(), cursor->row) << what;
    EXPECT_EQ(s.screen().col(), cursor->col) << what;
    EXPECT_TRUE(s.screen().cursor_visible()) << what;
  } else {
    EXPECT_FALSE(s.screen().cursor_visible()) << what;
  }
}

}  // namespace glx::test
