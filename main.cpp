// GLANDIAX: takes over the terminal, runs the consultations, hands the terminal back.
// Exit status: 0 for a normal end or the break key, 1 when the input ended (a hang-up),
// 2 when standard input or output is not a terminal.
#include <cstdio>
#include <memory>

#include "console/console.h"
#include "console/speaker.h"
#include "console/terminal.h"
#include "console/tones.h"
#include "engine/frame.h"

int main() {
  glx::KeyQueue keys;
  const std::unique_ptr<glx::Terminal> terminal = glx::Terminal::open(keys);
  if (!terminal) {
    std::fputs("glandiax: standard input or output is not a terminal; run it in a terminal window\n",
               stderr);
    return 2;
  }
  // The ALSA speaker, or the terminal bell where no sound device opens. Declared after the
  // terminal and before the queue, so that the player stops first and the terminal last.
  const std::unique_ptr<glx::ToneSink> sink = glx::make_speaker([&terminal] { terminal->bell(); });
  glx::SteadyClock clock;
  glx::ToneQueue tones(*sink, clock);
  glx::Console console(keys, tones, terminal->break_request(),
                       [&terminal](const glx::Screen& screen) { terminal->present(screen); });
  int status = 0;
  try {
    glx::start_run(console);
  } catch (const glx::ProgramEnd& end) {
    status = end.why == glx::ProgramEnd::Why::EndOfInput ? 1 : 0;
  }
  console.close_console();
  terminal->restore();
  return status;
}
