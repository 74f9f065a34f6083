// run_node, the banner and the two wait points: the meaning of the table operations as
// calls on the console, and the run loop that stops wherever a key is needed.
#include "engine/engine.h"

#include <string>

#include "console/cp866.h"
#include "console/invariant.h"
#include "engine/answer.h"

namespace glx {

Engine::Engine(Console& console, const Knowledge& knowledge)
    : console_(console), knowledge_(knowledge), own_log_(knowledge.record_words(), knowledge.provenance()) {
  record_.ended = true;  // none under way yet
}

Engine::Waits Engine::waits() const {
  struct {
    Waits operator()(const Running&) const { return Waits::kNothing; }
    Waits operator()(const AtQuestion&) const { return Waits::kAnswer; }
    Waits operator()(const AtMenu&) const { return Waits::kAnswer; }
    Waits operator()(const AtFinish&) const { return Waits::kFinishKey; }
    Waits operator()(const Ended&) const { return Waits::kEnded; }
  } of;
  return std::visit(of, state_);
}

const NodeId& Engine::current() const {
  struct {
    const NodeId& operator()(const Running& s) const { return s.node; }
    const NodeId& operator()(const AtQuestion& s) const { return s.node; }
    const NodeId& operator()(const AtMenu&) const { return kMenu; }
    const NodeId& operator()(const AtFinish&) const { return kFinish; }
    const NodeId& operator()(const Ended& s) const { return s.at; }
  } of;
  return std::visit(of, state_);
}

void Engine::start() {
  guarded([this] {
    draw_title_screen();
    run_from(kFinish, {});
  });
}

void Engine::start_at(const NodeId& first) {
  guarded([&] { run_from(first, {}); });
}

void Engine::feed(Key key) {
  if (overlay_) return feed_overlay(key);
  if (ended() || std::holds_alternative<Running>(state_)) return;
  // No key of the editor's or the finish step's: both ignore every function key.
  if (key == scan_key(kScanF1)) return open_overlay(Overlay::Kind::kHelp);
  if (key == scan_key(kScanF3)) return open_overlay(Overlay::Kind::kRecord);
  if (key == scan_key(kScanF2)) return go_back();
  if (std::holds_alternative<AtFinish>(state_)) {
    // Only Escape or Enter decides; every other key, typed ahead or not, is dropped.
    if (key == kEscapeKey) guarded([&] { run_from(kExit, {}); });
    else if (key == kEnterKey) guarded([&] { run_from(kMenu, {}); });
    return;
  }
  feed_answer(key);
}

// A key of the answer at the question or the menu; `replay` while F2 types answers again.
void Engine::feed_answer(Key key, bool replay) {
  if (in_consultation()) typing_.push_back(key);
  if (!console_.feed_answer(key)) return;
  const FrameTable& f = knowledge_.frame();
  const AtMenu* menu = std::get_if<AtMenu>(&state_);
  const AtQuestion at = menu ? AtQuestion{kMenu, &f.menu_targets, &f.menu_fallback}
                             : std::get<AtQuestion>(state_);
  const NodeId& next = dispatch(answer_value(console_.answer_line()), *at.targets, *at.fallback);
  if (in_consultation()) note_answer(at, console_.answer_line(), next);
  guarded([&] { run_from(next, {.replay = replay}); });
}

void Engine::run_from(NodeId id, Passage passage) {
  for (;;) {
    state_ = Running{id};
    if (trace_ && !passage.replay) trace_(id);
    note_node(id, passage);
    if (id == kExit) {
      run_exit();
      return;
    }
    Step step = run_node(id, passage);
    if (step.waits) {
      if (const AtQuestion* at = std::get_if<AtQuestion>(&state_); at && in_consultation()) {
        note_asked();
        keep_checkpoint(*at);
      }
      return;
    }
    id = std::move(step.next);
  }
}

Engine::Step Engine::run_node(const NodeId& id, const Passage& passage) {
  if (id == kMenu) return run_menu();
  if (id == kFinish) return run_finish(passage.concluded);
  const Node* node = knowledge_.find(id);
  GLX_INVARIANT(node, "a table names a node that does not exist");
  return run_table_node(*node);
}

Engine::Step Engine::run_table_node(const Node& node) {
  const std::string_view prefix = section_prefix(node.id);
  const Ending& e = node.ending;
  for (const Op& op : node.script) {
    if (op.kind == Op::Kind::Ask) {
      GLX_INVARIANT(&op == &node.script.back() && e.kind == Ending::Kind::Answers,
                    "an ask that is not the last operation before an answers ending");
      note_question(op.text.cp866);
      ask(op.row, op.col, op.text.cp866);
      state_ = AtQuestion{node.id, &e.targets, &e.fallback};
      return {{}, true};
    }
    perform(op, prefix);
  }
  GLX_INVARIANT(e.kind != Ending::Kind::Answers, "an answers ending without an ask");
  // continue with runs the next script at once: nothing between the two nodes
  return {e.targets.front(), false};
}

void Engine::perform(const Op& op, std::string_view prefix) {
  switch (op.kind) {
    case Op::Kind::Banner:
      draw_banner(prefix);
      notes_.lines.clear();
      break;
    case Op::Kind::Put:
      console_.move_cursor(op.row, op.col);
      console_.write_line(op.text.cp866);
      note_put(op);
      break;
    case Op::Kind::Blank:
      console_.move_cursor(op.row, op.col);
      console_.write_line(std::string(static_cast<size_t>(op.count), ' '));
      note_blank(op);
      break;
    case Op::Kind::Ask:
      break;  // run_table_node's own
  }
}

void Engine::ask(int row, int col, std::string_view prompt) {
  console_.move_cursor(row, col);
  console_.begin_answer(prompt);
}

// Row 2's full-width rule, the cursor hidden: the top of a banner and of the menu.
void Engine::draw_rule() {
  console_.move_cursor(kRuleRow, 1);
  console_.set_cursor_visible(false);
  console_.write_line(rule_line());
}

void Engine::draw_banner(std::string_view prefix) {
  const BannerTitle* b = knowledge_.banner(prefix);
  GLX_INVARIANT(b, "a banner for a section with no title");
  const Colours text = knowledge_.frame().menu_colours;
  console_.clear_screen();  // in the colours before the banner: the menu's, after the menu
  console_.set_colours(text.fg, text.bg);
  draw_rule();
  console_.move_cursor(kRuleRow, b->column);
  console_.write_line(b->title.cp866);
}

}  // namespace glx
