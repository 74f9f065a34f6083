// The way a consultation took through the tables: the nodes it passed and the arrows between
// them, followed from each question along the answer's arrow and on through the nodes that
// ask nothing; and the conclusions still reachable from where it stands. Read from the
// tables alone, so the page, the maps' tracer and the tests all draw the same way.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/knowledge.h"
#include "engine/record.h"

namespace glx {

struct WayTaken {
  std::string prefix;  // the section
  std::set<NodeId> nodes;
  std::set<std::pair<NodeId, NodeId>> edges;
  NodeId at;  // the last node of the tables it reached
};

// A question answered: the node that asked, and where the answer led.
struct WayStep {
  NodeId asked;
  NodeId to;
};

// The way of `steps`, in order, in the section of the first: each question, the arrow of
// its answer, and on from there along the go and continue-with arrows, through the nodes
// that ask nothing, to the next question asked (or one the tables ask at, or a node they do
// not hold: the menu, the finish step). Empty for no steps.
WayTaken way_of(const Knowledge& knowledge, const std::vector<WayStep>& steps);

// The way a consultation's record took so far: its steps; before the first answer, the
// section's first question alone (the nodes before it that ask nothing, as a record's way
// leaves them out).
WayTaken way_of(const Knowledge& knowledge, const ConsultationRecord& record);

// One way out of a node. An answer edge carries its number; a fallback edge is every
// answer the question does not list (Enter among them).
struct Edge {
  enum class Kind { Answer, Fallback, Go, ContinueWith } kind;
  int answer = 0;  // Answer: 1..n
  NodeId to;
};

// The ways out of a table node, answers in order, then the fallback.
std::vector<Edge> node_edges(const Node& node);

// The put of a node that draws its conclusion (a text the knowledge's conclusion words
// begin, ЭТО or Н.В. ЭТО), or null for a node that concludes nothing.
const Op* conclusion_op(const Node& node, const Knowledge& knowledge);
// That text in UTF-8 with its leading and trailing spaces dropped.
std::string conclusion_text(const Node& node, const Knowledge& knowledge);

// Every conclusion node reachable from `from` (itself among them) along the tables' arrows,
// not through the menu or the finish step, in the order the tables hold them.
std::vector<NodeId> reachable_conclusions(const Knowledge& knowledge, const NodeId& from);

}  // namespace glx
