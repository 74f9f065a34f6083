// The engine as a state machine fed one key at a time, with no thread: what it waits for
// after each key, the screen at each wait, and the break key's rule at both wait points.
#include <gtest/gtest.h>

#include "tests/support/golden.h"
#include "tests/support/driver.h"

namespace glx::test {
namespace {

using Waits = Engine::Waits;

TEST(Engine, FedOneKeyAtATime) {
  // the typical run: title screen, menu, 7, then answers 1 and 1 to a conclusion
  struct Step {
    Key key;
    Waits waits;
    const char* node;
    int row, col;           // where the cursor stands afterwards
    const char* at_cursor;  // the text that ends just before it, UTF-8; empty: none checked
  } steps[] = {
      {kEnterKey, Waits::kAnswer, "MENU", 22, 46, "ENTER? "},
      {char_key('7'), Waits::kAnswer, "MENU", 22, 47, "? 7"},
      {char_key('x'), Waits::kAnswer, "MENU", 22, 48, "? 7x"},
      {kBackspaceKey, Waits::kAnswer, "MENU", 22, 47, "? 7"},
      {scan_key(kScanRight), Waits::kAnswer, "MENU", 22, 47, "? 7"},
      {kEnterKey, Waits::kAnswer, "CO1", 22, 54, "ENTER)? "},
      {char_key('1'), Waits::kAnswer, "CO1", 22, 55, "? 1"},
      {kEnterKey, Waits::kAnswer, "CO2", 22, 76, "ENTER)? "},
      {char_key('1'), Waits::kAnswer, "CO2", 22, 77, "? 1"},
      {kEnterKey, Waits::kFinishKey, "FINISH", 23, 1, ""},
      {char_key('5'), Waits::kFinishKey, "FINISH", 23, 1, ""},
      {kEscapeKey, Waits::kEnded, "EXIT", 1, 1, ""},
  };
  Driver s;
  s.engine().start();
  EXPECT_EQ(s.engine().waits(), Waits::kFinishKey);
  for (const Step& step : steps) {
    s.engine().feed(step.key);
    const std::string what = std::string("after a key, waiting at ") + step.node;
    EXPECT_EQ(s.engine().waits(), step.waits) << what;
    EXPECT_EQ(s.engine().current(), step.node) << what;
    EXPECT_EQ(s.screen().row(), step.row) << what;
    EXPECT_EQ(s.screen().col(), step.col) << what;
    const std::string tail = step.at_cursor;
    if (!tail.empty()) {
      const int len = static_cast<int>(to_cp866(tail).size());
      EXPECT_EQ(s.text_at(step.row, step.col - len, len), tail) << what;
      EXPECT_TRUE(s.screen().cursor_visible()) << what;
    }
  }
  EXPECT_EQ(s.engine().end(), Engine::End::kExit);
  // keys after the end change nothing
  const Screen ended = s.screen();
  s.engine().feed(kEnterKey);
  EXPECT_EQ(s.screen(), ended);
  EXPECT_TRUE(s.engine().ended());
}

TEST(Engine, BreakWhileAnAnswerIsTypedActsAtTheNextTextWritten) {
  Driver s;
  ASSERT_EQ(s.run_program("\r7\r1"), Driver::kOutOfKeys);
  s.press_break();
  // typing goes on as if nothing had happened: the editor writes no text
  EXPECT_EQ(s.feed(typed("2\b")), Driver::kOutOfKeys);
  EXPECT_EQ(s.text_at(22, 52, 3), "? 1");
  // Enter leads on to CO2, whose first text is never written
  EXPECT_EQ(s.feed(typed("\r")), Engine::End::kBreak);
  EXPECT_EQ(s.visited().back(), "CO2");
  EXPECT_EQ(s.text_at(3, 28, 23), std::string(23, ' '));
  EXPECT_TRUE(s.engine().ended());
}

TEST(Engine, BreakWhileTheFinishStepWaitsActsAtTheNextTextWritten) {
  Driver s;
  ASSERT_EQ(s.run_program("\r7\r2\r"), Driver::kOutOfKeys);
  s.press_break();
  EXPECT_EQ(s.feed(typed("5")), Driver::kOutOfKeys) << "an ignored key writes nothing";
  // Enter: the menu clears the screen and queues its chime, then ends at its rule
  EXPECT_EQ(s.feed(typed("\r")), Engine::End::kBreak);
  EXPECT_EQ(screen_diff(s.screen(), golden_screen({}, {7, 1}, Colours{1, 1})), "");
}

// Before start the engine waits for nothing: every key, the engine's own included, is
// dropped, and the program starts as if none had come.
TEST(Engine, KeysBeforeTheStartAreDropped) {
  Driver s;
  const Screen blank = s.screen();
  for (const Key& key : {kEnterKey, char_key('1'), scan_key(kScanF1), scan_key(kScanF2),
                         scan_key(kScanF3), kEscapeKey}) {
    s.engine().feed(key);
    EXPECT_EQ(s.engine().waits(), Waits::kNothing);
    EXPECT_EQ(s.engine().overlay(), nullptr);
  }
  EXPECT_EQ(s.screen(), blank);
  Driver fresh;
  s.engine().start();
  fresh.engine().start();
  EXPECT_EQ(s.screen(), fresh.screen());
  EXPECT_EQ(s.engine().waits(), Waits::kFinishKey);
}

TEST(Engine, TonesBelowTheLowestAreRefused) {
  ToneRecorder tones;
  ScreenConsole console(&tones);
  console.queue_tone(kLowestToneHz - 1, 1);
  console.queue_tone(kLowestToneHz, 1);
  ASSERT_EQ(tones.tones().size(), 1u);
  EXPECT_EQ(tones.tones()[0].hz, kLowestToneHz);
}

}  // namespace
}  // namespace glx::test
