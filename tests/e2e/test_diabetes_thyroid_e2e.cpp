// The diabetes and thyroid consultations on a real terminal: one walk of each, answered
// question by question, to a conclusion whose whole screen is read back through libvterm.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "tests/e2e/pty_harness.h"

namespace glx::e2e {
namespace {

const std::string kFooter =
    "           ESC - ВЫХОД В DOS              ENTER - ВЫХОД В МЕНЮ GLANDIAX       ";

int cells(std::string_view utf8) {
  int n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// A whole row of 80 cells: the texts at their columns over blanks.
std::string row_of(const std::vector<std::pair<int, std::string>>& texts) {
  std::vector<std::string> row(80, " ");
  for (const auto& [col, text] : texts) {
    int c = col - 1;
    for (size_t i = 0; i < text.size();) {
      size_t len = 1;
      while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
      row[static_cast<size_t>(c++)] = text.substr(i, len);
      i += len;
    }
  }
  std::string out;
  for (const std::string& cell : row) out += cell;
  return out;
}

std::string banner(const std::string& title, int col) {
  std::string before, after;
  for (int c = 1; c < col; ++c) before += "─";
  for (int c = col + cells(title); c <= 80; ++c) after += "─";
  return before + title + after;
}

// Waits for the question to stand at (row, col) with the cursor just after its "? ", then
// types the answer and Enter.
void answer(PtyRun& s, int row, int col, const std::string& prompt, const std::string& typed) {
  const std::string asked = prompt + "? ";
  ASSERT_TRUE(s.wait_until([&] {
    return s.text_at(row, col, cells(asked)) == asked && s.cursor_row() == row &&
           s.cursor_col() == col + cells(asked) && s.cursor_visible();
  })) << "waiting for " << prompt << "\n" << s.screen_text();
  s.send(typed + "\r");
}

void start_section(PtyRun& s, const std::string& menu_answer) {
  ASSERT_TRUE(s.wait_for_row(22, kFooter)) << s.screen_text();
  s.send("\r");
  answer(s, 22, 2, " Нажмите соответств. цифру и введите ENTER", menu_answer);
}

// The finish step's screen: exactly the rows given, every other row blank, every cell grey
// on blue, the cursor hidden; then Escape ends the program and gives the terminal back.
void expect_conclusion_then_exit(PtyRun& s, const std::map<int, std::string>& rows) {
  ASSERT_TRUE(s.wait_for_row(22, kFooter + "  ")) << s.screen_text();
  s.settle();
  for (int r = 1; r <= 25; ++r) {
    const auto it = rows.find(r);
    EXPECT_EQ(s.row_text(r), it == rows.end() ? std::string(80, ' ') : it->second) << "row " << r;
  }
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const CellInfo cell = s.cell(r, c);
      ASSERT_EQ(cell.bg, 1) << r << "," << c;
      ASSERT_EQ(cell.fg, 7) << r << "," << c;
    }
  EXPECT_FALSE(s.cursor_visible());
  s.send("\x1b");
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << s.screen_text();
  ASSERT_TRUE(WIFEXITED(*status)) << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_EQ(s.termios_diff(), "");
}

// No at the glucose-tolerance topic, yes to persistent hyperglycaemia, obesity and
// glucocorticoids: steroid diabetes, the candidate list blanked in place.
TEST(DiabetesOnATerminal, SteroidDiabetes) {
  PtyRun s(GLX_GLANDIAX_BINARY);
  start_section(s, "1");
  answer(s, 23, 1, "без признаков сахарного диабета надо ?(1-да,2-нет,ENTER)", "2");
  answer(s, 22, 2, "Стойкое повышение уровня сахара крови надо ? (1-да,2-нет,ENTER)", "1");
  answer(s, 22, 2, "Избыточная масса тела есть ?(1-да,2-нет,ENTER)", "1");
  answer(s, 22, 2, "В анамнезе длительный прием глюкокортикоидов есть?(1да,2-нет,ENTER)", "1");
  expect_conclusion_then_exit(
      s, {{2, banner(" ДИАГНОСТИКА САХАРНОГО ДИАБЕТА ", 25)},
          {3, row_of({{18, "(Стойкое повышение сахара крови + ожирение)"}})},
          {11, row_of({{30, "ЭТО СТЕРОИДНЫЙ ДИАБЕТ"}})},
          {13, row_of({{6, "(Должно быть заболевание по поводу которого принимались глюкокортикоиды,"}})},
          {14, row_of({{6, "отс. кетоза,исчезновение признаков диабета после отмены препарата)"}})},
          {22, row_of({{1, kFooter}})}});
}

// Past the thyroid syndromes (3), no sinus tachycardia, no fibrillation, no bradycardia,
// edema without circulatory, urinary, allergic or hypothyroid signs: the conclusion is
// written onto the edema screen, whose header stays.
TEST(ThyroidOnATerminal, EdemaWithHypoproteinaemia) {
  PtyRun s(GLX_GLANDIAX_BINARY);
  start_section(s, "2");
  answer(s, 23, 1, "(1-да, 2-нет,  3-идти дальше (др. изменения ритма сердца и отеки)", "3");
  answer(s, 22, 2, "Синусовая тахикардия есть ?(1-да,2-нет,ENTER)", "2");
  answer(s, 22, 2, "Мерцательная аритмия есть ?(1-да,2-нет,ENTER)", "2");
  answer(s, 22, 2, "Брадикардия надо ?(1-да,2-нет,ENTER)", "2");
  answer(s, 22, 2, "Отечный синдром есть ? (1-да,2-нет,ENTER)", "1");
  answer(s, 22, 2, "Увеличение печени,набухание шейных вен,одышка есть ?(1-да,2-нет,ENTER)", "2");
  answer(s, 22, 2, "Мочевой синдром есть ?(1-да,2-нет,ENTER)", "2");
  answer(s, 23, 1, "преходящий характер отека есть ?(1-да,2-нет,ENTER)", "2");
  answer(s, 23, 1, "поглотительной способности щит. железы есть ?(1-да,2-нет,ENTER)", "2");
  expect_conclusion_then_exit(
      s, {{2, banner(" ДИАГНОСТИКА Б-НИ ЩИТОВИДНОЙ ЖЕЛЕЗЫ ", 22)},
          {3, row_of({{30, "(отечный синдром)"}})},
          {11, row_of({{17, "ЭТО ЗАБОЛЕВАНИЯ,СОПРОВОЖДАЮЩИЕСЯ ГИПОПРОТЕИНЕМИЕЙ"}})},
          {13, row_of({{14, "(Исследовать содержание в крови белка и белковых фракций)"}})},
          {22, row_of({{1, kFooter}})}});
}

}  // namespace
}  // namespace glx::e2e
