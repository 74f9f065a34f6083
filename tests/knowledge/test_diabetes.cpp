// The diabetes consultation walked through the whole program: every conclusion screen, the
// questions that stand under whatever the screen held, and where each answer leads. The
// expected screens are written from the node texts and the cursor rules, cell by cell.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/knowledge/walk.h"

namespace glx::test {
namespace {

// The expected texts below leave the banner out; check() and the conclusion sweep hand it to the
// walk helpers separately, so the section title is kept in this one place.
const std::string kBanner = rule_with(" ДИАГНОСТИКА САХАРНОГО ДИАБЕТА ", 25);

// Headers sit on row 3, and a Placed gives row, column and text in that order. The texts must
// match the screen character for character, odd spacing included.
const Placed kObese{3, 18, "(Стойкое повышение сахара крови + ожирение)"};
// DM11 writes this header over kObese without clearing the row first. Both start at column 18 and
// this one is three characters longer, so no tail of the old header is left. The double space
// before the third-last word counts towards that length.
const Placed kLean{3, 18, "(Стойкое повышение сахара крови  без ожирения)"};
const Placed kLowNormal{3, 12, "(полиурия(жажда) + низкая плотн. мочи + норм. сахар крови)"};
// DM36 and DM37 share this header, but DM34 writes the word for density in full, so its entry
// carries its own text. Replacing that text with this constant would make the DM34 check fail.
const Placed kHighRaised{3, 8, "(полиурия(жажда) + высокая(норм.) плотн. мочи + повыш. сахар крови)"};
const Placed kHighNormal{3, 8, "(полиурия(жажда) + высокая(норм.) плотн. мочи + норм. сахар крови)"};

// Answers from the title screen to a question: Enter at the title, 1 in the menu, then one
// line per question.
const std::string kAtDM2 = "\r1\r";
// Each constant adds one answer to an earlier one, so a changed prefix moves every route built on
// it. kAtDM8, for instance, expands to "\r1\r2\r1\r1\r2\r". Initialisation within a file runs from
// top to bottom, so a constant has to stand below the one it extends.
const std::string kAtDM4 = kAtDM2 + "2\r";
const std::string kAtDM5 = kAtDM4 + "1\r";
const std::string kAtDM6 = kAtDM5 + "1\r";
const std::string kAtDM8 = kAtDM6 + "2\r";
const std::string kAtDM11 = kAtDM5 + "2\r";
const std::string kAtDM13 = kAtDM11 + "2\r";
const std::string kAtDM15 = kAtDM13 + "2\r";
// This is the short way to DM18, straight from DM4 with answer 2, so the screening list is still
// on screen. The other way runs through DM17 and leaves that conclusion there instead.
const std::string kAtDM18 = kAtDM4 + "2\r";
const std::string kAtDM19 = kAtDM18 + "1\r";
// Answer 2 at DM18 passes over DM19 and DM20, which is why the screen at this point still shows
// the screening list and not the glucosuria choices.
const std::string kAtDM21 = kAtDM18 + "2\r";
const std::string kAtDM22 = kAtDM21 + "1\r";
const std::string kAtDM23 = kAtDM22 + "1\r";
const std::string kAtDM25 = kAtDM23 + "2\r";
const std::string kAtDM27 = kAtDM25 + "2\r";
const std::string kAtDM29 = kAtDM27 + "2\r";
// DM22 splits the polyuria branch: answer 1 leads to DM23 and the conclusions headed by low urine
// density, answer 2 leads here and to those headed by high or normal density.
const std::string kAtDM32 = kAtDM22 + "2\r";
const std::string kAtDM33 = kAtDM32 + "1\r";
const std::string kAtDM35 = kAtDM33 + "2\r";
const std::string kAtDM38 = kAtDM32 + "2\r";

// DM1 draws this list and goes straight on to the DM2 question. It fills rows 6 to 17 and the
// questions use rows 22 and 23, so it is still expected whole at DM4, DM18 and DM21. Row 17
// continues item 8.
const std::vector<Placed> kScreeningList{
    {6, 18, "У кого следует активно искать сахарный диабет"},
    {9, 1, "1- При гнойничковых заболеваниях (частые фурункулы)"},
    {10, 1, "2- Упорная плохо лечащаяся экзема"},
    {11, 1, "3- При плохом заживлении ран"},
    {12, 1, "4- При влагалищном зуде"},
    {13, 1, "5- При поражении глаз:двухсторонняя катаракта"},
    {14, 1, "6- При пораж. нервной сист.-стойкие невриты,радикулиты"},
    {15, 1, "7- При рецидивирующих стоматитах,парадонтозе,гингивитах,кариесе"},
    {16, 1, "8- При сниж. либидо и потенции у мужчин,рожд. крупных плодов,наруш. менстр."},
    {17, 1, "цикла,многоводии,эмбриопатиях у женщин"},
};
// DM3 shows this after answer 1 at DM2, and the DM4 question follows under it. The screening list
// reached row 17 while this one stops at row 14, so the expected screen also requires the old rows
// 15 to 17 to be gone. Row 11 continues item 5, and the double space in row 10 is part of the
// text.
const std::vector<Placed> kToleranceCauses{
    {3, 18, "(наруш. ТТГ или периодич. повш.сахара крови)"},
    {6, 1, "1- Дифф. токсич. зоб,с-м Иценко-Кушинга,акромегалия,феохромоцитома"},
    {7, 1, "2- Прием пищи перед исследованием"},
    {8, 1, "3- Инфекция и лихорадочные состояния"},
    {9, 1, "4- Заболевания ж-к тракта (хр. энтероколит,демпинг-синдром,заболевания печени)"},
    {10, 1, "5- Органические поражение ЦНС (ХНМК,опухоли гол.  мозга,воспалит. измен."},
    {11, 1, "в диэнцефальной области)"},
    {12, 1, "6- Выраженые функц. растройства нервной деятельности"},
    {13, 1, "7- Злокачественные новообразования"},
    {14, 1, "8- Болезни поджелудочной железы (хр. панкреатит и др.)"},
};
// These are the choices of DM19. They stay up when answer 1 goes back to DM4 or answer 2 to DM2,
// so the same list is expected under three different questions.
const std::vector<Placed> kGlucosuria{
    {3, 32, "(Глюкозурия)"},
    {6, 28, "Уровень сахара крови"},
    {9, 1, "1 - Повышен постоянно"},
    {11, 1, "2 - Повышен периодически"},
    {13, 1, "3 - Нормальный"},
};
// DM20 shows this list and asks nothing itself; the walk goes on to DM21, whose question stands
// under it.
const std::vector<Placed> kNormalSugarGlucosuria{
    {3, 24, "(глюкозурия + норм. сахар крови)"},
    {6, 1, "1- Глюкозурия беременных (отс. глюкозурии до беремености)"},
    {8, 1, "2- Глюкозурия при заболев. почек (пиелонефр.,гломерулонефр.)"},
    {10, 1, "3- Глюкозурия при отравл. цианидами (гипотония,судороги,кома,анамнез)"},
    {12, 1, "4- Почечный диабет (исслед. алгоритм полиурию,генетич. анамнез)"},
    {14, 1, "5- Псевдоглюкозурия при приеме камфоры,морфина,салиц. к-ты,ревеня,хлороформа"},
    {16, 1, "6- Прием фруктозы,галактозы,пентозы"},
};

// The prompts of the questions that later screens are checked under.
const Placed kAskDM2Top{22, 2, "Изменения ТТГ или  периодич. повыш. сахара крови"};
// A question on two rows is split in two: its row 22 half goes among the expected texts and its
// row 23 half is given as the prompt. The DM13 and DM15 questions are handled the same way.
const Placed kAskDM2{23, 1, "без признаков сахарного диабета надо ?(1-да,2-нет,ENTER)"};
const Placed kAskDM4{22, 2, "Стойкое повышение уровня сахара крови надо ? (1-да,2-нет,ENTER)"};
const Placed kAskDM11{22, 2, "Гиперпигментация кожи,цирроз печени есть ?(1-да,2-нет,ENTER)"};
const Placed kAskDM13Top{22, 2, "Изменение внешних черт лица,увеличение кистей и стоп,"};
const Placed kAskDM13{23, 1, "нередко - опухоль гипофиза (1-да,2-нет,ENTER)"};
const Placed kAskDM15Top{22, 2, "Тахикардия,снижение веса,повышение основного обмена (иодна-"};
const Placed kAskDM15{23, 1, "копительной способности щитов. железы ) есть ? (1-да,2-нет,ENTER)"};
// Used both as a prompt in the walks and as the question that follows DM17 in the conclusion
// table, so a change of wording reaches both checks.
const Placed kAskDM18{22, 2, "Глюкозурия надо ? (1-да,2-нет,ENTER)"};
const Placed kAskDM19{22, 2, "Нажмите соотв. цифру и введите ENTER"};
const Placed kAskDM21{22, 2, "Полиурия (жажда) надо (1-да,2-нет,ENTER)"};

void check(const Walk& w) { check_walk(w, kBanner); }

// With one-character answers every conclusion screen holds the banner, the header, the
// conclusion and its lines, and the footer, whichever way it was reached: the candidate
// lists, the heading and the question rows are all blanked or cleared by a banner.
const std::vector<Conclusion>& conclusions() {
  // Each entry holds the conclusion's node, the node that comes after it, the texts on screen and
  // the question that follows, left empty where the consultation finishes. The list is built on
  // the first call and lives until the program ends, so references into it stay valid.
  static const std::vector<Conclusion> all{
      {"DM7", "FINISH",
       {kObese,
        {11, 30, "ЭТО СТЕРОИДНЫЙ ДИАБЕТ"},
        {13, 1, "     (Должно быть заболевание по поводу которого принимались глюкокортикоиды,"},
        {14, 1, "     отс. кетоза,исчезновение признаков диабета после отмены препарата)"}},
       {}},
      {"DM9", "FINISH", {kObese, {12, 18, "ЭТО Б-НЬ ИЦЕНКО-КУШИНГА ИЛИ СИНДРОМ КУШИНГА"}}, {}},
      {"DM10", "FINISH", {kObese, {12, 28, "ЭТО Н. В. САХАРНЫЙ ДИАБЕТ"}}, {}},
      {"DM12", "FINISH",
       {kLean,
        {11, 28, "ЭТО ГЕМОХРОМАТОЗ"},
        {13, 12, "Необходимо исследовать сывороточное железо (повышеное)"}},
       {}},
      {"DM14", "FINISH",
       {kLean, {11, 33, "ЭТО АКРОМЕГАЛИЯ"}, {13, 16, "(Надо сделать снимки костей,гипофиза и опред. СТГ.)"}},
       {}},
      {"DM16", "FINISH", {kLean, {11, 26, "ЭТО ДИФФУЗНЫЙ ТОКСИЧЕСКИЙ ЗОБ"}}, {}},
      // DM17 ends nothing: the glucosuria topic question follows under the conclusion.
      {"DM17", "DM18", {kLean, {12, 31, "ЭТО САХАРНЫЙ ДИАБЕТ"}}, kAskDM18},
      {"DM24", "FINISH",
       {{3, 12, "(полиурия(жажда) + низкая плотн. мочи + повыш. сахар крови)"},
        {11, 12, "ЭТО ДИАБЕТИЧЕСКИЙ НЕФРОСКЛЕРОЗ (есть патолог. измен. в моче)"},
        {13, 1, "(Уточнить анамнез,дополнит. исслед. подтвердить микроангиопатию др. локализ.)"}},
       {}},
      {"DM26", "FINISH",
       {kLowNormal,
        {11, 26, "ЭТО ЗАБОЛЕВАНИЕ ПОЧЕК С ХПН"},
        {13, 4, "(Есть патолог. измен. в моче,уровень креатинина и мочевины крови повыш.)"}},
       {}},
      {"DM28", "FINISH",
       {kLowNormal,
        {11, 24, "ЭТО ПЕРВИЧНЫЙ ГИПЕРАЛЬДОСТЕРОНИЗМ"},
        {13, 5, "(-уточнить лабораторные данные (щелочная реакция мочи,гиперкалемический"},
        {14, 1, "алкалоз,повыш. содержание альдостерона крови)"},
        {15, 1, "-проба с верошпироном"},
        {16, 1, "-провести пневмосупраренографию,УЗИ орг. брюшн. полости)"}},
       {}},
      {"DM30", "FINISH",
       {kLowNormal,
        {11, 31, "ЭТО ГИПЕРПАРАТИРЕОЗ"},
        {13, 19, "(-исследовать щелочную фосфатазу (повышена)"},
        {14, 1, "-провести пробы Сулковича (положительная),с преднизолоном (отс. сниж."},
        {15, 1, "кальция крови))"}},
       {}},
      {"DM31", "FINISH",
       {kLowNormal,
        {11, 28, "ЭТО НЕСАХАРНЫЙ ДИАБЕТ"},
        {13, 10, "(-сделать функциональные пробы с лишением воды и питуитрином)"}},
       {}},
      {"DM34", "FINISH",
       {{3, 8, "(полиурия(жажда) + высокая(норм.) плотность мочи + повыш. сахар крови)"},
        {12, 32, "ЭТО ГЕМОХРОМАТОЗ"}},
       {}},
      {"DM36", "FINISH",
       {kHighRaised,
        {11, 22, "ЭТО СИМПТОМНЫЙ КОНТРИНСУЛЯРНЫЙ ДИАБЕТ"},
        {13, 17, "(см. раздел б-нь и синдром Иценко-Кушинга и ДТЗ)"}},
       {}},
      {"DM37", "FINISH", {kHighRaised, {12, 31, "ЭТО САХАРНЫЙ ДИАБЕТ"}}, {}},
      {"DM39", "FINISH", {kHighNormal, {12, 31, "ЭТО ПОЧЕЧНЫЙ ДИАБЕТ"}}, {}},
      {"DM40", "FINISH",
       {kHighNormal,
        {11, 25, "ЭТО НЕРВНАЯ ПОЛИДИПСИЯ-ПОЛИУРИЯ"},
        {13, 19, "(провести пробу с сухоедением (нормальная)"}},
       {}},
  };
  return all;
}

const Conclusion& conclusion(const NodeId& node) { return find_conclusion(conclusions(), node); }

TEST(Diabetes, EveryConclusionIsReachedAndStandsOnItsOwnScreen) {
  // The table holds no keys, only expected screens, so the routes to the conclusions have to come
  // from the helper.
  check_every_conclusion("DM", conclusions(), kBanner);
}

TEST(Diabetes, AConclusionScreenIsTheSameWhicheverWayItIsReached) {
  // Each route is checked against the same table entry as in the sweep, so a leftover from a
  // longer way shows up as a difference. In the first one, Enter at DM2 passes through DM3 to DM4,
  // and three more lead through DM5 and DM6 to DM7.
  const std::tuple<const char*, std::string, NodeId> ways[] = {
      {"through the tolerance list, Enter alone", "\r1\r\r\r\r\r", "DM7"},
      {"through glucosuria", kAtDM19 + "1\r1\r1\r1\r", "DM7"},
      {"Enter alone", "\r1\r\r\r\r2\r\r", "DM9"},
      {"Enter alone", "\r1\r\r\r2\r\r", "DM12"},
      {"through glucosuria, Enter alone", kAtDM19 + "3\r\r\r2\r2\r\r", "DM28"},
  };
  // Two of the ways have the same name, so the node is put in front to tell their failures apart.
  for (const auto& [name, keys, node] : ways) check(walk_to(conclusion(node), keys, node + " " + name));
  // A longer answer outlasts the blanks: typed from column 77, DM9's blank ends at 77 and the
  // footer at 78, so the third character stays in column 79.
  Walk longer = walk_to(conclusion("DM9"), kAtDM8 + "1xy\r", "DM9 after a three-character answer");
  // The 1 lands in column 77, x in 78 and y in 79, and the blank and the footer cover the first
  // two. How the program reads "1xy" does not matter for the route, because DM8 sends both 1 and
  // unrecognised answers to DM9.
  longer.texts.push_back({22, 79, "y"});
  check(longer);
}

// Nodes without a banner write over the screen they find; their blanks clear exactly the
// earlier question, so each question stands alone under the list or conclusion above it.
TEST(Diabetes, QuestionsStandUnderWhatTheScreenHeld) {
  // The four candidates still open at DM11, on every second row from 9 to 15. Each answer 2 from
  // here on strikes out the one just asked about.
  const std::vector<Placed> kLeanFour{kLean,
                                      {9, 1, "1- Сахарный диабет"},
                                      {11, 1, "2- Акромегалия"},
                                      {13, 1, "3- Гемохроматоз"},
                                      {15, 1, "4- Дифф. токсич. зоб"}};
  // Answer 2 at DM11 has ruled out haemochromatosis, so the goitre moves up from row 15 to row 13
  // and row 15 has to be empty.
  const std::vector<Placed> kLeanThree{kLean,
                                       {9, 1, "1- Сахарный диабет"},
                                       {11, 1, "2- Акромегалия"},
                                       {13, 1, "3- Дифф. токсич. зоб"},
                                       kAskDM13Top};
  // Answer 2 at DM13 has ruled out acromegaly as well, and the goitre now stands on row 11. One
  // more 2, at DM15, leaves only diabetes mellitus, which is what DM17 concludes.
  const std::vector<Placed> kLeanTwo{kLean,
                                     {9, 1, "1- Сахарный диабет"},
                                     {11, 1, "2- Дифф. токсич. зоб"},
                                     kAskDM15Top};
  const std::vector<Placed> kDM1 = with(kScreeningList, {kAskDM2Top});
  // A walk gives its name, the keys, the nodes it must end with, the texts and the prompt. The
  // nodes are just the tail of the path: kAtDM4 lists DM2 and DM4, although the menu and DM1 came
  // before them.
  const Walk walks[] = {
      {"DM1 from menu answer 1", "\r1\r", {"MENU", "DM1", "DM2"}, kDM1, kAskDM2},
      {"DM1 from menu answer 0", "\r0\r", {"MENU", "DM1", "DM2"}, kDM1, kAskDM2},
      {"DM1 from menu answer 10", "\r10\r", {"MENU", "DM1", "DM2"}, kDM1, kAskDM2},
      {"DM1 from an empty menu answer", "\r\r", {"MENU", "DM1", "DM2"}, kDM1, kAskDM2},
      {"DM1 from menu answer abc", "\rabc\r", {"MENU", "DM1", "DM2"}, kDM1, kAskDM2},
      {"DM1 from menu answer -7", "\r-7\r", {"MENU", "DM1", "DM2"}, kDM1, kAskDM2},
      {"DM1 from the Cushing section", "\r5\r4\r", {"IC1", "DM1", "DM2"}, kDM1, kAskDM2},
      {"DM4 under the screening list", kAtDM4, {"DM2", "DM4"}, kScreeningList, kAskDM4},
      {"DM4 under the tolerance causes", kAtDM2 + "1\r", {"DM2", "DM3", "DM4"}, kToleranceCauses, kAskDM4},
      {"DM18 under the screening list", kAtDM18, {"DM4", "DM18"}, kScreeningList, kAskDM18},
      {"DM21 under the screening list", kAtDM21, {"DM18", "DM21"}, kScreeningList, kAskDM21},
      {"DM4 under the glucosuria choices", kAtDM19 + "1\r", {"DM19", "DM4"}, kGlucosuria, kAskDM4},
      {"DM2 under the glucosuria choices", kAtDM19 + "2\r", {"DM19", "DM2"},
       with(kGlucosuria, {kAskDM2Top}), kAskDM2},
      {"DM19 afresh on a second pass", kAtDM19 + "1\r2\r1\r", {"DM19", "DM4", "DM18", "DM19"},
       kGlucosuria, kAskDM19},
      {"DM21 under the normal-sugar glucosuria list", kAtDM19 + "3\r", {"DM19", "DM20", "DM21"},
       kNormalSugarGlucosuria, kAskDM21},
      // DM11's header covers DM5's, its candidates go into rows DM5 left empty.
      {"DM11 over DM5's screen", kAtDM11, {"DM5", "DM11"}, kLeanFour, kAskDM11},
      {"DM13 moves the goitre to third place", kAtDM13, {"DM11", "DM13"}, kLeanThree, kAskDM13},
      {"DM15 moves the goitre to second place", kAtDM15, {"DM13", "DM15"}, kLeanTwo, kAskDM15},
      {"DM21 under DM17's conclusion", kAtDM15 + "2\r2\r", {"DM17", "DM18", "DM21"},
       {kLean, {12, 31, "ЭТО САХАРНЫЙ ДИАБЕТ"}}, kAskDM21},
  };
  for (const Walk& w : walks) check(w);
}

// The answer table: where 1, 2, 3 and 4 lead at each question, and where every other
// answer (Enter alone, 0, text, negatives, numbers beyond the list) does.

TEST(Diabetes, EveryAnswerLeadsWhereTheAnswerTableSays) {
  // The columns after the keys are the targets of 1, 2, 3 and 4, then of any other answer. In
  // every row but DM19's, 3 leads to the menu, and 4 counts as any other answer and goes where 1
  // goes. DM19 has three real choices, so its menu answer is 4 and its fallback is the third
  // choice, DM20. A target is the next node even if it asks nothing, as with DM3.
  const Question questions[] = {
      {"DM2", kAtDM2, "DM3", "DM4", "MENU", "DM3", "DM3"},
      {"DM4", kAtDM4, "DM5", "DM18", "MENU", "DM5", "DM5"},
      {"DM5", kAtDM5, "DM6", "DM11", "MENU", "DM6", "DM6"},
      {"DM6", kAtDM6, "DM7", "DM8", "MENU", "DM7", "DM7"},
      {"DM8", kAtDM8, "DM9", "DM10", "MENU", "DM9", "DM9"},
      {"DM11", kAtDM11, "DM12", "DM13", "MENU", "DM12", "DM12"},
      {"DM13", kAtDM13, "DM14", "DM15", "MENU", "DM14", "DM14"},
      {"DM15", kAtDM15, "DM16", "DM17", "MENU", "DM16", "DM16"},
      {"DM18", kAtDM18, "DM19", "DM21", "MENU", "DM19", "DM19"},
      {"DM19", kAtDM19, "DM4", "DM2", "DM20", "MENU", "DM20"},
      {"DM21", kAtDM21, "DM22", "MENU", "MENU", "DM22", "DM22"},
      {"DM22", kAtDM22, "DM23", "DM32", "MENU", "DM23", "DM23"},
      {"DM23", kAtDM23, "DM24", "DM25", "MENU", "DM24", "DM24"},
      {"DM25", kAtDM25, "DM26", "DM27", "MENU", "DM26", "DM26"},
      {"DM27", kAtDM27, "DM28", "DM29", "MENU", "DM28", "DM28"},
      {"DM29", kAtDM29, "DM30", "DM31", "MENU", "DM30", "DM30"},
      {"DM32", kAtDM32, "DM33", "DM38", "MENU", "DM33", "DM33"},
      {"DM33", kAtDM33, "DM34", "DM35", "MENU", "DM34", "DM34"},
      {"DM35", kAtDM35, "DM36", "DM37", "MENU", "DM36", "DM36"},
      {"DM38", kAtDM38, "DM39", "DM40", "MENU", "DM39", "DM39"},
  };
  for (const Question& q : questions) check_answers(q);
}

TEST(Diabetes, AnswersRoundHalfToEvenBeforeTheyChoose) {
  // At DM19, 2.5 becomes 2 and leads to DM2, while rounding up would give 3 and DM20; 4.5 becomes
  // 4, the menu, where 5 would fall back to DM20. 0.5 becomes 0 and takes the fallback, not choice
  // 1. At DM2, 3.5 becomes 4 and falls back to DM3, where cutting off the fraction would give 3
  // and the menu.
  const std::tuple<const char*, std::string, const char*, NodeId> cases[] = {
      {"DM19", kAtDM19, "1.5", "DM2"},  {"DM19", kAtDM19, "2.5", "DM2"},
      {"DM19", kAtDM19, "3.5", "MENU"}, {"DM19", kAtDM19, "4.5", "MENU"},
      {"DM19", kAtDM19, "0.5", "DM20"}, {"DM19", kAtDM19, "5.5", "DM20"},
      {"DM2", kAtDM2, "1.5", "DM4"},    {"DM2", kAtDM2, "2.5", "DM4"},
      {"DM2", kAtDM2, "3.5", "DM3"},
  };
  for (const auto& [node, keys, typed_answer, target] : cases) {
    EXPECT_EQ(answer_leads_to(keys, node, typed_answer), target) << node << " answer " << typed_answer;
  }
}

}  // namespace
}  // namespace glx::test
