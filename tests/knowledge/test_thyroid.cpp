// The thyroid consultation walked through the whole program: every conclusion screen with the
// question that follows it, the screens that later questions are asked on, the three loops,
// and where each answer leads. Expected screens come from the node texts and cursor rules.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/knowledge/walk.h"

namespace glx::test {
namespace {

const std::string kBanner = rule_with(" ДИАГНОСТИКА Б-НИ ЩИТОВИДНОЙ ЖЕЛЕЗЫ ", 22);

// Answers from the title screen to a question: Enter at the title, 2 in the menu, then one
// line per question.
const std::string kAtTH1 = "\r2\r";
const std::string kAtTH3 = kAtTH1 + "2\r";
const std::string kAtTH4 = kAtTH3 + "1\r";
const std::string kAtTH7 = kAtTH3 + "2\r";
const std::string kAtTH9 = kAtTH1 + "3\r";
const std::string kAtTH12 = kAtTH9 + "1\r";
const std::string kAtTH13 = kAtTH12 + "1\r";
const std::string kAtTH14 = kAtTH12 + "2\r";
const std::string kAtTH15 = kAtTH9 + "2\r";
const std::string kAtTH16 = kAtTH15 + "1\r";
const std::string kAtTH19 = kAtTH16 + "2\r";
const std::string kAtTH18 = kAtTH15 + "2\r";
const std::string kAtTH23 = kAtTH18 + "2\r";
const std::string kAtTH24 = kAtTH23 + "1\r";
const std::string kAtTH26 = kAtTH24 + "2\r";
const std::string kAtTH28 = kAtTH26 + "2\r";
const std::string kAtTH30 = kAtTH28 + "2\r";

const std::vector<Placed> kSyndromes{
    {5, 11, "В практич. работе мысль о ДТЗ возникает если у б-го один из"},
    {6, 22, "следующих синдромов или их сочетание:"},
    {8, 1, "1- Дефицит массы тела"},
    {9, 1, "2- Сердечно-сосуд. нарушения (тахикардия,мерц. аритм.,экстрасистолия,"},
    {10, 1, "систолическая гипертензия)"},
    {11, 1, "3- Нервно-психические наруш. (эмоц. возбудимость,плаксивость,беспокойство,"},
    {12, 1, "рассеяность,нарушение сна и т.п.)"},
    {13, 1, "4- Увеличение щитовидной железы"},
    {14, 1, "5- Глазные признаки и, прежде всего,экзофтальм"},
    {16, 1, "Реже думают о ДТЗ при наличии вегетативн. наруш.,астено-адинамических признаков,"},
    {17, 1, "мышечной слабости,поражения органов пищеварения"},
};
const std::vector<Placed> kTransient{
    {3, 16, "(Кратковременная преходящая синусовая тахикардия)"},
    {8, 1, "1- Лихорадочное состояние"},
    {10, 1, "2- Прием медикаментов,учащающих сердечный ритм"},
    {12, 1, "3- Нейроциркуляторная дистония"},
    {14, 1, "4- Тахикардия обусловленая физическим и эмоциональным напряжением"},
};
const std::vector<Placed> kConstant{
    {3, 24, "(Постоянная синусовая тахикардия)"},
    {8, 1, "1- Органич. заболев. сердечно-сосуд. системы (пороки,миокардиты,кардиосклероз,"},
    {9, 1, "инфаркт миокарда,ХНЗЛ и др.) с острой или хронич. недостат. кровообращ."},
    {11, 1, "2- Анемия"},
    {13, 1, "3- Хроническая интоксикация (часто алкагольная),нередко с электролитн. наруш."},
    {15, 1, "4- Диффузный токсический зоб"},
};
const std::vector<Placed> kBradycardia{
    {3, 35, "(брадикардия)"},
    {6, 1, "1- Брадикардия,обусловленая полным наруш. А-В проводимости"},
    {7, 1, "2- Заболевания,сопровожд. повыш. внутричерепного давления (опухоль мозга,"},
    {8, 1, "отек мозга,менингит,кровоизлияние в мозг)"},
    {9, 1, "3- Передозировка некоторых медикаментов (пр-ты наперстянки,В-блокаторы,"},
    {10, 1, "препараты раувольфии)"},
    {12, 1, "4- Артериальная гипертензия постоян. типа (раздраж. барорецепторов синока-"},
    {13, 1, "ротидной зоны и дуги аорты"},
    {15, 1, "5- Гипотиреоз (сниж. осн. обмена и иодпоглот. функции щит. железы,отеки)"},
    {16, 1, "6- Физиологическая брадикардия (занятия спортом или постоян. физический труд)"},
    {17, 1, "7- Брюшной тиф,желтуха,отравление свинцом и никотином"},
};
const std::vector<Placed> kNoThyrotoxicFibrillation{
    {3, 20, "(мерцательная аритмия + отс. тиреотоксикоза)"},
    {9, 1, "1- Кардиосклероз"},
    {11, 1, "2- Митральный стеноз"},
    {22, 2, "ЭКГ-признаки перегрузки правого желудочка и митральная конфигурация сердца"},
};
const Placed kEdema{3, 30, "(отечный синдром)"};

const Placed kAskTH9{22, 2, "Синусовая тахикардия есть ?(1-да,2-нет,ENTER)"};
const Placed kAskTH13{22, 2, "Сравнительно постоянная тахикардия надо ?(1-да,2-нет,ENTER)"};
const Placed kAskTH14{22, 2, "Кратковременная преходящая синусовая тахикардия надо?(1-да,2-нет,ENTER)"};
const Placed kAskTH15{22, 2, "Мерцательная аритмия есть ?(1-да,2-нет,ENTER)"};
const Placed kAskTH18{22, 2, "Брадикардия надо ?(1-да,2-нет,ENTER)"};
const Placed kAskTH19{23, 1, "есть ?(1-да,2-нет,ENTER)"};
const Placed kAskTH23{22, 2, "Отечный синдром есть ? (1-да,2-нет,ENTER)"};
const Placed kAskTH24{22, 2, "Увеличение печени,набухание шейных вен,одышка есть ?(1-да,2-нет,ENTER)"};
const Placed kAskTH26{22, 2, "Мочевой синдром есть ?(1-да,2-нет,ENTER)"};
const Placed kAskTH28{23, 1, "преходящий характер отека есть ?(1-да,2-нет,ENTER)"};
const Placed kAskTH30{23, 1, "поглотительной способности щит. железы есть ?(1-да,2-нет,ENTER)"};

void check(const Walk& w) { check_walk(w, kBanner); }

const std::vector<Conclusion>& conclusions() {
  static const std::vector<Conclusion> all{
      {"TH2", "TH9",
       {{3, 30, "(наличие тиреотоксикоза)"},
        {11, 25, "ЭТО ДИФФУЗНЫЙ ТОКСИЧЕСКИЙ ЗОБ"},
        {13, 1, "(определить иодпоглотительную способность щитовидн. железы (повыш. через 2-4 ч.)"}},
       kAskTH9},
      {"TH5", "TH9",
       {{3, 12, "(отс. тиреотоксикоза + вопалит. с-м + норм. йодпоглот. ф. щ.ж.)"},
        {12, 30, "ЭТО ОСТРЫЙ ТИРЕОИДИТ"}},
       kAskTH9},
      {"TH6", "TH9",
       {{3, 12, "(отс.тиреотоксикоза + воспалит. с-м + сниж. йодпоглот. ф.щ.ж.)"},
        {12, 28, "ЭТО ПОДОСТРЫЙ ТИРЕОИДИТ"}},
       kAskTH9},
      {"TH8", "TH9",
       {{3, 1, "(отс. тиреотоксикоза + отс. воспалит. с-ма + повыш. йодпогл. способ. щитов.ж.)"},
        {12, 22, "ЭТО ХРОНИЧЕСКИЙ АУТОИММУНЫЙ ТИРЕОИДИТ"}},
       kAskTH9},
      {"TH10", "TH9",
       {{3, 1, "(отс. тиреотоксикоза + отс. воспалит. с-ма + N йодпогл. способ. щитов.ж.)"},
        {12, 26, "ЭТО ДИФФУЗНЫЙ НЕТОКСИЧ. ЗОБ"}},
       kAskTH9},
      {"TH11", "TH9",
       {{3, 1, "(отс. тиреотоксикоза + отс. воспалит. с-ма + наличие холодн. узла при сканир.)"},
        {11, 25, "ЭТО ОПУХОЛЬ ЩИТОВИДНОЙ ЖЕЛЕЗЫ"},
        {13, 14, "(1-Учесть данные цитологич. исследования щитов. железы"},
        {14, 8, "2- Н.В. при сочетании холодн. узла,молодого возр. и мужского пола)"}},
       kAskTH9},
      {"TH17", "TH18",
       {{3, 16, "(мерцательная аритмия + признаки тиреотоксикоза)"},
        {12, 25, "ЭТО ДИФФУЗНЫЙ ТОКСИЧЕСКИЙ ЗОБ"}},
       kAskTH18},
      {"TH20", "TH18",
       {{3, 7, "(мерцат. аритмия + отс. тиреотоксикоза + перегр. правого желудочка)"},
        {12, 30, "ЭТО МИТРАЛЬНЫЙ СТЕНОЗ"}},
       kAskTH18},
      {"TH21", "TH18",
       {{3, 7, "(мерцат. аритмия + отс. тиреотоксикоза + отс. перегр. пр. желуд.)"},
        {12, 32, "ЭТО КАРДИОСКЛЕРОЗ"}},
       kAskTH18},
      {"TH25", "FINISH",
       {{3, 17, "(отечный с-м + признаки наруш. кровообращения)"},
        {12, 18, "ЭТО ОТЕКИ ПРИ НЕДОСТАТОЧНОСТИ КРОВООБРАЩЕНИЯ"}},
       {}},
      {"TH27", "FINISH", {{3, 28, "(отечный с-м + мочевой с-м)"}, {12, 32, "ЭТО БОЛЕЗНИ ПОЧЕК"}}, {}},
      {"TH29", "FINISH",
       {{3, 22, "(отечный с-м + аллергическая триада)"},
        {12, 22, "ЭТО ОСТРОЕ АЛЛЕРГИЧЕСКОЕ ЗАБОЛЕВАНИЕ"}},
       {}},
      {"TH31", "FINISH",
       {{3, 19, "(отечный с-м + признаки сниж. осн. обмена)"}, {12, 33, "ЭТО ГИПОТИРЕОЗ"}},
       {}},
      // No banner: written onto TH24's screen, whose header stays.
      {"TH32", "FINISH",
       {kEdema,
        {11, 17, "ЭТО ЗАБОЛЕВАНИЯ,СОПРОВОЖДАЮЩИЕСЯ ГИПОПРОТЕИНЕМИЕЙ"},
        {13, 14, "(Исследовать содержание в крови белка и белковых фракций)"}},
       {}},
  };
  return all;
}

const Conclusion& conclusion(const NodeId& node) { return find_conclusion(conclusions(), node); }

TEST(Thyroid, EveryConclusionIsReachedAndStandsOnItsOwnScreen) {
  check_every_conclusion("TH", conclusions(), kBanner);
}

TEST(Thyroid, AConclusionScreenIsTheSameWhicheverWayItIsReached) {
  const std::tuple<const char*, std::string, NodeId> ways[] = {
      {"by an empty line at TH1", kAtTH1 + "\r", "TH2"},
      {"by 5 at TH1", kAtTH1 + "5\r", "TH2"},
      {"by 0.5 at TH1", kAtTH1 + "0.5\r", "TH2"},
      {"by 5 at TH7", kAtTH7 + "5\r", "TH8"},
      {"by 2 at TH7", kAtTH7 + "2\r", "TH10"},
      {"after empty lines at TH9, again and again", kAtTH1 + "1\r\r\r\r", "TH10"},
      {"by empty lines at TH18 and TH19", kAtTH18 + "\r\r", "TH20"},
      {"by the longest path that shows no node twice",
       kAtTH1 + "2\r2\r2\r1\r1\r1\r2\r1\r2\r2\r1\r1\r2\r2\r2\r2\r", "TH32"},
  };
  for (const auto& [name, keys, node] : ways) check(walk_to(conclusion(node), keys, node + " " + name));
}

// Nodes without a banner ask under the screen they find, their blanks clearing the earlier
// question and answer; the lists of TH14 and TH22 stay in view for the next group's question.
TEST(Thyroid, QuestionsStandUnderWhatTheScreenHeld) {
  const Walk walks[] = {
      {"TH9 under TH1's syndromes", kAtTH9, {"TH1", "TH9"}, kSyndromes, kAskTH9},
      {"TH15 under TH1's syndromes", kAtTH15, {"TH9", "TH15"}, kSyndromes, kAskTH15},
      {"TH18 under TH1's syndromes", kAtTH18, {"TH15", "TH18"}, kSyndromes, kAskTH18},
      {"TH23 under TH1's syndromes", kAtTH23, {"TH18", "TH23"}, kSyndromes, kAskTH23},
      {"TH24 on a fresh screen", kAtTH24, {"TH23", "TH24"}, {kEdema}, kAskTH24},
      {"TH26 on TH24's screen", kAtTH26, {"TH24", "TH26"}, {kEdema}, kAskTH26},
      {"TH28 on TH24's screen", kAtTH28, {"TH26", "TH28"},
       {kEdema, {22, 2, "Триада: преимущ. расположение отеков на лице,связь с аллергеном,"}}, kAskTH28},
      {"TH30 on TH24's screen", kAtTH30, {"TH28", "TH30"},
       {kEdema, {22, 2, "Триада: брадикардия,гиперхолестеринемия,снижение осн. обмена и иод-"}},
       kAskTH30},
      {"TH15 under TH14's causes", kAtTH14 + "\r", {"TH14", "TH15"}, kConstant, kAskTH15},
      {"TH13 again from TH14", kAtTH14 + "1\r", {"TH14", "TH13"}, kTransient, kAskTH13},
      {"TH14 by 3 at TH13", kAtTH13 + "3\r", {"TH13", "TH14"}, kConstant, kAskTH14},
      // TH22 asks nothing: the edema question follows under its seven causes at once.
      {"TH23 under TH22's causes", kAtTH18 + "1\r", {"TH18", "TH22", "TH23"}, kBradycardia, kAskTH23},
      {"TH19 by an empty line at TH18", kAtTH18 + "\r", {"TH18", "TH19"}, kNoThyrotoxicFibrillation,
       kAskTH19},
  };
  for (const Walk& w : walks) check(w);
}

TEST(Thyroid, TheLoopsShowTheirNodesAgain) {
  const std::pair<std::string, std::vector<NodeId>> cases[] = {
      {kAtTH1 + "1\r\r\r", {"TH1", "TH2", "TH9", "TH10", "TH9", "TH10", "TH9"}},
      {kAtTH13 + "1\r1\r3\r\r", {"TH1", "TH9", "TH12", "TH13", "TH14", "TH13", "TH14", "TH15"}},
      {kAtTH18 + "\r1\r\r2\r2\r",
       {"TH1", "TH9", "TH15", "TH18", "TH19", "TH20", "TH18", "TH19", "TH21", "TH18", "TH23"}},
      // The longest path without a repeated node: sixteen questions, ending at TH32.
      {kAtTH1 + "2\r2\r2\r1\r1\r1\r2\r1\r2\r2\r1\r1\r2\r2\r2\r2\r",
       {"TH1", "TH3", "TH7", "TH10", "TH9", "TH12", "TH13", "TH14", "TH15", "TH16", "TH19",
        "TH21", "TH18", "TH22", "TH23", "TH24", "TH26", "TH28", "TH30", "TH32", "FINISH"}},
  };
  for (const auto& [keys, walk] : cases) {
    Driver s;
    s.run_program(keys);
    EXPECT_EQ(walk_after_menu(s), walk) << shown(keys);
  }
}

// Where 1, 2, 3 and 4 lead at each question, and where every other answer (Enter alone, 0,
// text, negatives, numbers beyond the list) does. TH13 has no answer 3; TH9 and TH18 send
// unlisted answers elsewhere than answer 1.

TEST(Thyroid, EveryAnswerLeadsWhereTheAnswerTableSays) {
  const Question questions[] = {
      {"TH1", kAtTH1, "TH2", "TH3", "TH9", "MENU", "TH2"},
      {"TH3", kAtTH3, "TH4", "TH7", "MENU", "TH4", "TH4"},
      {"TH4", kAtTH4, "TH5", "TH6", "MENU", "TH5", "TH5"},
      {"TH7", kAtTH7, "TH8", "TH10", "TH11", "MENU", "TH8"},
      {"TH9", kAtTH9, "TH12", "TH15", "MENU", "TH10", "TH10"},
      {"TH12", kAtTH12, "TH13", "TH14", "MENU", "TH13", "TH13"},
      {"TH13", kAtTH13, "TH14", "MENU", "TH14", "TH14", "TH14"},
      {"TH14", kAtTH14, "TH13", "TH15", "MENU", "TH15", "TH15"},
      {"TH15", kAtTH15, "TH16", "TH18", "MENU", "TH16", "TH16"},
      {"TH16", kAtTH16, "TH17", "TH19", "MENU", "TH17", "TH17"},
      {"TH18", kAtTH18, "TH22", "TH23", "MENU", "TH19", "TH19"},
      {"TH19", kAtTH19, "TH20", "TH21", "MENU", "TH20", "TH20"},
      {"TH23", kAtTH23, "TH24", "MENU", "MENU", "TH24", "TH24"},
      {"TH24", kAtTH24, "TH25", "TH26", "MENU", "TH25", "TH25"},
      {"TH26", kAtTH26, "TH27", "TH28", "MENU", "TH27", "TH27"},
      {"TH28", kAtTH28, "TH29", "TH30", "MENU", "TH29", "TH29"},
      {"TH30", kAtTH30, "TH31", "TH32", "MENU", "TH31", "TH31"},
  };
  for (const Question& q : questions) check_answers(q);
}

TEST(Thyroid, AnswersRoundHalfToEvenBeforeTheyChoose) {
  const std::pair<const char*, NodeId> cases[] = {
      {"1.5", "TH3"}, {"2.5", "TH3"}, {"3.5", "MENU"}, {"4.5", "MENU"}, {"0.5", "TH2"},
  };
  for (const auto& [typed_answer, target] : cases) {
    EXPECT_EQ(answer_leads_to(kAtTH1, "TH1", typed_answer), target) << "TH1 answer " << typed_answer;
  }
}

}  // namespace
}  // namespace glx::test
