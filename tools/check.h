// Checks of the node tables themselves (targets exist, every node reachable, scripts well
// formed, texts fit their rows) and the shortest answer path to every conclusion. Used by
// the tests and by glandiax-map; the program itself never runs them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/knowledge.h"
#include "engine/way.h"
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

// The main menu's answers 1..9 and the node every other answer starts, as the frame
// dispatches them.
const std::vector<NodeId>& menu_targets(const Knowledge& k = knowledge());
const NodeId& menu_fallback(const Knowledge& k = knowledge());

// A node's conclusion (engine/way.h) in the program's own tables.
inline const Op* conclusion_op(const Node& node) { return conclusion_op(node, knowledge()); }
inline std::string conclusion_text(const Node& node) { return conclusion_text(node, knowledge()); }

// What the tools share in reading the tables: the shared nodes and the name every tool
// gives the answers a question does not list. (A text's outer spaces go with glx::trim, a
// section's title is Knowledge::section_title.)
bool is_shared(std::string_view id);
inline constexpr const char* kOtherAnswers = "Enter/иное";

}  // namespace glx
