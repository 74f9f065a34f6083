// The frame around the consultations: title screen, MENU with its chime, the finish step
// and EXIT, as the frame table gives their texts, targets and tones.
#include <cmath>
#include <string>

#include "console/cp866.h"
#include "engine/engine.h"

namespace glx {
namespace {

void write_lines(Console& console, const std::vector<FrameLine>& lines) {
  for (const FrameLine& line : lines) {
    if (line.row) console.move_cursor(line.row, line.col);
    console.write_line(line.text.cp866);
  }
}

void play(Console& console, const ToneSpec& tone) {
  console.queue_tone(static_cast<int>(std::lround(tone.hz)), tone.ticks);
}

}  // namespace

void Engine::draw_title_screen() {
  const FrameTable& f = knowledge_.frame();
  console_.clear_screen();
  console_.set_colours(f.title_colours.fg, f.title_colours.bg);
  write_lines(console_, f.title_lines);
}

Engine::Step Engine::run_menu() {
  const FrameTable& f = knowledge_.frame();
  // cleared in blue on blue, so the cleared cells carry blue as their foreground too
  console_.set_colours(f.menu_clear.fg, f.menu_clear.bg);
  console_.clear_screen();
  console_.set_colours(f.menu_colours.fg, f.menu_colours.bg);
  // the chime plays on while the menu is drawn and answered
  for (const ToneSpec& tone : f.chime) play(console_, tone);
  draw_rule();
  write_lines(console_, f.menu_lines);
  // shown before the ask, so that it stays shown once the answer is typed
  console_.set_cursor_visible(true);
  ask(f.question_row, f.question_col, f.question.cp866);
  state_ = AtMenu{};
  return {{}, true};
}

Engine::Step Engine::run_finish(bool after_consultation) {
  const FrameTable& f = knowledge_.frame();
  play(console_, f.finish_beep);
  console_.move_cursor(f.finish_clear_row, 1);
  console_.write_line(std::string(static_cast<size_t>(f.finish_clear_count), ' '));
  console_.move_cursor(f.footer_row, 1);
  console_.write_line(f.footer.cp866);
  state_ = AtFinish{after_consultation};
  return {{}, true};
}

void Engine::run_exit() {
  console_.clear_screen();
  state_ = Ended{End::kExit, kExit};
}

}  // namespace glx
