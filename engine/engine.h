// The consultation engine as a state machine fed from outside: start() draws the title
// screen and runs nodes until the first wait; feed() gives it one key. It waits for an
// answer (an ask, always the last operation of a script), for the finish step's key, or
// for nothing once the program has ended. It never blocks and owns no thread.
// Beside the walk it keeps the consultation's record and enters each ended one in the record
// log, goes back one question (F2, also from the menu into the consultation just left; from
// a state kept along the walk, so that its cost does not grow with the walk's depth) and
// opens its own screens over the consultation: the help (F1) and the record (F3).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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

  // What the state waits for: an answer (a question or the menu), the finish step's key,
  // nothing while nodes run (and before start), or nothing more once ended.
  Waits waits() const;
  bool ended() const { return std::holds_alternative<Ended>(state_); }
  End end() const { return ended() ? std::get<Ended>(state_).why : End::kNone; }
  // The node that waits (a table node, MENU or FINISH), the node running, or where the
  // program ended (EXIT, or the node the break key struck in); empty before start.
  const NodeId& current() const;

  // The front end whose help pages F1 shows; the terminal's unless told.
  void set_front_end(FrontEnd front_end) { front_end_ = front_end; }

  // Told of every node as it starts to run; for tests and tools that follow a walk.
  void set_trace(std::function<void(const NodeId&)> trace) { trace_ = std::move(trace); }

  void draw_banner(std::string_view prefix);

  // The current consultation, or the last one ended.
  const ConsultationRecord& record() const { return record_; }
  // A consultation already entered in the log is under way again (F2).
  bool reopened() const { return reopened_.has_value(); }
  // Where ended consultations are entered: the engine's own log, or a front end's that
  // outlives the engine (the page's, across restarts).
  RecordLog& record_log() { return *log_; }
  const RecordLog& record_log() const { return *log_; }
  void set_record_log(RecordLog& log) { log_ = &log; }
  // The help or record overlay while open; null otherwise. Front ends show it in place of
  // the console's screen, which it leaves untouched.
  const Screen* overlay() const { return overlay_ ? &overlay_->screen() : nullptr; }
  // What a front end shows: the overlay while one is open, else the consultation's screen.
  const Screen& shown(const Screen& consultation) const {
    return overlay_ ? overlay_->screen() : consultation;
  }

 private:
  // What the engine is doing: exactly one of these at any time. Between waits it runs
  // nodes; it waits at a question of the tables, at the menu's question or at the finish
  // step; or the program has ended. An open overlay (overlay_) stands beside a wait.
  struct Running {
    NodeId node;  // the node running; empty before start
  };
  struct AtQuestion {
    NodeId node;
    const std::vector<NodeId>* targets;
    const NodeId* fallback;
  };
  // F2 here goes back into the consultation just left: the record's, when it has answers
  // (none after the title screen).
  struct AtMenu {};
  struct AtFinish {
    bool after_consultation = false;  // a consultation's conclusion; not the title screen
  };
  struct Ended {
    End why;
    NodeId at;  // EXIT, or the node the break key struck in
  };
  using State = std::variant<Running, AtQuestion, AtMenu, AtFinish, Ended>;

  // What running one node leaves: the next node, or a wait.
  struct Step {
    NodeId next;
    bool waits = false;
  };

  // What a run of nodes carries from the wait it left to the wait it reaches.
  struct Passage {
    bool replay = false;       // F2 typing answers again: nothing it ends is entered or told
    bool concluded = false;    // a consultation ended at the finish step it reached
  };

  // What the record keeps of the question under way, gathered as its nodes write: its
  // rows as they were written, its text, what its screen says its answers mean, and
  // whether a conclusion was drawn since the last wait.
  struct QuestionNotes {
    std::vector<std::pair<int, std::string>> lines;  // row, CP866, since the last wait
    std::vector<std::string> question;               // the question waiting, UTF-8
    std::vector<std::string> question_cp866;         // and as the screen holds it
    ScreenAnswers answers;
    bool conclusion_shown = false;
    NodeId conclusion_node;  // the node that drew the last conclusion
  };

  // The consultation's state at a question, as it was when the question was first asked:
  // the console's whole state and everything of the engine's that the rest of the walk
  // reads. The record's steps and conclusion only ever grow, so a checkpoint keeps how
  // many there were, not a copy. Whatever is added to the walk's state belongs here.
  struct Checkpoint {
    size_t answers = 0;  // the consultation's answers before the question
    std::unique_ptr<Console::Saved> console;
    AtQuestion at;
    size_t conclusions = 0;
    QuestionNotes notes;
  };

  // Runs the body; the break key's exception ends the program there (a build without
  // exceptions has no break key).
  template <class F>
  void guarded(F&& body) {
#if __cpp_exceptions
    try {
      body();
    } catch (const BreakRequested&) {
      state_ = Ended{End::kBreak, current()};
    }
#else
    body();
#endif
  }
  void run_from(NodeId id, Passage passage);
  Step run_node(const NodeId& id, const Passage& passage);
  Step run_table_node(const Node& node);
  void perform(const Op& op, std::string_view prefix);
  void ask(int row, int col, std::string_view prompt);

  void feed_answer(Key key, bool replay = false);

  // The consultation's keeping (consultation.cpp).
  bool in_consultation() const { return !record_.ended; }
  bool is_section_start(const NodeId& id) const;
  void note_node(const NodeId& id, Passage& passage);
  void begin_consultation(const NodeId& first);
  void end_consultation(bool at_finish, bool replay);
  void note_put(const Op& op);
  void note_blank(const Op& op);
  void note_question(std::string_view prompt);
  std::vector<std::string> rows_above_question() const;
  void note_answer(const AtQuestion& at, const std::string& line, const NodeId& to);
  void note_conclusion();
  void note_asked();
  void go_back();
  void keep_checkpoint(const AtQuestion& at);
  void restore_checkpoint(const Checkpoint& from);
  void open_overlay(Overlay::Kind kind);
  void feed_overlay(Key key);
  void check_break();

  // The frame's nodes, and the rule row they and the banners share.
  void draw_rule();
  void draw_title_screen();
  Step run_menu();
  Step run_finish(bool after_consultation);
  void run_exit();

  Console& console_;
  const Knowledge& knowledge_;
  FrontEnd front_end_ = FrontEnd::kTerminal;
  std::function<void(const NodeId&)> trace_;
  State state_;

  // The consultation under way, from its first node on, or the last one ended (none yet:
  // an empty one, ended).
  ConsultationRecord record_;
  RecordLog own_log_;
  RecordLog* log_ = &own_log_;
  // The record a consultation reopened by F2 had as it was entered: what stands until the
  // reopened one takes another way. None: not reopened.
  std::optional<ConsultationRecord> reopened_;
  NodeId first_;                             // the consultation's first node
  std::vector<std::vector<Key>> step_keys_;  // the keys typed at each question answered
  std::vector<Key> typing_;                  // and at the question waiting
  QuestionNotes notes_;
  // A digest of the screen each question of the consultation showed when first asked: a
  // replay that shows another is a broken determinism, not a screen to show.
  std::vector<uint64_t> asked_;

  // Oldest first; which are kept is CheckpointRule's (engine/checkpoint.h).
  std::vector<Checkpoint> checkpoints_;

  std::optional<Overlay> overlay_;
};

}  // namespace glx
