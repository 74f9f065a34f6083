// The consultation engine: runs nodes of the knowledge tables over the console, holds the
// shared answer value and dispatches on it. It knows no section; the shared nodes MENU,
// FINISH and EXIT are given to it by the frame.
#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "engine/node.h"

namespace glx {

// The answer rule: round half to even, 1..n chooses a target, every other value (also one
// beyond the 16-bit range or not a number at all) the fallback.
const NodeId& dispatch(float answer, const std::vector<NodeId>& targets, const NodeId& fallback);

// All the node tables, looked up by id.
class Knowledge {
 public:
  explicit Knowledge(const std::vector<const Section*>& sections);
  const Node* find(std::string_view id) const;
  const std::vector<const Section*>& sections() const { return sections_; }

 private:
  std::vector<const Section*> sections_;
  std::map<std::string, const Node*, std::less<>> nodes_;
};

inline const NodeId kMenu = "MENU";
inline const NodeId kFinish = "FINISH";
inline const NodeId kExit = "EXIT";

class Engine {
 public:
  using SharedNode = std::function<NodeId(Engine&)>;
  Engine(Console& console, const Knowledge& knowledge);

  void add_shared_node(const NodeId& id, SharedNode run);
  // Told of every node as it starts to run; for tests and tools that follow a walk.
  void set_trace(std::function<void(const NodeId&)> trace) { trace_ = std::move(trace); }
  // Performs the node's script and its ending; returns the node to go on with.
  NodeId run_node(const NodeId& id);
  // The run loop: from `first` until EXIT has run.
  void run(NodeId first);

  void draw_banner(std::string_view prefix);
  // An ask: the prompt at row, col, the typed line read as a number into the answer value.
  void ask(int row, int col, std::string_view prompt);
  float answer() const { return answer_; }
  Console& console() { return console_; }

 private:
  void perform(const Op& op, std::string_view prefix);
  NodeId run_table_node(const Node& node);

  Console& console_;
  const Knowledge& knowledge_;
  std::map<NodeId, SharedNode> shared_;
  std::function<void(const NodeId&)> trace_;
  float answer_ = 0;
};

// A parsed answer held in single precision.
float to_single(double value);

// The section prefix of a node id: its leading capitals (DM of DM17).
std::string_view section_prefix(std::string_view id);

}  // namespace glx
