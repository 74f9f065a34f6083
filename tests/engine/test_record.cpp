// The consultation's record and the way back one question, over the whole program on the
// screen model: every conclusion walk of the tables, answered one question at a time, its
// screens kept as first drawn and compared cell for cell when F2 brings them back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sstream>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "knowledge/knowledge.h"
#include "tests/support/golden.h"
#include "tests/support/driver.h"
#include "engine/fhir.h"
#include "engine/overlay.h"
#include "tools/check.h"

namespace glx::test {
namespace {

const Key kF2 = scan_key(kScanF2);

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string text_of(const ConsultationRecord& r) {
  return format_record(r, knowledge().record_words(), {});
}

std::string meaning_of(const RecordStep& step) { return answer_meaning(step, knowledge().record_words()); }

std::string title_of(const NodeId& node) {
  return trimmed(cp866_to_utf8(knowledge().banner(section_prefix(node))->title.cp866));
}

// One walk, answered a question at a time from the title screen on: the screen at each
// question of the consultation as it was first asked, and the question rows' text then.
struct Walked {
  std::vector<Screen> asked;
  std::vector<std::string> question_rows;
};

Walked walk(Driver& s, const ConclusionPath& p) {
  Walked w;
  s.run_program("\r" + p.answers.front() + "\r");
  for (size_t i = 1; i < p.answers.size(); ++i) {
    w.asked.push_back(s.screen());
    w.question_rows.push_back(s.row(21) + "\n" + s.row(22) + "\n" + s.row(23));
    s.feed(typed(p.answers[i] + "\r"));
  }
  return w;
}

TEST(Record, EveryConclusionWalkHoldsItsQuestionsAnswersAndConclusion) {
  for (const ConclusionPath& p : conclusion_paths(knowledge())) {
    SCOPED_TRACE(p.node);
    Driver s;
    std::vector<ConsultationRecord> told;
    s.engine().record_log().set_on_entry(
        [&](const RecordLog::Entry&, const ConsultationRecord& r) { told.push_back(r); });
    const Walked w = walk(s, p);
    const ConsultationRecord& r = s.engine().record();
    EXPECT_EQ(r.section, title_of(p.node));
    ASSERT_EQ(r.steps.size(), p.answers.size() - 1);
    for (size_t i = 0; i < r.steps.size(); ++i) {
      const RecordStep& step = r.steps[i];
      EXPECT_EQ(step.answer, p.answers[i + 1]);
      EXPECT_EQ(step.taken, step.answer.empty() ? 0 : std::stoi(step.answer));
      // every answer on the way to a conclusion is one the screen gave words to
      if (step.taken) {
        const RecordChoice* c = step.choice(step.taken);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->words.empty()) << step.node << " answer " << step.taken;
        EXPECT_NE(meaning_of(step).find(c->words), std::string::npos) << meaning_of(step);
      }
      // the prompt and every text over it stood on the question rows when it was asked
      ASSERT_FALSE(step.question.empty());
      for (const std::string& line : step.question)
        EXPECT_NE(w.question_rows[i].find(line), std::string::npos) << line;
    }
    const std::vector<std::string> lines = r.conclusion_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), p.conclusion), lines.end());
    // a conclusion that ends its walk ends the consultation; one on the way does not
    const bool finished = s.engine().waits() == Engine::Waits::kFinishKey;
    EXPECT_EQ(r.ended, finished);
    ASSERT_EQ(told.size(), finished ? 1u : 0u);
    if (finished) {
      EXPECT_EQ(text_of(told[0]), text_of(r));
    }
  }
}

TEST(Record, BackAtEveryQuestionShowsThePreviousQuestionAsFirstAsked) {
  for (const ConclusionPath& p : conclusion_paths(knowledge())) {
    SCOPED_TRACE(p.node);
    Driver s;
    const Walked w = walk(s, p);
    const Screen last = s.screen();
    const std::string record = text_of(s.engine().record());
    const size_t tones = s.tones().size();
    const size_t visited = s.visited().size();
    for (size_t i = w.asked.size(); i-- > 0;) {
      s.engine().feed(kF2);
      EXPECT_EQ(s.screen(), w.asked[i]) << "back to question " << i + 1 << "\n"
                                        << screen_diff(s.screen(), w.asked[i]);
      EXPECT_EQ(s.engine().record().steps.size(), i);
      EXPECT_FALSE(s.engine().record().ended);
      EXPECT_EQ(s.engine().waits(), Engine::Waits::kAnswer);
    }
    // at the first question there is nowhere to go back to
    s.engine().feed(kF2);
    EXPECT_EQ(s.screen(), w.asked.front());
    EXPECT_EQ(s.tones().size(), tones) << "going back is silent";
    EXPECT_EQ(s.visited().size(), visited) << "the replay is no walk of the doctor's";
    // the same answers again: the same screens and the same record
    for (size_t i = 1; i < p.answers.size(); ++i) s.feed(typed(p.answers[i] + "\r"));
    EXPECT_EQ(s.screen(), last) << screen_diff(s.screen(), last);
    EXPECT_EQ(text_of(s.engine().record()), record);
  }
}

TEST(Record, BackForgetsAHalfTypedAnswerAndReplaysTheKeysAsTyped) {
  // an answer typed long enough to scroll the screen, then erased: the replay types it again
  Driver s;
  s.run_program("\r7\r" + std::string(300, '9') + std::string(299, '\b') + "\r");
  const Screen at_co2 = s.screen();
  s.feed(typed("2\r12"));
  ASSERT_EQ(s.engine().current(), "CO4");
  s.engine().feed(kF2);
  EXPECT_EQ(s.screen(), at_co2) << screen_diff(s.screen(), at_co2);
}

TEST(Record, WhereBackDoesNothing) {
  struct Case {
    const char* what;
    const char* keys;
  } cases[] = {
      {"the title screen's finish step", ""},
      {"the menu", "\r"},
      {"the menu again after the title", "\r9\r"},
      {"the first question", "\r7\r"},
      {"the first question, half typed", "\r7\r12"},
  };
  for (const Case& c : cases) {
    Driver s;
    s.run_program(c.keys);
    const Screen before = s.screen();
    const std::string record = text_of(s.engine().record());
    s.engine().feed(kF2);
    EXPECT_EQ(s.screen(), before) << c.what;
    EXPECT_EQ(text_of(s.engine().record()), record) << c.what;
  }
}

TEST(Record, WhatEachAnswerMeant) {
  // CO1 names 1 and 2; 3 is the menu's; every other answer takes the default way, which is
  // answer 1's
  struct Case {
    const char* keys;
    const char* meaning;
  } cases[] = {
      {"\r7\r1\r", "1 - повышен"},
      {"\r7\r2.5\r", "2.5 (2 - понижен)"},
      {"\r7\r\r", "Enter - путь по умолчанию, как ответ 1 - повышен"},
      {"\r7\rabc\r", "abc - нет среди ответов: путь по умолчанию, как ответ 1 - повышен"},
      {"\r7\r3\r", "3 - возврат в меню без заключения"},
      // a list question: the line chosen as the screen showed it
      {"\r1\r2\r2\r1\r3\r", "3 - Нормальный"},
      // a named answer that returns to the menu; one that hands over to another section
      {"\r1\r2\r2\r2\r2\r", "2 - нет - возврат в меню без заключения"},
      {"\r5\r3\r", "3 - ожирение - переход в раздел \"ОЖИРЕНИЕ\""},
      // Enter where the default way is none of the named answers'
      {"\r2\r3\r\r", "Enter - путь по умолчанию"},
  };
  for (const Case& c : cases) {
    Driver s;
    std::vector<ConsultationRecord> told;
    s.engine().record_log().set_on_entry(
        [&](const RecordLog::Entry&, const ConsultationRecord& r) { told.push_back(r); });
    s.run_program(c.keys);
    const ConsultationRecord& r = told.empty() ? s.engine().record() : told.back();
    ASSERT_FALSE(r.steps.empty()) << c.keys;
    EXPECT_EQ(meaning_of(r.steps.back()), c.meaning) << c.keys;
  }
}

TEST(Record, AListQuestionKeepsItsListAndEachLineItsWords) {
  Driver s;
  s.run_program("\r1\r2\r2\r1\r3\r");  // DM19: the blood sugar level, 3 - normal
  const RecordStep& step = s.engine().record().steps.back();
  ASSERT_EQ(step.node, "DM19");
  const std::vector<std::string> list = {"(Глюкозурия)", "Уровень сахара крови",
                                         "1 - Повышен постоянно", "2 - Повышен периодически",
                                         "3 - Нормальный"};
  EXPECT_EQ(step.list, list);
  ASSERT_EQ(step.choices.size(), 4u);
  EXPECT_EQ(step.choices[2].words, "Нормальный");
  EXPECT_TRUE(step.choices[3].words.empty());
  EXPECT_TRUE(step.choices[3].to_menu);
  const std::string text = text_of(s.engine().record());
  EXPECT_NE(text.find("   3 - Нормальный\n   Нажмите соотв. цифру и введите ENTER\n   Ответ: 3 - "
                      "Нормальный\n"),
            std::string::npos)
      << text;
}

TEST(Record, BackAtTheMenuEndsTheConsultationWithoutAConclusion) {
  Driver s;
  int told = 0;
  s.engine().record_log().set_on_entry([&](const RecordLog::Entry&, const ConsultationRecord& r) {
    ++told;
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(r.conclusions.empty());
  });
  s.run_program("\r7\r1\r3\r");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(s.engine().current(), kMenu);
  EXPECT_NE(text_of(s.engine().record()).find("Заключение: без заключения"),
            std::string::npos);
}

TEST(Record, AHandOverEndsOneConsultationAndBeginsTheNext) {
  // IC1's answer 3 starts the obesity section: a consultation of its own from OB1 on
  Driver s;
  std::vector<ConsultationRecord> told;
  s.engine().record_log().set_on_entry(
      [&](const RecordLog::Entry&, const ConsultationRecord& r) { told.push_back(r); });
  s.run_program("\r5\r3\r");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].section, title_of("IC1"));
  ASSERT_EQ(told[0].steps.size(), 1u);
  EXPECT_EQ(told[0].steps[0].handed_to, title_of("OB1"));
  EXPECT_EQ(s.engine().record().section, title_of("OB1"));
  EXPECT_TRUE(s.engine().record().steps.empty());
  const Screen ob1 = s.screen();
  s.engine().feed(kF2);
  EXPECT_EQ(s.screen(), ob1) << "OB1 is the first question of its consultation";
  // IC1's answer 2 asks IC1 again, in the same consultation
  Driver again;
  again.run_program("\r5\r2\r");
  EXPECT_EQ(again.engine().record().steps.size(), 1u);
  EXPECT_EQ(again.engine().record().section, title_of("IC1"));
}

TEST(Record, BackFromTheFinishStepReopensTheConsultation) {
  Driver s;
  int told = 0;
  s.engine().record_log().set_on_entry(
      [&](const RecordLog::Entry&, const ConsultationRecord&) { ++told; });
  s.run_program("\r7\r1\r1\r");
  ASSERT_EQ(s.engine().waits(), Engine::Waits::kFinishKey);
  EXPECT_EQ(told, 1);
  s.engine().feed(kF2);
  EXPECT_EQ(s.engine().current(), "CO2");
  EXPECT_TRUE(s.engine().record().conclusions.empty());
  // another answer, another conclusion: told again
  s.feed(typed("2\r1\r"));
  EXPECT_EQ(told, 2);
  EXPECT_EQ(s.engine().record().steps.size(), 3u);
}

TEST(Record, TheBreakKeyStillActsAtTheNextTextWritten) {
  // F2 replays the walk: the break ends the program before its banner clears anything
  Driver s;
  s.run_program("\r7\r1\r");
  const Screen before = s.screen();
  s.press_break();
  s.engine().feed(kF2);
  EXPECT_TRUE(s.engine().ended());
  EXPECT_EQ(s.engine().end(), Engine::End::kBreak);
  EXPECT_EQ(s.screen(), before);
}

TEST(RecordTime, LocalTimeWithItsOffset) {
  struct Case {
    const char* tz;
    const char* text;
    const char* iso;
  } cases[] = {
      {"UTC", "2026-12-23 14:05", "2026-12-23T14:05:07+00:00"},
      {"MSK-3", "2026-12-23 17:05", "2026-12-23T17:05:07+03:00"},
      {"NST+3:30", "2026-12-23 10:35", "2026-12-23T10:35:07-03:30"},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    tzset();
    const RecordTime t = local_record_time(1798034707);
    EXPECT_EQ(t.text(), c.text) << c.tz;
    EXPECT_EQ(t.iso(), c.iso) << c.tz;
  }
  setenv("TZ", "UTC", 1);
  tzset();
}

TEST(RecordTime, WritesTheCalendarAsTheCLibraryDoes) {
  // the record's own calendar against gmtime_r and strftime: across leap days, century
  // years, the turn of a year and times before 1970, in offsets either side of UTC
  const long long day = 86400;
  std::vector<long long> times = {0, -1, 951782400, 951868799, 4107542400, 253402300799,
                                  -2203891200, -62135596800};
  for (long long t = -2208988800; t < 7258118400; t += 37 * day + 3661) times.push_back(t);
  for (long long t : times) {
    for (long offset : {0L, 10800L, -12600L, 50400L, -43200L}) {
      const std::time_t shifted = static_cast<std::time_t>(t + offset);
      std::tm tm{};
      ASSERT_TRUE(gmtime_r(&shifted, &tm)) << t;
      char text[40], iso[40], zone[16];
      std::strftime(text, sizeof text, kRecordTimeFormat, &tm);
      std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S", &tm);
      const long off = offset < 0 ? -offset : offset;
      std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', off / 3600,
                    off / 60 % 60);
      const RecordTime when{static_cast<std::time_t>(t), offset};
      EXPECT_EQ(when.text(), text) << t << " " << offset;
      EXPECT_EQ(when.iso(), std::string(iso) + zone) << t << " " << offset;
    }
  }
}


TEST(Fhir, JsonStringsEscapeWhatJsonForbids) {
  struct Case {
    std::string text, json;
  } cases[] = {
      {"Ответ 1", "\"Ответ 1\""},
      {"a\"b\\c\nd", "\"a\\\"b\\\\c\\nd\""},
      {std::string("\x01\t\x1f\x7f", 4), "\"\\u0001\\u0009\\u001f\x7f\""},
      {std::string("\0", 1), "\"\\u0000\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.json;
}

// The question a walk stands at, with the answer that returns it to the menu: its last.
int menu_answer_at(const Driver& s) {
  const Node* node = knowledge().find(const_cast<Driver&>(s).engine().current());
  return node ? static_cast<int>(node->ending.targets.size()) : 0;
}

TEST(Record, BackFromTheMenuReturnsToTheQuestionLeftAndWritesACorrection) {
  for (const ConclusionPath& p : conclusion_paths(knowledge())) {
    for (size_t at = 1; at < p.answers.size(); ++at) {
      SCOPED_TRACE(p.node + " question " + std::to_string(at));
      Driver s;
      std::vector<RecordLog::Entry> written;
      s.engine().record_log().set_on_entry(
          [&](const RecordLog::Entry& e, const ConsultationRecord&) { written.push_back(e); });
      s.run_program("\r" + p.answers.front() + "\r");
      for (size_t i = 1; i < at; ++i) s.feed(typed(p.answers[i] + "\r"));
      const Screen asked = s.screen();
      const NodeId question = s.engine().current();
      s.feed(typed(std::to_string(menu_answer_at(s)) + "\r"));
      ASSERT_EQ(s.engine().current(), kMenu);
      ASSERT_EQ(written.size(), 1u);
      s.engine().feed(kF2);
      ASSERT_EQ(s.screen(), asked) << screen_diff(s.screen(), asked);
      EXPECT_EQ(s.engine().current(), question);
      EXPECT_EQ(s.engine().waits(), Engine::Waits::kAnswer);
      // on to the conclusion: entered as a correction of the record without one
      for (size_t i = at; i < p.answers.size(); ++i) s.feed(typed(p.answers[i] + "\r"));
      if (s.engine().waits() != Engine::Waits::kFinishKey) {
        // a conclusion on the way: the consultation, under way, is to be its correction
        EXPECT_EQ(written.size(), 1u);
        EXPECT_EQ(s.engine().record().revision, 1);
        continue;
      }
      ASSERT_EQ(written.size(), 2u);
      const RecordLog& log = s.engine().record_log();
      EXPECT_EQ(log.entries()[1].heading.corrects, &log.entries()[0].heading);
      EXPECT_EQ(log.entries()[0].corrected_by, &log.entries()[1]);
      EXPECT_EQ(written[1].heading.revision, 1);
      EXPECT_EQ(written[1].number, written[0].number);
      EXPECT_NE(written[1].text.find("   " + p.conclusion + "\n"), std::string::npos);
    }
  }
}

TEST(Record, BackFromTheMenuGoesOnlyIntoTheConsultationJustLeft) {
  Driver s;
  s.run_program("\r1\r2\r3\r");  // DM2 answer 3: back at the menu
  s.feed(typed("7\r3\r"));       // the comas' first question, answer 3: the menu again
  ASSERT_EQ(s.engine().current(), kMenu);
  s.engine().feed(kF2);
  EXPECT_EQ(s.engine().current(), "CO1") << "the consultation just left, not the one before";
  s.engine().feed(kF2);
  EXPECT_EQ(s.engine().current(), "CO1") << "its first question: nowhere further back";
  // after a conclusion and Enter: back at the question that led to it, as F2 at the finish
  Driver done;
  done.run_program("\r7\r1\r1\r");
  ASSERT_EQ(done.engine().waits(), Engine::Waits::kFinishKey);
  done.engine().feed(kF2);
  const Screen from_finish = done.screen();
  Driver menu;
  menu.run_program("\r7\r1\r1\r\r");
  ASSERT_EQ(menu.engine().current(), kMenu);
  menu.engine().feed(kF2);
  EXPECT_EQ(menu.screen(), from_finish) << screen_diff(menu.screen(), from_finish);
}

TEST(RecordLog, TheFileTextIsEveryEntryAsWrittenAndTheViewMarksCorrections) {
  Driver s;
  s.engine().record_log().set_run_id("0011223344556677");
  s.run_program("\r7\r1\r1\r");  // a conclusion
  s.engine().feed(kF2);
  s.feed(typed("2\r1\r"));       // another answer, another conclusion
  const RecordLog& log = s.engine().record_log();
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(log.text(), log.entries()[0].text + log.entries()[1].text);
  EXPECT_NE(log.entries()[0].text.find("Запись: 0011223344556677-1\n"), std::string::npos);
  EXPECT_NE(log.entries()[1].text.find("Запись: 0011223344556677-1, исправление 1\nВерсия: "),
            std::string::npos)
      << log.entries()[1].text;
  EXPECT_NE(log.entries()[1].text.find("\nИсправляет запись 0011223344556677-1 от "),
            std::string::npos)
      << log.entries()[1].text;
  // written once and never again: the earlier text says nothing of what came after it
  EXPECT_EQ(log.entries()[0].text.find("Исправлена"), std::string::npos);
  const std::string view = log.view(nullptr);
  EXPECT_NE(view.find("Исправлена записью 0011223344556677-1, исправление 1 от "), std::string::npos)
      << view;
  // the record overlay is that view, opened at the newest record
  s.engine().feed(scan_key(kScanF3));
  ASSERT_NE(s.engine().overlay(), nullptr);
  std::string shown;
  for (int r = 1; r <= Screen::kRows; ++r) shown += cp866_to_utf8(s.engine().overlay()->row_text(r)) + "\n";
  EXPECT_NE(shown.find("исправление 1"), std::string::npos) << shown;
}

// What a save in the middle of a consultation holds: every record ended, then the one under
// way stamped now; at a wait with no consultation under way, or before its first answer, the
// records ended alone.
TEST(RecordLog, ASavedRecordHoldsTheConsultationUnderWayAfterTheEndedOnes) {
  setenv("TZ", "UTC", 1);
  tzset();
  Driver s;
  RecordLog& log = s.engine().record_log();
  log.set_clock([] { return std::time_t{1'800'000'000}; });
  s.run_program("\r7\r1\r1\r\r7\r");  // one conclusion, then the same section's first question
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(s.core().record_text(), log.text()) << "no answer yet: nothing of it to save";
  EXPECT_EQ(log.view(&s.engine().record()), log.view(nullptr));
  s.feed(typed("1\r"));
  const std::string saved = s.core().record_text();
  ASSERT_TRUE(saved.starts_with(log.text())) << saved;
  const Provenance& made = log.provenance();
  EXPECT_EQ(saved.substr(log.text().size()),
            "GLANDIAX: консультация, 2027-01-15 08:00\n"
            "Версия: " + made.program + ", таблицы " + made.tables + "\n"
            "Раздел: КОМАТОЗНЫЕ СОСТОЯНИЯ ПРИ САХАРНОМ ДИАБЕТЕ\n"
            "1. Уровень сахара крови ?(1-повышен, 2-понижен,ENTER)\n"
            "   Ответ: 1 - повышен\n"
            "Консультация не завершена.\n");
  // ended at the menu: it is in the log, and nothing more is saved
  s.feed(typed("3\r"));
  ASSERT_EQ(s.engine().current(), kMenu);
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(s.core().record_text(), log.text());
}

// A new patient forgets the records, not the numbering: no identity of the run comes twice.
TEST(RecordLog, ANewPatientsRecordsGoOnNumbering) {
  Driver s;
  RecordLog& log = s.engine().record_log();
  log.set_run_id("0011223344556677");
  s.run_program("\r7\r1\r3\r");
  ASSERT_EQ(log.entries().size(), 1u);
  log.clear();
  EXPECT_TRUE(log.entries().empty());
  EXPECT_EQ(log.text(), "");
  s.feed(typed("7\r1\r3\r"));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].heading.id, "0011223344556677-2");
}


// Going back into a consultation already entered is looking back until some question takes
// another way than the one recorded: only then does its ending enter a correction. Comas:
// CO1 1 and CO2 1 lead to CO3's conclusion; CO2's Enter takes answer 1's way, its 3 is the
// unnamed way to the menu.
TEST(Record, BackFromTheMenuAfterLeavingAReopenedOneEarlierGoesToTheQuestionLeft) {
  // The conclusion, F2 back to the first question and the menu answer there: the earlier
  // record stands, longer than the walk that left; F2 at the menu goes back to CO1, silently.
  Driver first;
  first.run_program("\r7\r");
  const Screen co1 = first.screen();
  Driver s;
  s.run_program("\r7\r1\r1\r");
  s.feed({kF2, kF2});
  s.feed(typed("3\r"));
  ASSERT_EQ(s.engine().current(), kMenu);
  ASSERT_EQ(s.engine().record().steps.size(), 2u) << "the earlier record stands";
  const size_t tones = s.tones().size();
  s.engine().feed(kF2);
  EXPECT_EQ(s.engine().current(), "CO1");
  EXPECT_EQ(s.engine().waits(), Engine::Waits::kAnswer);
  EXPECT_EQ(s.screen(), co1) << screen_diff(s.screen(), co1);
  EXPECT_EQ(s.tones().size(), tones);
  EXPECT_TRUE(s.engine().reopened());
}

TEST(Record, GoneBackIntoAndLeftTheSameWayEntersNothing) {
  struct Case {
    const char* what;
    const char* first;  // the consultation as first ended (at its finish step, or at the
                        // menu after it, where F2 goes back into it too)
    const char* again;  // typed after F2
    bool corrected;
  } cases[] = {
      {"F2 at the conclusion, then the menu answer", "\r7\r1\r1\r", "3\r", false},
      {"F2 at the conclusion, the same answer", "\r7\r1\r1\r", "1\r", false},
      {"F2 at the conclusion, Enter where 1 was typed: the same way", "\r7\r1\r1\r", "\r", false},
      {"F2 at the menu after the conclusion, Enter", "\r7\r1\r1\r\r", "\r", false},
      {"left for the menu, F2 there, the menu answer again", "\r7\r1\r3\r", "3\r", false},
      {"F2 at the conclusion, another answer", "\r7\r1\r1\r", "2\r1\r", true},
      {"left for the menu, F2 there, on to a conclusion", "\r7\r1\r3\r", "1\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Driver s;
    const RecordLog& log = s.engine().record_log();
    s.run_program(c.first);
    ASSERT_EQ(log.entries().size(), 1u);
    const std::string standing = log.standing_text();
    s.engine().feed(kF2);
    ASSERT_TRUE(s.engine().reopened());
    // the doctor can tell that a recorded consultation is open again, in F3
    const std::string view = log.view(&s.engine().record());
    EXPECT_NE(view.find("Открыта снова запись 1 от "), std::string::npos) << view;
    // and in the record overlay's title
    s.engine().feed(scan_key(kScanF3));
    ASSERT_NE(s.engine().overlay(), nullptr);
    std::string shown;
    for (int r = 1; r <= Screen::kRows; ++r) shown += cp866_to_utf8(s.engine().overlay()->row_text(r));
    EXPECT_NE(shown.find("ОТКРЫТА СНОВА"), std::string::npos) << shown;
    s.engine().feed(kEscapeKey);
    s.feed(typed(c.again));
    EXPECT_EQ(log.entries().size(), c.corrected ? 2u : 1u);
    EXPECT_FALSE(s.engine().reopened());
    if (c.corrected) {
      EXPECT_EQ(log.entries()[1].heading.revision, 1);
      EXPECT_EQ(log.counts().corrections, 1);
    } else {
      EXPECT_EQ(log.standing_text(), standing);
      EXPECT_EQ(s.engine().record().revision, 0);
      // and looked back on again later, it is still the first record that is reopened
      if (!s.engine().ended() && s.engine().waits() == Engine::Waits::kFinishKey) s.feed(typed("\r"));
    }
  }
}

// The 26 conclusions that ask on and the 50 that end their walk, from the tables: each
// conclusion stands in the record after the answer that led to it; one that ends the walk
// is the final one; one passed and then left by the menu answer is said to be left.
TEST(Record, EachConclusionStandsAfterTheAnswerThatLedToIt) {
  const RecordWords& w = knowledge().record_words();
  const std::string final_heading = cp866_to_utf8(w.final_conclusion.cp866) + ":\n";
  const std::string left = cp866_to_utf8(w.left_after_conclusion.cp866) + "\n";
  int asking_on = 0;
  for (const ConclusionPath& p : conclusion_paths(knowledge())) {
    SCOPED_TRACE(p.node);
    Driver s;
    const RecordLog& log = s.engine().record_log();
    walk(s, p);
    const size_t answered = p.answers.size() - 1;
    const ConsultationRecord& r = s.engine().record();
    ASSERT_FALSE(r.conclusions.empty());
    EXPECT_EQ(r.conclusions.back().after, answered);
    EXPECT_EQ(r.conclusions.back().node, p.node);
    const std::string line = "   " + p.conclusion + "\n";
    // where it stands in the text: after the last answer, before any further question
    const auto after_last_answer = [&](const std::string& text) {
      const size_t shown = text.rfind(line);
      const size_t answer = text.rfind("\n   Ответ: ", shown);
      const std::string n = std::to_string(answered) + ". ";
      return shown != std::string::npos && text.rfind("\n" + n, answer) != std::string::npos &&
             text.find("\n" + std::to_string(answered + 1) + ". ", answer) > shown;
    };
    if (s.engine().waits() == Engine::Waits::kFinishKey) {
      ASSERT_EQ(log.entries().size(), 1u);
      const std::string& text = log.entries()[0].text;
      const size_t heading = text.rfind(final_heading);
      ASSERT_NE(heading, std::string::npos) << text;
      EXPECT_NE(text.find(line, heading), std::string::npos) << text;
      EXPECT_TRUE(after_last_answer(text)) << text;
      EXPECT_NE(log.entries()[0].fhir.find("\"status\":\"completed\""), std::string::npos);
      continue;
    }
    ++asking_on;
    // asks on: left by the question's menu answer, shown and not the final one
    const Node* at = knowledge().find(s.engine().current());
    ASSERT_NE(at, nullptr);
    s.feed(typed(std::to_string(at->ending.targets.size()) + "\r"));
    ASSERT_EQ(s.engine().current(), kMenu);
    ASSERT_EQ(log.entries().size(), 1u);
    const std::string& text = log.entries()[0].text;
    EXPECT_EQ(text.find(final_heading), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(left + "\n")) << text;
    EXPECT_TRUE(after_last_answer(text)) << text;
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_NE(log.entries()[0].fhir.find("\"status\":\"stopped\""), std::string::npos);
  }
  EXPECT_EQ(asking_on, 26);
}


// The page's store gives entries back as written, by this build or another: the log holds
// them byte for byte, marks the ones corrected, and numbers new consultations after them.
TEST(RecordLog, TheStandingRecordsGoByNumberEachInItsLastRevision) {
  // put back out of order, number 1 corrected after 3 and 2 were entered
  RecordLog log(knowledge().record_words());
  const std::pair<int, const char*> entered[] = {{3, "3\n"}, {1, "1\n"}, {2, "2\n"},
                                                 {1, "1 again\n"}, {4, "4\n"}};
  for (const auto& [number, text] : entered) log.restore(number, {}, text, "");
  EXPECT_EQ(log.standing_text(), "1 again\n2\n3\n4\n");
}

TEST(RecordLog, EntriesPutBackAreKeptAsWrittenAndNumberedAfter) {
  Driver first;
  first.engine().record_log().set_run_id("aaaa");
  first.run_program("\r7\r1\r1\r");
  first.engine().feed(kF2);
  first.feed(typed("2\r1\r\r7\r1\r3\r"));  // a correction, then a second consultation
  const RecordLog& kept = first.engine().record_log();
  ASSERT_EQ(kept.entries().size(), 3u);

  Driver again;
  RecordLog& log = again.engine().record_log();
  log.set_run_id("aaaa");
  for (const RecordLog::Entry& e : kept.entries())
    log.restore(e.number, e.heading, e.text + "(другая версия)\n", e.fhir);
  for (size_t i = 0; i < kept.entries().size(); ++i)
    EXPECT_EQ(log.entries()[i].text, kept.entries()[i].text + "(другая версия)\n");
  EXPECT_EQ(log.fhir(), kept.fhir());
  EXPECT_EQ(log.counts().consultations, 2);
  EXPECT_EQ(log.counts().corrections, 1);
  EXPECT_EQ(log.entries()[0].corrected_by, &log.entries()[1]);
  EXPECT_NE(log.view(nullptr).find("Исправлена записью aaaa-1, исправление 1 от "), std::string::npos);
  EXPECT_EQ(log.standing_text().find(kept.entries()[0].text), std::string::npos);
  again.run_program("\r7\r1\r3\r");
  ASSERT_EQ(log.entries().size(), 4u);
  EXPECT_EQ(log.entries()[3].heading.id, "aaaa-3");
}


// The whole view laid out in one go, a line at a time, and the page the newest record (the
// view's line `starts.back()`) begins on; `none` for an empty view.
OverlayPages laid_out_whole(const std::string& view, const std::vector<size_t>& starts,
                            const std::string& none) {
  OverlayPages out;
  std::istringstream in(view);
  size_t index = 0, newest_at = 0;
  for (std::string line; std::getline(in, line); ++index) {
    if (!starts.empty() && index == starts.back()) newest_at = out.lines.size();
    const std::vector<std::string> laid = record_lines(line);
    out.lines.insert(out.lines.end(), laid.begin(), laid.end());
    if (laid.empty()) out.lines.emplace_back();
  }
  out.first_page = static_cast<int>(newest_at / Overlay::kBodyRows);
  if (out.lines.empty()) out.lines.push_back(none);
  return out;
}

// The record overlay reads its lines a page at a time from the log: every page of it is the
// page the whole view laid out in one go gives, whatever the log holds (corrections marked,
// a status, a consultation under way, a line too long for a row, nothing at all).
TEST(RecordLog, TheOverlaysLinesAreTheWholeViewsLaidOut) {
  struct Case {
    const char* what;
    const char* keys;
    const char* status;
  } cases[] = {
      {"nothing yet", "", ""},
      {"a status alone", "", "Запись не сохранена: диск полон."},
      {"corrected twice, then under way", "\r7\r1\r1\r~2\r1\r~3\r~2\r2\r\r\r1\r2\r", ""},
      {"ended, a long status", "\r7\r2\r\r7\r1\r3\r",
       "Не записано 2 консультации в /очень/длинный/путь/к/файлу/записи/который/не/помещается/в/одну/строку/экрана.txt"},
      {"under way with a typed answer", "\r7\r1\r1\r\r5\r2.7\r", "Статус"},
  };
  const HelpTable& h = knowledge().help();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool corrected = false;
    Driver s;
    s.engine().record_log().set_status(c.status);
    std::vector<Key> keys;  // '~' is F2
    for (const char k : std::string_view(c.keys)) {
      if (k == '~') {
        keys.push_back(kF2);
        continue;
      }
      for (const Key& key : typed(std::string(1, k))) keys.push_back(key);
    }
    s.run_program(keys);
    const RecordLog& log = s.engine().record_log();
    std::vector<size_t> starts;
    const OverlayPages whole = laid_out_whole(log.view(&s.engine().record(), &starts), starts, h.no_record.cp866);
    const RecordLog::Lines paged = log.view_lines(&s.engine().record(), h.no_record.cp866);
    ASSERT_EQ(paged.lines->size(), whole.lines.size());
    for (size_t i = 0; i < whole.lines.size(); ++i) ASSERT_EQ(paged.lines->line(i), whole.lines[i]) << i;
    EXPECT_EQ(static_cast<int>(paged.newest / Overlay::kBodyRows), whole.first_page);
    for (const RecordLog::Entry& e : log.entries()) corrected = corrected || e.corrected_by;
    if (std::string_view(c.what).starts_with("corrected")) {
      EXPECT_TRUE(corrected);
    }
  }
}

}  // namespace
}  // namespace glx::test
