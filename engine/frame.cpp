// Title screen, main menu, finish step and exit.
#include "engine/frame.h"

#include <cmath>
#include <string>

#include "knowledge/knowledge.h"

namespace glx {
namespace {

struct Line {
  int row;  // 0: the line follows the one before, at column 1 of the next row
  int col;
  Text text;
};

void write_lines(Console& console, const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (line.row) console.move_cursor(line.row, line.col);
    console.write_line(line.text.cp866);
  }
}

const std::vector<Line>& title_lines() {
  static const std::vector<Line> lines{
      {2, 36, "GLANDIAX"},
      {5, 3, "Консультант врача по эндокринологии: сахарный диабет, болезни щитовидной"},
      {0, 0, "железы, ожирение, аддисонова болезнь, болезнь Иценко-Кушинга, патологический"},
      {0, 0, "климакс и коматозные состояния при сахарном диабете."},
      {0, 0, "   Программа предназначена для врачей терапевтов и эндокринологов. Она помо-"},
      {0, 0, "гает врачу быстро и точно поставить эндокринологический диагноз,если он за-"},
      {0, 0, "подозрил у больного любую эндокринную патологию."},
      {0, 0, "   Программа составлена так,чтобы она не заменяла врача,а являлась советчи-"},
      {0, 0, "ком и подсказчиком. "},
      {14, 1, "При работе в программе в верху экрана высвечивается раздел в котором ведется"},
      {0, 0, "диагностика,снизу экрана высвечивается вопрос на который необходимо ответить"},
      {0, 0, "(по нему вы сможете соорентироваться ,что надо дообследовать у больного)."},
      {0, 0, "В центре экрана будут выводится результаты ответов и рекомедации."},
      {19, 33, "ЖЕЛАЮ УСПЕХА !"},
  };
  return lines;
}

const std::vector<Line>& menu_lines() {
  static const std::vector<Line> lines{
      {2, 32, " ЭНДОКРИНОЛОГИЯ "},
      {6, 20, "1- Сахарный диабет"},
      {7, 20, "2- Болезни щитовидной железы"},
      {8, 20, "3- Ожирение"},
      {9, 20, "4- Аддисонова б-нь"},
      {10, 20, "5- Б-нь Иценко-Кушинга"},
      {11, 20, "6- Патологический климакс"},
      {12, 20, "7- Коматозные сост. при сахарном диабете"},
      {14, 20, "8- Выход в DOS"},
  };
  return lines;
}

NodeId run_menu(Engine& engine) {
  static const Text kQuestion = " Нажмите соответств. цифру и введите ENTER";
  static const std::vector<NodeId> kAnswers{"DM1", "TH1", "OB1", "AD1", "IC1",
                                            "CL1", "CO1", kExit, kMenu};
  Console& console = engine.console();
  // blue on blue first, so the cleared cells carry blue as their foreground too
  console.set_colours(1, 1);
  console.clear_screen();
  console.set_colours(7, 1);
  // the chime plays on while the menu is drawn and answered
  console.queue_tone(static_cast<int>(std::lround(554.37)), 10);
  console.queue_tone(831, 8);
  console.queue_tone(25000, 18);
  console.move_cursor(2, 1);
  console.set_cursor_visible(false);
  console.write_line(std::string(80, kRuleChar));
  write_lines(console, menu_lines());
  console.move_cursor(22, 2);
  console.set_cursor_visible(true);
  engine.ask(22, 2, kQuestion.cp866);
  return dispatch(engine.answer(), kAnswers, "DM1");
}

NodeId run_finish(Engine& engine) {
  static const Text kFooter =
      "           ESC - ВЫХОД В DOS              ENTER - ВЫХОД В МЕНЮ GLANDIAX       ";
  Console& console = engine.console();
  console.beep();
  console.move_cursor(21, 1);
  console.write_line(std::string(76, ' '));
  console.move_cursor(22, 1);
  console.write_line(kFooter.cp866);
  // Only Escape or Enter decides; every other key, typed ahead or not, is taken and dropped.
  for (;;) {
    const Key key = console.poll_key();
    if (key.empty()) {
      console.wait_for_key();
    } else if (key == char_key(kEscape)) {
      return kExit;
    } else if (key == char_key(kEnter)) {
      return kMenu;
    }
  }
}

NodeId run_exit(Engine& engine) {
  engine.console().clear_screen();
  engine.console().close_console();
  return kExit;
}

}  // namespace

void add_frame_nodes(Engine& engine) {
  engine.add_shared_node(kMenu, run_menu);
  engine.add_shared_node(kFinish, run_finish);
  engine.add_shared_node(kExit, run_exit);
}

void draw_title_screen(Console& console) {
  console.clear_screen();
  console.set_colours(7, 0);
  write_lines(console, title_lines());
}

void start_run(Console& console, const Knowledge& knowledge,
               std::function<void(const NodeId&)> trace) {
  Engine engine(console, knowledge);
  engine.set_trace(std::move(trace));
  add_frame_nodes(engine);
  draw_title_screen(console);
  engine.run(kFinish);
}

void start_run(Console& console) { start_run(console, knowledge()); }

}  // namespace glx
