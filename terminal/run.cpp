// The wiring of a console program: terminal, speaker, tone queue and program, in the order
// that lets each stop before what it uses, and the run loop between them.
#include "terminal/run.h"

#include <cstdio>
#include <string>

#include "terminal/signals.h"
#include "terminal/speaker.h"
#include "terminal/terminal.h"
#include "terminal/tone_player.h"

namespace glx {
namespace {

// Why the terminal could not be taken over, in Russian and English.
const char* open_failure(Terminal::OpenError why) {
  switch (why) {
    case Terminal::OpenError::kNotATerminal:
      return "стандартный ввод или вывод - не терминал; запустите программу в окне терминала\n"
             "standard input or output is not a terminal; run it in a terminal window";
    case Terminal::OpenError::kGetAttr:
      return "не удалось прочитать настройки терминала\n"
             "the terminal's settings cannot be read";
    case Terminal::OpenError::kSetAttr:
      return "не удалось перевести терминал в нужный режим\n"
             "the terminal refused raw mode";
    case Terminal::OpenError::kPipe:
      return "не удалось создать канал для сигналов\n"
             "no pipe could be made for the signals";
    case Terminal::OpenError::kNone:
      break;
  }
  return "";
}

// A quiet program's tones go nowhere: no chime, no beep, no bell, and nothing waits for
// them to play out. No sound device is opened.
class Silence final : public ToneSink, public ToneOutput {
 public:
  void start(int, std::chrono::nanoseconds) override {}
  void silence() override {}
  void queue_tone(const Tone&) override {}
};

}  // namespace

int run_in_terminal(std::string_view name, const RunOptions& options,
                    const MakeTerminalProgram& make) {
  Terminal::OpenError why{};
  const std::unique_ptr<Terminal> terminal = Terminal::open(why);
  if (!terminal) {
    const std::string message = open_failure(why);
    const std::string who(name);
    std::fprintf(stderr, "%s: %s\n", who.c_str(), message.substr(0, message.find('\n')).c_str());
    std::fprintf(stderr, "%s: %s\n", who.c_str(), message.substr(message.find('\n') + 1).c_str());
    return 2;
  }
  // The ALSA speaker, or the terminal bell where no sound device opens. Declared after the
  // terminal and before the queue, so that the player stops first and the terminal last.
  Silence silence;
  const std::unique_ptr<ToneSink> sink =
      options.quiet ? nullptr : make_speaker([&terminal] { terminal->bell(); });
  SteadyClock clock;
  ToneQueue tones(sink ? *sink : static_cast<ToneSink&>(silence), clock);
  ToneOutput& output = options.quiet ? static_cast<ToneOutput&>(silence) : tones;
  const std::unique_ptr<TerminalProgram> body = make(output, terminal->break_request());

  int status = 0;
  body->start();
  const auto note = [&] { return MarginNote{options.names_keys, body->records_unwritten()}; };
  while (!body->ended()) {
    terminal->present(body->screen(), note());
    const Terminal::Input input = terminal->wait();
    for (const Key& key : input.keys) {
      if (body->ended()) break;  // keys after the end are dropped
      body->feed(key);
    }
    if (input.ended && !body->ended()) {
      status = 1;
      break;
    }
  }
  terminal->present(body->screen(), note());
  // A normal end or the break lets the tones play out; after the end of input no one is
  // there to hear them.
  if (status == 0) tones.drain();
  else tones.stop();
  terminal->restore();
  return status;
}

}  // namespace glx
