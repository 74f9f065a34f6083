// The renderer's plan: each row is brought to the model by the cheapest mix of writing,
// erasing and moving over unchanged cells that a small dynamic programme over its columns
// finds; a frame also weighs clearing the whole view, or scrolling it, against that. Cells
// are compared as they look, and every cell written or erased gets its own colours.
#include "console/renderer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace glx {
namespace {

constexpr int kRows = Screen::kRows;
constexpr int kCols = Screen::kCols;
constexpr int kInf = INT_MAX / 4;

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// One SGR sequence: a reset where asked, then the foreground and the background where
// given, joined by ';'. Every colour the renderer sends goes through it, so every one is
// an explicit PC colour (never the terminal's default) and a reset always comes with both.
struct Sgr {
  bool reset = false;
  std::optional<int> fg;  // PC colour 0-15: 30-37, the bright ones 90-97
  std::optional<int> bg;  // PC colour 0-7: 40-47
};

std::string sgr(const Sgr& s) {
  std::string out = "\x1b[";
  const auto add = [&out](int n) {
    if (out.size() > 2) out += ';';
    out += std::to_string(n);
  };
  if (s.reset) add(0);
  if (s.fg) add(*s.fg < 8 ? 30 + kAnsi[*s.fg] : 90 + kAnsi[*s.fg - 8]);
  if (s.bg) add(40 + kAnsi[*s.bg & 7]);
  out += 'm';
  return out;
}

constexpr const char* kShowCursor = "\x1b[?25h";
constexpr const char* kHideCursor = "\x1b[?25l";
// The terminal shows a frame only once it is complete, so a large change never tears.
// Terminals that do not know the mode ignore it.
constexpr const char* kSyncBegin = "\x1b[?2026h";
constexpr const char* kSyncEnd = "\x1b[?2026l";
// Up to this many changed cells (an echo, its erasure) a frame goes out unwrapped: it
// cannot tear, and the wrapping would cost more than the change.
constexpr int kFewCells = 8;

bool blank(const Cell& cell) { return cell.ch == ' '; }

// Two cells look alike when they show the same character on the same background; the
// foreground of a blank shows nowhere.
bool looks_same(const Cell& a, const Cell& b) {
  return a.ch == b.ch && a.colours.bg == b.colours.bg && (blank(a) || a.colours.fg == b.colours.fg);
}

// A pen that can show the cell: its colours, or for a blank any pen of its background.
bool fits(const Cell& cell, Colours pen) {
  return blank(cell) ? pen.bg == cell.colours.bg : pen == cell.colours;
}

// CSI with one parameter, left out where it is the default of 1.
std::string csi(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) s += std::to_string(n);
  s += final;
  return s;
}

// Along a row, from column `from` (0: not known) to column `to`.
std::string horizontal(int from, int to) {
  if (from == to) return {};
  if (to == 1) return "\r";
  std::string best = csi(to, 'G');
  if (from > 0) {
    const int d = std::abs(to - from);
    std::string rel = csi(d, to > from ? 'C' : 'D');
    if (to < from && static_cast<size_t>(d) < rel.size()) rel.assign(static_cast<size_t>(d), '\b');
    if (rel.size() < best.size()) best = std::move(rel);
  }
  return best;
}

// Up or down a column; the cursor keeps its column.
std::string vertical(int from, int to) {
  if (from == to) return {};
  // a line feed never scrolls here: it only ever goes to a row that exists
  if (to == from + 1) return "\n";
  std::string rel = csi(std::abs(to - from), to > from ? 'B' : 'A');
  std::string abs = csi(to, 'd');
  return rel.size() <= abs.size() ? rel : abs;
}

// The shortest move between two terminal positions; a `from_row` of 0: nothing known.
std::string move(int from_row, int from_col, int row, int col) {
  if (from_row == row && from_col == col) return {};
  std::string best = "\x1b[";
  if (row > 1) best += std::to_string(row);
  if (col > 1) {
    best += ';';
    best += std::to_string(col);
  }
  best += 'H';
  if (from_row > 0) {
    std::string rel = vertical(from_row, row) + horizontal(from_col, col);
    if (rel.size() < best.size()) best = std::move(rel);
  }
  return best;
}

// The sizes of those sequences, worked out without building them: the row planner weighs
// thousands of them a frame.
int digits(int n) {
  int d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}
int csi_size(int n) { return 3 + (n != 1 ? digits(n) : 0); }
int horizontal_size(int from, int to) {
  if (from == to) return 0;
  if (to == 1) return 1;
  int best = csi_size(to);
  if (from > 0) {
    const int d = std::abs(to - from);
    const int rel = to < from && d < csi_size(d) ? d : csi_size(d);
    best = std::min(best, rel);
  }
  return best;
}
int vertical_size(int from, int to) {
  if (from == to) return 0;
  if (to == from + 1) return 1;
  return std::min(csi_size(std::abs(to - from)), csi_size(to));
}
int move_size(int from_row, int from_col, int row, int col) {
  if (from_row == row && from_col == col) return 0;
  const int best = 3 + (row > 1 ? digits(row) : 0) + (col > 1 ? 1 + digits(col) : 0);
  if (from_row <= 0) return best;
  return std::min(best, vertical_size(from_row, row) + horizontal_size(from_col, col));
}

// Only the half of the pen that changes.
std::string pen_change(Colours from, Colours to) {
  if (from == to) return {};
  Sgr change;
  if (from.fg != to.fg) change.fg = to.fg;
  if (from.bg != to.bg) change.bg = to.bg;
  return sgr(change);
}
// Each colour is two digits (30-37, 90-97, 40-47).
int pen_change_size(Colours from, Colours to) {
  if (from == to) return 0;
  const bool fg = from.fg != to.fg;
  const bool bg = from.bg != to.bg;
  return 3 + 2 * fg + 2 * bg + (fg && bg);
}

// Attributes reset and both colours set: the pen a clear of the whole terminal starts from.
std::string reset_to(Colours colours) {
  return sgr({.reset = true, .fg = colours.fg, .bg = colours.bg});
}

}  // namespace

// Plans the bytes for one target screen on one layout.
class Renderer::Painter {
 public:
  Painter(const Glyphs& glyphs, const Layout& layout, const Screen& target)
      : glyphs_(glyphs), layout_(layout), view_(layout.view), target_(target) {}

  // The cheapest of painting over what `tty` shows, clearing the view first, and
  // scrolling it first; `tty` is left as the chosen bytes leave the terminal.
  std::string best(Tty& tty) const;
  // Row by row from what `tty` shows.
  std::string paint(Tty& tty) const;
  void clear(Tty& tty, Colours colours) const {
    tty.cells.fill(Cell{' ', colours});
    tty.pen = colours;
  }
  // The colours to clear the whole view in: the commonest background of its blanks, and
  // the commonest foreground of the text on it.
  Colours clear_colours() const;
  int changed_cells(const Tty& tty) const;
  // The cursor to a cell of the grid in view.
  std::string put_cursor(Tty& tty, int row, int col) const;
  // Erasing to the end of a line stops at the grid's edge, erasing or scrolling the screen
  // touches the grid only.
  bool erase_lines() const { return layout_.cols == kCols; }
  bool erase_screen() const { return erase_lines() && layout_.rows == view_.rows; }

 private:
  class Row;
  void paint_row(std::string& out, Tty& tty, int row) const;
  std::string scroll(Tty& tty) const;
  int trow(int row) const { return view_.top + row - view_.first_row + 1; }
  int tcol(int col) const { return view_.left + col; }
  int last_row() const { return view_.first_row + view_.rows - 1; }
  // With auto-wrap off a character in the terminal's last column leaves the cursor there
  // on most terminals; not counted on.
  bool sticky() const { return layout_.cols == 0 || view_.left + kCols == layout_.cols; }
  const Cell& shown(const Tty& tty, int row, int col) const {
    return tty.cells[static_cast<size_t>((row - 1) * kCols + (col - 1))];
  }
  size_t glyph(const Cell& cell) const { return glyphs_[cell.ch].size(); }

  const Glyphs& glyphs_;
  const Layout& layout_;
  const Viewport& view_;
  const Screen& target_;
};

std::string Renderer::Painter::best(Tty& tty) const {
  Tty chosen = tty;
  std::string out = paint(chosen);
  if (erase_screen()) {
    // Clearing first must still write every cell that is not a blank of the clearing
    // background: no use trying where that alone comes to more (an echo, say).
    const Colours pen{tty.pen.fg, clear_colours().bg};
    size_t least = 4;
    for (int r = view_.first_row; r <= last_row() && least < out.size(); ++r)
      for (int c = 1; c <= kCols; ++c)
        if (!looks_same(target_.at(r, c), Cell{' ', pen})) least += glyph(target_.at(r, c));
    if (least < out.size()) {
      Tty cleared = tty;
      std::string bytes = pen_change(tty.pen, pen) + "\x1b[2J";
      clear(cleared, pen);
      bytes += paint(cleared);
      if (bytes.size() < out.size()) {
        out = std::move(bytes);
        chosen = cleared;
      }
    }
    // A scroll moves whole rows: worth looking for only where rows changed.
    Tty scrolled = tty;
    if (std::string s = changed_cells(tty) >= kCols ? scroll(scrolled) : ""; !s.empty()) {
      s += paint(scrolled);
      if (s.size() < out.size()) {
        out = std::move(s);
        chosen = scrolled;
      }
    }
  }
  tty = chosen;
  return out;
}

std::string Renderer::Painter::paint(Tty& tty) const {
  std::string out;
  for (int r = view_.first_row; r <= last_row(); ++r) paint_row(out, tty, r);
  return out;
}

Colours Renderer::Painter::clear_colours() const {
  std::array<int, 8> blanks{};
  std::array<std::array<int, 16>, 8> text{};
  for (int r = view_.first_row; r <= last_row(); ++r)
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = target_.at(r, c);
      if (blank(cell))
        ++blanks[cell.colours.bg];
      else
        ++text[cell.colours.bg][cell.colours.fg];
    }
  const auto bg =
      static_cast<uint8_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  const auto& on_bg = text[bg];
  const auto most = std::max_element(on_bg.begin(), on_bg.end());
  const auto fg = static_cast<uint8_t>(*most > 0 ? most - on_bg.begin() : 7);
  return Colours{fg, bg};
}

int Renderer::Painter::changed_cells(const Tty& tty) const {
  int n = 0;
  for (int r = view_.first_row; r <= last_row(); ++r)
    for (int c = 1; c <= kCols; ++c) n += !looks_same(shown(tty, r, c), target_.at(r, c));
  return n;
}

std::string Renderer::Painter::put_cursor(Tty& tty, int row, int col) const {
  const Place at = map(view_, row, col);
  std::string out = move(tty.row, tty.col, at.row, at.col);
  // A few cells to the right that the pen shows as they are: writing them again is
  // shorter than the move (the blank after a question's "?", say).
  if (tty.row == at.row && tty.col > 0 && at.col > tty.col && at.row == trow(row)) {
    std::string over;
    bool writable = true;  // every cell passed over shows in the pen as it stands
    for (int c = tty.col - view_.left; c < col && over.size() < out.size(); ++c) {
      const Cell& cell = target_.at(row, c);
      if (!fits(cell, tty.pen)) {
        writable = false;
        break;
      }
      over += glyphs_[cell.ch];
    }
    if (writable && over.size() < out.size()) out = std::move(over);
  }
  tty.row = at.row;
  tty.col = at.col;
  return out;
}

// The rows that scroll (1-24; row 25 stays) moved up by the count that makes the most rows
// with text match, by deleting lines at the top and inserting them above row 25. Empty
// when no count matches more rows than standing still.
std::string Renderer::Painter::scroll(Tty& tty) const {
  const int top = view_.first_row;
  const int bottom = kRows - 1;
  auto row_matches = [&](int row, int shown_row) {
    bool text = false;
    for (int c = 1; c <= kCols; ++c) {
      const Cell& want = target_.at(row, c);
      if (!looks_same(shown(tty, shown_row, c), want)) return false;
      text |= !blank(want);
    }
    return text;
  };
  auto score = [&](int by) {
    int n = 0;
    for (int r = top; r + by <= bottom; ++r) n += row_matches(r, r + by);
    return n;
  };
  int by = 0;
  int best = score(0);
  for (int k = 1; k < bottom - top; ++k)
    if (const int s = score(k); s > best) {
      best = s;
      by = k;
    }
  if (by == 0) return {};

  // The inserted lines come in the pen's background: make it the one the region's last
  // row ends in.
  std::string out;
  const Colours pen{tty.pen.fg, target_.at(bottom, kCols).colours.bg};
  out += pen_change(tty.pen, pen);
  tty.pen = pen;
  out += move(tty.row, tty.col, trow(top), 1) + csi(by, 'M');
  tty.row = trow(top);
  tty.col = 0;  // some terminals go to column 1 on a line insertion or deletion, some stay
  if (trow(bottom) < layout_.rows) {
    // the deletion pulled the fixed bottom row up; the insertion puts it back
    const int at = layout_.rows - by;
    out += move(tty.row, tty.col, at, 1) + csi(by, 'L');
    tty.row = at;
  }
  auto row_start = [&](int row) { return tty.cells.begin() + (row - 1) * kCols; };
  std::copy(row_start(top + by), row_start(bottom + 1), row_start(top));
  std::fill(row_start(bottom + 1 - by), row_start(bottom + 1), Cell{' ', pen});
  return out;
}

// One row, by a shortest path through its columns. A state is (column c, pen): every
// cell left of c shows what it must and the cursor stands at c with that pen. The steps:
// move on to the next cell that differs; write the cell at c (over an unchanged cell too,
// where that is cheaper than moving); erase a run of blanks of one background from c
// (ECH), then move on; or erase to the end of the line (EL).
class Renderer::Painter::Row {
 public:
  Row(const Painter& painter, const Tty& tty, int row);
  bool unchanged() const { return next_[1] > kCols; }
  void plan();
  // The bytes of the plan; `tty` follows them.
  void emit(std::string& out, Tty& tty) const;

 private:
  enum class Step : uint8_t { kStart, kMove, kWrite, kErase };
  struct Node {
    int cost = kInf;
    int from_col = 0;
    int from_pen = 0;
    Step step = Step::kStart;
    int count = 0;  // cells erased
  };
  enum class End : uint8_t { kStay, kEraseRun, kEraseLine };
  struct Finish {
    int cost = kInf;
    int col = 0;  // the state it ends from; the cursor stays there
    int from_pen = 0;
    int pen = 0;
    End how = End::kStay;
    int count = 0;
  };

  // A screen's row is its cells in a row: the planner reads them without the range check.
  const Cell& want(int c) const { return want_[c - 1]; }
  Node& node(int c, int k) { return nodes_[static_cast<size_t>(c * kinds_ + k)]; }
  const Node& node(int c, int k) const { return nodes_[static_cast<size_t>(c * kinds_ + k)]; }
  int sgr(int a, int b) const { return sgr_[static_cast<size_t>(a * kinds_ + b)]; }
  int across(int from, int to) const { return horizontal_size(painter_.tcol(from), painter_.tcol(to)); }
  // Only for a row that changed.
  void choose_pens();
  void relax(int c, int k, int cost, Node how);
  void end_at(int cost, Finish how);
  // The steps from state (c, k); `run_end` is the last column of the blanks of c's
  // background from c on (c - 1 when c needs no erasing).
  void steps_from(int c, int k, int run_end);

  const Painter& painter_;
  const Tty& tty_;
  const int row_;
  const Cell* const want_;
  // next_[c]: the first column from c on that does not look as it must; kCols + 1: none
  std::array<int, kCols + 2> next_{};
  std::vector<Colours> pens_;  // the pen on entry first
  int kinds_ = 0;
  std::vector<int> sgr_;  // the cost of each pen change, by pen pair
  std::vector<Node> nodes_;
  Finish finish_;
};

Renderer::Painter::Row::Row(const Painter& painter, const Tty& tty, int row)
    : painter_(painter), tty_(tty), row_(row), want_(&painter.target_.at(row, 1)) {
  next_[kCols + 1] = kCols + 1;
  for (int c = kCols; c >= 1; --c)
    next_[c] = looks_same(painter.shown(tty, row, c), want(c)) ? next_[c + 1] : c;
}

void Renderer::Painter::Row::choose_pens() {
  // The pens worth holding: the one on entry, each cell's own, and for each background
  // of a blank the entry pen's foreground on it.
  auto add_pen = [&](Colours pen) {
    if (std::find(pens_.begin(), pens_.end(), pen) == pens_.end()) pens_.push_back(pen);
  };
  add_pen(tty_.pen);
  for (int c = 1; c <= kCols; ++c) {
    add_pen(want(c).colours);
    if (blank(want(c))) add_pen(Colours{tty_.pen.fg, want(c).colours.bg});
  }
  kinds_ = static_cast<int>(pens_.size());
  for (const Colours& from : pens_)
    for (const Colours& to : pens_) sgr_.push_back(pen_change_size(from, to));
}

void Renderer::Painter::Row::relax(int c, int k, int cost, Node how) {
  if (cost >= node(c, k).cost) return;
  how.cost = cost;
  node(c, k) = how;
}

void Renderer::Painter::Row::end_at(int cost, Finish how) {
  if (cost >= finish_.cost) return;
  how.cost = cost;
  finish_ = how;
}

void Renderer::Painter::Row::plan() {
  choose_pens();
  nodes_.assign(static_cast<size_t>((kCols + 2) * kinds_), Node{});
  const int tr = painter_.trow(row_);
  for (int s = 1; s <= next_[1]; ++s)
    relax(s, 0, move_size(tty_.row, tty_.col, tr, painter_.tcol(s)), Node{});
  for (int c = 1; c <= kCols; ++c) {
    const Cell& cell = want(c);
    int run_end = c - 1;
    if (blank(cell) && next_[c] == c)
      while (run_end < kCols && blank(want(run_end + 1)) &&
             want(run_end + 1).colours.bg == cell.colours.bg)
        ++run_end;
    for (int k = 0; k < kinds_; ++k)
      if (node(c, k).cost < kInf) steps_from(c, k, run_end);
  }
  for (int k = 0; k < kinds_; ++k)
    end_at(node(kCols + 1, k).cost, Finish{0, kCols + 1, k, k, End::kStay, 0});
}

void Renderer::Painter::Row::steps_from(int c, int k, int run_end) {
  const int cost = node(c, k).cost;
  const Cell& cell = want(c);
  if (next_[c] != c) {
    const int to = next_[c];
    if (to > kCols)
      end_at(cost, Finish{0, c, k, k, End::kStay, 0});
    else
      relax(to, k, cost + across(c, to), Node{0, c, k, Step::kMove, 0});
  }
  for (int p = 0; p < kinds_; ++p)
    if (fits(cell, pens_[p]))
      relax(c + 1, p, cost + sgr(k, p) + static_cast<int>(painter_.glyph(cell)),
            Node{0, c, k, Step::kWrite, 0});
  if (run_end < c) return;
  for (int p = 0; p < kinds_; ++p) {
    if (pens_[p].bg != cell.colours.bg) continue;
    const int with_pen = cost + sgr(k, p);
    if (run_end == kCols && painter_.erase_lines())
      end_at(with_pen + 3, Finish{0, c, k, p, End::kEraseLine, 0});
    // runs that end where a stretch of differing cells ends
    for (int e = c; e <= run_end; ++e) {
      if (next_[e] != e || (e < run_end && next_[e + 1] == e + 1)) continue;
      const int n = e - c + 1;
      const int erase = with_pen + csi_size(n);
      const int to = next_[e + 1];
      if (to > kCols)
        end_at(erase, Finish{0, c, k, p, End::kEraseRun, n});
      else
        relax(to, p, erase + across(c, to), Node{0, c, k, Step::kErase, n});
    }
  }
}

void Renderer::Painter::Row::emit(std::string& out, Tty& tty) const {
  std::vector<int> path;  // the states from the start to the finish, as c * kinds + k
  for (int c = finish_.col, k = finish_.from_pen;;) {
    path.push_back(c * kinds_ + k);
    const Node& n = node(c, k);
    if (n.step == Step::kStart) break;
    c = n.from_col;
    k = n.from_pen;
  }
  std::reverse(path.begin(), path.end());
  const int tr = painter_.trow(row_);
  out += move(tty.row, tty.col, tr, painter_.tcol(path.front() / kinds_));
  for (size_t i = 1; i < path.size(); ++i) {
    const int c = path[i] / kinds_;
    const int k = path[i] % kinds_;
    const Node& n = node(c, k);
    if (n.step == Step::kWrite || n.step == Step::kErase)
      out += pen_change(pens_[n.from_pen], pens_[k]);
    if (n.step == Step::kWrite) out += painter_.glyphs_[want(n.from_col).ch];
    if (n.step == Step::kErase) out += csi(n.count, 'X');
    if (n.step == Step::kMove || n.step == Step::kErase)
      out += horizontal(painter_.tcol(n.from_col), painter_.tcol(c));
  }
  if (finish_.how != End::kStay) out += pen_change(pens_[finish_.from_pen], pens_[finish_.pen]);
  if (finish_.how == End::kEraseRun) out += csi(finish_.count, 'X');
  if (finish_.how == End::kEraseLine) out += "\x1b[K";

  tty.pen = pens_[finish_.pen];
  tty.row = tr;
  tty.col = finish_.col <= kCols ? painter_.tcol(finish_.col)
            : painter_.sticky()  ? 0
                                 : painter_.tcol(kCols + 1);
  for (int c = 1; c <= kCols; ++c)
    tty.cells[static_cast<size_t>((row_ - 1) * kCols + (c - 1))] = want(c);
}

void Renderer::Painter::paint_row(std::string& out, Tty& tty, int row) const {
  Row plan(*this, tty, row);
  if (plan.unchanged()) return;
  plan.plan();
  plan.emit(out, tty);
}

Renderer::Renderer(const Glyphs& glyphs, NoticeLines notice)
    : glyphs_(glyphs), notice_(std::move(notice)) {}

Renderer::Layout Renderer::layout_for(const Screen& screen, int rows, int cols) {
  Layout layout{rows, cols, Viewport{}};
  Viewport& view = layout.view;
  if (rows == kRows - 1) {
    // One row short: rows 1-24, or 2-25 while row 25 has something to show, as a
    // terminal that scrolled would; the question and the typed answer stay in view.
    view.rows = kRows - 1;
    bool low = screen.row() == kRows;
    for (int c = 1; c <= kCols && !low; ++c) low = !blank(screen.at(kRows, c));
    if (low) view.first_row = 2;
  }
  if (rows > kRows) view.top = (rows - kRows) / 2;
  if (cols > kCols) view.left = (cols - kCols) / 2;
  return layout;
}

Renderer::Place Renderer::place(int row, int col) const {
  if (shows_ != Shows::kGrid) return {row, col};
  return map(layout_.view, row, col);
}

Renderer::Place Renderer::map(const Viewport& view, int row, int col) {
  const int r = std::clamp(row, view.first_row, view.first_row + view.rows - 1);
  return {view.top + r - view.first_row + 1, view.left + col};
}

int Renderer::margin_row(const Layout& layout) {
  return layout.rows > kRows ? layout.view.top + kRows + 1 : 0;
}

// The stretch of the margin line that differs from what it shows, each cell in its own
// colours.
std::string Renderer::paint_margin(const MarginLine& margin, int& changed) {
  const int row = margin_row(layout_);
  if (row == 0) return {};
  int first = kCols;
  int last = -1;
  for (int c = 0; c < kCols; ++c)
    if (!looks_same(tty_.margin[static_cast<size_t>(c)], margin[static_cast<size_t>(c)])) {
      first = std::min(first, c);
      last = c;
      ++changed;
    }
  if (last < 0) return {};
  std::string out = move(tty_.row, tty_.col, row, layout_.view.left + first + 1);
  for (int c = first; c <= last; ++c) {
    const Cell& cell = margin[static_cast<size_t>(c)];
    if (!fits(cell, tty_.pen)) {
      out += pen_change(tty_.pen, cell.colours);
      tty_.pen = cell.colours;
    }
    out += glyphs_[cell.ch];
  }
  tty_.margin = margin;
  tty_.row = row;
  // in the window's last column the cursor stays there on most terminals: not counted on
  const int next = layout_.view.left + last + 2;
  tty_.col = next <= layout_.cols ? next : 0;
  return out;
}

std::string Renderer::frame(const Screen& screen, int rows, int cols) {
  return frame(screen, rows, cols, blank_margin());
}

std::string Renderer::frame(const Screen& screen, int rows, int cols, const MarginLine& margin) {
  if (window_too_small(rows, cols)) {
    if (shows_ == Shows::kNotice && rows == notice_rows_ && cols == notice_cols_) return {};
    return notice(rows, cols);
  }

  const Layout layout = layout_for(screen, rows, cols);
  // A terminal that changed its size may have moved or reflowed what it showed, and a new
  // viewport moves every row.
  const bool all = shows_ != Shows::kGrid || !(layout == layout_);
  layout_ = layout;
  const Painter painter(glyphs_, layout_, screen);
  std::string out;
  int changed = kRows * kCols;
  if (all) {
    // Nothing of the earlier content stays: the whole terminal is cleared, in black
    // around a grid smaller than the terminal, else in the grid's commonest colours.
    const Colours clear = painter.erase_screen() ? painter.clear_colours() : Colours{7, 0};
    out = reset_to(clear) + "\x1b[2J";
    tty_ = Tty{};
    painter.clear(tty_, clear);
    tty_.margin = blank_margin();  // the clear left it black
    out += painter.paint(tty_);
  } else {
    changed = painter.changed_cells(tty_);
    out = painter.best(tty_);
  }
  out += paint_margin(margin, changed);
  if (screen.cursor_visible()) {
    out += painter.put_cursor(tty_, screen.row(), screen.col());
    if (all || !visible_) out += kShowCursor;
  } else if (all || visible_) {
    out += kHideCursor;
  }
  visible_ = screen.cursor_visible();
  shows_ = Shows::kGrid;
  if (changed <= kFewCells) return out;
  return kSyncBegin + out + kSyncEnd;
}

std::string Renderer::notice(int rows, int cols) {
  std::string out = reset_to(Colours{7, 0}) + "\x1b[2J";
  out += kHideCursor;
  int row = 1;
  for (const std::string& line : notice_(rows, cols)) {
    if (rows > 0 && row > rows) break;
    out += "\x1b[" + std::to_string(row++) + ";1H";
    // Cut at the window's edge: with auto-wrap off the rest would pile up in its last column.
    const size_t shown = cols > 0 ? std::min(line.size(), static_cast<size_t>(cols)) : line.size();
    for (size_t i = 0; i < shown; ++i) out += glyphs_[static_cast<uint8_t>(line[i])];
  }
  shows_ = Shows::kNotice;
  notice_rows_ = rows;
  notice_cols_ = cols;
  return out;
}

}  // namespace glx
