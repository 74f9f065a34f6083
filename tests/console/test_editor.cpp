// The answer-line editor over the screen model: echo, Backspace and Left arrow across a row
// boundary, Escape, the 255-character buffer, ignored keys and the cursor's visibility.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "console/cp866.h"
#include "console/editor.h"

namespace glx {
namespace {

// Plays one whole answer in its constructor, from the prompt to Enter, and leaves the final screen
// and line for the test to check.
struct Edit {
  Screen screen;
  std::string line;

  // Keys are fed until feed() returns true or the script runs out. The two expectations together
  // demand that the last key, and no earlier one, ends the editing.
  Edit(int row, int col, std::string_view prompt, std::deque<Key> keys, bool visible = false) {
    screen.set_cursor_visible(visible);
    screen.move_cursor(row, col);
    visible_while_typing = false;
    AnswerEditor editor;
    editor.begin(screen, prompt);
    bool done = false;
    while (!done && !keys.empty()) {
      // Sampled before each key, so the value kept is the one just before Enter, while the editing
      // still goes on.
      visible_while_typing = screen.cursor_visible();
      done = editor.feed(screen, keys.front());
      keys.pop_front();
    }
    EXPECT_TRUE(done) << "the script ended before Enter";
    EXPECT_TRUE(keys.empty()) << "keys after Enter";
    line = editor.line();
  }
  // Columns count from 1 and substr() from 0, hence the col - 1.
  std::string text(int row, int col, int length) const {
    return screen.row_text(row).substr(col - 1, length);
  }
  bool visible_while_typing;
};

std::deque<Key> keys(std::string_view typed) {
  std::deque<Key> out;
  for (char c : typed) out.push_back(char_key(static_cast<uint8_t>(c)));
  return out;
}

// Literals are split after \x1b where a digit follows, since a hex escape would take that digit in
// as well.
TEST(Editor, EditingKeys) {
  const Key left = scan_key(kScanLeft);
  struct Case {
    const char* name;
    std::deque<Key> keys;
    std::string line;
    std::string shown;  // row 10 from the start of the typed answer (column 7)
  } cases[] = {
      {"enter alone", keys("\r"), "", "    "},
      {"digits", keys("12\r"), "12", "12  "},
      {"backspace", keys("12\b3\r"), "13", "13  "},
      {"delete key 0x7f is not backspace here", keys("1\x7f\r"), "1", "1   "},
      {"left arrow erases", {char_key('4'), char_key('5'), left, char_key(kEnter)}, "4", "4   "},
      {"escape erases all", keys("12\x1b" "3\r"), "3", "3   "},
      {"escape and backspace on empty", keys("\x1b\b\r"), "", "    "},
      {"tab and controls ignored", keys("\t1\x01\r"), "1", "1   "},
      {"cyrillic ignored", {char_key(0x80), char_key(0xE0), char_key('2'), char_key(kEnter)}, "2", "2   "},
      {"keys without a character ignored",
       {scan_key(kScanRight), scan_key(kScanDelete), scan_key(kScanHome), scan_key(kScanF1),
        char_key('7'), char_key(kEnter)},
       "7", "7   "},
      {"escape never ends the editing", keys("\x1b\x1b" "9\r"), "9", "9   "},
  };
  for (auto& c : cases) {
    Edit e(10, 1, "Ask", c.keys);
    EXPECT_EQ(e.line, c.line) << c.name;
    EXPECT_EQ(e.text(10, 1, 5), "Ask? ") << c.name;
    // "Ask? " fills columns 1-5, so the answer starts in column 6. Reading four cells also covers
    // erased ones: "12\b3" must leave "13" and two blanks.
    EXPECT_EQ(e.text(10, 6, 4), c.shown) << c.name;
    EXPECT_EQ(e.screen.row(), 11) << c.name;
    EXPECT_EQ(e.screen.col(), 1) << c.name;
  }
}

TEST(Editor, EscapeReturnsTheCursorToWhereTypingBegan) {
  // observe the cursor just before Enter
  Screen screen;
  screen.move_cursor(22, 2);
  AnswerEditor editor;
  editor.begin(screen, "Q");
  // No Enter is in the script, which Edit would report as a failure, so the editor is driven by
  // hand here.
  for (const Key& k : keys("12\x1b")) EXPECT_FALSE(editor.feed(screen, k));
  EXPECT_EQ(editor.line(), "");
  EXPECT_EQ(screen.row(), 22);
  EXPECT_EQ(screen.col(), 5);  // "Q? " stands in columns 2-4
  // Index 4 is column 5: both cells that held "12" must be blank again.
  EXPECT_EQ(screen.row_text(22).substr(4, 2), "  ");
}

TEST(Editor, CursorShownWhileTypingAndRestoredAfter) {
  for (bool before : {false, true}) {
    Edit e(5, 1, "P", keys("1\r"), before);
    EXPECT_TRUE(e.visible_while_typing);
    EXPECT_EQ(e.screen.cursor_visible(), before);
  }
}

TEST(Editor, EchoWrapsAndBackspaceStepsBackAcrossTheRowBoundary) {
  // prompt "? " at columns 75-76 of row 5, the answer from column 77
  Edit wrap(5, 75, "", keys("123456\r"));
  EXPECT_EQ(wrap.text(5, 77, 4), "1234");
  EXPECT_EQ(wrap.text(6, 1, 2), "56");
  EXPECT_EQ(wrap.screen.row(), 7);

  // The 5 lands on row 6, column 1. The first Backspace blanks it, the second goes back to row 5,
  // column 80, and blanks the 4.
  Edit back(5, 75, "", keys("12345\b\b\r"));
  EXPECT_EQ(back.line, "123");
  EXPECT_EQ(back.text(5, 77, 4), "123 ");
  EXPECT_EQ(back.text(6, 1, 1), " ");
  EXPECT_EQ(back.screen.row(), 6);  // typing ended on row 5, column 80
}

// The prompt takes columns 70-71, so 0 to 8 fill columns 72-80 and "9ab" wraps.
TEST(Editor, EchoPastTheEndOfRow24ScrollsTheScreen) {
  Edit e(24, 70, "", keys("0123456789ab\r"));
  // the echo's wrap scrolled once, and the new line after Enter once more
  EXPECT_EQ(e.text(22, 70, 11), "? 012345678");
  EXPECT_EQ(e.text(23, 1, 4), "9ab ");
  EXPECT_EQ(e.screen.row_text(24), std::string(80, ' '));
  EXPECT_EQ(e.screen.row(), 24);
  EXPECT_EQ(e.screen.col(), 1);
}

// Of 260 characters the last five are refused, and Backspace then removes the 255th, leaving 254.
// Had the limit only trimmed the finished line, 255 would remain.
TEST(Editor, TheBufferHolds255Characters) {
  std::string typed(260, '1');
  typed += "\b\r";
  Edit e(1, 1, "", keys(typed));
  EXPECT_EQ(e.line, std::string(254, '1'));
}

}  // namespace
}  // namespace glx
