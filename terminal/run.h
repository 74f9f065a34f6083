// The life of a console program on a real terminal: take the terminal over, wire the
// speaker and the tone queue, then the run loop (wait for keys, feed them, show the
// screen) until the program ends, and give the terminal back on every way out.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

#include "console/key.h"
#include "console/screen.h"
#include "console/tones.h"

namespace glx {

// A program as the terminal's run loop drives it: started once, fed keys one at a time,
// its screen shown whenever it waits.
class TerminalProgram {
 public:
  virtual ~TerminalProgram() = default;
  virtual void start() = 0;
  virtual void feed(Key key) = 0;
  virtual bool ended() const = 0;
  virtual const Screen& screen() const = 0;
  // Records not written to a file (yet): said in the margin under the grid.
  virtual int records_unwritten() const { return 0; }
};

struct RunOptions {
  bool quiet = false;       // no tones and no bell
  bool names_keys = false;  // the margin under the grid names F1-F3
};

// Builds the program over the tone output and the break request it is to read.
using MakeTerminalProgram = std::function<std::unique_ptr<TerminalProgram>(
    ToneOutput& tones, const std::atomic<bool>& break_request)>;

// Exit status: 0 for a normal end or the break key, 1 when the input ended (a hang-up),
// 2 when the terminal cannot be taken over (with a message on standard error, headed by
// `name`), and only then. Should a signal end the program, it says the parting words
// (signals.h) once the terminal is given back; the normal ways out leave them to the caller.
int run_in_terminal(std::string_view name, const RunOptions& options,
                    const MakeTerminalProgram& make);

}  // namespace glx
