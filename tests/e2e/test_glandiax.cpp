// The glandiax binary on a real terminal: the title screen, the menu, one consultation to
// its conclusion and back, and both ways to the end of the program.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/e2e/pty_harness.h"

namespace glx::e2e {
namespace {

const std::string kFooter =
    "           ESC - ВЫХОД В DOS              ENTER - ВЫХОД В МЕНЮ GLANDIAX       ";

bool title_shown(const PtySession& s) {
  return s.text_at(2, 36, 8) == "GLANDIAX" && s.text_at(22, 1, 78) == kFooter &&
         s.text_at(19, 33, 14) == "ЖЕЛАЮ УСПЕХА !";
}

// The answer is typed from row 22, column 46 with the cursor visible.
bool menu_shown(const PtySession& s) {
  return s.text_at(2, 32, 16) == " ЭНДОКРИНОЛОГИЯ " &&
         s.text_at(22, 2, 44) == " Нажмите соответств. цифру и введите ENTER? " &&
         s.cursor_row() == 22 && s.cursor_col() == 46 && s.cursor_visible();
}

bool asking_on_row_22(const PtySession& s, std::string_view question) {
  return s.text_at(22, 2, static_cast<int>(question.size())).starts_with(question) &&
         s.cursor_row() == 22 && s.cursor_visible();
}

// Every cell a blank in the background `bg`.
void expect_cleared(const PtySession& s, int bg) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const CellInfo cell = s.cell(row, col);
      ASSERT_TRUE(cell.text.empty() || cell.text == " ") << row << "," << col << "\n" << s.screen_text();
      ASSERT_EQ(cell.bg, bg) << row << "," << col;
    }
}

void expect_given_back(const PtySession& s, std::optional<int> status) {
  ASSERT_TRUE(status.has_value()) << s.screen_text();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(s.termios_diff(), "");
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_TRUE(s.attributes_reset());
}

TEST(Glandiax, ComaConsultationThenExitFromTheMenu) {
  PtySession s(GLX_GLANDIAX_BINARY);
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
  s.clear_output();
  s.send("8\r");
  const auto status = s.wait_exit();
  expect_given_back(s, status);
  expect_cleared(s, 1);
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_NE(s.output().find("\x1b[?25h"), std::string::npos);
}

TEST(Glandiax, EscapeAtTheTitleLeavesABlackEmptyScreen) {
  PtySession s(GLX_GLANDIAX_BINARY);
  ASSERT_TRUE(s.wait_until([&] { return title_shown(s); })) << s.screen_text();
  s.clear_output();
  s.send("\x1b");
  const auto status = s.wait_exit();
  expect_given_back(s, status);
  expect_cleared(s, 0);
  EXPECT_EQ(s.cell(10, 10).fg, 7);
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
  // The cursor was hidden on the title screen: giving the terminal back shows it.
  EXPECT_NE(s.output().find("\x1b[?25h"), std::string::npos);
}

TEST(Glandiax, TerminatedWhileTheCursorIsHidden) {
  PtySession s(GLX_GLANDIAX_BINARY);
  ASSERT_TRUE(s.wait_until([&] { return title_shown(s); })) << s.screen_text();
  ASSERT_FALSE(s.cursor_visible());
  s.signal(SIGTERM);
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
  EXPECT_EQ(s.termios_diff(), "");
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_TRUE(s.attributes_reset());
  EXPECT_TRUE(title_shown(s)) << "the screen stays as it was";
}

}  // namespace
}  // namespace glx::e2e
