// The record's words and its text form. The words are the record's own, not the
// consultations': the same text is shown on the record overlay and appended to the file.
// Every character is one the screen's code page holds, so the overlay can show it.
#include "engine/record.h"

namespace glx {

std::string led_to_answer(int answer) { return "ответ " + std::to_string(answer); }
std::string led_to_default() { return "путь по умолчанию"; }
std::string led_to_menu(std::string_view way) { return std::string(way) + " - возврат в меню"; }
std::string led_to_section(std::string_view way, std::string_view section) {
  return std::string(way) + " - переход в раздел \"" + std::string(section) + "\"";
}

std::string format_record(const ConsultationRecord& record, std::string_view when) {
  std::string out = "GLANDIAX: консультация";
  if (!when.empty()) out += ", " + std::string(when);
  out += "\nРаздел: " + record.section + "\n";
  int number = 0;
  for (const RecordStep& step : record.steps) {
    const std::string label = std::to_string(++number) + ". ";
    const std::string indent(label.size(), ' ');
    bool first = true;
    for (const std::string& line : step.question) {
      out += (first ? label : indent) + line + "\n";
      first = false;
    }
    if (first) out += label + "\n";
    // Enter alone types nothing; the record says so rather than leave the answer blank.
    out += indent + "Ответ: " + (step.answer.empty() ? "Enter" : step.answer) + " (" +
           step.led_to + ")\n";
  }
  if (record.steps.empty()) out += "Вопросов не было.\n";
  if (!record.conclusion.empty()) {
    out += "Заключение:\n";
    for (const std::string& line : record.conclusion) out += "   " + line + "\n";
  } else if (record.ended) {
    out += "Заключение: без заключения\n";
  }
  if (!record.ended) out += "Консультация не завершена.\n";
  return out;
}

std::string record_time(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace glx
