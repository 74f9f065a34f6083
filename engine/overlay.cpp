// The help and the record laid out as an overlay's lines; the overlay's screen: the rule
// with its title on row 2 as a section's banner has it, the page's lines from row 4, the
// hint and the page number on row 24, all in the overlay's colours, the cursor hidden.
#include "engine/overlay.h"

#include <algorithm>

#include "console/cp866.h"

namespace glx {

std::vector<std::string> wrap_line(std::string_view line, int width) {
  const size_t w = static_cast<size_t>(width);
  const size_t indent = std::min(line.find_first_not_of(' '), line.size());
  const std::string lead(std::min(indent + 3, w / 2), ' ');
  std::vector<std::string> out;
  std::string rest(line);
  size_t keep = indent;  // the leading blanks no break may fall into
  while (rest.size() > w) {
    // the last space within the width past the indent; none: a hard break at the width
    size_t cut = rest.rfind(' ', w);
    if (cut == std::string::npos || cut <= keep) cut = w;
    std::string piece = rest.substr(0, cut);
    piece.erase(piece.find_last_not_of(' ') + 1);
    out.push_back(std::move(piece));
    const size_t next = rest.find_first_not_of(' ', cut);
    if (next == std::string::npos) return out;
    rest = lead + rest.substr(next);
    keep = lead.size();
  }
  out.push_back(std::move(rest));
  return out;
}

OverlayPages help_pages(const HelpTable& h, FrontEnd front_end, std::string_view version) {
  OverlayPages out;
  std::vector<std::string>& lines = out.lines;
  const auto close_page = [&] {  // each page of the help's own starts a page of the overlay
    while (lines.size() % Overlay::kBodyRows) lines.emplace_back();
  };
  for (const std::vector<Text>& page : h.pages(front_end)) {
    for (const Text& line : page) lines.push_back(line.cp866);
    close_page();
  }
  if (!h.about.empty()) {
    for (const Text& line : h.about) lines.push_back(line.cp866);
    if (!version.empty()) lines.push_back("    " + std::string(version));
    close_page();
  }
  lines.push_back(h.glossary_heading.cp866);
  lines.emplace_back();
  size_t width = 0;
  for (const GlossaryEntry& g : h.glossary) width = std::max(width, g.abbreviation.cp866.size());
  for (const GlossaryEntry& g : h.glossary) {
    std::string a = g.abbreviation.cp866;
    a.resize(width, ' ');
    lines.push_back("  " + a + " - " + g.expansion.cp866);
  }
  return out;
}

// Each line to CP866 as the screen can show it (the record holds typed text and file names
// too); a line longer than the body loses indent before it breaks as the overlay breaks.
static void lay_out(std::string_view line, std::vector<std::string>& lines) {
  std::string l = to_cp866_shown(line);
  while (l.size() > static_cast<size_t>(Overlay::kBodyWidth) && l.front() == ' ') l.erase(0, 1);
  if (l.size() > static_cast<size_t>(Screen::kCols)) {
    for (std::string& piece : wrap_line(l, Overlay::kBodyWidth)) lines.push_back(std::move(piece));
  } else {
    lines.push_back(std::move(l));
  }
}

std::vector<std::string> record_lines(std::string_view utf8) {
  std::vector<std::string> lines;
  for (size_t from = 0; from < utf8.size();) {
    size_t end = utf8.find('\n', from);
    if (end == std::string_view::npos) end = utf8.size();
    lay_out(utf8.substr(from, end - from), lines);
    from = end + 1;
  }
  return lines;
}

namespace {

// Lines held in one vector: the help's, a record laid out in one go.
class VectorLines final : public OverlayLines {
 public:
  explicit VectorLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  size_t size() const override { return lines_.size(); }
  const std::string& line(size_t i) const override { return lines_[i]; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace

static std::vector<std::string> wrapped(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.size() <= static_cast<size_t>(Screen::kCols)) {
      out.push_back(line);
      continue;
    }
    for (std::string& piece : wrap_line(line, Overlay::kBodyWidth)) out.push_back(std::move(piece));
  }
  return out;
}

Overlay::Overlay(Kind kind, const std::vector<std::string>& lines, Words words, int first_page)
    : Overlay(kind, std::make_shared<VectorLines>(wrapped(lines)), std::move(words), first_page) {}

Overlay::Overlay(Kind kind, std::shared_ptr<const OverlayLines> lines, Words words, int first_page)
    : kind_(kind), lines_(std::move(lines)), words_(std::move(words)) {
  page_ = std::clamp(first_page, 0, pages() - 1);
  draw();
}

int Overlay::pages() const {
  return std::max(1, static_cast<int>((lines_->size() + kBodyRows - 1) / kBodyRows));
}

void Overlay::feed(Key key) {
  const int before = page_;
  if (key == scan_key(kScanPageDown) || key == kEnterKey || key == scan_key(kScanDown))
    page_ = std::min(page_ + 1, pages() - 1);
  else if (key == scan_key(kScanPageUp) || key == scan_key(kScanUp))
    page_ = std::max(page_ - 1, 0);
  if (page_ != before) draw();
}

void Overlay::draw() {
  const Colours c = words_.colours;
  screen_.set_colours(c.fg, c.bg);
  screen_.clear_screen();
  screen_.set_cursor_visible(false);
  screen_.move_cursor(kRuleRow, 1);
  screen_.put_chars(rule_line());
  const int title_col = std::max(1, (Screen::kCols - static_cast<int>(words_.title.size())) / 2 + 1);
  screen_.move_cursor(kRuleRow, title_col);
  screen_.put_chars(words_.title.substr(0, Screen::kCols));
  const size_t first = static_cast<size_t>(page_) * kBodyRows;
  for (int r = 0; r < kBodyRows && first + r < lines_->size(); ++r) {
    const std::string& line = lines_->line(first + r);
    const int width = static_cast<int>(line.size());
    screen_.move_cursor(kBodyTop + r, width <= kBodyWidth ? kBodyCol : Screen::kCols + 1 - width);
    screen_.put_chars(line);
  }
  screen_.move_cursor(kHintRow, kBodyCol);
  screen_.put_chars(words_.hint.substr(0, kBodyWidth));
  if (pages() > 1) {
    const std::string number = words_.page_word + " " + std::to_string(page_ + 1) + " " +
                               words_.of_word + " " + std::to_string(pages());
    screen_.move_cursor(kHintRow, Screen::kCols - static_cast<int>(number.size()));
    screen_.put_chars(number);
  }
  screen_.move_cursor(1, 1);
}

}  // namespace glx
