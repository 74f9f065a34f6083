// The walk to every question: the engine over a screen console of its own, fed the
// shortest answers, and each question answered (with Enter, or with each of its numbers)
// so that the record's step for it can be read.
#include "tools/meanings.h"

#include <optional>
#include <ostream>

#include "engine/engine.h"
#include "engine/session.h"
#include "tools/check.h"

namespace glx {
namespace {

void type(Engine& engine, const std::string& line) {
  for (char c : line) engine.feed(char_key(static_cast<uint8_t>(c)));
  engine.feed(kEnterKey);
}

// The record's step for `answer` typed at the question `p` leads to, as the engine keeps
// it: the consultation under way's last step, or the one just ended's; none where the walk
// does not reach the question.
std::optional<RecordStep> answered(const Knowledge& knowledge, const QuestionPath& p,
                                   const std::string& answer) {
  Session session(knowledge);
  Engine& engine = session.engine();
  std::vector<RecordStep> told;
  session.record_log().set_on_entry([&](const RecordLog::Entry&, const ConsultationRecord& r) {
    if (!r.steps.empty()) told.push_back(r.steps.back());
  });
  engine.start();
  engine.feed(kEnterKey);
  for (const std::string& a : p.answers) type(engine, a);
  if (engine.current() != p.node || engine.waits() != Engine::Waits::kAnswer) return std::nullopt;
  const size_t steps = engine.record().steps.size();
  const int number = engine.record().number;
  type(engine, answer);
  const ConsultationRecord& r = engine.record();
  if (r.number == number && r.steps.size() == steps + 1) return r.steps.back();
  if (!told.empty()) return told.back();
  return std::nullopt;
}

}  // namespace

std::vector<AskedQuestion> asked_questions(const Knowledge& knowledge) {
  std::vector<AskedQuestion> out;
  for (const QuestionPath& p : question_paths(knowledge))
    if (std::optional<RecordStep> step = answered(knowledge, p, "")) out.push_back({p.node, *step});
  return out;
}

void write_meanings(std::ostream& out, const Knowledge& knowledge) {
  const RecordWords& words = knowledge.record_words();
  out << "# What the record says each answer meant\n\n"
         "Written by `glandiax-map --meanings` from the program itself, walked on its screen model "
         "to every question and each answer typed there as its number, and Enter "
         "(`cmake --build build --target maps`); the tests fail while this page differs from what "
         "the program gives. Each line is an answer, where it leads, and the record's "
         "`Ответ:` for it.\n";
  for (const QuestionPath& p : question_paths(knowledge)) {
    const std::optional<RecordStep> asked = answered(knowledge, p, "");
    if (!asked) continue;
    out << "\n## " << p.node << "\n\n";
    for (const std::vector<std::string>* rows : {&asked->list, &asked->question})
      for (const std::string& row : *rows) out << "> " << row << "\n";
    out << "\n";
    for (const RecordChoice& c : asked->choices)
      if (std::optional<RecordStep> step = answered(knowledge, p, std::to_string(c.number)))
        out << "- " << c.number << " → " << step->to << ": " << answer_meaning(*step, words) << "\n";
    out << "- Enter → " << asked->to << ": " << answer_meaning(*asked, words) << "\n";
  }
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
