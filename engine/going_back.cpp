// Going back one question (F2): the states kept along the walk, one put back and the
// answers since replayed, silently; from the menu, into the consultation just left.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "console/invariant.h"
#include "engine/checkpoint.h"
#include "engine/engine.h"

namespace glx {

// Back one question: the consultation's state at the nearest question kept at or before
// the one wanted, put back, and the keys of the answers given since then typed again. Each
// kept state is the one the walk first showed there, so the replay draws each screen as it
// was first drawn; it never reaches the menu or the finish step, the only nodes with tones,
// so it is silent. From the menu it goes back into the consultation just left, to the
// question it was left from; a consultation already entered in the log is entered again,
// when it ends, as a correction.
void Engine::go_back() {
  const AtMenu* menu = std::get_if<AtMenu>(&state_);
  const AtFinish* finish = std::get_if<AtFinish>(&state_);
  const bool at_question = std::holds_alternative<AtQuestion>(state_) && in_consultation();
  if (!(at_question || (finish && finish->after_consultation) || menu)) return;
  // The walk's answers, not the record's steps: a reopened consultation left for the menu by
  // a question's unnamed way back keeps its earlier, longer record (the same way), while the
  // walk's kept states and keys end at the question it was left from.
  if (step_keys_.empty()) return;
  const size_t wanted = step_keys_.size() - 1;
  guarded([&] {
    check_break();
    // the states after the question wanted belong to a walk no longer taken
    std::erase_if(checkpoints_, [&](const Checkpoint& c) { return c.answers > wanted; });
    GLX_INVARIANT(!checkpoints_.empty(), "a consultation without its first question's state");
    asked_.resize(std::min(asked_.size(), wanted + 1));
    const Checkpoint& from = checkpoints_.back();
    std::vector<std::vector<Key>> keys(
        std::make_move_iterator(step_keys_.begin() + static_cast<std::ptrdiff_t>(from.answers)),
        std::make_move_iterator(step_keys_.begin() + static_cast<std::ptrdiff_t>(wanted)));
    restore_checkpoint(from);
    for (const std::vector<Key>& answer : keys)
      for (const Key& key : answer)
        if (!ended()) feed_answer(key, true);
  });
}

// At each question of the consultation as it waits: the screen it shows kept, or, asked
// again by a replay, held to the one it showed first.
void Engine::note_asked() {
  const uint64_t shown = console_.digest();
  const size_t at = record_.steps.size();
  if (at < asked_.size()) {
    GLX_INVARIANT(asked_[at] == shown,
                  "a question gone back to shows another screen than when first asked");
    return;
  }
  asked_.push_back(shown);
}

// At a question of the consultation, as first asked (run_from's wait).
void Engine::keep_checkpoint(const AtQuestion& at) {
  const size_t answers = record_.steps.size();
  // Never one kept already: going back drops every state past the question wanted and
  // restores the newest left, so the questions a replay asks again lie past the newest.
  if (!CheckpointRule::taken(answers)) return;
  Checkpoint c;
  c.answers = answers;
  c.console = console_.save();
  c.at = at;
  c.conclusions = record_.conclusions.size();
  c.notes = notes_;
  checkpoints_.push_back(std::move(c));
  std::erase_if(checkpoints_,
                [&](const Checkpoint& k) { return !CheckpointRule::kept(k.answers, answers); });
}

// The consultation under way again, at the checkpoint's question with nothing typed: the
// record cut back to what it held there. One already ended is entered, should it end
// another way, as a correction.
void Engine::restore_checkpoint(const Checkpoint& from) {
  if (record_.ended) {
    reopened_ = record_;
    ++record_.revision;
  }
  record_.ended = false;
  record_.concluded = false;
  record_.steps.erase(record_.steps.begin() + static_cast<std::ptrdiff_t>(from.answers),
                      record_.steps.end());
  record_.conclusions.resize(from.conclusions);
  step_keys_.resize(from.answers);
  typing_.clear();
  console_.restore(*from.console);
  notes_ = from.notes;
  state_ = from.at;
}

}  // namespace glx
