// The walk to every question: the engine over a screen console of its own, fed the
// shortest answers, and each question answered with Enter so that the record's step for
// it (which holds every answer's meaning, whichever is taken) can be read.
#include "tools/meanings.h"

#include "engine/engine.h"
#include "engine/session.h"
#include "tools/check.h"

namespace glx {
namespace {

void type(Engine& engine, const std::string& line) {
  for (char c : line) engine.feed(char_key(static_cast<uint8_t>(c)));
  engine.feed(kEnterKey);
}

}  // namespace

std::vector<AskedQuestion> asked_questions(const Knowledge& knowledge) {
  std::vector<AskedQuestion> out;
  for (const QuestionPath& p : question_paths(knowledge)) {
    Session session(knowledge);
    Engine& engine = session.engine();
    std::vector<RecordStep> told;
    engine.set_on_consultation_end([&](const ConsultationRecord& r) {
      if (!r.steps.empty()) told.push_back(r.steps.back());
    });
    engine.start();
    engine.feed(kEnterKey);
    for (const std::string& answer : p.answers) type(engine, answer);
    if (engine.current() != p.node || engine.waits() != Engine::Waits::kAnswer) continue;
    const size_t steps = engine.record().steps.size();
    const int number = engine.record().number;
    type(engine, "");
    const ConsultationRecord& r = engine.record();
    if (r.number == number && r.steps.size() == steps + 1)
      out.push_back({p.node, r.steps.back()});
    else if (!told.empty())
      out.push_back({p.node, told.back()});
  }
  return out;
}

std::vector<MeaningGap> meaning_gaps(const Knowledge& knowledge) {
  std::vector<MeaningGap> gaps;
  for (const AskedQuestion& q : asked_questions(knowledge)) {
    const Node* node = knowledge.find(q.node);
    int named = 0;
    for (const RecordChoice& c : q.step.choices)
      if (!c.words.empty()) named = c.number;
    for (const RecordChoice& c : q.step.choices)
      if (c.words.empty() && !c.to_menu)
        gaps.push_back({q.node, c.number, node->ending.targets[c.number - 1], named});
  }
  return gaps;
}

}  // namespace glx
