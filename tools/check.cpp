// The table check and the conclusion paths: the graph of the node tables read as data,
// with the menu in front of it. Nothing here draws a screen or runs a node.
#include "tools/check.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string_view>


namespace glx {
namespace {

// Treats the node tables as a directed graph, reports faults in it and finds the fewest typed
// answers that lead to its nodes. Checker looks at the menu first, then at the sections in table
// order, and last at reachability across the whole graph, gathering its faults in one list. That
// last step and shortest_answers both take a table node's ways out from node_edges, so they agree
// on what an edge is, and neither looks up MENU, FINISH or EXIT as a table node. conclusion_paths
// and question_paths each run the search afresh and pick their nodes from its result in table
// order.
constexpr int kRows = Screen::kRows;
constexpr int kCols = Screen::kCols;


class Checker {
 public:
  explicit Checker(const Knowledge& k) : knowledge_(k) {}

  std::vector<TableFault> run() {
    check_menu();
    for (const Section* s : knowledge_.sections()) check_section(*s);
    check_reachable();
    // A member is not moved on return by itself, so std::move hands the list over without a copy.
    // It also leaves this object's list spent: one Checker serves one run, and check_tables makes
    // a new one for each call.
    return std::move(faults_);
  }

 private:
  void fault(const NodeId& node, std::string what) { faults_.push_back({node, std::move(what)}); }

  bool exists(const NodeId& id) const { return is_shared(id) || knowledge_.find(id); }

  void check_menu() {
    for (const NodeId& t : menu_targets(knowledge_))
      if (!exists(t)) fault(kMenu, "menu answer leads to missing node " + t);
  }

  void check_section(const Section& s) {
    if (s.nodes.empty()) {
      fault(s.prefix, "section has no nodes");
      // The checks below take s.nodes.front(), which is undefined on an empty list.
      return;
    }
    if (!knowledge_.banner(s.prefix)) fault(s.nodes.front().id, "section " + s.prefix + " has no banner title");
    const Node& first = s.nodes.front();
    if (first.script.empty() || first.script.front().kind != Op::Kind::Banner)
      fault(first.id, "first node of section " + s.prefix + " does not start with a banner");
    for (size_t i = 0; i < s.nodes.size(); ++i) {
      const Node& n = s.nodes[i];
      // Ids count from 1 within a section, so the node at index 2 of section DM must be DM3.
      const NodeId expected = s.prefix + std::to_string(i + 1);
      if (n.id != expected) fault(n.id, "node out of table order: expected id " + expected);
      // Null for the last node of a section: "next" never crosses into the following section, and
      // check_ending relies on that.
      const Node* next = i + 1 < s.nodes.size() ? &s.nodes[i + 1] : nullptr;
      check_script(n);
      check_ending(n, next);
    }
  }

  // Rows and columns count from 1. A text of 5 characters at column 10 ends at 10 + 5 - 1 = 14,
  // and one that ends exactly on kCols still fits. A start off the screen returns early, so the
  // same op is not also reported for its end.
  void check_position(const Node& n, const Op& op, const char* what, int length) {
    if (op.row < 1 || op.row > kRows || op.col < 1 || op.col > kCols) {
      fault(n.id, std::string(what) + " at " + std::to_string(op.row) + "," +
                      std::to_string(op.col) + " lies off the screen");
      return;
    }
    // Screen characters: a CP866 text has one byte a cell.
    const int last = op.col + length - 1;
    if (last > kCols)
      fault(n.id, std::string(what) + " at " + std::to_string(op.row) + "," +
                      std::to_string(op.col) + " runs to column " + std::to_string(last));
  }

  void check_script(const Node& n) {
    int asks = 0;
    for (size_t i = 0; i < n.script.size(); ++i) {
      const Op& op = n.script[i];
      switch (op.kind) {
        case Op::Kind::Banner:
          break;
        case Op::Kind::Put:
          check_position(n, op, "put", static_cast<int>(op.text.cp866.size()));
          break;
        case Op::Kind::Blank:
          // A count of 0 passes the column test below, because its last column is then col - 1, so
          // it needs this test of its own.
          if (op.count < 1) fault(n.id, "blank of " + std::to_string(op.count) + " spaces");
          check_position(n, op, "blank", op.count);
          break;
        case Op::Kind::Ask:
          ++asks;
          // the prompt is followed on the screen by "? "
          check_position(n, op, "ask", static_cast<int>(op.text.cp866.size()) + 2);
          if (i + 1 != n.script.size()) fault(n.id, "ask is not the last operation");
          break;
      }
    }
    if (asks > 1) fault(n.id, std::to_string(asks) + " asks in one script");
    const bool answers = n.ending.kind == Ending::Kind::Answers;
    // Script and ending must agree in both directions: an Answers ending needs an ask as the last
    // op, and any other ending must have no ask at all. The tests are separate because a misplaced
    // ask and a missing one are different faults.
    const bool ends_in_ask = !n.script.empty() && n.script.back().kind == Op::Kind::Ask;
    if (answers && !ends_in_ask) fault(n.id, "answers without an ask before them");
    if (!answers && asks > 0) fault(n.id, "ask without answers after it");
  }

  void check_target(const Node& n, const NodeId& t, const std::string& way) {
    if (t.empty())
      fault(n.id, way + " has no target");
    else if (!exists(t))
      fault(n.id, way + " leads to missing node " + t);
  }

  void check_ending(const Node& n, const Node* next) {
    const Ending& e = n.ending;
    switch (e.kind) {
      case Ending::Kind::Answers: {
        const size_t count = e.targets.size();
        if (count < 2 || count > 9) fault(n.id, std::to_string(count) + " answer targets (2 to 9)");
        for (size_t k = 0; k < count; ++k)
          check_target(n, e.targets[k], "answer " + std::to_string(k + 1));
        check_target(n, e.fallback, "any other answer");
        // the tables keep the unlisted answers on the way the table reads on
        if (next && !e.fallback.empty() && e.fallback != next->id)
          fault(n.id, "any other answer leads to " + e.fallback + ", not the next node " + next->id);
        break;
      }
      case Ending::Kind::Go:
      case Ending::Kind::ContinueWith: {
        const char* way = e.kind == Ending::Kind::Go ? "go" : "continue with";
        if (e.targets.size() != 1) {
          fault(n.id, std::string(way) + " with " + std::to_string(e.targets.size()) + " targets");
          break;
        }
        check_target(n, e.targets.front(), way);
        const NodeId& t = e.targets.front();
        // Continue with may lead only to FINISH or to the node directly after this one. In the
        // last node of a section next is null, so FINISH is the one target that passes. Go has no
        // such limit and may jump to any node that exists.
        if (e.kind == Ending::Kind::ContinueWith && t != kFinish && (!next || t != next->id))
          fault(n.id, "continue with " + t + " is not the next node in table order");
        break;
      }
    }
  }

  void check_reachable() {
    // Ids enter seen when they are queued, not when they are taken off, so each is queued once and
    // loops in the tables end. Shared ids other than MENU and ids that find does not know add no
    // edges.
    std::set<NodeId> seen{kMenu};
    std::deque<NodeId> todo{kMenu};
    while (!todo.empty()) {
      const NodeId id = todo.front();
      todo.pop_front();
      std::vector<NodeId> next;
      if (id == kMenu) {
        next = menu_targets(knowledge_);
      } else if (const Node* n = is_shared(id) ? nullptr : knowledge_.find(id)) {
        for (const Edge& e : node_edges(*n)) next.push_back(e.to);
      }
      for (const NodeId& t : next)
        if (seen.insert(t).second) todo.push_back(t);
    }
    for (const Section* s : knowledge_.sections())
      for (const Node& n : s->nodes)
        if (!seen.count(n.id)) fault(n.id, "not reachable from MENU");
  }

  const Knowledge& knowledge_;
  std::vector<TableFault> faults_;
};

// The answers typed so far on the way to a node; a path is better when it is shorter.
using Typed = std::vector<std::string>;

}  // namespace

bool is_shared(std::string_view id) { return id == kMenu || id == kFinish || id == kExit; }

const std::vector<NodeId>& menu_targets(const Knowledge& k) { return k.frame().menu_targets; }

const NodeId& menu_fallback(const Knowledge& k) { return k.frame().menu_fallback; }

std::vector<TableFault> check_tables(const Knowledge& knowledge) { return Checker(knowledge).run(); }

namespace {

// The shortest answers (menu answer first) to every table node they reach.
std::map<NodeId, Typed> shortest_answers(const Knowledge& knowledge) {
  // Breadth first by the number of answers typed: go and continue with cost nothing, so
  // they join the front of the queue (a 0-1 search). The first path found to a node, with
  // answers tried in order, is kept, which makes the result the same on every run.
  std::map<NodeId, Typed> best;
  std::deque<NodeId> todo;
  // Records a path to a node and queues the node, unless a path as short is already known. With
  // {"1", "2"} held, {"3", "1"} is dropped as a tie, while {"3"} replaces it and queues the node
  // again so that the gain spreads to the nodes behind it.
  auto reach = [&](const NodeId& to, Typed typed, bool free) {
    if (is_shared(to)) return;  // a walk through MENU or FINISH is never the shortest
    auto it = best.find(to);
    if (it != best.end() && it->second.size() <= typed.size()) return;
    best[to] = std::move(typed);
    if (free)
      todo.push_front(to);
    else
      todo.push_back(to);
  };
  const std::vector<NodeId>& menu = menu_targets(knowledge);
  for (size_t k = 0; k < menu.size(); ++k) reach(menu[k], {std::to_string(k + 1)}, false);
  while (!todo.empty()) {
    const NodeId id = todo.front();
    todo.pop_front();
    const Node* node = knowledge.find(id);
    // A missing node keeps its entry in best but leads nowhere. Callers look up only nodes of the
    // sections, so the entry does not show in their lists.
    if (!node) continue;
    const Typed here = best[id];
    const std::vector<NodeId>& listed = node->ending.targets;
    for (const Edge& e : node_edges(*node)) {
      Typed typed = here;
      switch (e.kind) {
        case Edge::Kind::Answer:
          typed.push_back(std::to_string(e.answer));
          break;
        case Edge::Kind::Fallback:
          // Enter is offered only where no listed answer already goes the same way.
          if (std::find(listed.begin(), listed.end(), e.to) != listed.end()) continue;
          // The empty string stands for Enter alone, and write_paths prints it as "Enter". With
          // targets {A, B} a fallback to C gives this step, while a fallback to A is skipped above
          // because typing 1 already goes there.
          typed.push_back("");
          break;
        case Edge::Kind::Go:
        case Edge::Kind::ContinueWith:
          break;
      }
      const bool free = e.kind == Edge::Kind::Go || e.kind == Edge::Kind::ContinueWith;
      reach(e.to, std::move(typed), free);
    }
  }
  return best;
}

}  // namespace

std::vector<ConclusionPath> conclusion_paths(const Knowledge& knowledge) {
  const std::map<NodeId, Typed> best = shortest_answers(knowledge);
  std::vector<ConclusionPath> paths;
  for (const Section* s : knowledge.sections())
    for (const Node& n : s->nodes) {
      auto it = best.find(n.id);
      // Nodes the search did not reach are left out without a message; check_tables is what
      // reports those the menu does not lead to.
      if (it == best.end() || !conclusion_op(n)) continue;
      paths.push_back({n.id, conclusion_text(n), it->second});
    }
  return paths;
}

std::vector<QuestionPath> question_paths(const Knowledge& knowledge) {
  const std::map<NodeId, Typed> best = shortest_answers(knowledge);
  std::vector<QuestionPath> paths;
  for (const Section* s : knowledge.sections())
    for (const Node& n : s->nodes) {
      auto it = best.find(n.id);
      // A node counts as a question by its Answers ending, not by an ask in its script.
      if (it == best.end() || n.ending.kind != Ending::Kind::Answers) continue;
      paths.push_back({n.id, it->second});
    }
  return paths;
}

}  // namespace glx
