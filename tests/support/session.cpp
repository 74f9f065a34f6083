// The test session: the real console, engine, frame and knowledge tables, fed by a key
// script instead of a terminal.
#include "tests/support/session.h"

#include "console/cp866.h"
#include "engine/frame.h"
#include "knowledge/knowledge.h"

namespace glx::test {

std::vector<Key> typed(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Key(1, c));
  return keys;
}

Session::Session() = default;

Session::~Session() { tones_.drain(); }

void Session::load(const std::vector<Key>& keys) {
  for (const Key& key : keys) keys_.push(key);
  keys_.close();
}

template <class F>
Session::End Session::guard(F&& body) {
  End end = End::Exit;
  try {
    body();
  } catch (const ProgramEnd& e) {
    end = e.why == ProgramEnd::Why::Break ? End::Break : End::OutOfKeys;
  }
  tones_.drain();  // as close_console would: every tone queued has been played
  return end;
}

Session::End Session::run_program(std::string_view keys) { return run_program(typed(keys)); }

Session::End Session::run_program(const std::vector<Key>& keys) {
  load(keys);
  return guard([this] {
    start_run(console_, knowledge(), [this](const NodeId& id) { visited_.push_back(id); });
  });
}

Session::End Session::run_from(const NodeId& first, std::string_view keys) {
  load(typed(keys));
  return guard([&] {
    Engine engine(console_, knowledge());
    add_frame_nodes(engine);
    engine.set_trace([this](const NodeId& id) { visited_.push_back(id); });
    engine.run(first);
  });
}

std::vector<RecordedTone> Session::tones() const {
  std::vector<RecordedTone> out;
  for (const SinkEvent& e : sink_.events())
    if (e.kind == SinkEvent::Kind::Start) out.push_back({e.hz, e.length});
  return out;
}

std::string Session::row(int r) const { return cp866_to_utf8(screen().row_text(r)); }

std::string Session::text_at(int r, int c, int length) const {
  return cp866_to_utf8(screen().row_text(r).substr(c - 1, length));
}

}  // namespace glx::test
