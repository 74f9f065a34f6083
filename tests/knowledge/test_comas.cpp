// The comatose-states consultation run through the engine: every conclusion as a whole
// screen, the question rows that later questions only partly overwrite, and the ways back
// to the menu.
#include <gtest/gtest.h>

#include "tests/support/expect.h"
#include "tests/support/golden.h"
#include "tests/support/driver.h"

namespace glx::test {
namespace {

const std::string kBanner = rule_with(" КОМАТОЗНЫЕ СОСТОЯНИЯ ПРИ САХАРНОМ ДИАБЕТЕ ", 18);
const Placed kRaised{3, 28, "(повышеный сахар крови)"};

TEST(Comas, EveryConclusionStandsAloneAboveTheFooter) {
  const Finish cases[] = {
      {"\r7\r\r\r", "CO3", {kRaised, {12, 19, "ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА"}}},
      {"\r7\r1\r1\r", "CO3", {kRaised, {12, 19, "ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА"}}},
      {"\r7\r\r2\r\r",
       "CO5",
       {kRaised,
        {11, 28, "ЭТО ГИПЕРОСМОЛЯРНАЯ КОМА"},
        {13, 1, "а) определить уровень натрия в плазме (повышен)"},
        {14, 1, "б) определить признаки гиповолемического колапса и сгущения крови"}}},
      {"\r7\r1\r2\r2\r\r", "CO7", {kRaised, {12, 30, "ЭТО ЦЕРЕБРАЛЬНАЯ КОМА"}}},
      {"\r7\r\r2\r2\r2\r",
       "CO8",
       {kRaised,
        {11, 29, "ЭТО МОЛОЧНОКИСЛАЯ КОМА"},
        {13, 1, "а) определить клинически дыхание Куссмауля"},
        {15, 1, "б) определить кислотно-щелочной баланс (метаболич. ацидоз)"},
        {17, 1, "в) опред. содержание в крови лактата (повыш.) и пирувата (сниж.)"}}},
      {"\r7\r2\r",
       "CO9",
       {{3, 29, "(пониженый сахар крови)"},
        {11, 27, "ЭТО ГИПОГЛИКЕМИЧЕСКАЯ КОМА"},
        {13, 1, "а) уточнить анамнез:передозировка инсулина,несвоевременный прием пищи"},
        {14, 1, "б) учесть клинику:быстрое начало,симптомы наруш. деятельности коры мозга,"},
        {15, 1, "судороги,потливость и др."},
        {16, 1, "в) учесть быстрый эффект от введения глюкозы (при своевременной диагностике)"}}},
  };
  for (const Finish& c : cases) check_finish(c, kBanner);
}

struct Residue {
  const char* name;
  const char* keys;
  std::vector<Placed> expect;
};

// Later questions write over earlier ones without always erasing them first.
TEST(Comas, QuestionRowsKeepTheTailsTheyDoNotCover) {
  const Residue cases[] = {
      // CO1's answer starts at column 54; CO2's question and "? " reach column 75
      {"CO2 over a long CO1 answer",
       "\r7\r1234567890123456789012345678\r",
       {{22, 2, "Клинические и лабораторные признаки кетоацидоза есть ?(1-да,2-нет,ENTER)? 34567"},
        {23, 1, "8 "}}},
      // CO4 blanks columns 2-78: of "2abcdefg" typed at column 76, "cd" and "efg" stay
      {"CO4 blank over CO2's answer",
       "\r7\r\r2abcdefg\r",
       {{22, 2, "Уровень гипергликемии ?(1-очень высокий,2-умереный,ENTER)? "},
        {22, 61, "                  cd"},
        {23, 1, "efg "},
        {12, 1, std::string(52, ' ')}}},
      // CO6 covers CO4's question and the first 12 characters of its answer
      {"CO6 over CO4's answer",
       "\r7\r\r2\r2           xyz\r",
       {{22, 2, "Пожилой возраст,неврологическая симптоматика есть ?(1-да,2-нет,ENTER)? xyz     "}}},
      {"after 1, 2, 2 two candidates are left",
       "\r7\r1\r2\r2\r",
       {{3, 28, "(повышеный сахар крови)"},
        {6, 1, "1- Молочнокислая кома"},
        {8, 1, "2- Церебральная кома"},
        {10, 1, std::string(40, ' ')},
        {12, 1, std::string(45, ' ')}}},
  };
  for (const Residue& c : cases) {
    Driver s;
    s.run_program(c.keys);
    for (const Placed& p : c.expect) {
      EXPECT_EQ(s.text_at(p.row, p.col, static_cast<int>(to_cp866(p.text).size())), p.text)
          << c.name << ", row " << p.row;
    }
  }
}

TEST(Comas, AnswerThreeReturnsToTheMenuAndUnlistedAnswersFollowAnswerOne) {
  const std::pair<const char*, std::vector<NodeId>> cases[] = {
      {"\r7\r3\r", {"CO1", "MENU"}},
      {"\r7\r\r3\r", {"CO1", "CO2", "MENU"}},
      {"\r7\r\r2\r3\r", {"CO1", "CO2", "CO4", "MENU"}},
      {"\r7\r\r2\r2\r3\r", {"CO1", "CO2", "CO4", "CO6", "MENU"}},
      {"\r7\r4\r0\r", {"CO1", "CO2", "CO3", "FINISH"}},
      {"\r7\r-2\rabc\r", {"CO1", "CO2", "CO3", "FINISH"}},
      {"\r7\r2.5\r", {"CO1", "CO9", "FINISH"}},
  };
  for (const auto& [keys, walk] : cases) {
    Driver s;
    s.run_program(keys);
    const std::vector<NodeId> tail(s.visited().begin() + 2, s.visited().end());  // FINISH, MENU
    EXPECT_EQ(tail, walk) << keys;
  }
}

}  // namespace
}  // namespace glx::test
