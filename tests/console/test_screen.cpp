// The screen rules: the fit rule, the character rule's wrap after column 80, new_line's
// scroll of rows 1-24 with row 25 fixed, clear_screen's colours, and the screen's digest.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/cp866.h"
#include "console/screen.h"
#include "console/utf8.h"

namespace glx {
namespace {

struct Pos {
  int row, col;
  bool operator==(const Pos&) const = default;
};
Pos cursor(const Screen& s) { return {s.row(), s.col()}; }
std::ostream& operator<<(std::ostream& o, const Pos& p) { return o << p.row << ',' << p.col; }

TEST(Screen, WriteLineCursorRules) {
  struct Case {
    Pos start;
    int length;
    Pos first_char;  // where the text lands after the fit rule
    Pos after;
  } cases[] = {
      {{2, 1}, 80, {2, 1}, {4, 1}},     // ends in column 80: the row below is skipped
      {{22, 2}, 76, {22, 2}, {23, 1}},  // ends in column 77
      {{5, 75}, 10, {6, 1}, {7, 1}},    // does not fit: moved to the next row
      {{5, 71}, 10, {5, 71}, {7, 1}},   // fits exactly, ends in column 80
      {{5, 72}, 9, {5, 72}, {7, 1}},
      {{5, 1}, 0, {5, 1}, {6, 1}},
  };
  for (const Case& c : cases) {
    Screen s;
    s.move_cursor(c.start.row, c.start.col);
    s.write_line(std::string(c.length, 'x'));
    EXPECT_EQ(cursor(s), c.after) << "start " << c.start << " length " << c.length;
    if (c.length) {
      EXPECT_EQ(s.at(c.first_char.row, c.first_char.col).ch, 'x') << "start " << c.start;
    }
  }
}

TEST(Screen, EightyCharactersLeaveTheRowBelowUntouched) {
  Screen s;
  s.move_cursor(3, 1);
  s.write_line("keep");
  s.move_cursor(2, 1);
  s.write_line(std::string(80, '-'));
  EXPECT_EQ(s.row_text(2), std::string(80, '-'));
  EXPECT_EQ(s.row_text(3).substr(0, 4), "keep");
}

TEST(Screen, NewLineOnRows24And25ScrollsRowsAboveButNotRow25) {
  for (int start_row : {24, 25}) {
    Screen s;
    for (int r = 1; r <= 25; ++r) {
      s.move_cursor(r, 1);
      s.write_text(std::string(1, static_cast<char>('A' + r - 1)));
    }
    s.set_colours(7, 1);
    s.move_cursor(start_row, 5);
    s.new_line();
    EXPECT_EQ(cursor(s), (Pos{24, 1}));
    for (int r = 1; r <= 23; ++r) EXPECT_EQ(s.at(r, 1).ch, 'A' + r) << "row " << r;
    EXPECT_EQ(s.row_text(24), std::string(80, ' '));
    EXPECT_EQ(s.at(24, 1).colours, (Colours{7, 1}));  // blanked in the current colours
    EXPECT_EQ(s.at(25, 1).ch, 'Y');                    // row 25 never moves
    EXPECT_EQ(s.at(25, 1).colours, (Colours{7, 0}));
  }
}

TEST(Screen, WritingPastColumn80OfRow24Scrolls) {
  Screen s;
  s.move_cursor(24, 79);
  s.put_chars("abc");
  EXPECT_EQ(s.at(23, 79).ch, 'a');
  EXPECT_EQ(s.at(23, 80).ch, 'b');
  EXPECT_EQ(s.at(24, 1).ch, 'c');
  EXPECT_EQ(cursor(s), (Pos{24, 2}));
}

TEST(Screen, ClearScreenTakesCurrentColoursAndHomesTheCursor) {
  Screen s;
  s.set_cursor_visible(true);
  s.move_cursor(10, 10);
  s.set_colours(1, 1);
  s.clear_screen();
  EXPECT_EQ(cursor(s), (Pos{1, 1}));
  EXPECT_TRUE(s.cursor_visible());
  for (int r : {1, 13, 25}) EXPECT_EQ(s.at(r, 80), (Cell{' ', {1, 1}}));
  s.set_colours(7, 1);
  s.write_text("X");
  EXPECT_EQ(s.at(1, 1), (Cell{'X', {7, 1}}));
  EXPECT_EQ(s.at(1, 2), (Cell{' ', {1, 1}}));  // cells keep their colours
}

TEST(Screen, StepBackCrossesToColumn80OfTheRowAbove) {
  Screen s;
  s.move_cursor(7, 1);
  s.step_back();
  EXPECT_EQ(cursor(s), (Pos{6, 80}));
  s.step_back();
  EXPECT_EQ(cursor(s), (Pos{6, 79}));
}

}  // namespace
}  // namespace glx

namespace glx {
namespace {

// A program text the code page cannot hold is a programming error in every build; a text
// from outside (a file's name) shows what it cannot hold as '?'.
// Going back one question holds a replayed screen to the digest of the one first shown:
// equal screens must digest alike, and a screen that differs anywhere a doctor would see
// it (a cell's character or colours, wherever it stands, the cursor, the pen) must not.
TEST(Screen, TheDigestTellsEveryVisibleDifference) {
  Screen base;
  base.set_colours(kYellow, kBlue);
  base.move_cursor(12, 40);
  base.write_text("\x8f\xe0\xae\xa1\xa0 1");
  ASSERT_EQ(base.col(), 47);
  const Screen copy = base;
  EXPECT_EQ(copy.digest(), base.digest());
  // one cell put in given colours, the cursor and pen put back as they were
  auto put = [](Screen& s, int row, int col, uint8_t ch, int fg, int bg) {
    const Colours pen = s.colours();
    const int r = s.row(), c = s.col();
    s.set_colours(fg, bg);
    s.move_cursor(row, col);
    s.put_char(ch);
    s.set_colours(pen.fg, pen.bg);
    s.move_cursor(r, c);
  };
  const std::pair<const char*, std::function<void(Screen&)>> changes[] = {
      {"a character at the top left", [&](Screen& s) { put(s, 1, 1, 'x', kLightGrey, kBlack); }},
      {"a character at the bottom right", [&](Screen& s) { put(s, 25, 80, 'x', kLightGrey, kBlack); }},
      {"a cell's foreground", [&](Screen& s) { put(s, 12, 40, 0x8f, kWhite, kBlue); }},
      {"a cell's background", [&](Screen& s) { put(s, 12, 40, 0x8f, kYellow, kRed); }},
      {"the cursor's row", [](Screen& s) { s.move_cursor(13, 47); }},
      {"the cursor's column", [](Screen& s) { s.move_cursor(12, 48); }},
      {"the cursor shown", [](Screen& s) { s.set_cursor_visible(true); }},
      {"the pen", [](Screen& s) { s.set_colours(kYellow, kGreen); }},
  };
  std::vector<uint64_t> seen = {base.digest()};
  for (const auto& [what, change] : changes) {
    Screen changed = base;
    change(changed);
    ASSERT_NE(changed, base) << what;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), changed.digest()), 0) << what;
    seen.push_back(changed.digest());
  }
}

TEST(Cp866, ProgramTextsAreCheckedAndOutsideTextsShownAsFarAsTheyGo) {
  struct Case {
    const char* utf8;
    const char* shown;  // UTF-8 of what the screen shows
  } cases[] = {
      {"Запись: ГЛАНДИАКС ─", "Запись: ГЛАНДИАКС ─"},
      {"файл 漢字.txt", "файл ??.txt"},
      {"cut \xD0", "cut ?"},
      {"bad \xD0x", "bad ?x"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp866_to_utf8(to_cp866_shown(c.utf8)), c.shown) << c.utf8;
  EXPECT_EQ(to_cp866("ЭТО"), to_cp866_shown("ЭТО"));
  EXPECT_DEATH(to_cp866("漢"), "outside CP866");
  EXPECT_DEATH(to_cp866("cut \xD0"), "malformed UTF-8");
}

}  // namespace
}  // namespace glx

namespace glx {
namespace {

TEST(Utf8, OnlyWellFormedCharactersDecodeAndEveryCodePointEncodesBack) {
  struct Case {
    std::string bytes;
    bool whole;
    char32_t code;
    size_t size;
  } cases[] = {
      {"A", true, U'A', 1},
      {"\xD0\x96", true, U'Ж', 2},
      {"\xE2\x94\x80", true, U'─', 3},
      {"\xF0\x9F\x98\x80", true, U'\U0001F600', 4},
      {"\xC0\x80", false, 0, 1},      // an overlong NUL is no character
      {"\xD0", false, 0, 1},          // cut short
      {"\xD0" "A", false, 0, 1},      // not followed by a continuation
      {"\x80", false, 0, 1},          // a continuation alone
      {"\xF5\x80\x80\x80", false, 0, 1},
  };
  for (const Case& c : cases) {
    const Utf8Char d = decode_utf8(c.bytes, 0);
    EXPECT_EQ(d.whole, c.whole) << c.bytes;
    EXPECT_EQ(d.size, c.size) << c.bytes;
    if (c.whole) {
      EXPECT_EQ(d.code, c.code) << c.bytes;
      std::string again;
      append_utf8(again, d.code);
      EXPECT_EQ(again, c.bytes);
    }
  }
}

}  // namespace
}  // namespace glx
