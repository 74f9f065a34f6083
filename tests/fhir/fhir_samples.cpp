// Writes the structured copies the record log makes for a spread of consultations, one a
// line, for the validators: every conclusion walk, each walk's first question left for
// the menu, corrections (F2 after a conclusion, F2 from the menu), a hand-over to another
// section, and answers typed as the default way, unlisted, a fraction or with characters
// JSON and XHTML escape.
#include <fstream>
#include <iostream>
#include <string>

#include "knowledge/knowledge.h"
#include "tests/support/driver.h"
#include "tools/check.h"

namespace {

using glx::test::Driver;
using glx::test::typed;

// The answer that returns the question `keys` stand at to the menu, its last; empty where
// they stand at no question.
std::string menu_answer(const std::string& keys) {
  Driver s;
  s.run_program(keys);
  const glx::Node* q = glx::knowledge().find(s.engine().current());
  if (!q || s.engine().waits() != glx::Engine::Waits::kAnswer) return "";
  return std::to_string(q->ending.targets.size()) + "\r";
}

std::string run(const std::string& keys, bool back_and_on = false) {
  Driver s;
  s.engine().record_log().set_run_id("0123456789abcdef");
  s.engine().record_log().set_clock([] { return std::time_t{1798034700}; });
  s.run_program(keys);
  if (back_and_on) {
    s.engine().feed(glx::scan_key(glx::kScanF2));
    s.feed(typed("2\r\r"));
  }
  return s.engine().record_log().fhir();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fhir_samples FILE\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  for (const glx::ConclusionPath& p : glx::conclusion_paths(glx::knowledge())) {
    std::string keys = "\r" + p.answers.front() + "\r";
    for (size_t i = 1; i < p.answers.size(); ++i) keys += p.answers[i] + "\r";
    out << run(keys + "\r");         // to the conclusion, then back to the menu
    out << run(keys, true);          // F2 at the conclusion, another answer: a correction
    // a conclusion that asks on, left for the menu there
    if (const std::string leave = menu_answer(keys); !leave.empty()) out << run(keys + leave);
    // left for the menu at the first question, by its last answer
    const std::string first = "\r" + p.answers.front() + "\r";
    out << run(first + menu_answer(first));
  }
  out << run("\r5\r3\r3\r");           // IC1 hands over to obesity, which returns to the menu
  out << run("\r7\r\rabc\r");          // Enter, then an unlisted answer
  out << run("\r7\r1.5\r2,7\r3\r");    // fractions
  // typed text that JSON and XHTML must escape, unlisted and before a number
  out << run("\r7\r\\\"<&>\r2\"&<\\\r3\r");
  {
    Driver s;  // F2 from the menu, then on to a conclusion
    s.engine().record_log().set_run_id("0123456789abcdef");
    s.run_program("\r7\r1\r3\r");
    s.engine().feed(glx::scan_key(glx::kScanF2));
    s.feed(typed("1\r\r"));
    out << s.engine().record_log().fhir();
  }
  {
    Driver s;  // F2 from the menu, another way, and the menu again: a correction, stopped
    s.engine().record_log().set_run_id("0123456789abcdef");
    s.run_program("\r7\r1\r3\r");
    s.engine().feed(glx::scan_key(glx::kScanF2));
    s.feed(typed("2\r3\r"));
    out << s.engine().record_log().fhir();
  }
  return out.good() ? 0 : 1;
}
