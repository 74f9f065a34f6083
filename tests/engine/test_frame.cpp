// The frame around the consultations: title screen, menu with its chime and answers, the
// finish step's key wait, and the ways the program ends.
#include <gtest/gtest.h>

#include "console/cp866.h"
#include "console/tones.h"
#include "tests/support/golden.h"
#include "tests/support/driver.h"

namespace glx::test {
namespace {

RecordedTone tone(int hz, double ticks) {
  return {hz, std::chrono::duration_cast<std::chrono::nanoseconds>(tone_units(ticks))};
}
const std::vector<RecordedTone> kChime{tone(554, 10), tone(831, 8), tone(25000, 18)};
const RecordedTone kBeep = tone(800, 4.5);

TEST(Frame, TitleScreenWithTheFooterBelowIt) {
  Driver s;
  ASSERT_EQ(s.run_program(""), Driver::kOutOfKeys);
  Screen want = golden_screen(
      {{2, 36, "GLANDIAX"},
       {8, 1, "   Программа предназначена для врачей терапевтов и эндокринологов. Она помо-"},
       {9, 1, "гает врачу быстро и точно поставить эндокринологический диагноз,если он за-"},
       {10, 1, "подозрил у больного любую эндокринную патологию."},
       {11, 1, "   Программа составлена так,чтобы она не заменяла врача,а являлась советчи-"},
       {12, 1, "ком и подсказчиком. "},
       {14, 1, "При работе в программе в верху экрана высвечивается раздел в котором ведется"},
       {15, 1, "диагностика,снизу экрана высвечивается вопрос на который необходимо ответить"},
       {16, 1, "(по нему вы сможете соорентироваться ,что надо дообследовать у больного)."},
       {17, 1, "В центре экрана будут выводится результаты ответов и рекомедации."},
       {19, 33, "ЖЕЛАЮ УСПЕХА !"},
       {22, 1, kFooter}},
      {7, 0});
  // rows 5-7 are the program's own words: row 5 from column 3, rows 6 and 7 from column 1,
  // each ending before column 80
  for (int r = 5; r <= 7; ++r) {
    const std::string row = s.screen().row_text(r);
    const int first = r == 5 ? 3 : 1;
    EXPECT_EQ(row.substr(0, first - 1), std::string(first - 1, ' ')) << "row " << r;
    EXPECT_NE(row[first - 1], ' ') << "row " << r;
    EXPECT_EQ(row.substr(78), "  ") << "row " << r;
    for (int c = 1; c <= 80; ++c) want.move_cursor(r, c), want.put_char(s.screen().at(r, c).ch);
  }
  EXPECT_EQ(screen_diff(s.screen(), want), "");
  EXPECT_FALSE(s.screen().cursor_visible());
  EXPECT_EQ(s.tones(), std::vector<RecordedTone>{kBeep});
}

TEST(Frame, MenuScreen) {
  Driver s;
  s.run_program("\r");
  const Screen want = golden_screen(
      {{2, 1, rule_with(" ЭНДОКРИНОЛОГИЯ ", 32)},
       {6, 20, "1- Сахарный диабет"},
       {7, 20, "2- Болезни щитовидной железы"},
       {8, 20, "3- Ожирение"},
       {9, 20, "4- Аддисонова б-нь"},
       {10, 20, "5- Б-нь Иценко-Кушинга"},
       {11, 20, "6- Патологический климакс"},
       {12, 20, "7- Коматозные сост. при сахарном диабете"},
       {14, 20, "8- Выход в DOS"},
       {22, 2, " Нажмите соответств. цифру и введите ENTER? "}},
      {7, 1}, Colours{1, 1});
  EXPECT_EQ(screen_diff(s.screen(), want), "");
  EXPECT_EQ(s.screen().row(), 22);
  EXPECT_EQ(s.screen().col(), 46);
  EXPECT_TRUE(s.screen().cursor_visible());
}

TEST(Frame, ChimeOnEveryMenuAndExitOnAnswer8) {
  Driver s;
  ASSERT_EQ(s.run_program("\r9\r8\r"), Engine::End::kExit);
  std::vector<RecordedTone> want{kBeep};
  want.insert(want.end(), kChime.begin(), kChime.end());
  want.insert(want.end(), kChime.begin(), kChime.end());
  EXPECT_EQ(s.tones(), want);
  EXPECT_EQ(s.visited(), (std::vector<NodeId>{"FINISH", "MENU", "MENU", "EXIT"}));
  EXPECT_EQ(screen_diff(s.screen(), golden_screen({}, {7, 1})), "");
  EXPECT_EQ(s.screen().row(), 1);
  EXPECT_EQ(s.screen().col(), 1);
}

TEST(Frame, EscapeAtTheTitleScreenEndsOnABlackScreen) {
  Driver s;
  ASSERT_EQ(s.run_program("\x1b"), Engine::End::kExit);
  EXPECT_EQ(s.visited(), (std::vector<NodeId>{"FINISH", "EXIT"}));
  EXPECT_EQ(screen_diff(s.screen(), golden_screen({}, {7, 0})), "");
}

TEST(Frame, UnlistedMenuAnswersStartTheDiabetesSection) {
  for (const char* answer : {"0", "10", "", "abc", "-7", "9.5", "1"}) {
    Driver s;
    s.run_program(std::string("\r") + answer + "\r");
    ASSERT_GE(s.visited().size(), 3u) << answer;
    EXPECT_EQ(s.visited()[2], "DM1") << '"' << answer << '"';
  }
  const std::pair<const char*, const char*> topics[] = {
      {"2", "TH1"}, {"3", "OB1"}, {"4", "AD1"}, {"5", "IC1"}, {"6", "CL1"}, {"7", "CO1"}};
  for (auto [answer, first] : topics) {
    Driver s;
    s.run_program(std::string("\r") + answer + "\r");
    ASSERT_GE(s.visited().size(), 3u);
    EXPECT_EQ(s.visited()[2], first) << answer;
  }
}

TEST(Frame, FinishStepIgnoresEveryKeyButEscapeAndEnter) {
  // F4 for a function key: F1-F3 open the engine's own screens
  const std::vector<Key> ignored{scan_key(kScanRight), scan_key(kScanUp), scan_key(kScanF1 + 3),
                                 scan_key(kScanDelete), char_key('5'), char_key('a'),
                                 char_key('\t'), char_key(kBackspace), char_key(0xA0)};
  for (const Key& last : {char_key(kEnter), char_key(kEscape)}) {
    std::vector<Key> keys = ignored;
    keys.push_back(last);
    Driver s;
    s.run_program(keys);
    const NodeId next = last == char_key(kEnter) ? "MENU" : "EXIT";
    EXPECT_EQ(s.visited(), (std::vector<NodeId>{"FINISH", next}));
  }
}

TEST(Frame, EnterTypedAheadEndsTheFinishStepAtOnce) {
  // all of it typed before the conclusion is drawn: the menu follows the conclusion at once
  Driver s;
  s.run_program("\r7\r2\r\r");
  EXPECT_EQ(s.visited(), (std::vector<NodeId>{"FINISH", "MENU", "CO1", "CO9", "FINISH", "MENU"}));
  EXPECT_EQ(s.text_at(2, 32, 16), " ЭНДОКРИНОЛОГИЯ ");
}

TEST(Frame, FinishStepKeepsRow23AndTheEndOfRow21) {
  Driver s;
  Console& con = s.console();
  con.set_colours(7, 1);
  for (int r : {21, 22, 23}) {
    con.move_cursor(r, 1);
    con.write_text(std::string(80, 'x'));
  }
  s.run_from("FINISH", "");
  EXPECT_EQ(s.row(21), std::string(76, ' ') + "xxxx");
  EXPECT_EQ(s.row(22), kFooter + "xx");
  EXPECT_EQ(s.row(23), std::string(80, 'x'));
}

TEST(Frame, BreakEndsTheProgramAtTheNextTextWritten) {
  Driver s;
  s.press_break();
  EXPECT_EQ(s.run_program("\r"), Engine::End::kBreak);
  // the title screen's first text was never written
  EXPECT_EQ(screen_diff(s.screen(), golden_screen({}, {7, 0})), "");
  EXPECT_EQ(s.visited(), std::vector<NodeId>{});
}

}  // namespace
}  // namespace glx::test
