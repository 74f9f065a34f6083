// The consultation engine as a state machine fed from outside: start() draws the title
// screen and runs nodes until the first wait; feed() gives it one key. It waits for an
// answer (an ask, always the last operation of a script), for the finish step's key, or
// for nothing once the program has ended. It never blocks and owns no thread.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "engine/console.h"
#include "engine/knowledge.h"

namespace glx {

class Engine {
 public:
  enum class Waits { kNothing, kAnswer, kFinishKey, kEnded };
  enum class End { kNone, kExit, kBreak };

  Engine(Console& console, const Knowledge& knowledge);

  // The title screen, then the run loop from FINISH.
  void start();
  // The run loop from `first`, on the screen as it stands.
  void start_at(const NodeId& first);
  // One key: to the answer being typed, or to the finish step; ignored otherwise.
  void feed(Key key);

  Waits waits() const { return waits_; }
  bool ended() const { return waits_ == Waits::kEnded; }
  End end() const { return end_; }
  // The node that waits (a table node, MENU or FINISH); empty before start.
  const NodeId& current() const { return current_; }
  float answer() const { return answer_; }

  // Told of every node as it starts to run; for tests and tools that follow a walk.
  void set_trace(std::function<void(const NodeId&)> trace) { trace_ = std::move(trace); }

  void draw_banner(std::string_view prefix);

 private:
  // What running one node leaves: the next node, or a wait.
  struct Step {
    NodeId next;
    bool waits = false;
  };

  template <class F>
  void guarded(F&& body);
  void run_from(NodeId id);
  Step run_node(const NodeId& id);
  Step run_table_node(const Node& node);
  void perform(const Op& op, std::string_view prefix);
  void ask(int row, int col, std::string_view prompt, const std::vector<NodeId>& targets,
           const NodeId& fallback);

  // The frame's nodes.
  void draw_title_screen();
  Step run_menu();
  Step run_finish();
  void run_exit();

  Console& console_;
  const Knowledge& knowledge_;
  std::function<void(const NodeId&)> trace_;
  Waits waits_ = Waits::kNothing;
  End end_ = End::kNone;
  NodeId current_;
  float answer_ = 0;
  // The targets of the question waiting for its answer.
  const std::vector<NodeId>* targets_ = nullptr;
  const NodeId* fallback_ = nullptr;
};

}  // namespace glx
