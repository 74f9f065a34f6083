// The way through the tables and the conclusions reachable from a node.
#include "engine/way.h"

#include "console/cp866.h"

namespace glx {

WayTaken way_of(const Knowledge& knowledge, const std::vector<WayStep>& steps) {
  WayTaken way;
  if (steps.empty()) return way;
  way.prefix = std::string(section_prefix(steps.front().asked));
  for (size_t i = 0; i < steps.size(); ++i) {
    way.nodes.insert(steps[i].asked);
    if (knowledge.find(steps[i].asked)) way.at = steps[i].asked;
    const NodeId& next_asked = i + 1 < steps.size() ? steps[i + 1].asked : NodeId{};
    NodeId from = steps[i].asked;
    const NodeId* to = &steps[i].to;
    // on along the arrows no question stands at, to the next question recorded
    for (int hops = 0; hops < 1000 && !to->empty(); ++hops) {
      way.edges.insert({from, *to});
      way.nodes.insert(*to);
      const Node* reached = knowledge.find(*to);
      if (!reached) break;  // the menu, the finish step, the end
      way.at = reached->id;
      if (reached->id == next_asked || reached->ending.kind == Ending::Kind::Answers) break;
      from = reached->id;
      to = &reached->ending.targets.front();
    }
  }
  return way;
}

WayTaken way_of(const Knowledge& knowledge, const ConsultationRecord& record) {
  std::vector<WayStep> steps;
  for (const RecordStep& s : record.steps) steps.push_back({s.node, s.to});
  if (!steps.empty()) return way_of(knowledge, steps);
  // before the first answer: the section's first question, past the nodes that ask nothing
  WayTaken way;
  for (const Section* s : knowledge.sections())
    if (s->prefix == record.prefix && !s->nodes.empty()) {
      const Node* n = &s->nodes.front();
      for (int hops = 0; hops < 1000 && n->ending.kind != Ending::Kind::Answers; ++hops) {
        const Node* next = knowledge.find(n->ending.targets.front());
        if (!next) break;
        n = next;
      }
      way.prefix = s->prefix;
      way.at = n->id;
      way.nodes.insert(way.at);
    }
  return way;
}

std::vector<Edge> node_edges(const Node& node) {
  std::vector<Edge> edges;
  const Ending& e = node.ending;
  switch (e.kind) {
    case Ending::Kind::Answers:
      for (size_t k = 0; k < e.targets.size(); ++k)
        edges.push_back({Edge::Kind::Answer, static_cast<int>(k + 1), e.targets[k]});
      edges.push_back({Edge::Kind::Fallback, 0, e.fallback});
      break;
    case Ending::Kind::Go:
      for (const NodeId& t : e.targets) edges.push_back({Edge::Kind::Go, 0, t});
      break;
    case Ending::Kind::ContinueWith:
      for (const NodeId& t : e.targets) edges.push_back({Edge::Kind::ContinueWith, 0, t});
      break;
  }
  return edges;
}

const Op* conclusion_op(const Node& node, const Knowledge& knowledge) {
  for (const Op& op : node.script)
    if (op.kind == Op::Kind::Put && knowledge.draws_conclusion(op.text.cp866)) return &op;
  return nullptr;
}

std::string conclusion_text(const Node& node, const Knowledge& knowledge) {
  const Op* op = conclusion_op(node, knowledge);
  return op ? cp866_to_utf8(trim(op->text.cp866)) : std::string{};
}

std::vector<NodeId> reachable_conclusions(const Knowledge& knowledge, const NodeId& from) {
  std::set<NodeId> seen{from};
  std::vector<NodeId> todo{from};  // every node reached, each taken in turn
  for (size_t i = 0; i < todo.size(); ++i) {
    const Node* node = knowledge.find(todo[i]);
    if (!node) continue;  // the menu, the finish step: past them every conclusion is
    for (const Edge& e : node_edges(*node))
      if (seen.insert(e.to).second) todo.push_back(e.to);
  }
  std::vector<NodeId> out;
  for (const Section* s : knowledge.sections())
    for (const Node& n : s->nodes)
      if (seen.count(n.id) && conclusion_op(n, knowledge)) out.push_back(n.id);
  return out;
}

}  // namespace glx
