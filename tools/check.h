// Checks of the node tables themselves (targets exist, every node reachable, scripts well
// formed, texts fit their rows) and the shortest answer path to every conclusion. Used by
// the tests and by glandiax-map; the program itself never runs them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/knowledge.h"
#include "knowledge/knowledge.h"

namespace glx {

struct TableFault {
  NodeId node;
  std::string what;  // English, one line
};

std::vector<TableFault> check_tables(const Knowledge& knowledge);

struct ConclusionPath {
  NodeId node;                   // the conclusion node
  std::string conclusion;        // its line beginning with ЭТО, UTF-8, outer spaces dropped
  std::vector<std::string> answers;  // lines typed at each question from the menu's on
};

// Every conclusion node, with the shortest sequence of answers (menu answer first) that
// reaches it after Enter at the title screen.
std::vector<ConclusionPath> conclusion_paths(const Knowledge& knowledge);

struct QuestionPath {
  NodeId node;                       // a question
  std::vector<std::string> answers;  // lines typed on the shortest way to it, menu answer first
};

// Every question the menu leads to, in table order, with the shortest sequence of answers
// that brings it to the screen after Enter at the title screen.
std::vector<QuestionPath> question_paths(const Knowledge& knowledge);

// One way out of a node. An answer edge carries its number; a fallback edge is every
// answer the question does not list (Enter among them).
struct Edge {
  enum class Kind { Answer, Fallback, Go, ContinueWith } kind;
  int answer = 0;  // Answer: 1..n
  NodeId to;
};

// The ways out of a table node, answers in order, then the fallback.
std::vector<Edge> node_edges(const Node& node);

// The main menu's answers 1..9 and the node every other answer starts, as the frame
// dispatches them.
const std::vector<NodeId>& menu_targets(const Knowledge& k = knowledge());
const NodeId& menu_fallback(const Knowledge& k = knowledge());

// The put of a node that draws its conclusion (a text the knowledge's conclusion words
// begin, ЭТО or Н.В. ЭТО), or null for a node that concludes nothing.
const Op* conclusion_op(const Node& node, const Knowledge& k = knowledge());
// That text in UTF-8 with its leading and trailing spaces dropped.
std::string conclusion_text(const Node& node, const Knowledge& k = knowledge());

// What the tools share in reading the tables: the shared nodes and the name every tool
// gives the answers a question does not list. (A text's outer spaces go with glx::trim, a
// section's title is Knowledge::section_title.)
bool is_shared(std::string_view id);
inline constexpr const char* kOtherAnswers = "Enter/иное";

}  // namespace glx
