// The Itsenko-Cushing consultation run through the engine: the opening question and its
// hand-over to the obesity and diabetes sections, the chain of stages whose conclusions
// stay on screen under the next question, Enter where it does not mean yes, and the cycle
// back to the dexamethasone question.
#include <gtest/gtest.h>

#include "tests/knowledge/walk.h"

namespace glx::test {
namespace {

const std::string kBanner = rule_with(" ДИАГНОСТИКА Б-НИ ИЦЕНКО-КУШИНГА ", 25);
const Placed kTriad{3, 27, "(ожирение,гипертензия,стрии)"};
const Placed kXray1{22, 2, "Рентгенологические изменения надпочечников ?(1-норма,2-двухсторонняя гиперпла-"};
const Placed kXray2{23, 1, "зия,3-одностороннее увелич.(аденома,аденокарцинома),ENTER)? "};
const Placed kDexamethasone{22, 2, "Дексаметазоновая проба надо ? (1-да,2-нет,ENTER)? "};
const Placed kHypothalamicSyndrome{12, 15, "ЭТО ГИПОТАЛАМИЧЕСКИЙ С-М ПО ТИПУ Б-НИ ИЦЕНКО-КУШИНГА"};

Screen screen_after(const char* keys) {
  Driver s;
  s.run_program(keys);
  return s.screen();
}

// Answers 3 and 4 hand over to obesity and diabetes exactly as the menu would start them;
// 2 starts the section again; 5, 6 and 5.5 (rounded to 6) return to the menu.
TEST(Cushing, OpeningQuestionAnswers) {
  struct Case {
    const char* keys;
    const char* same_screen_as;
    std::vector<NodeId> walk;
  };
  const Case cases[] = {
      {"\r5\r1\r", "\r5\r\r", {"IC2"}},
      {"\r5\r7\r", "\r5\r\r", {"IC2"}},
      {"\r5\r2\r", "\r5\r", {"IC1"}},
      {"\r5\r2\r2\r", "\r5\r", {"IC1", "IC1"}},
      {"\r5\r3\r", "\r3\r", {"OB1"}},
      {"\r5\r4\r", "\r1\r", {"DM1", "DM2"}},
      {"\r5\r5\r", "\r", {"MENU"}},
      {"\r5\r6\r", "\r", {"MENU"}},
      {"\r5\r5.5\r", "\r", {"MENU"}},
      // the obesity consultation ends in its own finish step and never comes back here
      {"\r5\r3\r\r\r\r", "\r", {"OB1", "OB2", "OB3", "FINISH", "MENU"}},
  };
  for (const Case& c : cases) {
    Driver s;
    ASSERT_EQ(s.run_program(c.keys), Driver::kOutOfKeys) << c.keys;
    EXPECT_EQ(walk_after_opening(s), c.walk) << shown(c.keys);
    EXPECT_EQ(screen_diff(s.screen(), screen_after(c.same_screen_as)), "") << c.keys;
    EXPECT_TRUE(s.screen() == screen_after(c.same_screen_as)) << c.keys << ": cursor";
  }
}

TEST(Cushing, ScreensWaitingForTheNextAnswer) {
  const Waiting cases[] = {
      {"growth question on three rows",
       "\r5\r\r",
       {kTriad,
        {8, 1, "1- Б-нь Иценко-Кушинга "},
        {10, 1, "2- Синдром Кушинга"},
        {12, 1, "3- Гипоталамический с-м по типу б-ни Иценко-Кушинга"},
        {14, 1, "4- Юношеский диспитуитаризм"},
        {21, 2, "Характеристика роста и половой функции (1-N или выше N,2-норм. рост при N или"},
        {22, 1, "сниж. половой функции,3- уменьшение роста и знач. наруш. половой функции,"},
        {23, 1, "ENTER)? "}},
       23, 9},
      // Enter at the X-ray question is not "normal": a new screen, and the question again
      {"Enter at the X-ray question",
       "\r5\r1\r1\r\r",
       {kTriad, {12, 12, "ЭТО Н.В. ГИПОТАЛАМИЧЕСКИЙ С-М ПО ТИПУ Б-НИ ИЦЕНКО-КУШИНГА"}, kXray1, kXray2},
       23, 61},
      {"Enter twice at the X-ray question",
       "\r5\r1\r1\r\r\r",
       {kTriad, {12, 12, "ЭТО Н.В. ГИПОТАЛАМИЧЕСКИЙ С-М ПО ТИПУ Б-НИ ИЦЕНКО-КУШИНГА"}, kXray1, kXray2},
       23, 61},
      // the hypothalamic line covers IC11's conclusion whole; IC11's header stays
      {"Enter at the dexamethasone question after bilateral hyperplasia",
       "\r5\r1\r1\r2\r\r",
       {{3, 12, "(ожирение,гипертензия,стрии + двухсторон. гиперплаз. надпоч.)"},
        kHypothalamicSyndrome,
        kDexamethasone},
       22, 52},
      // IC16's shorter candidates leave the tail of IC14's row 8 and its whole row 10
      {"Enter at the metyrapone question after normal suppression",
       "\r5\r1\r1\r2\r1\r1\r\r",
       {{3, 20, "(малый дексаметазон. тест (отс. подавления)"},
        {6, 1, "1- Болезнь Иценко-Кушинга"},
        {8, 1, "2- Синдром Кушинга"},
        {8, 19, "й синдром по типу б-ни Иценко-Кушинга"},
        {10, 1, "3- Пубертатный диспитуитаризм"},
        {22, 2, "'Большой' дексаметазоновый тест ?(1-сниж. экскр.,2- отс. сниж.,ENTER)? "}},
       22, 73},
      // the cortisol question blanks row 22 only: IC19's second line stays below it
      {"Enter at the metyrapone response",
       "\r5\r1\r1\r2\r2\r1\r\r",
       {{3, 26, "(изменения метапиронового теста)"},
        {22, 2, "Секреция кортизола ?(1-резко ускорена,2-норма или чуть ускор.,3-выход,ENTER)? "},
        {23, 1, "2-отс. существ. повыш. экскр. 17-ОКС,ENTER)? "}},
       22, 80},
      // IC21 over IC23's screen: the start of IC23's header, its conclusion, IC20's "?"
      {"Enter at the cortisol question after a marked rise",
       "\r5\r1\r1\r2\r2\r1\r1\r2\r\r",
       {{3, 12, "(измен"},
        {3, 18, "(измен. метапиронового теста (повыш. экскр. 17-ОКС)"},
        {6, 1, "1- Здоровые лица"},
        {8, 1, "2- Болезнь Иценко-Кушинга"},
        {10, 1, "3- Пубертатный диспитуитаризм"},
        {12, 28, "ЭТО БОЛЕЗНЬ ИЦЕНКО-КУШИНГА"},
        {22, 2, "Степень повышения экскреции 17-ОКС ?(1-не менее чем в 2 раза по сравн. с N, "},
        {22, 78, "?"},
        {23, 1, "2-знач. повыш. по сравн. с исходн.,3-незначит. повыш.,ENTER)? "}},
       23, 63},
      {"dexamethasone question under IC31's conclusion",
       "\r5\r1\r1\r2\r2\r2\r2\r",
       {{11, 26, "ЭТО ПУБЕРТАТНЫЙ ДИСПИТУИТАРИЗМ"},
        {13, 1, "а) определ. соотнош. кортизол/кортикостерон (нормальное)"},
        {14, 1, "б) использовать алгоритм по метапироновому и дексаметазоновому тестам"},
        kDexamethasone},
       22, 52},
      {"Enter there adds the hypothalamic line between conclusion and recommendations",
       "\r5\r1\r1\r2\r2\r2\r2\r\r",
       {{11, 26, "ЭТО ПУБЕРТАТНЫЙ ДИСПИТУИТАРИЗМ"},
        kHypothalamicSyndrome,
        {13, 1, "а) определ. соотнош. кортизол/кортикостерон (нормальное)"},
        {14, 1, "б) использовать алгоритм по метапироновому и дексаметазоновому тестам"},
        kDexamethasone},
       22, 52},
  };
  for (const Waiting& c : cases) check_waiting(c, kBanner);
}

// One consultation that passes through every stage and shows five conclusions in turn,
// each still on screen when the next stage's question is asked.
TEST(Cushing, FiveConclusionsInOneConsultation) {
  struct Step {
    const char* keys;
    Placed conclusion;
  };
  const Step steps[] = {
      {"\r5\r1\r1\r", {12, 25, "ЭТО Н.В. ЮНОШЕСКИЙ ДИСПИТУИТАРИЗМ"}},
      {"\r5\r1\r1\r2\r", {12, 29, "ЭТО Б-НЬ ИЦЕНКО-КУШИНГА"}},
      {"\r5\r1\r1\r2\r1\r2\r2\r", {12, 27, "ЭТО СИНДРОМ ИЦЕНКО-КУШИНГА"}},
      {"\r5\r1\r1\r2\r1\r2\r2\r1\r2\r", {12, 32, "ЭТО СИНДРОМ КУШИНГА"}},
  };
  for (const Step& step : steps) {
    Driver s;
    ASSERT_EQ(s.run_program(step.keys), Driver::kOutOfKeys) << step.keys;
    const Placed& p = step.conclusion;
    EXPECT_EQ(s.text_at(p.row, p.col, static_cast<int>(to_cp866(p.text).size())), p.text);
    EXPECT_TRUE(s.screen().cursor_visible()) << "a question follows " << p.text;
  }

  Driver s;
  ASSERT_EQ(s.run_program("\r5\r1\r1\r2\r1\r2\r2\r1\r2\r1\r2\r2\r"), Driver::kOutOfKeys);
  EXPECT_EQ(walk_after_opening(s), (std::vector<NodeId>{"IC2", "IC3", "IC4", "IC11", "IC9", "IC13", "IC16",
                                          "IC18", "IC15", "IC19", "IC25", "IC20", "IC26", "IC28",
                                          "IC30", "FINISH"}));
  const std::vector<Placed> last{{2, 1, kBanner},
                                 {3, 24, "(резко ускореная секреция кортизола)"},
                                 {12, 16, "ЭТО ДОБРОКАЧЕСТВЕННАЯ ОПУХОЛЬ КОРЫ НАДПОЧЕЧНИКОВ"},
                                 {22, 1, kFooter}};
  EXPECT_EQ(screen_diff(s.screen(), golden_screen(last)), "");
}

TEST(Cushing, NormalCortisolLeadsBackToTheDexamethasoneQuestionAsOftenAsAnswered) {
  const std::vector<NodeId> cycle{"IC15", "IC20", "IC31", "IC9"};
  std::vector<NodeId> expected{"IC2", "IC3", "IC4", "IC11", "IC9"};
  std::string keys = "\r5\r1\r1\r2\r";
  for (int round = 1; round <= 3; ++round) {
    keys += "2\r2\r2\r";
    expected.insert(expected.end(), cycle.begin(), cycle.end());
    Driver s;
    ASSERT_EQ(s.run_program(keys), Driver::kOutOfKeys);
    EXPECT_EQ(walk_after_opening(s), expected) << round;
  }
}

TEST(Cushing, EveryQuestionHasItsWayToTheMenuAndItsOwnFallback) {
  const std::pair<const char*, std::vector<NodeId>> cases[] = {
      // the menu answer follows the last finding offered: 4 after three, 3 after two
      {"\r5\r1\r4\r", {"IC2", "MENU"}},
      {"\r5\r1\r1\r4\r", {"IC2", "IC3", "IC4", "MENU"}},
      {"\r5\r1\r1\r1\r3\r", {"IC2", "IC3", "IC4", "IC7", "MENU"}},
      {"\r5\r1\r1\r2\r3\r", {"IC2", "IC3", "IC4", "IC11", "IC9", "MENU"}},
      {"\r5\r1\r1\r3\r1\r3\r", {"IC2", "IC3", "IC4", "IC12", "IC9", "IC13", "MENU"}},
      {"\r5\r1\r1\r2\r2\r3\r", {"IC2", "IC3", "IC4", "IC11", "IC9", "IC15", "MENU"}},
      {"\r5\r1\r1\r2\r1\r2\r3\r", {"IC2", "IC3", "IC4", "IC11", "IC9", "IC13", "IC16", "MENU"}},
      {"\r5\r1\r1\r2\r2\r1\r3\r", {"IC2", "IC3", "IC4", "IC11", "IC9", "IC15", "IC19", "MENU"}},
      {"\r5\r1\r1\r2\r2\r2\r3\r", {"IC2", "IC3", "IC4", "IC11", "IC9", "IC15", "IC20", "MENU"}},
      {"\r5\r1\r1\r2\r2\r1\r1\r4\r",
       {"IC2", "IC3", "IC4", "IC11", "IC9", "IC15", "IC19", "IC21", "MENU"}},
      {"\r5\r1\r1\r2\r2\r2\r1\r3\r",
       {"IC2", "IC3", "IC4", "IC11", "IC9", "IC15", "IC20", "IC26", "MENU"}},
      {"\r5\r1\r1\r2\r2\r2\r1\r2\r3\r",
       {"IC2", "IC3", "IC4", "IC11", "IC9", "IC15", "IC20", "IC26", "IC28", "MENU"}},
      // Enter where it means the first value
      {"\r5\r\r\r1\r\r", {"IC2", "IC3", "IC4", "IC7", "IC8", "IC9"}},
      {"\r5\r2.5\r", {"IC1"}},
      {"\r5\r1\r2\r1\r2\r", {"IC2", "IC5", "IC4", "IC7", "IC10", "IC9"}},
      {"\r5\r1\r3\r2\r1\r\r", {"IC2", "IC6", "IC4", "IC11", "IC9", "IC13", "IC14", "IC15"}},
      {"\r5\r1\r1\r2\r1\r2\r\r",
       {"IC2", "IC3", "IC4", "IC11", "IC9", "IC13", "IC16", "IC17", "IC15"}},
      {"\r5\r1\r1\r2\r2\r1\r1\r\r",
       {"IC2", "IC3", "IC4", "IC11", "IC9", "IC15", "IC19", "IC21", "IC22", "FINISH"}},
      {"\r5\r1\r1\r2\r2\r1\r1\r3\r",
       {"IC2", "IC3", "IC4", "IC11", "IC9", "IC15", "IC19", "IC21", "IC24", "IC20"}},
      {"\r5\r1\r1\r2\r2\r2\r1\r\r",
       {"IC2", "IC3", "IC4", "IC11", "IC9", "IC15", "IC20", "IC26", "IC27", "FINISH"}},
      {"\r5\r1\r1\r2\r2\r2\r1\r2\rabc\r",
       {"IC2", "IC3", "IC4", "IC11", "IC9", "IC15", "IC20", "IC26", "IC28", "IC29", "FINISH"}},
  };
  for (const auto& [keys, expected] : cases) {
    EXPECT_EQ(walk_after_opening(keys), expected) << shown(keys);
  }
}

}  // namespace
}  // namespace glx::test
