// The test driver: the program's own session (the real screen console, engine, frame and
// knowledge tables), fed by a key script instead of a terminal.
#include "tests/support/driver.h"

#include "console/cp866.h"
#include "knowledge/knowledge.h"

namespace glx::test {

// Works on bytes, not characters: a Cyrillic letter in UTF-8 gives two keys.
std::vector<Key> typed(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(char_key(static_cast<uint8_t>(c)));
  return keys;
}

// The session keeps pointers to tones_ and break_request_, so both must stay declared before
// core_, to be built first and destroyed last.
Driver::Driver(FrontEnd front_end)
    : core_(knowledge(), {.tones = &tones_, .break_request = &break_request_, .front_end = front_end}) {
  core_.engine().set_trace([this](const NodeId& id) { visited_.push_back(id); });
}

Engine::End Driver::feed(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    // Tested before each key, so keys left over once the session has ended are dropped.
    if (core_.ended()) break;
    core_.feed(key);
  }
  return core_.engine().end();
}

Engine::End Driver::run_program(std::string_view keys) { return run_program(typed(keys)); }

Engine::End Driver::run_program(const std::vector<Key>& keys) {
  // visited_ is not cleared, so a second run on one Driver appends to it.
  core_.start();
  return feed(keys);
}

Engine::End Driver::run_from(const NodeId& first, std::string_view keys) {
  core_.start_at(first);
  return feed(typed(keys));
}

std::vector<RecordedTone> Driver::tones() const {
  std::vector<RecordedTone> out;
  for (const Tone& t : tones_.tones())
    out.push_back({t.hz, std::chrono::duration_cast<std::chrono::nanoseconds>(t.length)});
  return out;
}

std::string Driver::row(int r) const { return cp866_to_utf8(screen().row_text(r)); }

std::string Driver::text_at(int r, int c, int length) const {
  // Cut while one byte is one cell, since in UTF-8 a cut could split a letter; columns count from
  // 1, so c = 5, length = 3 takes offsets 4 to 6.
  return cp866_to_utf8(screen().row_text(r).substr(c - 1, length));
}

}  // namespace glx::test
