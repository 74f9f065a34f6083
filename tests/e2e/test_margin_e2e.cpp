// The margin under the centred grid in a window larger than it: one line that names F1-F3,
// and a record that could not be written, said there too. The grid's own cells are the
// same in every window the grid fits, whatever the margin says, and a window of exactly
// 80 x 25 or 80 x 24 shows the grid and nothing else.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/e2e/pty_harness.h"
#include "tests/support/temp_dir.h"

namespace glx::e2e {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
const std::string kKeys = "F1 справка · F2 назад · F3 протокол";
const std::string kUnwritten = "Запись не сохранена: F3";
const std::string kMenu = "8- Выход в DOS";
const std::string kConclusion = "ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА";

// Where the grid stands in a window: centred, the odd row or column of the margins below
// and right; in 24 rows, rows 1-24 of it (row 25 is blank on the screens compared here).
struct Grid {
  int top;
  int left;
  int rows;
};
Grid grid_in(const PtyRun& s) {
  return {s.rows() > kRows ? (s.rows() - kRows) / 2 : 0, (s.cols() - kCols) / 2,
          std::min(s.rows(), kRows)};
}

// A cell as a viewer tells it: a blank shows only its background.
std::string looks(const CellInfo& c) {
  const std::string text = c.text.empty() ? " " : c.text;
  return text + "/" + (text == " " ? "" : std::to_string(c.fg)) + "/" + std::to_string(c.bg);
}

// The grid's rows in view, cell by cell.
std::vector<std::string> grid_cells(const PtyRun& s) {
  const Grid g = grid_in(s);
  std::vector<std::string> out;
  for (int r = 1; r <= g.rows; ++r)
    for (int c = 1; c <= kCols; ++c) out.push_back(looks(s.cell(g.top + r, g.left + c)));
  return out;
}

// Every cell of the window outside the grid and the margin line: blank black.
void expect_blank_around(const PtyRun& s, int line_row) {
  const Grid g = grid_in(s);
  for (int r = 1; r <= s.rows(); ++r)
    for (int c = 1; c <= s.cols(); ++c) {
      const bool in_grid = r > g.top && r <= g.top + g.rows && c > g.left && c <= g.left + kCols;
      if (in_grid || (r == line_row && c > g.left && c <= g.left + kCols)) continue;
      ASSERT_EQ(looks(s.cell(r, c)), " //0") << "row " << r << ", column " << c;
    }
}

// The margin line under the grid, its leading and trailing blanks off; where the window
// has no row under the grid, empty.
std::string margin_line(const PtyRun& s) {
  const Grid g = grid_in(s);
  const int row = g.top + kRows + 1;
  if (row > s.rows()) return "";
  std::string line = s.text_at(row, g.left + 1, kCols);
  line.erase(0, line.find_first_not_of(' '));
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The grid at the title, at the menu and at a conclusion, for each window of `sizes`; and
// the margin line at each.
struct Seen {
  std::vector<std::vector<std::string>> grids;
  std::vector<std::string> lines;
};

void to(PtyRun& s, const std::string& keys, const std::string& shown, Seen& seen) {
  s.send(keys);
  ASSERT_TRUE(s.wait_for_text(shown)) << s.screen_text();
  s.settle();
  seen.grids.push_back(grid_cells(s));
  seen.lines.push_back(margin_line(s));
}

Seen walk(PtyRun& s) {
  Seen seen;
  to(s, "", "ЖЕЛАЮ УСПЕХА !", seen);
  to(s, "\r", kMenu, seen);
  to(s, "7\r1\r1\r", kConclusion, seen);
  to(s, "\r", kMenu, seen);
  return seen;
}

Launch in(int rows, int cols, std::vector<std::string> args = {"--quiet", "--no-record"}) {
  Launch l = Launch().size(rows, cols);
  l.args = std::move(args);
  return l;
}

TEST(Margin, ALargerWindowNamesTheKeysUnderTheGridAndNoWindowOfItsSizeShowsMore) {
  PtyRun big(GLX_GLANDIAX_BINARY, in(30, 100));
  const Seen large = walk(big);
  for (const std::string& line : large.lines) EXPECT_EQ(line, kKeys);
  const int line_row = grid_in(big).top + kRows + 1;
  EXPECT_EQ(big.cell(line_row, 11 + (kCols - 35) / 2).fg, 7);
  expect_blank_around(big, line_row);

  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    PtyRun exact(GLX_GLANDIAX_BINARY, in(rows, 80));
    const Seen fit = walk(exact);
    ASSERT_EQ(fit.grids.size(), large.grids.size());
    for (size_t i = 0; i < fit.grids.size(); ++i) {
      const std::vector<std::string>& want = large.grids[i];
      EXPECT_TRUE(std::equal(fit.grids[i].begin(), fit.grids[i].end(), want.begin()))
          << "screen " << i << ":\n" << exact.screen_text();
    }
    EXPECT_EQ(exact.screen_text().find("F1 справка"), std::string::npos) << exact.screen_text();
  }
}

// A resize and a stop and continue clear the window and paint it again: the line with it.
TEST(Margin, TheLineIsPaintedAgainAfterAResizeAndAResume) {
  PtyRun s(GLX_GLANDIAX_BINARY, in(30, 100));
  ASSERT_TRUE(s.wait_for_text("ЖЕЛАЮ УСПЕХА !")) << s.screen_text();
  s.send("\r");
  ASSERT_TRUE(s.wait_for_text(kMenu)) << s.screen_text();
  ASSERT_TRUE(s.wait_until([&] { return margin_line(s) == kKeys; })) << s.screen_text();
  for (const auto& [rows, cols] : std::vector<std::pair<int, int>>{{25, 80}, {27, 81}, {40, 120}}) {
    SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
    s.resize(rows, cols);
    ASSERT_TRUE(s.wait_until([&] { return s.text_at(grid_in(s).top + 22, grid_in(s).left + 2, 44)
                                              .starts_with(" Нажмите соответств."); }))
        << s.screen_text();
    s.settle();
    EXPECT_EQ(margin_line(s), rows > kRows ? kKeys : "") << s.screen_text();
    expect_blank_around(s, grid_in(s).top + kRows + 1);
  }
  s.signal(SIGTSTP);
  ASSERT_TRUE(s.wait_stopped());
  s.show("\x1b[H\x1b[2J");  // the shell's screen meanwhile
  s.signal(SIGCONT);
  ASSERT_TRUE(s.wait_until([&] { return margin_line(s) == kKeys; })) << s.screen_text();
}

// A record that cannot be written (a full device) is said under the grid beside the keys;
// the screens stay as they are with every record written.
TEST(Margin, ARecordNotWrittenIsSaidInTheMarginAndTheScreensStay) {
  test::TempDir dir("margin-e2e");
  ASSERT_TRUE(dir.made());
  PtyRun kept(GLX_GLANDIAX_BINARY, in(30, 100, {"--quiet", "--record", dir / "kept.txt"}));
  PtyRun lost(GLX_GLANDIAX_BINARY, in(30, 100, {"--quiet", "--record", "/dev/full"}));
  const Seen written = walk(kept);
  const Seen failed = walk(lost);
  ASSERT_EQ(written.grids.size(), failed.grids.size());
  for (size_t i = 0; i < written.grids.size(); ++i)
    EXPECT_TRUE(written.grids[i] == failed.grids[i]) << "screen " << i << ":\n" << lost.screen_text();
  EXPECT_EQ(written.lines.back(), kKeys);
  // Said from the consultation's end on: the conclusion's screen is already after it.
  EXPECT_EQ(failed.lines[1], kKeys);
  EXPECT_EQ(failed.lines[2], kKeys + "   " + kUnwritten);
  EXPECT_EQ(failed.lines[3], kKeys + "   " + kUnwritten);
  const int line_row = grid_in(lost).top + kRows + 1;
  EXPECT_EQ(lost.cell(line_row, 11 + (kCols - 61) / 2 + 38).fg, 14) << "in yellow";
  expect_blank_around(lost, line_row);
}

}  // namespace
}  // namespace glx::e2e
