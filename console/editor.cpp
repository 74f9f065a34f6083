// The answer-line editor. It draws only through the character rule, so the echo wraps
// after column 80 and scrolls on row 24 like any other text.
#include "console/editor.h"

namespace glx {

void AnswerEditor::begin(Screen& screen, std::string_view prompt) {
  screen.put_chars(prompt);
  screen.put_chars("? ");
  was_visible_ = screen.cursor_visible();
  screen.set_cursor_visible(true);
  line_.clear();
}

// The cursor steps back, the cell is blanked, and the cursor steps back onto it.
void AnswerEditor::erase_last(Screen& screen) {
  line_.pop_back();
  screen.step_back();
  screen.put_char(' ');
  screen.step_back();
}

bool AnswerEditor::feed(Screen& screen, Key key) {
  if (key == kLeftKey || key == kBackspaceKey) {
    if (!line_.empty()) erase_last(screen);
    return false;
  }
  if (!key.is_char()) return false;  // every other key without a character
  const uint8_t ch = key.code;
  if (ch == kEnter) {
    screen.set_cursor_visible(was_visible_);
    screen.new_line();
    return true;
  }
  if (ch == kEscape) {
    while (!line_.empty()) erase_last(screen);
  } else if (ch >= 32 && ch <= 126 && line_.size() < kAnswerMax) {
    line_ += static_cast<char>(ch);
    screen.put_char(ch);
  }
  return false;
}

}  // namespace glx
