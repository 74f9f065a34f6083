// Fuzzes the whole program on the screen model: terminal bytes through the key decoder into
// the engine over the real knowledge tables, with resizes, every frame rendered into
// libvterm. Each key must lead to a wait within a bounded number of nodes, the cursor stay
// on the grid, every window the grid fits (80 x 25, one row short, centred in a larger one)
// show the model cell for cell where the grid must stand in it, and the keys fed one
// by one (a frame after each) give the same screens as the same keys typed ahead (a frame
// after each read).
// Input: terminal bytes; 0xFF R C resizes the window, 0xFE lets the Escape delay run out.
// Neither byte ever comes from a UTF-8 terminal.
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/renderer.h"
#include "engine/engine.h"
#include "engine/session.h"
#include "knowledge/knowledge.h"
#include "terminal/encoding.h"
#include "terminal/notice.h"
#include "tests/fuzz/vterm_view.h"

namespace glx {
namespace {

using fuzz::finding;

constexpr uint8_t kResize = 0xFF;
constexpr uint8_t kDelay = 0xFE;
// The tables run a few nodes at most between two waits; many more is a loop that never
// asks.
constexpr int kMaxNodesPerKey = 50;

const Glyphs& glyphs() {
  static const TerminalEncoding utf8("UTF-8");
  return utf8.glyphs();
}

// One read of the terminal: its keys, and the window size after it.
struct Read {
  std::vector<Key> keys;
  int rows;
  int cols;
};

std::vector<Read> reads(std::string_view bytes) {
  std::vector<Read> out;
  KeyDecoder decoder;
  int rows = Screen::kRows;
  int cols = Screen::kCols;
  size_t i = 0;
  while (i < bytes.size()) {
    Read read{{}, rows, cols};
    const size_t end = bytes.find_first_of("\xfe\xff", i);
    decoder.feed(bytes.substr(i, end - i), read.keys);
    i = end;
    if (i < bytes.size() && static_cast<uint8_t>(bytes[i]) == kDelay) {
      decoder.timeout(read.keys);
      ++i;
    } else if (i < bytes.size() && bytes.size() - i > 2 && static_cast<uint8_t>(bytes[i]) == kResize) {
      // Sizes around the grid's: 10-40 rows, 40-120 columns.
      rows = read.rows = 10 + static_cast<uint8_t>(bytes[i + 1]) % 31;
      cols = read.cols = 40 + static_cast<uint8_t>(bytes[i + 2]) % 81;
      i += 3;
    } else {
      i = bytes.size();
    }
    out.push_back(std::move(read));
  }
  return out;
}

// The program with its terminal.
class Run {
 public:
  Run() : session_(knowledge()), renderer_(glyphs(), notice_lines), view_(rows_, cols_) {
    session_.engine().set_trace([this](const NodeId&) {
      if (++nodes_ > kMaxNodesPerKey) finding("no wait within the bound of nodes");
    });
    step([this] { session_.start(); });
    present();
  }

  void feed(Key key) {
    if (!session_.ended()) step([&] { session_.feed(key); });
  }

  void resize(int rows, int cols) {
    if (rows == rows_ && cols == cols_) return;
    rows_ = rows;
    cols_ = cols;
    view_.resize(rows, cols);
    renderer_.invalidate();
  }

  void present() {
    view_.feed(renderer_.frame(session_.screen(), rows_, cols_));
    if (const auto at = fuzz::placement(session_.screen(), rows_, cols_))
      view_.expect_shows(session_.screen(), glyphs(), *at);
  }

  const Screen& screen() const { return session_.screen(); }

 private:
  template <class F>
  void step(F&& f) {
    nodes_ = 0;
    f();
    if (session_.engine().waits() == Engine::Waits::kNothing) finding("the engine waits for nothing");
    const Screen& s = session_.screen();
    if (s.row() < 1 || s.row() > Screen::kRows || s.col() < 1 || s.col() > Screen::kCols)
      finding("the cursor left the grid", s.row(), s.col());
  }

  Session session_;
  int rows_ = Screen::kRows;
  int cols_ = Screen::kCols;
  Renderer renderer_;
  fuzz::VtermView view_;
  int nodes_ = 0;
};

}  // namespace
}  // namespace glx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace glx;
  const std::vector<Read> all = reads(std::string_view(reinterpret_cast<const char*>(data), size));
  Run one_by_one;
  Run typed_ahead;
  for (const Read& read : all) {
    for (const Key& key : read.keys) {
      one_by_one.feed(key);
      one_by_one.present();
      typed_ahead.feed(key);
    }
    typed_ahead.present();
    if (!(one_by_one.screen() == typed_ahead.screen()))
      finding("keys typed ahead gave another screen than keys one by one");
    one_by_one.resize(read.rows, read.cols);
    typed_ahead.resize(read.rows, read.cols);
    one_by_one.present();
    typed_ahead.present();
  }
  return 0;
}
