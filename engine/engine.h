// The consultation engine as a state machine fed from outside: start() draws the title
// screen and runs nodes until the first wait; feed() gives it one key. It waits for an
// answer (an ask, always the last operation of a script), for the finish step's key, or
// for nothing once the program has ended. It never blocks and owns no thread.
// Beside the walk it keeps the consultation's record and enters each ended one in the record
// log, goes back one question (F2, also from the menu into the consultation just left; from
// a state kept along the walk, so that its cost does not grow with the walk's depth) and
// opens its own screens over the consultation: the help (F1) and the record (F3).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key.h"
#include "engine/console.h"
#include "engine/knowledge.h"
#include "engine/overlay.h"
#include "engine/meaning.h"
#include "engine/record.h"
#include "engine/record_log.h"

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
  // One key: to an open overlay, to the answer being typed, or to the finish step; F1, F2
  // and F3 at a question or the finish step are the engine's own; ignored otherwise.
  void feed(Key key);

  Waits waits() const { return waits_; }
  bool ended() const { return waits_ == Waits::kEnded; }
  End end() const { return end_; }
  // The node that waits (a table node, MENU or FINISH); empty before start.
  const NodeId& current() const { return current_; }
  float answer() const { return answer_; }

  // The front end whose help pages F1 shows; the terminal's unless told.
  void set_front_end(FrontEnd front_end) { front_end_ = front_end; }

  // Told of every node as it starts to run; for tests and tools that follow a walk.
  void set_trace(std::function<void(const NodeId&)> trace) { trace_ = std::move(trace); }

  void draw_banner(std::string_view prefix);

  // The current consultation, or the last one ended.
  const ConsultationRecord& record() const { return record_; }
  // Where ended consultations are entered: the engine's own log, or a front end's that
  // outlives the engine (the page's, across restarts).
  RecordLog& record_log() { return *log_; }
  void set_record_log(RecordLog& log) { log_ = &log; }
  // Told of every consultation as it ends: at the finish step, back at the menu, or handed
  // over to another section.
  void set_on_consultation_end(std::function<void(const ConsultationRecord&)> f) {
    on_consultation_end_ = std::move(f);
  }
  // The help or record overlay while open; null otherwise. Front ends show it in place of
  // the console's screen, which it leaves untouched.
  const Screen* overlay() const { return overlay_ ? &overlay_->screen() : nullptr; }
  // What a front end shows: the overlay while one is open, else the consultation's screen.
  const Screen& shown(const Screen& consultation) const {
    return overlay_ ? overlay_->screen() : consultation;
  }

 private:
  // What running one node leaves: the next node, or a wait.
  struct Step {
    NodeId next;
    bool waits = false;
  };

  // The consultation's state at a question, as it was when the question was first asked:
  // the console's whole state and everything of the engine's that the rest of the walk
  // reads. The record's steps and conclusion only ever grow, so a checkpoint keeps how
  // many there were, not a copy. Whatever is added to the walk's state below belongs here.
  struct Checkpoint {
    size_t answers = 0;  // the consultation's answers before the question
    std::unique_ptr<Console::Saved> console;
    NodeId current;
    float answer = 0;
    const std::vector<NodeId>* targets = nullptr;
    const NodeId* fallback = nullptr;
    size_t conclusion_lines = 0;
    std::vector<std::pair<int, std::string>> question_lines;
    std::vector<std::string> question;
    std::vector<std::string> question_cp866;
    ScreenAnswers question_answers;
    bool conclusion_shown = false;
  };

  // Runs the body; the break key's exception ends the program there.
  template <class F>
  void guarded(F&& body) {
    try {
      body();
    } catch (const BreakRequested&) {
      waits_ = Waits::kEnded;
      end_ = End::kBreak;
    }
  }
  void run_from(NodeId id);
  Step run_node(const NodeId& id);
  Step run_table_node(const Node& node);
  void perform(const Op& op, std::string_view prefix);
  void ask(int row, int col, std::string_view prompt, const std::vector<NodeId>& targets,
           const NodeId& fallback);

  void feed_answer(Key key);

  // The consultation's keeping (consultation.cpp).
  bool is_section_start(const NodeId& id) const;
  void note_node(const NodeId& id);
  void begin_consultation(const NodeId& first);
  void end_consultation(bool at_finish);
  void note_put(const Op& op);
  void note_blank(const Op& op);
  void note_question(std::string_view prompt);
  std::vector<std::string> rows_above_question() const;
  void note_answer(const std::string& line, const NodeId& to);
  void note_conclusion();
  void go_back();
  void keep_checkpoint();
  void restore_checkpoint(const Checkpoint& from);
  void open_overlay(Overlay::Kind kind);
  std::vector<std::string> record_overlay_lines(int& first_page) const;
  void feed_overlay(Key key);
  void check_break();

  // The frame's nodes, and the rule row they and the banners share.
  void draw_rule();
  void draw_title_screen();
  Step run_menu();
  Step run_finish();
  void run_exit();

  Console& console_;
  const Knowledge& knowledge_;
  FrontEnd front_end_ = FrontEnd::kTerminal;
  std::function<void(const NodeId&)> trace_;
  Waits waits_ = Waits::kNothing;
  End end_ = End::kNone;
  NodeId current_;
  float answer_ = 0;
  // The targets of the question waiting for its answer.
  const std::vector<NodeId>* targets_ = nullptr;
  const NodeId* fallback_ = nullptr;

  // The consultation under way, from its first node on.
  ConsultationRecord record_;
  RecordLog own_log_;
  RecordLog* log_ = &own_log_;
  std::function<void(const ConsultationRecord&)> on_consultation_end_;
  bool in_consultation_ = false;
  bool at_consultation_finish_ = false;  // the finish step after a consultation's conclusion
  bool replaying_ = false;               // going back: the answers again, untold
  bool can_reopen_ = false;              // at the menu: F2 goes back into the consultation just left
  NodeId first_;                         // the consultation's first node
  std::vector<std::vector<Key>> step_keys_;  // the keys typed at each question answered
  std::vector<Key> typing_;                  // and at the question waiting
  std::vector<std::pair<int, std::string>> question_lines_;  // row, CP866, since the last wait
  std::vector<std::string> question_;        // the question waiting for its answer, UTF-8
  std::vector<std::string> question_cp866_;  // and as the screen holds it
  ScreenAnswers question_answers_;           // what the screen says its answers mean
  bool conclusion_shown_ = false;            // a conclusion drawn since the last wait

  // Oldest first; which are kept is CheckpointRule's (engine/checkpoint.h).
  std::vector<Checkpoint> checkpoints_;

  std::optional<Overlay> overlay_;
};

}  // namespace glx
