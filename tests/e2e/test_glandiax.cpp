// The glandiax binary on a real terminal: the title screen, the menu, one consultation to
// its conclusion and back, every way to the end of the program (each giving the shell its
// screen back), a window of 24 rows, and an end that must not wait for the tones.
#include <signal.h>
#include <sys/wait.h>

#include <functional>

#include <gtest/gtest.h>

#include "tests/e2e/pty_harness.h"

namespace glx::e2e {
namespace {

const std::string kFooter =
    "           ESC - ВЫХОД В DOS              ENTER - ВЫХОД В МЕНЮ GLANDIAX       ";

bool title_shown(const PtyRun& s) {
  return s.text_at(2, 36, 8) == "GLANDIAX" && s.text_at(22, 1, 78) == kFooter &&
         s.text_at(19, 33, 14) == "ЖЕЛАЮ УСПЕХА !";
}

// The answer is typed from row 22, column 46 with the cursor visible.
bool menu_shown(const PtyRun& s) {
  return s.text_at(2, 32, 16) == " ЭНДОКРИНОЛОГИЯ " &&
         s.text_at(22, 2, 44) == " Нажмите соответств. цифру и введите ENTER? " &&
         s.cursor_row() == 22 && s.cursor_col() == 46 && s.cursor_visible();
}

bool asking_on_row_22(const PtyRun& s, std::string_view question) {
  return s.text_at(22, 2, static_cast<int>(question.size())).starts_with(question) &&
         s.cursor_row() == 22 && s.cursor_visible();
}

// The shell's screen before the start: a prompt and the command, the cursor on row 2.
const Launch kFromAShell = Launch().showing("$ glandiax\r\n");

// The terminal as the shell left it: its screen, its modes, default colours.
void expect_shell_screen(const PtyRun& s) {
  EXPECT_EQ(s.termios_diff(), "");
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_TRUE(s.attributes_reset());
  EXPECT_FALSE(s.on_alternate_screen());
  EXPECT_EQ(s.row_text(1), "$ glandiax" + std::string(70, ' ')) << s.screen_text();
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(s.row_text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(s.cell(1, 1).bg, kDefaultColour);
  EXPECT_EQ(s.cursor_row(), 2);
  EXPECT_EQ(s.cursor_col(), 1);
}

// The row on which `text` stands, 0 when it is nowhere.
int row_of(const PtyRun& s, std::string_view text) {
  for (int row = 1; row <= s.rows(); ++row)
    if (s.row_text(row).find(text) != std::string::npos) return row;
  return 0;
}

// The cells a UTF-8 text takes.
int cells(std::string_view utf8) {
  int n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Wherever the window shows the question: its row holds prompt and "? ", the cursor stands
// right after them; the typed answer shows there before Enter is sent.
void answer_anywhere(PtyRun& s, const std::string& prompt, const std::string& typed) {
  const std::string asked = prompt + "? ";
  ASSERT_TRUE(s.wait_until([&] {
    const int row = row_of(s, asked);
    if (row == 0 || s.cursor_row() != row || !s.cursor_visible()) return false;
    const std::string text = s.row_text(row);
    return s.cursor_col() == 1 + cells(text.substr(0, text.find(asked) + asked.size()));
  })) << "waiting for " << prompt << "\n" << s.screen_text();
  s.send(typed);
  ASSERT_TRUE(s.wait_until([&] {
    const int row = row_of(s, asked + typed);
    return row > 0 && s.cursor_row() == row;
  })) << "typed " << typed << " after " << prompt << "\n" << s.screen_text();
  s.send("\r");
}

TEST(Glandiax, ComaConsultationThenExitFromTheMenu) {
  PtyRun s(GLX_GLANDIAX_BINARY);
  ASSERT_TRUE(s.wait_until([&] { return title_shown(s); })) << s.screen_text();
  for (const auto& [row, col] : {std::pair{2, 36}, {1, 1}, {25, 80}, {13, 40}}) {
    EXPECT_EQ(s.cell(row, col).bg, 0) << row << "," << col;
    EXPECT_EQ(s.cell(row, col).fg, 7) << row << "," << col;
  }
  EXPECT_FALSE(s.cursor_visible());

  s.send("\r");
  ASSERT_TRUE(s.wait_until([&] { return menu_shown(s); })) << s.screen_text();
  EXPECT_EQ(s.text_at(12, 20, 40), "7- Коматозные сост. при сахарном диабете");
  EXPECT_EQ(s.cell(2, 1).text, "─");
  for (const auto& [row, col] : {std::pair{2, 1}, {12, 20}, {1, 1}, {25, 80}})
    EXPECT_EQ(s.cell(row, col).bg, 1) << row << "," << col;
  EXPECT_EQ(s.cell(12, 20).fg, 7);

  s.send("7\r");
  ASSERT_TRUE(s.wait_until([&] {
    return asking_on_row_22(s, "Уровень сахара крови ?(1-повышен, 2-понижен,ENTER)");
  })) << s.screen_text();
  EXPECT_EQ(s.text_at(2, 18, 43), " КОМАТОЗНЫЕ СОСТОЯНИЯ ПРИ САХАРНОМ ДИАБЕТЕ ");
  EXPECT_EQ(s.text_at(12, 20, 2), "  ") << "the menu is cleared away";

  s.send("\r");
  ASSERT_TRUE(s.wait_until([&] {
    return asking_on_row_22(s, "Клинические и лабораторные признаки кетоацидоза есть ?");
  })) << s.screen_text();
  EXPECT_EQ(s.text_at(3, 28, 23), "(повышеный сахар крови)");
  EXPECT_EQ(s.text_at(12, 1, 41), "4- Диабетическая (кетоацидотическая) кома");

  s.send("\r");
  ASSERT_TRUE(s.wait_until([&] { return s.text_at(22, 1, 78) == kFooter; })) << s.screen_text();
  EXPECT_EQ(s.text_at(12, 19, 42), "ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА");
  EXPECT_EQ(s.text_at(12, 1, 18), std::string(18, ' ')) << "the candidate list is gone";
  EXPECT_EQ(s.text_at(2, 18, 43), " КОМАТОЗНЫЕ СОСТОЯНИЯ ПРИ САХАРНОМ ДИАБЕТЕ ");
  EXPECT_EQ(s.cell(12, 19).fg, 7);
  EXPECT_EQ(s.cell(12, 19).bg, 1);

  s.send("\r");
  ASSERT_TRUE(s.wait_until([&] { return menu_shown(s); })) << s.screen_text();

  // The program ends once the menu's chime has played out (about two seconds).
  s.send("8\r");
  ASSERT_TRUE(s.wait_until([&] { return s.row_text(12) == std::string(80, ' '); }))
      << "the screen cleared in blue before the end\n" << s.screen_text();
  EXPECT_EQ(s.cell(12, 20).bg, 1);
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(s.termios_diff(), "");
  EXPECT_FALSE(s.on_alternate_screen());
}

TEST(Glandiax, EveryWayOutGivesTheShellItsScreenBack) {
  struct Way {
    const char* name;
    std::function<void(PtyRun&)> act;
    int signal;  // 0: a normal end, status 0
  };
  const Way ways[] = {
      {"Escape at the title", [](PtyRun& s) { s.send("\x1b"); }, 0},
      {"answer 8 at the menu", [](PtyRun& s) { s.send("\r8\r"); }, 0},
      {"Escape at a conclusion", [](PtyRun& s) {
         s.send("\r7\r\r\r");
         ASSERT_TRUE(s.wait_for_text("ЭТО ДИАБЕТИЧЕСКАЯ")) << s.screen_text();
         s.send("\x1b");
       }, 0},
      // The break acts at the next text written: the menu's answer leads on to one.
      {"Ctrl+C at the menu", [](PtyRun& s) {
         s.send("\r");
         ASSERT_TRUE(s.wait_until([&] { return menu_shown(s); })) << s.screen_text();
         s.send("\x03" "1\r");
       }, 0},
      {"SIGTERM", [](PtyRun& s) { s.signal(SIGTERM); }, SIGTERM},
      {"SIGHUP", [](PtyRun& s) { s.signal(SIGHUP); }, SIGHUP},
  };
  // No record asked for, so no word of one at the end: the shell's screen exactly as it was.
  Launch launch = kFromAShell;
  launch.args = {"--no-record"};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    PtyRun s(GLX_GLANDIAX_BINARY, launch);
    ASSERT_TRUE(s.wait_until([&] { return title_shown(s) && s.on_alternate_screen(); }))
        << s.screen_text();
    ASSERT_FALSE(s.cursor_visible());
    way.act(s);
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_text();
    if (way.signal == 0) {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == way.signal) << *status;
    }
    expect_shell_screen(s);
  }
}

TEST(Glandiax, TerminationDoesNotWaitForTheTonesQueued) {
  // Each menu answer 9 queues the chime again (three tones, two seconds): typed ahead, they
  // fill the tone queue and hold the program in it for a minute.
  std::string keys = "\r";
  for (int i = 0; i < 40; ++i) keys += "9\r";
  PtyRun s(GLX_GLANDIAX_BINARY, kFromAShell);
  ASSERT_TRUE(s.wait_until([&] { return title_shown(s); })) << s.screen_text();
  s.send(keys);
  s.settle(std::chrono::milliseconds(500));
  s.signal(SIGTERM);
  const auto status = s.wait_exit(std::chrono::seconds(1));
  ASSERT_TRUE(status.has_value()) << "still running a second after SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
  expect_shell_screen(s);
}

TEST(Glandiax, QuietQueuesNoToneAndRingsNoBell) {
  // Forty menus typed ahead, then 8: with sound their chimes would hold the program for well
  // over a minute; quiet, nothing is queued, nothing waits, and no bell reaches the terminal.
  std::string keys = "\r";
  for (int i = 0; i < 40; ++i) keys += "9\r";
  keys += "8\r";
  Launch quiet = kFromAShell;
  quiet.args = {"--quiet"};
  PtyRun s(GLX_GLANDIAX_BINARY, quiet);
  ASSERT_TRUE(s.wait_until([&] { return title_shown(s); })) << s.screen_text();
  s.send(keys);
  const auto status = s.wait_exit(std::chrono::seconds(10));
  ASSERT_TRUE(status.has_value()) << "still waiting for tones";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(s.output().find('\a'), std::string::npos) << "a bell";
  expect_shell_screen(s);
}

// A window of 24 rows shows 24 of the 25: always the question being answered, and what
// is typed. A walk through the diabetes section to its steroid-diabetes conclusion.
TEST(GlandiaxIn24Rows, EveryScreenOfAWalkShowsItsQuestionAndAnswer) {
  PtyRun s(GLX_GLANDIAX_BINARY, Launch().size(24, 80));
  ASSERT_TRUE(s.wait_for_text("ЖЕЛАЮ УСПЕХА !")) << s.screen_text();
  s.send("\r");
  answer_anywhere(s, " Нажмите соответств. цифру и введите ENTER", "1");
  answer_anywhere(s, "без признаков сахарного диабета надо ?(1-да,2-нет,ENTER)", "2");
  answer_anywhere(s, "Стойкое повышение уровня сахара крови надо ? (1-да,2-нет,ENTER)", "1");
  answer_anywhere(s, "Избыточная масса тела есть ?(1-да,2-нет,ENTER)", "1");
  answer_anywhere(s, "В анамнезе длительный прием глюкокортикоидов есть?(1да,2-нет,ENTER)", "1");
  ASSERT_TRUE(s.wait_until([&] { return row_of(s, kFooter) > 0; })) << s.screen_text();
  EXPECT_GT(row_of(s, "ЭТО СТЕРОИДНЫЙ ДИАБЕТ"), 0) << s.screen_text();
  EXPECT_GT(row_of(s, " ДИАГНОСТИКА САХАРНОГО ДИАБЕТА "), 0) << s.screen_text();
  EXPECT_EQ(s.screen_text().find("80 x 24"), std::string::npos);
}

TEST(GlandiaxIn24Rows, ResizeMidQuestionKeepsTheAnswer) {
  const std::string asked = " Нажмите соответств. цифру и введите ENTER? ";
  PtyRun s(GLX_GLANDIAX_BINARY);
  ASSERT_TRUE(s.wait_until([&] { return title_shown(s); })) << s.screen_text();
  s.send("\r");
  ASSERT_TRUE(s.wait_until([&] { return menu_shown(s); })) << s.screen_text();
  s.send("7");
  for (int rows : {24, 25, 24}) {
    SCOPED_TRACE(rows);
    s.resize(rows, 80);
    ASSERT_TRUE(s.wait_until([&] {
      const int row = row_of(s, asked + "7");
      return row > 0 && s.cursor_row() == row && s.cursor_col() == 46 + 1 && s.cursor_visible();
    })) << s.screen_text();
  }
  s.send("\r");
  ASSERT_TRUE(s.wait_for_text("Уровень сахара крови ?(1-повышен, 2-понижен,ENTER)? "))
      << s.screen_text();
}

// F1 in the terminal ends its own pages with the one about the program: a reference aid,
// its tables as written, and the version line every record carries.
TEST(Glandiax, TheHelpSaysWhatKindOfToolThisIsAndItsVersion) {
  Launch launch;
  launch.args = {"--no-record"};
  PtyRun s(GLX_GLANDIAX_BINARY, launch);
  ASSERT_TRUE(s.wait_for_text("ENTER - ВЫХОД В МЕНЮ GLANDIAX")) << s.screen_text();
  s.send("\x1bOP");
  ASSERT_TRUE(s.wait_for_text("СПРАВКА")) << s.screen_text();
  for (int page = 0; page < 8 && s.screen_text().find("О программе") == std::string::npos; ++page) {
    s.send("\x1b[6~");
    s.settle(std::chrono::milliseconds(150));
  }
  const std::string shown = s.screen_text();
  EXPECT_NE(shown.find("О программе"), std::string::npos) << shown;
  EXPECT_NE(shown.find("решение принимает врач"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Версия: GLANDIAX "), std::string::npos) << shown;
  EXPECT_NE(shown.find(", таблицы "), std::string::npos) << shown;
}

}  // namespace
}  // namespace glx::e2e
