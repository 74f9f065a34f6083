// The tables' constant data made into the node model when a table is first used: one loop
// that every section's table goes through, one for a list of texts.
#include "engine/node.h"

namespace glx {

TextList::TextList(std::initializer_list<const char*> utf8)
    : std::vector<Text>(utf8.begin(), utf8.end()) {}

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
