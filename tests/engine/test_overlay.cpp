// The help and record overlays over the whole program on the screen model: they leave the
// consultation's screen untouched, take the keys while open, close onto the same screen;
// and the record's text form and the line breaking the overlay lays it out with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp866.h"
#include "engine/overlay.h"
#include "engine/record.h"
#include "knowledge/knowledge.h"
#include "tests/support/golden.h"
#include "tests/support/driver.h"

namespace glx::test {
namespace {

const Key kF1 = scan_key(kScanF1);
const Key kF2 = scan_key(kScanF2);
const Key kF3 = scan_key(kScanF3);

std::string overlay_text(const Screen& screen) {
  std::string all;
  for (int r = 1; r <= Screen::kRows; ++r) all += cp866_to_utf8(screen.row_text(r)) + "\n";
  return all;
}

TEST(Overlay, ClosesOntoTheIdenticalScreenAndTheKeysTypedMeanwhileGoNowhere) {
  struct Case {
    const char* what;
    const char* before;       // keys from the title screen on
    std::vector<Key> opened;  // while the overlay is open, its closing key last
  } cases[] = {
      {"help at a half-typed answer", "\r7\r1", {kF1, typed("2")[0], kEnterKey, kEscapeKey}},
      {"help closed by F1", "\r7\r1\r", {kF1, scan_key(kScanPageDown), kF1}},
      {"record closed by F3", "\r7\r1\r", {kF3, kF2, char_key('5'), kBackspaceKey, kF3}},
      {"help, then the record", "\r7\r1\r", {kF1, kF3, scan_key(kScanPageUp), kEscapeKey}},
      {"record at the finish step", "\r7\r1\r1\r", {kF3, kEnterKey, kEscapeKey}},
      {"help at the title screen", "", {kF1, kEnterKey, kEscapeKey}},
      {"record at the menu", "\r", {kF3, char_key('7'), kEscapeKey}},
  };
  for (const Case& c : cases) {
    Driver s;
    s.run_program(c.before);
    const Screen before = s.screen();
    const NodeId at = s.engine().current();
    for (size_t i = 0; i < c.opened.size(); ++i) {
      ASSERT_EQ(s.engine().overlay() == nullptr, i == 0) << c.what;
      s.engine().feed(c.opened[i]);
      EXPECT_EQ(s.screen(), before) << c.what << ": the consultation's screen untouched";
    }
    EXPECT_EQ(s.engine().overlay(), nullptr) << c.what;
    EXPECT_EQ(s.engine().current(), at) << c.what;
    // the walk goes on as if nothing had been opened
    Driver plain;
    plain.run_program(std::string(c.before) + "\r");
    s.feed(typed("\r"));
    EXPECT_EQ(s.screen(), plain.screen()) << c.what << "\n" << screen_diff(s.screen(), plain.screen());
  }
}

TEST(Overlay, IsDrawnInTheProgramsColoursWithTheCursorHidden) {
  for (const Key& key : {kF1, kF3}) {
    Driver s;
    s.run_program("\r7\r1\r");
    s.engine().feed(key);
    ASSERT_NE(s.engine().overlay(), nullptr);
    const Screen& o = *s.engine().overlay();
    EXPECT_FALSE(o.cursor_visible());
    for (int r = 1; r <= Screen::kRows; ++r)
      for (int c = 1; c <= Screen::kCols; ++c)
        ASSERT_EQ(o.at(r, c).colours, knowledge().frame().menu_colours) << r << "," << c;
  }
}

TEST(Overlay, HelpPagesShowEveryGlossaryEntry) {
  Driver s;
  s.run_program("\r");
  s.engine().feed(kF1);
  std::string pages;
  std::string last;
  for (int turn = 0; turn < 10; ++turn) {
    const std::string text = overlay_text(*s.engine().overlay());
    if (text == last) break;  // the last page stays the last
    pages += text;
    last = text;
    s.engine().feed(scan_key(kScanPageDown));
  }
  for (const GlossaryEntry& g : knowledge().help().glossary) {
    EXPECT_NE(pages.find(cp866_to_utf8(g.abbreviation.cp866)), std::string::npos);
    EXPECT_NE(pages.find(cp866_to_utf8(g.expansion.cp866)), std::string::npos);
  }
  EXPECT_NE(pages.find("Ctrl+C"), std::string::npos);
}

TEST(Overlay, TheRecordShowsTheWordsItIsSavedIn) {
  Driver s;
  s.run_program("\r7\r1\r1\r");
  s.engine().feed(kF3);
  const std::string shown = overlay_text(*s.engine().overlay());
  const std::string saved = s.engine().record_log().text();
  size_t from = 0;
  while (from < saved.size()) {
    const size_t end = saved.find('\n', from);
    const std::string line = saved.substr(from, end - from);
    from = end + 1;
    if (!line.empty()) {
      EXPECT_NE(shown.find(line), std::string::npos) << line;
    }
  }
}

TEST(Overlay, BreakPendingEndsTheProgramWhenAnOverlayWouldBeDrawn) {
  Driver s;
  s.run_program("\r7\r1");
  const Screen before = s.screen();
  s.press_break();
  s.engine().feed(kF1);
  EXPECT_EQ(s.engine().end(), Engine::End::kBreak);
  EXPECT_EQ(s.engine().overlay(), nullptr);
  EXPECT_EQ(s.screen(), before);
}

TEST(Overlay, PagesTurnWithinTheirBounds) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
  Overlay o(Overlay::Kind::kHelp, lines, {" T ", "hint", "p.", "of", {7, 1}});
  struct Step {
    Key key;
    int page;
  } steps[] = {{scan_key(kScanPageUp), 0}, {scan_key(kScanPageDown), 1}, {kEnterKey, 2},
               {scan_key(kScanDown), 2},   {scan_key(kScanUp), 1},       {char_key('1'), 1}};
  EXPECT_EQ(o.pages(), 3);
  for (const Step& step : steps) {
    o.feed(step.key);
    EXPECT_EQ(o.page(), step.page);
    const std::string first = "line " + std::to_string(step.page * Overlay::kBodyRows) + " ";
    EXPECT_EQ(o.screen().row_text(Overlay::kBodyTop).substr(Overlay::kBodyCol - 1, first.size()),
              first);
    EXPECT_EQ(o.screen().row_text(Overlay::kHintRow).substr(73, 6),
              std::to_string(step.page + 1) + " of 3");
  }
}

TEST(WrapLine, BreaksAtSpacesKeepingTheIndent) {
  struct Case {
    std::string line;
    int width;
    std::vector<std::string> pieces;
  } cases[] = {
      {"short", 10, {"short"}},
      {"exactly 10", 10, {"exactly 10"}},
      {"one two three four", 10, {"one two", "   three", "   four"}},
      {"  indented text here", 12, {"  indented", "     text", "     here"}},
      {"abcdefghijklmnop", 10, {"abcdefghij", "   klmnop"}},
      {"trailing      ", 8, {"trailing"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrap_line(c.line, c.width), c.pieces) << c.line;
    for (const std::string& p : wrap_line(c.line, c.width))
      EXPECT_LE(p.size(), static_cast<size_t>(c.width)) << c.line;
  }
}

TEST(FormatRecord, PlainTextWithNumberedQuestionsAndWhatEachAnswerMeant) {
  const RecordWords& w = knowledge().record_words();
  RecordStep named{.node = "X1",
                   .question = {"Вопрос первый", "(1-да,2-нет,ENTER)"},
                   .list = {},
                   .choices = {{1, "да", "", false}, {2, "нет", "", false}, {3, "", "", true}},
                   .default_as = 1,
                   .answer = "1",
                   .taken = 1,
                   .to_menu = false,
                   .handed_to = {},
                   .to = "X2"};
  RecordStep listed{.node = "X2",
                    .question = {"Нажмите цифру"},
                    .list = {"Уровень", "1 - Высокий", "2 - Низкий"},
                    .choices = {{1, "Высокий", "1 - Высокий", false}, {2, "Низкий", "2 - Низкий", false}},
                    .default_as = 2,
                    .answer = {},
                    .taken = 0,
                    .to_menu = false,
                    .handed_to = {},
                    .to = "X3"};
  ConsultationRecord r;
  r.section = "РАЗДЕЛ";
  r.steps = {named, listed};
  r.conclusions = {{2, "X3", {"(заголовок)", "ЭТО ДИАГНОЗ"}}};
  r.ended = r.concluded = true;
  setenv("TZ", "UTC", 1);
  tzset();
  const Provenance made{"GLANDIAX 9.8.7", "0123456789abcdef"};
  RecordHeading first{.id = "ab12-1", .revision = 0, .when = local_record_time(1798034700),
                      .has_time = true, .provenance = &made};
  EXPECT_EQ(format_record(r, w, first),
            "GLANDIAX: консультация, 2026-12-23 14:05\n"
            "Запись: ab12-1\n"
            "Версия: GLANDIAX 9.8.7, таблицы 0123456789abcdef\n"
            "Раздел: РАЗДЕЛ\n"
            "1. Вопрос первый\n"
            "   (1-да,2-нет,ENTER)\n"
            "   Ответ: 1 - да\n"
            "2. Уровень\n"
            "   1 - Высокий\n"
            "   2 - Низкий\n"
            "   Нажмите цифру\n"
            "   Ответ: Enter - путь по умолчанию, как ответ 2 - Низкий\n"
            "Окончательное заключение:\n"
            "   (заголовок)\n"
            "   ЭТО ДИАГНОЗ\n");
  // a correction names the record it corrects; the corrected one, looked back on, names it
  RecordHeading second{.id = "ab12-1", .revision = 1, .when = local_record_time(1798034820),
                       .has_time = true, .corrects = &first, .provenance = &made};
  EXPECT_TRUE(format_record(r, w, second).starts_with(
      "GLANDIAX: консультация, 2026-12-23 14:07\n"
      "Запись: ab12-1, исправление 1\n"
      "Версия: GLANDIAX 9.8.7, таблицы 0123456789abcdef\n"
      "Исправляет запись ab12-1 от 2026-12-23 14:05: прежняя запись недействительна.\n"
      "Раздел: РАЗДЕЛ\n"));
  first.corrected_by = &second;
  EXPECT_NE(format_record(r, w, first).find("Исправлена записью ab12-1, исправление 1 от 2026-12-23 14:07.\n"),
            std::string::npos);
}

// How a record ends, each case's tail written out: a conclusion shown on the way stands after
// the answer that led to it, the last one is the final one only at the finish step.
TEST(FormatRecord, EachConclusionWhereItWasShownAndHowTheConsultationEnded) {
  const RecordWords& w = knowledge().record_words();
  const RecordStep step{.node = "X1", .question = {"Вопрос"}, .list = {},
                        .choices = {{1, "да", "", false}}, .default_as = 1, .answer = "1",
                        .taken = 1, .to_menu = false, .handed_to = {}, .to = "X2"};
  RecordStep menu = step;
  menu.answer = "3";
  menu.taken = 3;
  menu.choices.push_back({2, "нет", "", false});
  menu.choices.push_back({3, "", "", true});
  menu.to_menu = true;
  menu.to = "MENU";
  RecordStep handed = step;  // a named answer handing over, typed other than as its number
  handed.answer = "1,2";
  handed.handed_to = "ОЖИРЕНИЕ";
  handed.to = "OB1";
  RecordStep escaped = step;  // typed text that JSON and XHTML escape stays as typed here
  escaped.answer = "\\\"<&>";
  escaped.taken = 0;
  RecordStep listed = step;  // Enter's way a list line's, as the list showed it
  listed.choices = {{1, "Низкая", "1- Низкая", false}};
  listed.answer = "";
  listed.taken = 0;
  struct Case {
    const char* what;
    std::vector<RecordStep> steps;
    std::vector<RecordConclusion> conclusions;
    bool ended, concluded;
    const char* tail;  // from the first question on
  } cases[] = {
      {"one on the way, then the final one", {step, step}, {{1, "A", {"ЭТО А"}}, {2, "B", {"ЭТО Б"}}}, true, true,
       "1. Вопрос\n   Ответ: 1 - да\nЗаключение:\n   ЭТО А\n"
       "2. Вопрос\n   Ответ: 1 - да\nОкончательное заключение:\n   ЭТО Б\n"},
      {"one shown, then left by the menu answer", {step, menu}, {{1, "A", {"ЭТО А"}}}, true, false,
       "1. Вопрос\n   Ответ: 1 - да\nЗаключение:\n   ЭТО А\n"
       "2. Вопрос\n   Ответ: 3 - возврат в меню без заключения\n"
       "Заключение показано; консультация оставлена без окончательного заключения.\n"},
      {"none", {menu}, {}, true, false,
       "1. Вопрос\n   Ответ: 3 - возврат в меню без заключения\nЗаключение: без заключения\n"},
      {"under way after a conclusion", {step}, {{1, "A", {"ЭТО А"}}}, false, false,
       "1. Вопрос\n   Ответ: 1 - да\nЗаключение:\n   ЭТО А\nКонсультация не завершена.\n"},
      {"no question", {}, {}, true, false, "Вопросов не было.\nЗаключение: без заключения\n"},
      {"under way, no conclusion yet", {step}, {}, false, false,
       "1. Вопрос\n   Ответ: 1 - да\nКонсультация не завершена.\n"},
      {"two shown after one answer, the second the final one", {step}, {{1, "A", {"ЭТО А"}}, {1, "B", {"ЭТО Б"}}},
       true, true,
       "1. Вопрос\n   Ответ: 1 - да\nЗаключение:\n   ЭТО А\nОкончательное заключение:\n   ЭТО Б\n"},
      {"shown, then handed over", {step, handed}, {{1, "A", {"ЭТО А"}}}, true, false,
       "1. Вопрос\n   Ответ: 1 - да\nЗаключение:\n   ЭТО А\n"
       "2. Вопрос\n   Ответ: 1,2 (1 - да) - переход в раздел \"ОЖИРЕНИЕ\"\n"
       "Заключение показано; консультация оставлена без окончательного заключения.\n"},
      {"typed text kept as typed, then Enter at a list", {escaped, listed}, {}, false, false,
       "1. Вопрос\n   Ответ: \\\"<&> - нет среди ответов: путь по умолчанию, как ответ 1 - да\n"
       "2. Вопрос\n   Ответ: Enter - путь по умолчанию, как ответ 1- Низкая\n"
       "Консультация не завершена.\n"},
  };
  for (const Case& c : cases) {
    ConsultationRecord r;
    r.section = "Р";
    r.steps = c.steps;
    r.conclusions = c.conclusions;
    r.ended = c.ended;
    r.concluded = c.concluded;
    EXPECT_EQ(format_record(r, w, {}), std::string("GLANDIAX: консультация\nРаздел: Р\n") + c.tail)
        << c.what;
  }
}

// F1 pages through the help of the front end the engine was told of: all of that front
// end's pages, then the shared glossary, and none of the lines only the other front end has.
TEST(Overlay, HelpShowsTheFrontEndsOwnPagesAndTheSharedGlossary) {
  const HelpTable& h = help_table();
  const FrontEnd both[] = {FrontEnd::kTerminal, FrontEnd::kPage};
  for (const FrontEnd f : both) {
    const FrontEnd other = f == FrontEnd::kPage ? FrontEnd::kTerminal : FrontEnd::kPage;
    Driver s;
    if (f == FrontEnd::kPage) s.engine().set_front_end(f);  // the terminal's by default
    s.run_program("\r");
    s.engine().feed(kF1);
    ASSERT_NE(s.engine().overlay(), nullptr);
    std::string shown;
    for (int page = 0; page < 8 && s.engine().overlay(); ++page) {
      shown += overlay_text(*s.engine().overlay());
      s.engine().feed(scan_key(kScanPageDown));
    }
    std::string own;
    for (const std::vector<Text>& page : h.pages(f))
      for (const Text& line : page) {
        own += cp866_to_utf8(line.cp866) + "\n";
        EXPECT_NE(shown.find(cp866_to_utf8(line.cp866)), std::string::npos)
            << cp866_to_utf8(line.cp866);
      }
    int others_only = 0;
    for (const std::vector<Text>& page : h.pages(other)) {
      for (const Text& line : page) {
        const std::string l = cp866_to_utf8(line.cp866);
        if (l.empty() || own.find(l) != std::string::npos) continue;
        ++others_only;
        EXPECT_EQ(shown.find(l), std::string::npos) << "another front end's line: " << l;
      }
    }
    EXPECT_GT(others_only, 0) << "the front ends' help pages differ";
    for (const GlossaryEntry& g : h.glossary)
      EXPECT_NE(shown.find(cp866_to_utf8(g.expansion.cp866)), std::string::npos);
  }
}

}  // namespace
}  // namespace glx::test
