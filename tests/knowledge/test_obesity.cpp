// The obesity consultation run through the engine: every conclusion as a whole screen, on
// both distributions of fat, the candidate list that shrinks in place as the answers come,
// and the rows that later questions leave behind.
#include <gtest/gtest.h>

#include "tests/knowledge/walk.h"

namespace glx::test {
namespace {

const std::string kBanner = rule_with(" ОЖИРЕНИЕ ", 36);
const Placed kEven{3, 26, "(равномерное располож. жира)"};
const Placed kUneven{3, 24, "(неравномерное располож. жира)"};

// The hypothalamic-obesity description, which stands on whatever screen led to it.
const std::vector<Placed> kHypothalamic = {
    {6, 26, "ЭТО ГИПОТАЛАМИЧЕСКОЕ ОЖИРЕНИЕ"},
    {8, 1, "В т.ч. Пиквикский с-м,пубертатный диспитуитаризм,с-м Барракера-Симонса,"},
    {9, 1, "гипоталамич. ожирение по типу б-ни Иценко-Кушинга или смешаный тип."},
    {10, 1, " В анамнезе д.б. перенес. нейроинфекции или травмы черепа;наруш. аппетита,сна,"},
    {11, 1, "жажды. Полиморфизм жалоб и объект. статуса. Сочетание внешне пародоксальных"},
    {12, 1, "признаков (например гипофункции щитов. жел. и сахарного диабета;гиперпигмента-"},
    {13, 1, "ции и косвенных признаков гиперфункции коры надпочечников и т.п."},
    {14, 1, " Разнообр. метаболич и эндокр. наруш. не укладыв. в какую-либо нозологию."},
    {15, 1, " Пароксизм. наруш. типа симпато-адренал. или ваго-инсулярн. кризов."},
    {16, 1, " Клинич. и дополн. неврологич. знаки пораж. гипоталамуса."},
    {17, 1, " Откл. в половом разв. и половой функции,связь ожирения с беременостью."},
    {18, 1, "Помните:у каждого б-го гипоталамич. ожирением бывает лишь часть признаков."},
};

TEST(Obesity, EveryConclusionStandsAboveTheFooterOnACleanScreen) {
  const Finish cases[] = {
      {"\r3\r\r\r",
       "OB3",
       {{3, 15, "(равномерное располож. жира + перв. пораж. половых желез)"},
        {12, 26, "ЭТО ГИПОГЕНИТАЛЬНОЕ ОЖИРЕНИЕ"}}},
      {"\r3\r1\r2\r1\r",
       "OB5",
       {{3, 10, "(равномерное располож. жира + брадикардия,сниж. осн. обмена,отеки)"},
        {12, 26, "ЭТО ГИПОТИРЕОИДНОЕ ОЖИРЕНИЕ"}}},
      {"\r3\r1\r2\r2\r\r",
       "OB7",
       {{3, 16, "(равномерное располож. жира + налич. триады Уиппля)"},
        {12, 26, "ЭТО ГИПЕРИНСУЛИНОВОЕ ОЖИРЕНИЕ"}}},
      // OB9 draws a fresh screen and runs straight on into OB10
      {"\r3\r1\r2\r2\r2\r1\r",
       "OB10",
       with({{3, 17, "(равномерное располож. жира + пораж. гипоталамуса)"}}, kHypothalamic)},
      // every candidate erased one by one, the question rows blanked
      {"\r3\r1\r2\r2\r2\r2\r", "OB11", {kEven, {12, 29, "ЭТО ПЕРВИЧНОЕ ОЖИРЕНИЕ"}}},
      {"\r3\r2\r1\r",
       "OB13",
       {{3, 17, "(неравномерное располож. жира + наличие стрий)"},
        {6, 14, "1- Б-нь Иценко-Кушинга"},
        {8, 14, "2- Синдром Кушинга"},
        {10, 14, "3- Гипоталамический синдром по типу б-ни Иценко-Кушинга"},
        {11, 1, "    (Помни:функция коры надпочечников при гипоталамич. с-мах,протекающих по"},
        {12, 1, "  типу б-ни Иценко-Кушинга не нарушена (по данным функц. проб),остеопороз не"},
        {13, 1, "  выявляется)"},
        {15, 1, "  Смотри в меню раздел б-нь Иценко-Кушинга"}}},
      {"\r3\r2\r2\r\r",
       "OB15",
       {{3, 12, "(неравномерное располож. жира + первичн. пораж. половых желез)"},
        {12, 26, "ЭТО ГИПОГЕНИТАЛЬНОЕ ОЖИРЕНИЕ"}}},
      // OB16 erases what OB12 and OB14 left and goes to OB10 under OB12's header
      {"\r3\r2\r2\r2\r", "OB10", with({kUneven}, kHypothalamic)},
  };
  for (const Finish& c : cases) check_finish(c, kBanner);
}

// Each "no" stays on the screen, erases the candidate it rules out and asks on.
TEST(Obesity, CandidateListShrinksInPlace) {
  const Waiting cases[] = {
      {"even distribution, at the sex-glands question",
       "\r3\r\r",
       {kEven,
        {6, 1, "1- Первичное ожирение"},
        {8, 1, "2- Гипоталамическое"},
        {10, 1, "3- Гиперинсулиновое"},
        {12, 1, "4- Гипотиреоидное"},
        {14, 1, "5- Гипогенитальное"},
        {22, 2, "Признаки первичного поражения половых желез есть ?(1- да,2-нет,ENTER)? "}},
       22, 73},
      {"hypogenital ruled out",
       "\r3\r1\r2\r",
       {kEven,
        {6, 1, "1- Первичное ожирение"},
        {8, 1, "2- Гипоталамическое"},
        {10, 1, "3- Гиперинсулиновое"},
        {12, 1, "4- Гипотиреоидное"},
        {22, 2, "Клинические и дополнительные признаки поражения щитовидной железы есть ?    "},
        {23, 1, "(1-да, 2-нет, ENTER)? "}},
       23, 23},
      {"hypothyroid ruled out, both question rows wiped",
       "\r3\r1\r2\r2\r",
       {kEven,
        {6, 1, "1- Первичное ожирение"},
        {8, 1, "2- Гипоталамическое"},
        {10, 1, "3- Гиперинсулиновое"},
        {22, 2, "Наличие триады Уиппля есть ?(1-да,2-нет,ENTER)? "}},
       22, 50},
      {"hyperinsulin ruled out",
       "\r3\r1\r2\r2\r2\r",
       {kEven,
        {6, 1, "1- Первичное ожирение"},
        {8, 1, "2- Гипоталамическое"},
        {22, 2, "Анамнестические и клинические признаки поражения гипоталамуса есть ?"},
        {23, 1, "(1-да, 2-нет, ENTER)? "}},
       23, 23},
      {"uneven distribution, at the striae question",
       "\r3\r2\r",
       {kUneven,
        {8, 1, "1- Гипогенитальное"},
        {10, 1, "2- Гипоталамическое"},
        {12, 1, "3- Б-нь Иценко-Кушинга"},
        {14, 1, "4- Синдром Кушинга"},
        {22, 2, "Наличие сине-багровых стрий есть ?(1-да,2-нет,ENTER)? "}},
       22, 56},
      {"no striae: both Cushing candidates erased",
       "\r3\r2\r2\r",
       {kUneven,
        {8, 1, "1- Гипогенитальное"},
        {10, 1, "2- Гипоталамическое"},
        {22, 2, "Признаки первичного поражения половых желез есть ?(1-да,2-нет,ENTER)? "}},
       22, 72},
  };
  for (const Waiting& c : cases) check_waiting(c, kBanner);
}

// OB4's question, 76 characters with its four trailing spaces, covers OB2's question and
// five typed characters; a sixth stays in column 78.
TEST(Obesity, ThyroidQuestionCoversFiveTypedCharactersOnly) {
  Driver s;
  s.run_program("\r3\r1\r2abcde\r");
  EXPECT_EQ(s.visited().back(), "OB4");
  EXPECT_EQ(s.row(22), " Клинические и дополнительные признаки поражения щитовидной железы есть ?    e  ");
}

TEST(Obesity, AnswerThreeLeavesForTheMenuAndUnlistedAnswersFollowAnswerOne) {
  const std::pair<const char*, std::vector<NodeId>> cases[] = {
      {"\r3\r3\r", {"OB1", "MENU"}},
      {"\r3\r1\r3\r", {"OB1", "OB2", "MENU"}},
      {"\r3\r1\r2\r3\r", {"OB1", "OB2", "OB4", "MENU"}},
      {"\r3\r1\r2\r2\r3\r", {"OB1", "OB2", "OB4", "OB6", "MENU"}},
      {"\r3\r1\r2\r2\r2\r3\r", {"OB1", "OB2", "OB4", "OB6", "OB8", "MENU"}},
      {"\r3\r2\r3\r", {"OB1", "OB12", "MENU"}},
      {"\r3\r2\r2\r3\r", {"OB1", "OB12", "OB14", "MENU"}},
      {"\r3\r4\r0\r", {"OB1", "OB2", "OB3", "FINISH"}},
      {"\r3\rabc\r2\r-1\r", {"OB1", "OB2", "OB4", "OB5", "FINISH"}},
      {"\r3\r2\r7\r", {"OB1", "OB12", "OB13", "FINISH"}},
      {"\r3\r2\r2\r3.5\r", {"OB1", "OB12", "OB14", "OB15", "FINISH"}},
      {"\r3\r1\r2\r2\r2\r\r", {"OB1", "OB2", "OB4", "OB6", "OB8", "OB9", "OB10", "FINISH"}},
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
