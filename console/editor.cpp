// The answer-line editor. It draws only through the character rule, so the echo wraps
// after column 80 and scrolls on row 24 like any other text.
#include "console/editor.h"

namespace glx {
namespace {

// The cursor steps back, the cell is blanked, and the cursor steps back onto it.
void erase_last(Screen& screen, std::string& line) {
  line.pop_back();
  screen.step_back();
  screen.put_char(' ');
  screen.step_back();
}

}  // namespace

std::string edit_answer(Screen& screen, std::string_view prompt,
                        const std::function<Key()>& next_key) {
  screen.put_chars(prompt);
  screen.put_chars("? ");
  const bool was_visible = screen.cursor_visible();
  screen.set_cursor_visible(true);

  std::string line;
  for (;;) {
    const Key key = next_key();
    const bool left = key == scan_key(kScanLeft);
    if (key.size() != 1 && !left) continue;  // every other key without a character
    const auto ch = static_cast<uint8_t>(key[0]);
    if (ch == kEnter) break;
    if (ch == kBackspace || left) {
      if (!line.empty()) erase_last(screen, line);
    } else if (ch == kEscape) {
      while (!line.empty()) erase_last(screen, line);
    } else if (ch >= 32 && ch <= 126 && line.size() < kAnswerMax) {
      line += static_cast<char>(ch);
      screen.put_char(ch);
    }
  }

  screen.set_cursor_visible(was_visible);
  screen.new_line();
  return line;
}

}  // namespace glx
