// The wiring of a console program: terminal, key queue, speaker, tone queue and console,
// in the order that lets each stop before what it uses.
#include "console/run.h"

#include <cstdio>
#include <memory>
#include <string>

#include "console/speaker.h"
#include "console/terminal.h"
#include "console/tones.h"

namespace glx {

int run_in_terminal(std::string_view program, const std::function<void(Console&)>& body) {
  KeyQueue keys;
  const std::unique_ptr<Terminal> terminal = Terminal::open(keys);
  if (!terminal) {
    std::fprintf(stderr, "%.*s: standard input or output is not a terminal; run it in a terminal window\n",
                 static_cast<int>(program.size()), program.data());
    return 2;
  }
  // The ALSA speaker, or the terminal bell where no sound device opens. Declared after the
  // terminal and before the queue, so that the player stops first and the terminal last.
  const std::unique_ptr<ToneSink> sink = make_speaker([&terminal] { terminal->bell(); });
  SteadyClock clock;
  ToneQueue tones(*sink, clock);
  Console console(keys, tones, terminal->break_request(),
                  [&terminal](const Screen& screen) { terminal->present(screen); });
  int status = 0;
  try {
    body(console);
  } catch (const ProgramEnd& end) {
    status = end.why == ProgramEnd::Why::EndOfInput ? 1 : 0;
  }
  console.close_console();
  terminal->restore();
  return status;
}

}  // namespace glx
