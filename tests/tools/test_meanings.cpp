// Every answer of every question gets a meaning in the record: computed by walking the
// program to each question and reading the record's step there, and checked against the
// screen the question shows and the tables' own targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/cp866.h"
#include "engine/meaning.h"
#include "knowledge/knowledge.h"
#include "tools/check.h"
#include "tools/meanings.h"

namespace glx {
namespace {

TEST(Meanings, EveryAnswerOfEveryQuestionIsNamedListedOrAWayToTheMenu) {
  const std::vector<AskedQuestion> asked = asked_questions(knowledge());
  ASSERT_EQ(asked.size(), question_paths(knowledge()).size()) << "every question reached";
  const std::vector<MeaningGap> gaps = meaning_gaps(knowledge());
  for (const AskedQuestion& q : asked) {
    SCOPED_TRACE(q.node);
    const Node& node = *knowledge().find(q.node);
    const Ending& e = node.ending;
    ASSERT_EQ(q.step.choices.size(), e.targets.size());
    std::string shown;  // the question's rows and its list, as the record keeps them
    for (const std::vector<std::string>* rows : {&q.step.list, &q.step.question})
      for (const std::string& row : *rows) shown += row + "\n";
    for (const RecordChoice& c : q.step.choices) {
      EXPECT_EQ(c.to_menu, e.targets[c.number - 1] == kMenu) << c.number;
      const bool gap = std::any_of(gaps.begin(), gaps.end(), [&](const MeaningGap& g) {
        return g.node == q.node && g.answer == c.number;
      });
      EXPECT_EQ(gap, c.words.empty() && !c.to_menu) << c.number;
      // the words are the screen's: each of them stands in what the question showed
      std::string first_word = c.words.substr(0, c.words.find(' '));
      if (!first_word.empty()) {
        EXPECT_NE(shown.find(first_word), std::string::npos) << c.number << ": " << c.words;
      }
      if (!c.shown.empty()) {
        EXPECT_NE(std::find(q.step.list.begin(), q.step.list.end(), c.shown), q.step.list.end());
      }
    }
    // Enter's way, where named, is that answer's way
    if (q.step.default_as) {
      EXPECT_EQ(e.targets[q.step.default_as - 1], e.fallback);
    } else {
      EXPECT_EQ(std::find(e.targets.begin(), e.targets.end(), e.fallback), e.targets.end());
    }
  }
}

TEST(Meanings, TheHandsTheQuestionsNameTheirAnswersIn) {
  struct Case {
    std::vector<const char*> rows;
    std::vector<const char*> words;
  } cases[] = {
      {{"Глюкозурия надо ? (1-да,2-нет,ENTER)"}, {"да", "нет"}},
      {{"(1- да, 2- нет,ENTER)"}, {"да", "нет"}},
      {{"есть?(1да,2-нет,ENTER)"}, {"да", "нет"}},
      {{"Возраст ? (1- 12-20 лет,2 -старше 20 лет,ENTER)"}, {"12-20 лет", "старше 20 лет"}},
      // across a row's end, a word broken by a hyphen joined again
      {{"изменения ?(1-норма,2-двухсторонняя гиперпла-", "зия,3-одностороннее увелич.(аденома),ENTER)"},
       {"норма", "двухсторонняя гиперплазия", "одностороннее увелич.(аденома)"}},
      // an answer begun on the next row; the list's own parenthesis closed by the last one
      {{"?(1-повыш. вначале,затем сниж.,2-N через 24 ч.", "3-наличие холодного узла)"},
       {"повыш. вначале,затем сниж.", "N через 24 ч.", "наличие холодного узла"}},
      {{"(1-да, 2-нет, 3-идти дальше (др. изменения)"}, {"да", "нет", "идти дальше (др. изменения)"}},
      // the question's Enter on a row of its own ends the last answer (IC2)
      {{"(1-N или выше N,2-норм. рост,3- уменьшение роста,", "ENTER)"},
       {"N или выше N", "норм. рост", "уменьшение роста"}},
      // figures inside a text are no answers; a question with none names none
      {{"повыш. через 2-4 ч.(1-есть,2-нет,ENTER)"}, {"есть", "нет"}},
      {{"Нажмите соотв. цифру и введите ENTER"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    for (const char* r : c.rows) rows.push_back(to_cp866(r));
    const ScreenAnswers a = read_screen_answers(rows, {});
    std::vector<std::string> words;
    for (const NamedAnswer& n : a.answers) words.push_back(cp866_to_utf8(n.words));
    EXPECT_EQ(words, std::vector<std::string>(c.words.begin(), c.words.end())) << c.rows[0];
  }
}

TEST(Meanings, AListQuestionTakesTheNumberedLinesInOrder) {
  std::vector<std::string> screen;
  for (const char* r : {"(Глюкозурия)", "", "Уровень сахара крови", "", "1 - Повышен постоянно",
                        "", "2- Повышен", "периодически", "", "3 - Нормальный", "5 - не по порядку"})
    screen.push_back(to_cp866(r));
  const ScreenAnswers a = read_screen_answers({to_cp866("Нажмите соотв. цифру и введите ENTER")}, screen);
  ASSERT_EQ(a.from, ScreenAnswers::From::kList);
  ASSERT_EQ(a.answers.size(), 3u);
  EXPECT_EQ(cp866_to_utf8(a.answers[1].words), "Повышен периодически");
  EXPECT_EQ(cp866_to_utf8(a.answers[2].shown), "3 - Нормальный");
  EXPECT_EQ(a.list_rows.size(), 7u) << "the list kept with the rows around it";
}

}  // namespace
}  // namespace glx
