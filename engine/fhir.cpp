// The QuestionnaireResponse written by hand: a few fixed members in a fixed order, so the
// bytes are the same for the same consultation on every front end. Each answer is the
// chosen option as a Coding (its number, or "default" for the way every unlisted answer
// takes) with the text typed as a nested item; the conclusion is a read-only item.
#include "engine/fhir.h"

#include "console/cp866.h"
#include "engine/digits.h"
#include "engine/knowledge.h"

namespace glx {
namespace {

constexpr const char* kAnswerSystem = "urn:glandiax:answer";
constexpr const char* kNodeSystem = "urn:glandiax:node";
constexpr const char* kConsultationSystem = "urn:glandiax:consultation";
constexpr const char* kTablesSystem = "urn:glandiax:tables";
// each section's questionnaire, by its prefix: urn:glandiax:questionnaire:DM
constexpr std::string_view kQuestionnaireBase = "urn:glandiax:questionnaire:";
constexpr const char* kAdaptive =
    "http://hl7.org/fhir/uv/sdc/StructureDefinition/sdc-questionnaire-questionnaireAdaptive";

std::string u(const Text& t) { return cp866_to_utf8(t.cp866); }

std::string xhtml_escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string joined(const RecordStep& step) {
  std::string out;
  for (const std::vector<std::string>* rows : {&step.list, &step.question})
    for (const std::string& row : *rows) out += (out.empty() ? "" : "\n") + row;
  return out;
}

std::string coding(const std::string& code, const std::string& display) {
  return "{\"system\":" + json_string(kAnswerSystem) + ",\"code\":" + json_string(code) +
         ",\"display\":" + json_string(display) + "}";
}

// The option an answer number stands for: its words, or the way it takes.
std::string option_display(const RecordChoice& c, const RecordWords& w) {
  if (!c.words.empty()) return c.words;
  if (c.to_menu) return u(w.to_menu);
  return std::to_string(c.number);
}

std::string typed_id(size_t n) { return std::to_string(n) + ".typed"; }

// A conclusion as a read-only item: the question's half (the Questionnaire's) and the
// answer's, each with the node that drew it.
struct ConclusionItem {
  std::string question, answer;
};
ConclusionItem conclusion_item(const RecordConclusion& c, const std::string& link,
                               const std::string& title) {
  std::string lines;
  for (const std::string& line : c.lines) lines += (lines.empty() ? "" : "\n") + line;
  return {"{\"linkId\":" + json_string(link) + ",\"code\":[{\"system\":" +
              json_string(kNodeSystem) + ",\"code\":" + json_string(c.node) + "}],\"text\":" +
              json_string(title) + ",\"type\":\"text\",\"readOnly\":true}",
          "{\"linkId\":" + json_string(link) + ",\"text\":" + json_string(title) +
              ",\"answer\":[{\"valueString\":" + json_string(lines) + "}]}"};
}

}  // namespace

std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20) out += "\\u" + padded_digits(c, 4, 16);
    else out += ch;
  }
  return out + "\"";
}

std::string fhir_questionnaire_response(const ConsultationRecord& r, const RecordHeading& h,
                                        const RecordWords& w, std::string_view text) {
  std::vector<std::string> questions, answers;
  const RecordConclusion* final_one = r.final_conclusion();
  auto conclusion = r.conclusions.begin();
  int passed = 0;
  // the conclusions shown after `answered` answers, where they were shown: the final one
  // "conclusion", each one passed on the way "conclusion.N"
  auto conclusions_after = [&](size_t answered) {
    for (; conclusion != r.conclusions.end() && conclusion->after <= answered; ++conclusion) {
      const bool last = &*conclusion == final_one;
      const ConclusionItem item = conclusion_item(
          *conclusion, last ? "conclusion" : "conclusion." + std::to_string(++passed),
          u(last ? w.final_conclusion : w.conclusion));
      questions.push_back(item.question);
      answers.push_back(item.answer);
    }
  };
  conclusions_after(0);
  for (size_t i = 0; i < r.steps.size(); ++i) {
    const RecordStep& step = r.steps[i];
    const std::string link = std::to_string(i + 1);
    const std::string q = json_string(joined(step));
    std::string options;
    for (const RecordChoice& c : step.choices)
      options += "{\"valueCoding\":" + coding(std::to_string(c.number), option_display(c, w)) + "},";
    options += "{\"valueCoding\":" + coding("default", default_way_words(step, w)) + "}";
    questions.push_back("{\"linkId\":" + json_string(link) + ",\"code\":[{\"system\":" +
                        json_string(kNodeSystem) + ",\"code\":" + json_string(step.node) +
                        "}],\"prefix\":" + json_string(link + ".") + ",\"text\":" + q +
                        ",\"type\":\"choice\",\"required\":true,\"repeats\":false," +
                        "\"answerOption\":[" + options + "],\"item\":[{\"linkId\":" +
                        json_string(typed_id(i + 1)) + ",\"text\":" + json_string(u(w.typed)) +
                        ",\"type\":\"string\",\"readOnly\":true}]}");
    std::string chosen;
    if (step.taken) {
      const RecordChoice* c = step.choice(step.taken);
      chosen = coding(std::to_string(step.taken),
                      c ? option_display(*c, w) : std::to_string(step.taken));
    } else {
      chosen = coding("default", default_way_words(step, w));
    }
    std::string typed;
    if (!step.answer.empty())
      typed = ",\"item\":[{\"linkId\":" + json_string(typed_id(i + 1)) + ",\"text\":" +
              json_string(u(w.typed)) + ",\"answer\":[{\"valueString\":" +
              json_string(step.answer) + "}]}]";
    answers.push_back("{\"linkId\":" + json_string(link) + ",\"text\":" + q +
                      ",\"answer\":[{\"valueCoding\":" + chosen + typed + "}]}");
    conclusions_after(i + 1);
  }
  // Ended with no final conclusion (none shown, or one shown and then left for the menu):
  // filled in part and left.
  const char* status = !final_one ? "stopped" : h.revision ? "amended" : "completed";
  const auto joined_items = [](const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
  };
  std::string out = "{\"resourceType\":\"QuestionnaireResponse\"";
  out += ",\"id\":" + json_string(h.id);
  out += ",\"meta\":{\"versionId\":" + json_string(std::to_string(h.revision + 1)) + "}";
  out += ",\"language\":\"ru\"";
  out += ",\"text\":{\"status\":\"generated\",\"div\":" +
         json_string("<div xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"ru\" xml:lang=\"ru\"><pre>" +
                     xhtml_escaped(text) + "</pre></div>") +
         "}";
  out += ",\"contained\":[{\"resourceType\":\"Questionnaire\",\"id\":\"questions\"";
  out += ",\"extension\":[{\"url\":" + json_string(kAdaptive) + ",\"valueBoolean\":true}]";
  if (h.provenance) {
    if (!r.prefix.empty())
      out += ",\"url\":" + json_string(std::string(kQuestionnaireBase) + r.prefix);
    out += ",\"identifier\":[{\"system\":" + json_string(kTablesSystem) + ",\"value\":" +
           json_string(h.provenance->tables) + "}]";
    out += ",\"version\":" + json_string(h.provenance->program + ", " + u(w.tables) + " " +
                                         h.provenance->tables);
  }
  out += ",\"language\":\"ru\",\"title\":" + json_string(u(w.questions) + ": " + r.section);
  out += ",\"status\":\"active\"";
  if (h.provenance)
    out += ",\"publisher\":" + json_string(u(w.publisher)) + ",\"purpose\":" + json_string(u(w.purpose));
  if (!questions.empty()) out += ",\"item\":[" + joined_items(questions) + "]";
  out += "}]";
  out += ",\"identifier\":{\"system\":" + json_string(kConsultationSystem) + ",\"value\":" +
         json_string(h.id) + "}";
  out += ",\"questionnaire\":\"#questions\"";
  out += ",\"status\":" + json_string(status);
  if (h.has_time) out += ",\"authored\":" + json_string(h.when.iso());
  if (!answers.empty()) out += ",\"item\":[" + joined_items(answers) + "]";
  out += "}";
  return out;
}

}  // namespace glx
