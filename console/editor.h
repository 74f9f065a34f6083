// The answer-line editor: prompt and "? " by the character rule, then fed one key at a
// time: echo, Backspace, Left arrow and Escape, ended by Enter. It never waits for a key;
// whoever has the keys feeds them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/key.h"
#include "console/screen.h"

namespace glx {

inline constexpr size_t kAnswerMax = 255;

class AnswerEditor {
 public:
  // Writes the prompt and "? " at the cursor and shows the cursor for the time of the
  // editing.
  void begin(Screen& screen, std::string_view prompt);
  // One key. True when it was Enter: the cursor's visibility is back as it was, the cursor
  // is on the next line, and line() holds the answer.
  bool feed(Screen& screen, Key key);
  // The line typed so far.
  const std::string& line() const { return line_; }

 private:
  void erase_last(Screen& screen);

  std::string line_;
  bool was_visible_ = false;
};

}  // namespace glx
