// The obesity, Addison's, Itsenko-Cushing and climacteric consultations in the real program
// on a real terminal: one walk of each, typed ahead from the menu, to its conclusion screen,
// and back to the menu with Enter.
#include <gtest/gtest.h>

#include "tests/e2e/pty_harness.h"

namespace glx::e2e {
namespace {

const std::string kFooter =
    "           ESC - ВЫХОД В DOS              ENTER - ВЫХОД В МЕНЮ GLANDIAX       ";

struct Line {
  int row, col;
  std::string text;
};

struct Walk {
  const char* name;
  const char* keys;  // from the menu on
  Line banner;       // the section title on row 2
  Line header;
  Line conclusion;
  Line below;        // a line of the text under the conclusion
};

// The number of screen cells a UTF-8 text takes: one a character.
int length(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// A row holding `line` and blanks only.
std::string alone_on_row(const Line& line) {
  const int after = 80 - (line.col - 1) - length(line.text);
  return std::string(static_cast<size_t>(line.col - 1), ' ') + line.text +
         std::string(static_cast<size_t>(after), ' ');
}

TEST(FourConsultations, OneWalkOfEachToItsConclusionScreen) {
  const Walk walks[] = {
      {"obesity, uneven fat, hypothalamic",
       "3\r2\r2\r2\r",
       {2, 36, " ОЖИРЕНИЕ "},
       {3, 24, "(неравномерное располож. жира)"},
       {6, 26, "ЭТО ГИПОТАЛАМИЧЕСКОЕ ОЖИРЕНИЕ"},
       {18, 1, "Помните:у каждого б-го гипоталамич. ожирением бывает лишь часть признаков."}},
      {"Addison's, sun tan and then Addison's disease",
       "4\r1\r1\r1\r1\r2\r2\r2\r2\r",
       {2, 25, " ДИАГНОСТИКА АДДИСОНОВОЙ Б-НИ "},
       {3, 31, "(гиперпигментация)"},
       {6, 29, "ЭТО АДДИСОНОВА БОЛЕЗНЬ"},
       {14, 1, "7-экскр. осн. фракций 17-КС снижена)"}},
      {"Itsenko-Cushing through every stage",
       "5\r1\r1\r2\r1\r2\r2\r1\r2\r1\r2\r2\r",
       {2, 25, " ДИАГНОСТИКА Б-НИ ИЦЕНКО-КУШИНГА "},
       {3, 24, "(резко ускореная секреция кортизола)"},
       {12, 16, "ЭТО ДОБРОКАЧЕСТВЕННАЯ ОПУХОЛЬ КОРЫ НАДПОЧЕЧНИКОВ"},
       {13, 1, ""}},
      {"climacteric, onset over 40-45, dystonia",
       "6\r2\r2\r2\r2\r",
       {2, 21, " ДИАГНОСТИКА ПАТОЛОГИЧЕСКОГО КЛИМАКСА "},
       {3, 28, "(возраст старше 40-45 лет)"},
       {11, 23, "ЭТО ВЕГЕТО-СОСУДИСТАЯ ДИСТОНИЯ"},
       {15, 1, "б) консультация невропатолога"}},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.name);
    PtyRun s(GLX_GLANDIAX_BINARY);
    ASSERT_TRUE(s.wait_for_text("ЖЕЛАЮ УСПЕХА !")) << s.screen_text();
    s.send("\r");
    ASSERT_TRUE(s.wait_for_row(2, " ЭНДОКРИНОЛОГИЯ ")) << s.screen_text();
    s.send(w.keys);
    ASSERT_TRUE(s.wait_until([&] {
      return s.text_at(22, 1, 78) == kFooter &&
             s.text_at(w.conclusion.row, w.conclusion.col, length(w.conclusion.text)) ==
                 w.conclusion.text;
    })) << s.screen_text();

    EXPECT_EQ(s.text_at(w.banner.row, w.banner.col, length(w.banner.text)), w.banner.text);
    EXPECT_EQ(s.cell(2, 1).text, "─");
    EXPECT_EQ(s.cell(2, 80).text, "─");
    EXPECT_EQ(s.row_text(w.header.row), alone_on_row(w.header));
    EXPECT_EQ(s.row_text(w.conclusion.row), alone_on_row(w.conclusion));
    EXPECT_EQ(s.row_text(w.below.row), alone_on_row(w.below));
    EXPECT_EQ(s.row_text(21), std::string(80, ' '));
    EXPECT_EQ(s.row_text(22), kFooter + "  ");
    EXPECT_FALSE(s.cursor_visible());
    // Grey on blue everywhere: the banner cleared the whole screen in 7 on 1.
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        const CellInfo cell = s.cell(row, col);
        ASSERT_EQ(cell.bg, 1) << row << "," << col << "\n" << s.screen_text();
        ASSERT_EQ(cell.fg, 7) << row << "," << col;
      }

    s.send("\r");
    EXPECT_TRUE(s.wait_for_row(2, " ЭНДОКРИНОЛОГИЯ ")) << s.screen_text();
  }
}

}  // namespace
}  // namespace glx::e2e
