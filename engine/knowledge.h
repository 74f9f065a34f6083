// The knowledge the engine is given: the section tables, the banners, the frame's table
// (title screen, main menu, finish step, their tones) and the help's. The engine knows no section
// and no text of its own; all of it comes from here.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/tones.h"
#include "engine/node.h"

namespace glx {

struct BannerTitle {
  std::string prefix;
  Text title;
  int column;
};

// A line of the title screen or the menu: row 0 means it follows the line before, at
// column 1 of the next row.
struct FrameLine {
  int row;
  int col;
  Text text;
};

// The lines of a screen as a table writes them: a constant list of numbers and literals,
// made into FrameLines by one loop.
struct FrameLines : std::vector<FrameLine> {
  struct Written {
    int row;
    int col;
    const char* text;
  };
  FrameLines() = default;
  FrameLines(std::initializer_list<Written> lines);  // NOLINT: tables write plain lists
};

struct ToneSpec {
  double hz;     // rounded to whole hertz when queued
  double ticks;
};

struct FrameTable {
  Colours title_colours;
  FrameLines title_lines;

  Colours menu_clear;    // the colours the menu clears the screen in
  Colours menu_colours;  // and writes in; a section's banner writes in these too
  std::vector<ToneSpec> chime;
  FrameLines menu_lines;  // after the rule of row 2
  int question_row;
  int question_col;
  Text question;
  std::vector<NodeId> menu_targets;  // answers 1..n
  NodeId menu_fallback;

  ToneSpec finish_beep;
  int finish_clear_row;    // the row the finish step blanks from column 1
  int finish_clear_count;
  int footer_row;          // the footer, from column 1
  Text footer;
};

// One abbreviation of the screens and its expansion.
struct GlossaryEntry {
  Text abbreviation;
  Text expansion;
};

// The glossary as its table writes it: pairs of literals, made into entries by one loop.
struct Glossary : std::vector<GlossaryEntry> {
  struct Written {
    const char* abbreviation;
    const char* expansion;
  };
  Glossary() = default;
  Glossary(std::initializer_list<Written> entries);  // NOLINT: tables write plain lists
};

// The front ends: each has help pages of its own (its keys, its controls, how it ends).
enum class FrontEnd { kTerminal, kPage };

// The texts of the engine's own screens drawn over a consultation (the help and the
// record), and the words a conclusion line begins with, by which the record knows one.
struct HelpTable {
  Text help_title;                      // the help's title on its rule
  // The help's own pages for each front end, before the glossary they share.
  std::vector<TextList> terminal_pages;
  std::vector<TextList> page_pages;  // the browser page's
  // What kind of tool this is, where its tables come from, what it keeps: one page for
  // every front end, after its own, the version line after its last line.
  TextList about;
  Text glossary_heading;
  Glossary glossary;
  Text record_title;
  Text reopened_title;  // the record's title while a consultation entered is open again
  Text no_record;     // the record's one line before any consultation
  Text paging_hint;   // the last row of every overlay
  Text page_word;     // "page" before its number
  Text of_word;       // between the page and the count
  TextList conclusion_words;  // a put beginning with one of them draws a conclusion

  const std::vector<TextList>& pages(FrontEnd front_end) const {
    return front_end == FrontEnd::kPage ? page_pages : terminal_pages;
  }
};

// The record's own words: its headings, the names of the ways an answer takes, the words
// of a correction. Each is CP866, so the record overlay can show the record's text.
struct RecordWords {
  Text heading;        // the record's first line, before its date and time
  Text record_id;      // before the record's identity
  Text revision;       // "correction", before its number
  Text corrects;       // a correction's line: it corrects the record named after it
  Text dated;          // between a record's identity and its date
  Text void_earlier;   // after it: the earlier record no longer holds
  Text corrected_by;   // where a record is looked back on: a later one corrects it
  Text version;        // before the program's name and version
  Text tables;         // between them and the tables' stamp
  Text reopened;       // a record under way reopens the record named after it
  Text still_stands;   // after it: until another way is taken, that record stands
  Text section;
  Text answer;
  Text enter;          // Enter alone, which types nothing
  Text default_way;    // every answer the question does not list takes it
  Text as_answer;      // the default way is that of a named answer: "as answer" N
  Text unlisted;       // a number the question does not list
  Text to_menu;        // the way back to the menu with no conclusion
  Text handed_over;    // the way into another section, before its title
  Text no_questions;
  Text conclusion;
  Text final_conclusion;  // the conclusion the consultation ended at
  Text left_after_conclusion;  // one shown, then the consultation left for the menu
  Text no_conclusion;
  Text not_ended;
  Text typed;          // the structured copy's name for the text typed at a question
  Text questions;      // and for a consultation's questions, before the section's title
  Text publisher;      // the structured copy's questionnaire: who publishes it
  Text purpose;        // and what it is for
};

// What produced a record: the program and its version, and the stamp of the knowledge
// tables it ran (a digest of their content, made when the program was built).
struct Provenance {
  std::string program;  // "GLANDIAX 1.1.0"
  std::string tables;   // 16 hexadecimal digits
};

// The stamp of a set of tables: a digest of every section's nodes, the banners and the
// frame's table, field by field. The same tables give the same stamp on every build and
// front end; any change to one of them gives another.
std::string tables_stamp(const std::vector<const Section*>& sections,
                         const std::vector<BannerTitle>& banners, const FrameTable& frame);

inline const NodeId kMenu = "MENU";
inline const NodeId kFinish = "FINISH";
inline const NodeId kExit = "EXIT";

// All of it, with the nodes looked up by id.
class Knowledge {
 public:
  Knowledge(std::vector<const Section*> sections, std::vector<BannerTitle> banners,
            const FrameTable& frame, const HelpTable* help = nullptr,
            const RecordWords* record_words = nullptr, Provenance provenance = {});
  // Null for an id no table holds (the shared nodes among them).
  const Node* find(std::string_view id) const;
  // The title and column of a section's banner, by its prefix; null for an unknown one.
  const BannerTitle* banner(std::string_view prefix) const;
  const std::vector<const Section*>& sections() const { return sections_; }
  const std::vector<BannerTitle>& banners() const { return banners_; }
  const FrameTable& frame() const { return frame_; }
  // The overlays' texts; an empty table where none was given.
  const HelpTable& help() const;
  // The record's words; empty ones where none were given.
  const RecordWords& record_words() const;
  // The program and tables stamp every record names; empty where none was given.
  const Provenance& provenance() const { return provenance_; }
  // A section's title as its banner has it, outer spaces dropped, in UTF-8; the prefix for
  // a section with no banner.
  std::string section_title(std::string_view prefix) const;
  // Whether a text (CP866) draws a conclusion: it begins, after its leading spaces, with one
  // of the help table's conclusion words standing alone ("ЭТО", "Н.В. ЭТО").
  bool draws_conclusion(std::string_view cp866) const;

 private:
  std::vector<const Section*> sections_;
  std::vector<BannerTitle> banners_;
  const FrameTable& frame_;
  const HelpTable* help_;
  const RecordWords* record_words_;
  Provenance provenance_;
  std::map<std::string, const Node*, std::less<>> nodes_;
};

// The section prefix of a node id: its leading capitals (DM of DM17).
std::string_view section_prefix(std::string_view id);

// A text without its leading and trailing spaces.
std::string_view trim(std::string_view text);

}  // namespace glx
