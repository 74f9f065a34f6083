// A whole run of the program against the screen model, with no terminal: typed keys from a
// script, tones recorded by a sink on an instant clock. The run ends at EXIT, or when the
// program waits for a key after the script is used up; the screen is then what a doctor
// would be looking at.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/tones.h"
#include "engine/engine.h"
#include "tests/support/fakes.h"

namespace glx::test {

// A tone as the frame tests compare them: its pitch and its length, silences left out.
struct RecordedTone {
  int hz;
  std::chrono::nanoseconds length;
  bool operator==(const RecordedTone&) const = default;
};

// Each byte of the text is one key: "\r" is Enter, "\x1b" Escape, "\b" Backspace.
std::vector<Key> typed(std::string_view text);

class Session {
 public:
  enum class End { Exit, OutOfKeys, Break };

  Session();
  ~Session();

  // The program from its title screen on. `keys` as for typed(), or prepared with scan_key.
  End run_program(std::string_view keys);
  End run_program(const std::vector<Key>& keys);
  // From a given node, with MENU, FINISH and EXIT in place, on the screen as it stands.
  End run_from(const NodeId& first, std::string_view keys);

  const Screen& screen() const { return console_.screen(); }
  // A row, or part of one, as UTF-8 (trailing blanks kept).
  std::string row(int r) const;
  std::string text_at(int r, int c, int length) const;
  Colours colours_at(int r, int c) const { return screen().at(r, c).colours; }
  // Every node run, in order, shared nodes included.
  const std::vector<NodeId>& visited() const { return visited_; }
  std::vector<RecordedTone> tones() const;
  Console& console() { return console_; }
  void press_break() { break_request_ = true; }

 private:
  template <class F>
  End guard(F&& body);
  void load(const std::vector<Key>& keys);

  KeyQueue keys_;
  VirtualClock clock_;
  RecordingSink sink_{clock_};
  ToneQueue tones_{sink_, clock_};
  std::atomic<bool> break_request_{false};
  Console console_{keys_, tones_, break_request_};
  std::vector<NodeId> visited_;
};

}  // namespace glx::test
