// A small program over the real console stack, wired as glandiax wires it, for the
// end-to-end tests of the console: coloured lines, two answers, their echo, and a wait for
// Escape. Exit status as glandiax's: 0 normal or break, 1 end of input, 2 no terminal.
#include <memory>
#include <string>

#include "console/cp866.h"
#include "engine/screen_console.h"
#include "terminal/run.h"

namespace {

using glx::to_cp866;

class Demo final : public glx::TerminalProgram {
 public:
  Demo(glx::ToneOutput& tones, const std::atomic<bool>& break_request)
      : console_(&tones, &break_request) {}

  void start() override {
    guarded([this] {
      console_.clear_screen();
      console_.set_colours(1, 1);
      console_.clear_screen();
      console_.set_colours(7, 1);
      console_.move_cursor(2, 1);
      console_.write_line(std::string(80, glx::kRuleChar));
      console_.move_cursor(2, 30);
      console_.write_line(to_cp866(" ПРОВЕРКА КОНСОЛИ "));
      console_.move_cursor(5, 10);
      console_.write_line(to_cp866("Строка в цветах 7 на 1"));
      console_.write_line(to_cp866("Вторая строка, с колонки 1"));
      console_.move_cursor(21, 2);
      console_.set_cursor_visible(true);
      console_.begin_answer(to_cp866(" Первый ответ"));
    });
  }

  void feed(glx::Key key) override {
    if (step_ == Step::kDone) return;
    if (step_ == Step::kEscape) {
      if (key == glx::kEscapeKey) step_ = Step::kDone;
      return;
    }
    if (!console_.feed_answer(key)) return;
    guarded([this] {
      const std::string line = console_.answer_line();
      if (step_ == Step::kFirst) {
        console_.move_cursor(17, 2);
        console_.write_line(to_cp866("Первый: [") + line + "]");
        console_.move_cursor(22, 2);
        console_.begin_answer(to_cp866(" Второй ответ"));
        step_ = Step::kSecond;
      } else {
        console_.move_cursor(18, 2);
        console_.write_line(to_cp866("Второй: [") + line + to_cp866("]  ESC - конец"));
        step_ = Step::kEscape;
      }
    });
  }

  bool ended() const override { return step_ == Step::kDone; }
  const glx::Screen& screen() const override { return console_.screen(); }

 private:
  enum class Step { kFirst, kSecond, kEscape, kDone };

  template <class F>
  void guarded(F&& body) {
    try {
      body();
    } catch (const glx::BreakRequested&) {
      step_ = Step::kDone;
    }
  }

  glx::ScreenConsole console_;
  Step step_ = Step::kFirst;
};

}  // namespace

int main() {
  return glx::run_in_terminal("console_demo", {},
                              [](glx::ToneOutput& tones, const std::atomic<bool>& brk) {
                                return std::make_unique<Demo>(tones, brk);
                              });
}
