// Checks of the screen a test driver's run stops on against the screen written as the texts it
// should hold (see golden.h), for the frame and the consultations alike.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/driver.h"

namespace glx::test {

// Where the cursor waits for the next answer.
struct Cursor {
  int row, col;
};

// Keys as they can be read in a failure message: Enter as \r.
inline std::string shown(std::string_view keys) {
  std::string out;
  for (char c : keys) out += c == '\r' ? std::string("\\r") : std::string(1, c);
  return out;
}

// The screen must hold exactly `texts` over blue blanks, every cell in 7 on 1; when `cursor`
// is given, the program must be waiting there for an answer with the cursor shown.
inline void expect_screen(const Driver& s, const std::vector<Placed>& texts,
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

// The screen a consultation ends on: the banner, the finish step's footer and `body`, with
// the cursor hidden while the finish step waits for its key.
inline void expect_finished_screen(const Driver& s, const std::string& banner,
                                   const std::vector<Placed>& body, const std::string& what) {
  std::vector<Placed> texts{{2, 1, banner}, {22, 1, kFooter}};
  texts.insert(texts.end(), body.begin(), body.end());
  expect_screen(s, texts, std::nullopt, what);
}

// A run from the title screen to a conclusion that ends the consultation.
struct Finish {
  const char* keys;  // from the title screen
  const char* node;  // the node that ran just before the finish step
  std::vector<Placed> body;  // everything on the screen but the banner and the footer
};

inline void check_finish(const Finish& f, const std::string& banner) {
  Driver s;
  ASSERT_EQ(s.run_program(f.keys), Driver::kOutOfKeys) << f.node << " by " << shown(f.keys);
  const auto& v = s.visited();
  ASSERT_GE(v.size(), 2u) << shown(f.keys);
  EXPECT_EQ(v[v.size() - 2], f.node) << shown(f.keys);
  EXPECT_EQ(v.back(), "FINISH") << shown(f.keys);
  expect_finished_screen(s, banner, f.body, std::string(f.node) + " by " + shown(f.keys));
}

}  // namespace glx::test
