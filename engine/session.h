// One consultation program as a front end runs it: the screen console, the engine over it
// and the knowledge, the record log its consultations are entered in, and the screen a
// doctor is shown. The terminal, the page, the tests and the browser test's twin each
// compose theirs here, and differ only in the parts they give it.
#pragma once

#include <atomic>
#include <string>

#include "console/key.h"
#include "console/screen.h"
#include "console/tones.h"
#include "engine/engine.h"
#include "engine/knowledge.h"
#include "engine/record_log.h"
#include "engine/screen_console.h"

namespace glx {

class Session {
 public:
  // What a front end gives the session; each may be left out.
  struct Parts {
    ToneOutput* tones = nullptr;                       // none: silent
    const std::atomic<bool>* break_request = nullptr;  // none: no break key
    FrontEnd front_end = FrontEnd::kTerminal;          // whose help pages F1 shows
    RecordLog* log = nullptr;  // one that outlives the session (the page's); none: its own
  };

  Session(const Knowledge& knowledge, Parts parts);
  explicit Session(const Knowledge& knowledge);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The program from its title screen.
  void start() { engine_.start(); }
  // From a given node, with MENU, FINISH and EXIT in place, on the screen as it stands.
  void start_at(const NodeId& first) { engine_.start_at(first); }
  // One key; once the program has ended, keys are dropped.
  void feed(Key key) {
    if (!engine_.ended()) engine_.feed(key);
  }
  bool ended() const { return engine_.ended(); }

  // What a doctor sees: an overlay while one is open, else the consultation's screen.
  const Screen& shown() const { return engine_.shown(console_.screen()); }
  // The consultation's own screen, under any overlay.
  const Screen& screen() const { return console_.screen(); }

  RecordLog& record_log() { return engine_.record_log(); }
  const RecordLog& record_log() const { return engine_.record_log(); }
  // The record as saved now: what stands of every consultation ended, then the one under
  // way.
  std::string record_text() const { return record_log().standing_text(&engine_.record()); }

  Engine& engine() { return engine_; }
  const Engine& engine() const { return engine_; }
  ScreenConsole& console() { return console_; }

 private:
  ScreenConsole console_;
  Engine engine_;
};

}  // namespace glx
