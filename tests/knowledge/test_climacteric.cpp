// The climacteric consultation run through the engine: both age branches, the conclusions
// shared by the branches under each branch's header, and the questions of the later branch
// written over one another. Also the shortest way to every conclusion of the obesity,
// Addison's, Itsenko-Cushing and climacteric sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/knowledge/walk.h"

namespace glx::test {
namespace {

// The title row of this section, passed to both screen checks, so the case tables leave it out.
const std::string kBanner = rule_with(" ДИАГНОСТИКА ПАТОЛОГИЧЕСКОГО КЛИМАКСА ", 21);
// The header after answer 1 at CL1. It stays up through CL2 and CL5 and over the conclusions
// reached from them.
const Placed kYounger{3, 30, "(возраст до 40-45 лет)"};
// The header after answer 2 at CL1, over CL10, CL12, CL14 and the conclusions they lead to.
const Placed kOlder{3, 28, "(возраст старше 40-45 лет)"};

// CL4's text, reached through CL3 in the younger branch and through CL16 in the older one. Holding
// it once makes both cases demand the same lines.
const std::vector<Placed> kDystonia = {
    {11, 23, "ЭТО ВЕГЕТО-СОСУДИСТАЯ ДИСТОНИЯ"},
    {13, 1, "а) уточнить связь приливов с эмоциями,наличие регионарной потливости,"},
    {14, 1, "отсутств. синхронных висцеральных нарушений"},
    {15, 1, "б) консультация невропатолога"},
};
// CL7's text, reached through CL6 or CL15.
const std::vector<Placed> kMedicines = {
    {11, 26, "ЭТО МЕДИКАМЕНТОЗНЫЕ ПРИЛИВЫ"},
    {13, 1, "а) уточнить синхронную связь с приемом медикаментов и устранение приливов"},
    {14, 1, "после отмены препарата"},
};
// CL9's text, reached through CL8 or CL11.
const std::vector<Placed> kCarcinoid = {
    {11, 28, "ЭТО КАРЦИНОИДНЫЙ СИНДРОМ"},
    {13, 1, "а) синхронная связь с болями в животе,поносами, или бронхоспазмом"},
    {14, 1, "б) определить в моче 5-ОУИК"},
};

// A run to a conclusion that ends the consultation, the nodes it runs after CL1, and the
// branch's header that stands above the conclusion.
struct Ending {
  // Enter for the title screen, "6" for this section, then one answer per question; an empty
  // answer counts as 1.
  const char* keys;  // from the title screen
  std::vector<NodeId> walk;
  Placed header;
  // Not owned: it points at one of the shared lists above or at a local of the test, which must
  // outlive the table of cases.
  const std::vector<Placed>* body;
};

// The conclusion nodes draw no header: the one above them is the branch's.
TEST(Climacteric, EachConclusionUnderTheHeaderOfTheBranchThatLedThere) {
  // Local because only CL13 uses it, and declared ahead of the cases, which keep its address.
  const std::vector<Placed> angioneurosis{{12, 24, "ЭТО КЛИМАКТЕРИЧЕСКИЙ АНГИОНЕВРОЗ"}};
  // In the second case four answers of 2 lead through CL10, CL12 and CL14 to CL16, which goes on
  // to CL4 without asking. CL4 also ends the first case, there under the other header.
  const Ending cases[] = {
      {"\r6\r1\r1\r", {"CL2", "CL3", "CL4", "FINISH"}, kYounger, &kDystonia},
      {"\r6\r2\r2\r2\r2\r", {"CL10", "CL12", "CL14", "CL16", "CL4", "FINISH"}, kOlder, &kDystonia},
      {"\r6\r\r2\r\r", {"CL2", "CL5", "CL6", "CL7", "FINISH"}, kYounger, &kMedicines},
      {"\r6\r2\r2\r2\r1\r", {"CL10", "CL12", "CL14", "CL15", "CL7", "FINISH"}, kOlder, &kMedicines},
      {"\r6\r1\r2\r2\r", {"CL2", "CL5", "CL8", "CL9", "FINISH"}, kYounger, &kCarcinoid},
      {"\r6\r2\r\r", {"CL10", "CL11", "CL9", "FINISH"}, kOlder, &kCarcinoid},
      {"\r6\r2\r2\r1\r", {"CL10", "CL12", "CL13", "FINISH"}, kOlder, &angioneurosis},
  };
  for (const Ending& c : cases) {
    Driver s;
    ASSERT_EQ(s.run_program(c.keys), Driver::kOutOfKeys) << shown(c.keys);
    EXPECT_EQ(walk_after_opening(s), c.walk) << shown(c.keys);
    // Header and body are joined into one expected screen. The keys label the case, since a node
    // such as CL4 ends two of them.
    expect_finished_screen(s, kBanner, with({c.header}, *c.body), shown(c.keys));
  }
}

// Each case stops at a question. The older branch puts its questions on the same two rows one
// after another, so a blanking that is too short would leave pieces of the earlier prompt or
// answer behind.
TEST(Climacteric, LaterQuestionsWriteOverTheEarlierOnes) {
  // The closing numbers are the cursor's row and column after the prompt: 24 characters from
  // column 2 give 26. In the long-answer case CL10's prompt leaves the cursor in column 42, so
  // "2abc" fills 42 to 45; blanks up to column 44 leave just the "c" in 45.
  const Waiting cases[] = {
      {"onset up to 40-45: three candidates",
       "\r6\r\r",
       {kYounger,
        {6, 1, "1- Прием медикаментов (никотиновая к-та,компламин,хлористый кальций и др.)"},
        {8, 1, "2- Карциноидный синдром"},
        {10, 1, "3- Вегето-сосудистая дистония"},
        {22, 2, "Связь приливов с эмоциями,регионарная потливость,отсутствие синхроных"},
        {23, 1, "висцеральных нарушений есть ?(1-да,2-нет,ENTER)? "}},
       23, 50},
      {"onset up to 40-45, no emotional link: two candidates on a new screen",
       "\r6\r1\r2\r",
       {kYounger,
        {6, 1, "1- Прием медикаментов"},
        {8, 1, "2- Карциноидный синдром"},
        {22, 2, "Анамнестические указания на прием медикаментов (препараты никотиновой к-ты,"},
        {23, 1, "компламин,хлористый кальций и др.) есть ?(1-да,2-нет,ENTER)? "}},
       23, 62},
      {"onset over 40-45: no candidates",
       "\r6\r2\r",
       {kOlder,
        {22, 2, "Синхронная связь приливов с болями в животе и поносами или"},
        {23, 1, "бронхоспазмами есть ?(1-да,2-нет,ENTER)? "}},
       23, 42},
      // 44 blanks wipe CL10's answer line; the new one starts in column 2
      {"sweating question over the carcinoid question",
       "\r6\r2\r2\r",
       {kOlder,
        {22, 2, "Диффузная потливость и нарушение овариально-менструального цикла есть ?"},
        {23, 2, "(1- да, 2- нет, ENTER)? "}},
       23, 26},
      // only 44 of them: a longer answer at CL10 keeps its tail beyond column 44
      {"sweating question after a long answer",
       "\r6\r2\r2abc\r",
       {kOlder,
        {22, 2, "Диффузная потливость и нарушение овариально-менструального цикла есть ?"},
        {23, 2, "(1- да, 2- нет, ENTER)? "},
        {23, 45, "c"}},
       23, 26},
      {"medicines question over the sweating question",
       "\r6\r2\r2\r2\r",
       {kOlder,
        {22, 2, "Анамнестические указания на прием медикаментов (никотиновая к-та,хлористый"},
        {23, 1, "кальций,компламин и др.) есть ?(1-да,2-нет,ENTER)? "}},
       23, 52},
  };
  for (const Waiting& c : cases) check_waiting(c, kBanner);
}

// Routes only. 3 is tried at the questions of both branches, then answers that are not offered,
// alone or mixed with valid ones.
TEST(Climacteric, AnswerThreeLeavesForTheMenuAndUnlistedAnswersFollowAnswerOne) {
  // Rounding comes first: in the last case 2.5 and 2.4 both become 2, so the run takes the older
  // branch to CL16 and CL4. Then 4, 0, -1, 5, abc and an empty line go the way of 1.
  const std::pair<const char*, std::vector<NodeId>> cases[] = {
      {"\r6\r3\r", {"MENU"}},
      {"\r6\r1\r3\r", {"CL2", "MENU"}},
      {"\r6\r1\r2\r3\r", {"CL2", "CL5", "MENU"}},
      {"\r6\r2\r3\r", {"CL10", "MENU"}},
      {"\r6\r2\r2\r3\r", {"CL10", "CL12", "MENU"}},
      {"\r6\r2\r2\r2\r3\r", {"CL10", "CL12", "CL14", "MENU"}},
      {"\r6\r4\r0\r", {"CL2", "CL3", "CL4", "FINISH"}},
      {"\r6\r-1\r2\rabc\r", {"CL2", "CL5", "CL6", "CL7", "FINISH"}},
      {"\r6\r2\r2\r5\r", {"CL10", "CL12", "CL13", "FINISH"}},
      {"\r6\r2\r2\r2\r\r", {"CL10", "CL12", "CL14", "CL15", "CL7", "FINISH"}},
      {"\r6\r2.5\r2\r2.4\r2\r", {"CL10", "CL12", "CL14", "CL16", "CL4", "FINISH"}},
  };
  for (const auto& [keys, expected] : cases) {
    EXPECT_EQ(walk_after_opening(keys), expected) << shown(keys);
  }
}

// Where each conclusion line stands, as the tables place it; the answers that reach it come
// from the shortest-path search over the tables.
struct ConclusionLine {
  // The key of the table. The text cannot serve as one: AD6, AD7 and AD25 show the same words, and
  // AD25 shows them on another row.
  const char* node;
  // Counted from 1, and the place of the first character of the text.
  int row, col;
  const char* text;
};

// Has to match the conclusion nodes of the four sections exactly, one entry per node: a missing
// entry and one that no route reaches both fail the set comparison at the end of the test.
const ConclusionLine kConclusionLines[] = {
    {"OB3", 12, 26, "ЭТО ГИПОГЕНИТАЛЬНОЕ ОЖИРЕНИЕ"},
    {"OB5", 12, 26, "ЭТО ГИПОТИРЕОИДНОЕ ОЖИРЕНИЕ"},
    {"OB7", 12, 26, "ЭТО ГИПЕРИНСУЛИНОВОЕ ОЖИРЕНИЕ"},
    {"OB10", 6, 26, "ЭТО ГИПОТАЛАМИЧЕСКОЕ ОЖИРЕНИЕ"},
    {"OB11", 12, 29, "ЭТО ПЕРВИЧНОЕ ОЖИРЕНИЕ"},
    {"OB15", 12, 26, "ЭТО ГИПОГЕНИТАЛЬНОЕ ОЖИРЕНИЕ"},
    {"AD5", 12, 30, "ЭТО СОЛНЕЧНЫЙ ЗАГАР"},
    {"AD6", 12, 29, "ЭТО АДДИСОНОВА БОЛЕЗНЬ"},
    {"AD7", 12, 29, "ЭТО АДДИСОНОВА БОЛЕЗНЬ"},
    {"AD9", 12, 30, "ЭТО ГИПОПИТУИТАРИЗМ"},
    {"AD11", 6, 29, "ЭТО ВТОРИЧНАЯ ГИПОТОНИЯ"},
    {"AD12", 11, 24, "ЭТО НЕЙРОЦИРКУЛЯТОРНАЯ ГИПОТОНИЯ"},
    {"AD15", 12, 35, "ЭТО ПЕЛАГРА"},
    {"AD17", 12, 32, "ЭТО СКЛЕРОДЕРМИЯ"},
    {"AD18", 11, 26, "Н.В. ЭТО ACANTHOSIS NIGRICANS"},
    {"AD20", 11, 32, "ЭТО ГЕМОХРОМАТОЗ"},
    {"AD22", 12, 26, "ЭТО ДИФФУЗНЫЙ ТОКСИЧЕСКИЙ ЗОБ"},
    {"AD24", 11, 23, "Н.В. ЭТО ОТРАВЛЕНИЕ ТЯЖ. МЕТАЛЛАМИ"},
    {"AD25", 6, 29, "ЭТО АДДИСОНОВА БОЛЕЗНЬ"},
    {"IC3", 12, 25, "ЭТО Н.В. ЮНОШЕСКИЙ ДИСПИТУИТАРИЗМ"},
    {"IC5", 12, 12, "ЭТО Н.В. ГИПОТАЛАМИЧЕСКИЙ С-М ПО ТИПУ Б-НИ ИЦЕНКО-КУШИНГА"},
    {"IC6", 12, 22, "ЭТО Н.В. Б-НЬ ИЛИ С-М ИЦЕНКО-КУШИНГА"},
    {"IC8", 12, 26, "ЭТО ЮНОШЕСКИЙ ДИСПИТУИТАРИЗМ"},
    {"IC10", 12, 15, "ЭТО ГИПОТАЛАМИЧЕСКИЙ С-М ПО ТИПУ Б-НИ ИЦЕНКО-КУШИНГА"},
    {"IC11", 12, 29, "ЭТО Б-НЬ ИЦЕНКО-КУШИНГА"},
    {"IC12", 12, 29, "ЭТО С-М ИЦЕНКО-КУШИНГА"},
    {"IC17", 12, 27, "ЭТО БОЛЕЗНЬ ИЦЕНКО-КУШИНГА"},
    {"IC18", 12, 27, "ЭТО СИНДРОМ ИЦЕНКО-КУШИНГА"},
    {"IC22", 12, 34, "ЭТО ЗДОРОВОЕ ЛИЦО"},
    {"IC23", 12, 28, "ЭТО БОЛЕЗНЬ ИЦЕНКО-КУШИНГА"},
    {"IC24", 12, 26, "ЭТО ПУБЕРТАТНЫЙ ДИСПИТУИТАРИЗМ"},
    {"IC25", 12, 32, "ЭТО СИНДРОМ КУШИНГА"},
    {"IC27", 12, 20, "ЭТО ЗЛОКАЧЕСТВЕННАЯ ОПУХОЛЬ КОРЫ НАДПОЧЕЧНИКОВ"},
    {"IC29", 12, 28, "ЭТО БОЛЕЗНЬ ИЦЕНКО-КУШИНГА"},
    {"IC30", 12, 16, "ЭТО ДОБРОКАЧЕСТВЕННАЯ ОПУХОЛЬ КОРЫ НАДПОЧЕЧНИКОВ"},
    {"IC31", 11, 26, "ЭТО ПУБЕРТАТНЫЙ ДИСПИТУИТАРИЗМ"},
    {"CL4", 11, 23, "ЭТО ВЕГЕТО-СОСУДИСТАЯ ДИСТОНИЯ"},
    {"CL7", 11, 26, "ЭТО МЕДИКАМЕНТОЗНЫЕ ПРИЛИВЫ"},
    {"CL9", 11, 28, "ЭТО КАРЦИНОИДНЫЙ СИНДРОМ"},
    {"CL13", 12, 24, "ЭТО КЛИМАКТЕРИЧЕСКИЙ АНГИОНЕВРОЗ"},
};

// Compares this table with the engine in two ways: the search over the section tables must find
// the same nodes with the same texts, and playing the keys it found must put each text on the
// screen at the listed place.
TEST(Conclusions, EveryObesityAddisonCushingAndClimactericConclusionIsReached) {
  std::set<NodeId> expected;
  for (const ConclusionLine& line : kConclusionLines) expected.insert(line.node);
  std::set<NodeId> found;
  for (const char* section : {"OB", "AD", "IC", "CL"}) {
    for (const ConclusionWalk& path : conclusion_walks(section)) {
      // Recorded before the lookup, so that a node the table lacks still reaches the comparison at
      // the end.
      found.insert(path.node);
      const auto line = std::find_if(std::begin(kConclusionLines), std::end(kConclusionLines),
                                     [&](const ConclusionLine& l) { return path.node == l.node; });
      // Without this the lines below would read through the end pointer.
      if (line == std::end(kConclusionLines)) continue;  // reported by the set comparison
      EXPECT_EQ(path.conclusion, line->text) << path.node;

      Driver s;
      // As an ASSERT it ends the whole test, so after such a failure the set comparison is not
      // made either.
      ASSERT_EQ(s.run_program(path.keys), Driver::kOutOfKeys) << path.node;
      const auto& visited = s.visited();
      // The node has to be somewhere in the run, not last: AD5, for one, goes on to AD13, whose
      // question is written below the conclusion and leaves it standing.
      EXPECT_NE(std::find(visited.begin(), visited.end(), path.node), visited.end()) << path.node;
      // Counts screen cells. CP866 has one byte per character, while a Cyrillic letter takes two
      // in UTF-8: "ЭТО ПЕЛАГРА" is 11 cells but 21 bytes.
      const int length = static_cast<int>(to_cp866(line->text).size());
      EXPECT_EQ(s.text_at(line->row, line->col, length), line->text) << path.node;
      // A blank to the left shows that the text begins at this column and is not the tail of a
      // longer word. Column 1 has no cell before it to look at.
      if (line->col > 1) {
        EXPECT_EQ(s.text_at(line->row, line->col - 1, 1), " ") << path.node;
      }
    }
  }
  // Fails in both directions: for a listed node the search did not reach, and for a reached one
  // that is not listed.
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace glx::test
