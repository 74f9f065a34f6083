// The review notes on the node tables: the ways through the consultations that are no
// fault of the tables but that a specialist should look at (loops with no conclusion,
// answers that return to the menu, Enter going another way than answer 1, a finish step
// with no conclusion, an answer whose screen gives it no meaning). Read from the tables as data; written by glandiax-map.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/knowledge.h"
#include "tools/meanings.h"

namespace glx {

// The answers that take one way out of a node: numbers in order, and `other` for Enter
// and every number the question does not list. Both empty: a go or continue with.
struct Way {
  NodeId from;
  std::vector<int> answers;
  bool other = false;
  NodeId to;
  bool operator==(const Way&) const = default;
};

// Nodes that can follow one another round with no conclusion between them: a question
// whose answer asks it again, or several that lead back to one another.
struct Loop {
  std::vector<NodeId> nodes;  // in table order
  std::vector<Way> steps;     // every way out of a node of the loop that stays in it
};

// Answers that return to the main menu with no conclusion, other than the question's last
// answer (every question has one that does), and any answer 1 or 2: those two are offered
// as choices at every question.
struct MenuReturn {
  NodeId node;
  std::vector<int> answers;
  bool last = false;  // the question's last answer is among them
};

// A question whose Enter (and unlisted numbers) goes elsewhere than its answer 1.
struct EnterWay {
  NodeId node;
  NodeId enter;     // where Enter leads
  NodeId answer1;   // where answer 1 leads
  int same_as = 0;  // the listed answer that goes where Enter does, or 0
};

struct Review {
  std::vector<Loop> loops;                // by their first node, in table order
  std::vector<MenuReturn> menu_returns;   // in table order
  std::vector<EnterWay> enter_ways;       // in table order
  std::vector<NodeId> bare_finishes;      // nodes that go to FINISH with no conclusion
  std::vector<MeaningGap> meaning_gaps;   // answers the record can give no words to
};

Review review_tables(const Knowledge& knowledge);

// Only the notes on the sections with these prefixes (all of them when none is given).
Review only_sections(Review review, const std::vector<std::string>& prefixes);

// The question a node asks, in UTF-8: what it puts on the question rows, then its prompt
// (which carries its own question mark); empty for a node that asks nothing.
std::string question_text(const Node& node);

// Where a question names no answers ("Нажмите соотв. цифру и введите ENTER"), the answers
// stand on its screen as a numbered list: the heading or findings header above the list,
// then its lines, in UTF-8.
std::vector<std::string> listed_choices(const Node& node);

// The notes one line each, as glandiax-map --check prints them: "NODE: note: ...".
void write_review_notes(std::ostream& out, const Review& review);

// The notes as a Markdown page, with the questions they concern: docs/REVIEW.md. The
// prefixes (all sections when none is given) are those the review was made for.
void write_review_page(std::ostream& out, const Knowledge& knowledge, const Review& review,
                       const std::vector<std::string>& prefixes);

}  // namespace glx
