// A small program over the real console stack, wired as glandiax wires it, for the
// end-to-end tests of the console: coloured lines, two answers, their echo, and a wait for
// Escape. Exit status as glandiax's: 0 normal or break, 1 end of input, 2 no terminal.
#include <string>

#include "console/console.h"
#include "console/cp866.h"
#include "console/run.h"

namespace {

void demo(glx::Console& console) {
  using glx::to_cp866;
  console.clear_screen();
  console.set_colours(1, 1);
  console.clear_screen();
  console.set_colours(7, 1);
  console.move_cursor(2, 1);
  console.write_line(std::string(80, glx::kRuleChar));
  console.move_cursor(2, 30);
  console.write_line(to_cp866(" ПРОВЕРКА КОНСОЛИ "));
  console.move_cursor(5, 10);
  console.write_line(to_cp866("Строка в цветах 7 на 1"));
  console.write_line(to_cp866("Вторая строка, с колонки 1"));

  console.move_cursor(21, 2);
  console.set_cursor_visible(true);
  const std::string first = console.read_answer(to_cp866(" Первый ответ"));
  console.move_cursor(17, 2);
  console.write_line(to_cp866("Первый: [") + first + "]");
  console.move_cursor(22, 2);
  const std::string second = console.read_answer(to_cp866(" Второй ответ"));
  console.move_cursor(18, 2);
  console.write_line(to_cp866("Второй: [") + second + to_cp866("]  ESC - конец"));

  for (;;) {
    const glx::Key key = console.poll_key();
    if (key == glx::Key(1, glx::kEscape)) break;
    if (key.empty()) console.wait_for_key();
  }
}

}  // namespace

int main() { return glx::run_in_terminal("console_demo", demo); }
