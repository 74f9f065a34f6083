// The test driver: a whole run of the program against the screen model, with no terminal and
// no thread, the program's session fed one scripted key after another, the tones it queues
// recorded. The run ends at EXIT, at the break key, or where the program waits for a key
// after the script is used up; the screen is then what a doctor would be looking at.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "console/tones.h"
#include "engine/engine.h"
#include "engine/screen_console.h"
#include "engine/session.h"

namespace glx::test {

// A tone as the frame tests compare them: its pitch and its length.
struct RecordedTone {
  int hz;
  std::chrono::nanoseconds length;
  bool operator==(const RecordedTone&) const = default;
};

// Every tone queued, in order, as it was queued.
class ToneRecorder final : public ToneOutput {
 public:
  void queue_tone(const Tone& tone) override { tones_.push_back(tone); }
  const std::vector<Tone>& tones() const { return tones_; }

 private:
  std::vector<Tone> tones_;
};

// Each byte of the text is one key: "\r" is Enter, "\x1b" Escape, "\b" Backspace.
std::vector<Key> typed(std::string_view text);

class Driver {
 public:
  // How a run stops is the engine's end (EXIT, the break key), or none: every key of the
  // script fed, the program waits for another.
  static constexpr Engine::End kOutOfKeys = Engine::End::kNone;

  // With the terminal's help pages, or another front end's.
  explicit Driver(FrontEnd front_end = FrontEnd::kTerminal);

  // The program from its title screen on. `keys` as for typed(), or prepared with scan_key.
  Engine::End run_program(std::string_view keys);
  Engine::End run_program(const std::vector<Key>& keys);
  // From a given node, with MENU, FINISH and EXIT in place, on the screen as it stands.
  Engine::End run_from(const NodeId& first, std::string_view keys);
  // More keys for a program that waits.
  Engine::End feed(const std::vector<Key>& keys);

  const Screen& screen() const { return core_.screen(); }
  // What a doctor sees: an overlay while one is open.
  const Screen& shown() const { return core_.shown(); }
  // A row, or part of one, as UTF-8 (trailing blanks kept).
  std::string row(int r) const;
  std::string text_at(int r, int c, int length) const;
  // Every node run, in order, shared nodes included.
  const std::vector<NodeId>& visited() const { return visited_; }
  std::vector<RecordedTone> tones() const;
  ScreenConsole& console() { return core_.console(); }
  Engine& engine() { return core_.engine(); }
  glx::Session& core() { return core_; }
  void press_break() { break_request_ = true; }

 private:
  ToneRecorder tones_;
  std::atomic<bool> break_request_{false};
  glx::Session core_;
  std::vector<NodeId> visited_;
};

}  // namespace glx::test
