// An overlay: a screen of the engine's own (the help, the record) drawn over a
// consultation whose screen it never touches. Its lines are laid out in pages of the body's
// rows; the paging keys turn them. Closing it is the engine's business, not the overlay's.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "console/screen.h"
#include "engine/knowledge.h"

namespace glx {

// The lines an overlay pages through (CP866, each at most a row long), read a page at a
// time: the record of a long run holds far more than is worth copying at each opening.
class OverlayLines {
 public:
  virtual ~OverlayLines() = default;
  virtual size_t size() const = 0;
  virtual const std::string& line(size_t i) const = 0;
};

class Overlay {
 public:
  enum class Kind { kHelp, kRecord };

  // All CP866: the title written over the rule, the hint on the last row, and the words
  // of the page number ("стр." 2 "из" 3).
  struct Words {
    std::string title;
    std::string hint;
    std::string page_word;
    std::string of_word;
    Colours colours;
  };

  static constexpr int kBodyTop = 4;
  static constexpr int kBodyRows = 18;
  static constexpr int kBodyCol = 2;
  static constexpr int kBodyWidth = 78;
  static constexpr int kHintRow = 24;

  // `lines` CP866. One longer than the body's width but not than a row is kept whole and
  // drawn further left, so a screen row shown again is never broken; a longer one is
  // broken to the body's width. Opens at `first_page`, from 0.
  Overlay(Kind kind, const std::vector<std::string>& lines, Words words, int first_page = 0);
  // Lines already laid out, kept by whoever made them for as long as the overlay is open.
  Overlay(Kind kind, std::shared_ptr<const OverlayLines> lines, Words words, int first_page = 0);

  Kind kind() const { return kind_; }
  const Screen& screen() const { return screen_; }
  // PgDn, Enter or Down: the next page; PgUp or Up: the one before. Other keys do nothing.
  void feed(Key key);
  int page() const { return page_; }  // from 0
  int pages() const;

 private:
  void draw();

  Kind kind_;
  std::shared_ptr<const OverlayLines> lines_;
  Words words_;
  int page_ = 0;
  Screen screen_;
};

// An overlay's lines (CP866) as laid out for it, and the page it opens at.
struct OverlayPages {
  std::vector<std::string> lines;
  int first_page = 0;
};

// The help: the front end's own pages, each starting a page of the overlay, then the
// glossary, its abbreviations in one column.
// `version` (CP866) closes the page about the program.
OverlayPages help_pages(const HelpTable& help, FrontEnd front_end, std::string_view version = {});

// A record's text (UTF-8) as the record overlay lays it out, line by line: each row the
// screen showed stays one line; where the record's indent would push it past the overlay's
// width, the indent gives way.
std::vector<std::string> record_lines(std::string_view utf8);

// A CP866 line broken at spaces into lines of at most `width`; the continuations keep the
// line's own indent and three spaces more, so a wrapped question still reads as one.
std::vector<std::string> wrap_line(std::string_view line, int width);

}  // namespace glx
