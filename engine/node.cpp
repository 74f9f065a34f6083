// The tables' constant data made into the node model when a table is first used: one loop
// that reads every section's packed table, one for a list of texts.
#include "engine/node.h"

namespace glx {

TextList::TextList(std::initializer_list<const char*> utf8)
    : std::vector<Text>(utf8.begin(), utf8.end()) {}

OpData::operator Op() const { return Op{kind, row, col, text ? Text(text) : Text(), count}; }

EndingData::operator Ending() const {
  return Ending{kind, std::vector<NodeId>(targets.begin(), targets.begin() + count),
                fallback ? NodeId(fallback) : NodeId()};
}

Section unpack(std::span<const unsigned char> packed) {
  std::size_t at = 0;
  const auto byte = [&] { return packed[at++]; };
  const auto word = [&] {
    const std::size_t length = byte();
    std::string w(reinterpret_cast<const char*>(packed.data() + at), length);
    at += length;
    return w;
  };
  Section section{word(), {}};
  for (std::size_t nodes = byte(); nodes > 0; --nodes) {
    Node& node = section.nodes.emplace_back();
    node.id = word();
    for (std::size_t ops = byte(); ops > 0; --ops) {
      Op& op = node.script.emplace_back();
      op.kind = static_cast<Op::Kind>(byte());
      op.row = byte();
      op.col = byte();
      op.count = byte();
      op.text.cp866 = word();
    }
    node.ending.kind = static_cast<Ending::Kind>(byte());
    for (std::size_t targets = byte(); targets > 0; --targets)
      node.ending.targets.push_back(word());
    node.ending.fallback = word();
  }
  GLX_INVARIANT(at == packed.size(), "a packed section read past or short of its end");
  return section;
}

}  // namespace glx
