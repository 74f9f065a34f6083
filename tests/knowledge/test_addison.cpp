// The Addison's-disease consultation run through the engine: every conclusion as a whole
// screen, the two hyperpigmentation branches after the first conclusion, the screens that
// later nodes only partly overwrite, and the ways back to the menu.
#include <gtest/gtest.h>

#include "tests/knowledge/walk.h"

namespace glx::test {
namespace {

// The title row of the section, handed to both kinds of screen check below, so the case tables
// list only what stands beneath it.
const std::string kBanner = rule_with(" ДИАГНОСТИКА АДДИСОНОВОЙ Б-НИ ", 25);
// Row, column and text, both counted from 1. This header stays up along the whole branch without
// hyperpigmentation, from AD8 on, so its conclusions and its questions share one constant.
const Placed kNoPigment{3, 18, "(артериал. гипотония + отс. гиперпигментации)"};
// The header over the questions that follow AD13. AD18 and AD25 end under it too, while the other
// conclusions after AD13 stand under longer headers of their own.
const Placed kPigment{3, 31, "(гиперпигментация)"};
// AD13's question. AD5, AD6 and AD7 all run on into AD13, so it appears under three different
// conclusions, each time at row 22, column 2, with its answer line on row 23.
const std::string kSkinQuestion =
    "Изменения состояния кожи (дерматит,плотный отек,гиперкератоз) есть ?";

// A run to a conclusion that ends the consultation, and the nodes it runs after AD1.
struct Ending {
  // The first Enter leaves the title screen and "4", Enter picks this section; after that comes
  // one answer, ended by Enter, for each question. Nodes that ask nothing take no key, so a walk
  // can be longer than its answers.
  const char* keys;  // from the title screen
  // Ends in "FINISH" with the concluding node just before it. The test reads that node as
  // end()[-2], so a walk needs at least two entries.
  std::vector<NodeId> walk;
  // What the last screen holds besides the banner and the footer, so text left standing from an
  // earlier node has to be listed here as well.
  std::vector<Placed> body;
};

// Plays each route from the title screen to its end and checks both the nodes run and the screen
// left behind. Only the last screen is seen: the conclusions of AD5, AD6 and AD7, which lead on to
// further questions, are checked in the next test.
TEST(Addison, EveryFinalConclusionStandsAboveTheFooterOnItsOwnScreen) {
  // For example "\r4\r1\r2\r1\r": answer 1 at AD1 leads to AD2, 2 there to AD8, and 1 there to
  // AD9, which concludes and goes to FINISH. In the case of Enter alone, six answers give eight
  // nodes, since AD5 goes on to AD13 and AD15 to FINISH without an answer.
  const Ending cases[] = {
      {"\r4\r1\r2\r1\r", {"AD2", "AD8", "AD9", "FINISH"}, {kNoPigment, {12, 30, "ЭТО ГИПОПИТУИТАРИЗМ"}}},
      // AD11 stays on AD8's screen: its header, the note over the erased candidates
      {"\r4\r1\r2\r2\r1\r",
       {"AD2", "AD8", "AD10", "AD11", "FINISH"},
       {kNoPigment,
        {6, 29, "ЭТО ВТОРИЧНАЯ ГИПОТОНИЯ"},
        {8, 1, "(необход. уточнить функцию коры надпочечников (вторичная гипотония может быть"},
        {9, 1, "обусловлена наруш. метаболизма кортикостероидов при патологии внутр. органов,"},
        {10, 1, "например печени или вторич. уменьш. секреции кортикостероидов). В любом слу-"},
        {11, 1, "чае симптоматич. гиперкортицизм отлич. по клинике и генезу от аддисон. б-ни)"}}},
      {"\r4\r1\r2\r2\r2\r",
       {"AD2", "AD8", "AD10", "AD12", "FINISH"},
       {kNoPigment,
        {11, 24, "ЭТО НЕЙРОЦИРКУЛЯТОРНАЯ ГИПОТОНИЯ"},
        {13, 7, "(Нейроциркуляторная гипотония устанавл. при достоверном исключении"},
        {14, 1, "          висцеральной патологии и гипофункции коры надпочечников)"}}},
      // Enter alone counts as yes throughout
      {"\r4\r\r\r\r\r\r\r",
       {"AD2", "AD3", "AD4", "AD5", "AD13", "AD14", "AD15", "FINISH"},
       {{3, 22, "(гиперпигментация + диарея,деменция)"}, {12, 35, "ЭТО ПЕЛАГРА"}}},
      {"\r4\r1\r1\r1\r2\r1\r2\r1\r",
       {"AD2", "AD3", "AD4", "AD6", "AD13", "AD14", "AD16", "AD17", "FINISH"},
       {{3, 26, "(гиперпигментация + с. Рейно)"}, {12, 32, "ЭТО СКЛЕРОДЕРМИЯ"}}},
      // AD18 stays on AD14's screen and keeps its header
      {"\r4\r1\r1\r2\r1\r2\r2\r",
       {"AD2", "AD3", "AD7", "AD13", "AD14", "AD16", "AD18", "FINISH"},
       {kPigment,
        {11, 26, "Н.В. ЭТО ACANTHOSIS NIGRICANS"},
        {13, 22, "(наличие папиломатоза,гиперкератоза)"}}},
      {"\r4\r1\r1\r2\r2\r1\r",
       {"AD2", "AD3", "AD7", "AD13", "AD19", "AD20", "FINISH"},
       {{3, 17, "(гиперпигментация + гиперглик.,увелич. печени)"},
        {11, 32, "ЭТО ГЕМОХРОМАТОЗ"},
        {13, 18, "(определить сывороточное железо,биопсия кожи)"}}},
      {"\r4\r1\r1\r1\r2\r2\r2\r1\r",
       {"AD2", "AD3", "AD4", "AD6", "AD13", "AD19", "AD21", "AD22", "FINISH"},
       {{3, 24, "(гиперпигментация + тиреотоксикоз)"}, {12, 26, "ЭТО ДИФФУЗНЫЙ ТОКСИЧЕСКИЙ ЗОБ"}}},
      {"\r4\r1\r1\r2\r2\r2\r2\r1\r",
       {"AD2", "AD3", "AD7", "AD13", "AD19", "AD21", "AD23", "AD24", "FINISH"},
       {{3, 22, "(гиперпигментация + контакт металлов)"},
        {11, 23, "Н.В. ЭТО ОТРАВЛЕНИЕ ТЯЖ. МЕТАЛЛАМИ"},
        {13, 19, "(уточнить клинику,лабораторная диагностика)"}}},
      // two conclusions in one consultation: sun tan first, then Addison's disease
      {"\r4\r1\r1\r1\r1\r2\r2\r2\r2\r",
       {"AD2", "AD3", "AD4", "AD5", "AD13", "AD19", "AD21", "AD23", "AD25", "FINISH"},
       {kPigment,
        {6, 29, "ЭТО АДДИСОНОВА БОЛЕЗНЬ"},
        {8, 15, "(1- опред. мочевая экскр. 17-ОКС (резко сниж. или N)"},
        {9, 1, "2-содержание в крови 17-ОКС (резко сниж.)"},
        {10, 1, "3-после нагрузки АКТГ или синактеном экскр. 17-ОКС,17-КС не меняется"},
        {11, 1, "4-ТТГ-плоская сахарная кривая"},
        {12, 1, "5-резко сниж. в крови и моче минералокортик. и кортикостероидов"},
        {13, 1, "6-экскр. 17-КС снижена"},
        {14, 1, "7-экскр. осн. фракций 17-КС снижена)"}}},
  };
  for (const Ending& c : cases) {
    // A new driver for each case, so that no text or visited node carries over from the case
    // before.
    Driver s;
    // A run that stops for any other reason has no final screen worth comparing. ASSERT leaves the
    // whole test here, so the cases after a failing one are not run.
    ASSERT_EQ(s.run_program(c.keys), Driver::kOutOfKeys) << shown(c.keys);
    EXPECT_EQ(walk_after_opening(s), c.walk) << shown(c.keys);
    // The concluding node, such as AD9 in the first case, is passed as the label of the case.
    expect_finished_screen(s, kBanner, c.body, c.walk.end()[-2]);
  }
}

// Stops each run in the middle of the consultation, where the keys end at a question, and checks
// what the nodes so far have left on the screen together with the place where the answer will be
// typed.
TEST(Addison, ScreensWaitingForTheNextAnswer) {
  // The two numbers closing a case are the row and column of the cursor, just past the prompt.
  // "(1-да, 2-нет, ENTER)? " is 22 characters from column 1, which gives 23; AD4's question is 72
  // characters from column 2, which gives 74. A reworded prompt therefore needs its column worked
  // out again.
  const Waiting cases[] = {
      // sun tan and both Addison conclusions are not the end: the skin question follows
      // below them without a key wait
      {"sun tan, then the skin question",
       "\r4\r1\r1\r1\r1\r",
       {{3, 8, "(артер. гипотон. + N экскр. кортикостер. + N функц. резервы надпоч.)"},
        {12, 30, "ЭТО СОЛНЕЧНЫЙ ЗАГАР"},
        {22, 2, kSkinQuestion},
        {23, 1, "(1-да, 2-нет, ENTER)? "}},
       23, 23},
      {"Addison's disease without reserves, then the skin question",
       "\r4\r1\r1\r1\r2\r",
       {{3, 6, "(артер. гипотон. + N экскр. кортикостер. + отс. функц. резервов надпоч.)"},
        {12, 29, "ЭТО АДДИСОНОВА БОЛЕЗНЬ"},
        {22, 2, kSkinQuestion},
        {23, 1, "(1-да, 2-нет, ENTER)? "}},
       23, 23},
      {"Addison's disease by low excretion, then the skin question",
       "\r4\r1\r1\r2\r",
       {{3, 15, "(артериальн. гипотония + сниж. экскр. кортикостер.)"},
        {12, 29, "ЭТО АДДИСОНОВА БОЛЕЗНЬ"},
        {22, 2, kSkinQuestion},
        {23, 1, "(1-да, 2-нет, ENTER)? "}},
       23, 23},
      // AD4 keeps AD3's candidates; its header and question cover AD3's whole
      {"reserves question over the excretion screen",
       "\r4\r1\r1\r1\r",
       {{3, 18, "(артериальн. гипотония + N экскр. кортикостер.)"},
        {6, 1, "1- Аддисонова болезнь"},
        {8, 1, "2- Солнечный загар"},
        {22, 2, "Функциональные резервы коры надпочечников ?(1-норм.,2-отсутств.,ENTER)? "}},
       22, 74},
      {"changed skin: three candidates",
       "\r4\r1\r1\r2\r1\r",
       {kPigment,
        {6, 1, "1- Склеродермия"},
        {8, 1, "2- Acanthosis nigricans"},
        {10, 1, "3- Пелагра"},
        {22, 2, "Диарея,деменция есть ?(1-да,2-нет,ENTER)? "}},
       22, 44},
      {"no diarrhoea: pellagra erased, the longer question covers the shorter",
       "\r4\r1\r1\r2\r1\r2\r",
       {kPigment,
        {6, 1, "1- Склеродермия"},
        {8, 1, "2- Acanthosis nigricans"},
        {22, 2, "Синдром Рейно,висцеральные поражения есть ?(1-да,2-нет,ENTER)? "}},
       22, 65},
      {"unchanged skin: four candidates",
       "\r4\r1\r1\r2\r2\r",
       {kPigment,
        {6, 1, "1- Отравление металлами"},
        {8, 1, "2- Аддисонова б-нь"},
        {10, 1, "3- Пигментная форма Дифф. токси. зоба"},
        {12, 1, "4- Гемохроматоз"},
        {22, 2, "Гипергликемия,увеличение печени есть ?(1-да,2-нет,ENTER)? "}},
       22, 60},
      {"haemochromatosis and the goitre ruled out",
       "\r4\r1\r1\r2\r2\r2\r2\r",
       {kPigment,
        {6, 1, "1- Отравление металлами"},
        {8, 1, "2- Аддисонова б-нь"},
        {22, 2, "Анамнез:лечение солями тяжелых металлов,бытовой или производств. контакт с "},
        {23, 1, "металлами есть ?(1-да,2-нет,ENTER)? "}},
       23, 37},
      {"no hyperpigmentation: three candidates, the question on two rows",
       "\r4\r1\r2\r",
       {kNoPigment,
        {8, 1, "1- Нейроциркуляторная гипотония"},
        {10, 1, "2- Вторичная гипотония при заболев. внутрених органов (tbc,рак,анемия и др.)"},
        {12, 1, "3- Гипопитуитаризм"},
        {22, 2, "Клинико-лабораторные признаки недостаточности периферич. эндокриных желез"},
        {23, 1, "есть ?(1-да, 2-нет, ENTER)? "}},
       23, 29},
      // AD10's question, padded to 76 characters, covers AD8's; its answer line covers the
      // "2" typed on row 23
      {"hypopituitarism ruled out",
       "\r4\r1\r2\r2\r",
       {kNoPigment,
        {8, 1, "1- Нейроциркуляторная гипотония"},
        {10, 1, "2- Вторичная гипотония при заболев. внутрених органов (tbc,рак,анемия и др.)"},
        {22, 2, "Анамнестические и клинические данные о патологии внутр. органов,"},
        {23, 1, "сопровождающиеся гипотонией есть ?(1-да,2-нет,ENTER)? "}},
       23, 55},
  };
  for (const Waiting& c : cases) check_waiting(c, kBanner);
}

// Compares full 80-column rows, padding included, so that leftovers of an earlier prompt or answer
// show up as a difference.
TEST(Addison, FirstQuestionRowsAndTheRedrawOnNo) {
  const std::string first = "Артериальная гипотония есть ?(1-да,2-нет,ENTER)? ";
  const std::string second = "Гиперпигментация есть ?(1-да,2-нет,ENTER)? ";
  // AD2's 51 blanks cover AD1's prompt and two typed characters; the rest stays
  Driver typed_long;
  // AD1's prompt is 49 characters from column 2, so typing starts in column 51 and "1abcdef" fills
  // columns 51 to 57. AD2's blanks run from column 2 to 52 and remove only "1a".
  typed_long.run_program("\r4\r1abcdef\r");
  EXPECT_EQ(typed_long.visited().back(), "AD2");
  // One blank and the 43 characters of the prompt reach column 44, eight blanks reach 52, "bcdef"
  // stands in 53 to 57, and 23 blanks fill the row to 80.
  EXPECT_EQ(typed_long.row(22), " " + second + std::string(8, ' ') + "bcdef" + std::string(23, ' '));

  // "no" redraws the whole first screen each time, with nothing left of the answer
  Driver twice;
  twice.run_program("\r4\r2\r2\r");
  // The walk leaves out the first AD1, so the two entries are the two redraws, one for each "no".
  EXPECT_EQ(walk_after_opening(twice), (std::vector<NodeId>{"AD1", "AD1"}));
  // 1 + 49 + 30 makes the full 80 columns: neither "2" is left after the prompt.
  EXPECT_EQ(twice.row(22), " " + first + std::string(30, ' '));
  EXPECT_EQ(twice.row(10), "Важнейшими симптомами являются гиперпигментация и артериальная гипотония" +
                               std::string(8, ' '));
  // The cursor is back just past the prompt, 2 + 49, ready for the answer to be typed in the same
  // place.
  EXPECT_EQ(twice.screen().col(), 51);
}

// Checks routes only, not screens: 3 is tried at the questions of both branches in turn, then
// numbers and words that are not among the offered answers.
TEST(Addison, AnswerThreeLeavesForTheMenuAndOtherAnswersFollowTheFirstValue) {
  // An answer is rounded before it is matched, so 3.5 becomes 4 and does not leave for the menu;
  // like 4, it follows the branch of answer 1. In the run of 4, -1, abc and 9, each goes the way
  // of 1: AD2, AD3, AD4, then AD5, which runs on to AD13.
  const std::pair<const char*, std::vector<NodeId>> cases[] = {
      {"\r4\r3\r", {"MENU"}},
      {"\r4\r1\r3\r", {"AD2", "MENU"}},
      {"\r4\r1\r1\r3\r", {"AD2", "AD3", "MENU"}},
      {"\r4\r1\r1\r1\r3\r", {"AD2", "AD3", "AD4", "MENU"}},
      {"\r4\r1\r2\r3\r", {"AD2", "AD8", "MENU"}},
      {"\r4\r1\r2\r2\r3\r", {"AD2", "AD8", "AD10", "MENU"}},
      {"\r4\r1\r1\r2\r3\r", {"AD2", "AD3", "AD7", "AD13", "MENU"}},
      {"\r4\r1\r1\r2\r1\r3\r", {"AD2", "AD3", "AD7", "AD13", "AD14", "MENU"}},
      {"\r4\r1\r1\r2\r1\r2\r3\r", {"AD2", "AD3", "AD7", "AD13", "AD14", "AD16", "MENU"}},
      {"\r4\r1\r1\r2\r2\r3\r", {"AD2", "AD3", "AD7", "AD13", "AD19", "MENU"}},
      {"\r4\r1\r1\r2\r2\r2\r3\r", {"AD2", "AD3", "AD7", "AD13", "AD19", "AD21", "MENU"}},
      {"\r4\r1\r1\r2\r2\r2\r2\r3\r",
       {"AD2", "AD3", "AD7", "AD13", "AD19", "AD21", "AD23", "MENU"}},
      // rounding half to even: 2.5 is 2, 3.5 is 4
      {"\r4\r1\r2.5\r", {"AD2", "AD8"}},
      {"\r4\r1\r3.5\r", {"AD2", "AD3"}},
      {"\r4\r4\r-1\rabc\r9\r", {"AD2", "AD3", "AD4", "AD5", "AD13"}},
      {"\r4\r1\r2\r0\r", {"AD2", "AD8", "AD9", "FINISH"}},
      {"\r4\r1\r2\r2\rx\r", {"AD2", "AD8", "AD10", "AD11", "FINISH"}},
  };
  // These are EXPECTs, so one wrong route does not hide the results of the others; the keys in the
  // message tell which case failed.
  for (const auto& [keys, expected] : cases) {
    EXPECT_EQ(walk_after_opening(keys), expected) << shown(keys);
  }
}

}  // namespace
}  // namespace glx::test
