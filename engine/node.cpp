// A table's constant data made into the node model, once per section at its first use:
// the one loop every section's table goes through.
#include "engine/node.h"

namespace glx {

OpData::operator Op() const { return Op{kind, row, col, text ? Text(text) : Text(), count}; }

EndingData::operator Ending() const {
  return Ending{kind, std::vector<NodeId>(targets.begin(), targets.begin() + count),
                fallback ? NodeId(fallback) : NodeId()};
}

SectionData::operator Section() const {
  Section section{prefix, {}};
  section.nodes.reserve(nodes.size());
  for (const NodeData& node : nodes)
    section.nodes.push_back(Node{node.id, std::vector<Op>(node.script.begin(), node.script.end()),
                                 node.ending});
  return section;
}

}  // namespace glx
