// run_node, the dispatch and the banner: the meaning of the table operations as calls on
// the console.
#include "engine/engine.h"

#include <cassert>
#include <cmath>
#include <limits>
#include <string>

#include "console/number.h"
#include "engine/banner.h"

namespace glx {

const NodeId& dispatch(float answer, const std::vector<NodeId>& targets, const NodeId& fallback) {
  // nearbyint rounds in the default mode, to nearest with halves to the even neighbour
  const double k = std::nearbyint(static_cast<double>(answer));
  // The rounded answer lives in 16 bits; beyond them (and for infinity) only the fallback
  // can be meant.
  if (!(k >= -32768 && k <= 32767)) return fallback;
  const int n = static_cast<int>(k);
  if (n >= 1 && n <= static_cast<int>(targets.size())) return targets[n - 1];
  return fallback;
}

float to_single(double value) {
  // Rounded to the nearest representable value (3.4999999 becomes 3.5); beyond the range of
  // single precision (1E39) the value is an infinity, as the hardware conversion gives.
  if (std::fabs(value) > std::numeric_limits<float>::max())
    return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value > 0 ? 1 : -1));
  return static_cast<float>(value);
}

std::string_view section_prefix(std::string_view id) {
  size_t n = 0;
  while (n < id.size() && id[n] >= 'A' && id[n] <= 'Z') ++n;
  return id.substr(0, n);
}

Knowledge::Knowledge(const std::vector<const Section*>& sections) : sections_(sections) {
  for (const Section* s : sections_)
    for (const Node& node : s->nodes) {
      [[maybe_unused]] bool fresh = nodes_.emplace(node.id, &node).second;
      assert(fresh && "two nodes share an id");
    }
}

const Node* Knowledge::find(std::string_view id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second;
}

Engine::Engine(Console& console, const Knowledge& knowledge)
    : console_(console), knowledge_(knowledge) {}

void Engine::add_shared_node(const NodeId& id, SharedNode run) { shared_[id] = std::move(run); }

void Engine::run(NodeId current) {
  while (current != kExit) current = run_node(current);
  run_node(kExit);
}

NodeId Engine::run_node(const NodeId& id) {
  if (trace_) trace_(id);
  if (auto it = shared_.find(id); it != shared_.end()) return it->second(*this);
  const Node* node = knowledge_.find(id);
  assert(node && "a table names a node that does not exist");
  if (!node) return kMenu;
  return run_table_node(*node);
}

NodeId Engine::run_table_node(const Node& node) {
  const std::string_view prefix = section_prefix(node.id);
  for (const Op& op : node.script) perform(op, prefix);
  const Ending& e = node.ending;
  switch (e.kind) {
    case Ending::Kind::Answers:
      return dispatch(answer_, e.targets, e.fallback);
    case Ending::Kind::Go:
    case Ending::Kind::ContinueWith:
      // continue with runs the next script at once: nothing between the two nodes
      return e.targets.front();
  }
  return kMenu;
}

void Engine::perform(const Op& op, std::string_view prefix) {
  switch (op.kind) {
    case Op::Kind::Banner:
      draw_banner(prefix);
      break;
    case Op::Kind::Put:
      console_.move_cursor(op.row, op.col);
      console_.write_line(op.text.cp866);
      break;
    case Op::Kind::Blank:
      console_.move_cursor(op.row, op.col);
      console_.write_line(std::string(op.count, ' '));
      break;
    case Op::Kind::Ask:
      ask(op.row, op.col, op.text.cp866);
      break;
  }
}

void Engine::ask(int row, int col, std::string_view prompt) {
  console_.move_cursor(row, col);
  const std::string line = console_.read_answer(prompt);
  answer_ = to_single(parse_number(line));
}

void Engine::draw_banner(std::string_view prefix) {
  const BannerTitle* b = banner_title(prefix);
  assert(b && "a banner for a section with no title");
  console_.clear_screen();  // in the colours before the banner: 7 on 1 after the menu
  console_.set_colours(7, 1);
  console_.move_cursor(2, 1);
  console_.set_cursor_visible(false);
  console_.write_line(std::string(80, kRuleChar));
  if (!b) return;
  console_.move_cursor(2, b->column);
  console_.write_line(b->title.cp866);
}

}  // namespace glx
