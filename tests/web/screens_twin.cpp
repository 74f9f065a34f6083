// The page's native twin for the browser test: the same engine over the screen model,
// fed the same key names, printing each screen it is asked for as the page API gives it
// (JSON: text, fg, bg, cursor). With --paths it prints the shortest answers to every
// conclusion instead, the walks the browser test takes; with --stamp, the hash of the
// core's sources it was built from, which the page's module holds too.
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/cp866.h"
#include "core_stamp.h"
#include "tests/support/driver.h"
#include "tools/check.h"
#include "engine/record_log.h"

namespace {

// The page's key names, written out again here rather than taken from the page's own
// table, so that a fault there shows as a difference from this twin.
std::optional<glx::Key> key_named(const std::string& name) {
  static const std::pair<const char*, glx::Key> kNamed[] = {
      {"Enter", glx::kEnterKey},
      {"Backspace", glx::kBackspaceKey},
      {"Escape", glx::kEscapeKey},
      {"ArrowLeft", glx::kLeftKey},
      {"ArrowUp", glx::scan_key(glx::kScanUp)},
      {"ArrowDown", glx::scan_key(glx::kScanDown)},
      {"PageUp", glx::scan_key(glx::kScanPageUp)},
      {"PageDown", glx::scan_key(glx::kScanPageDown)},
      {"F1", glx::scan_key(glx::kScanF1)},
      {"F2", glx::scan_key(glx::kScanF2)},
      {"F3", glx::scan_key(glx::kScanF3)},
  };
  for (const auto& [n, key] : kNamed)
    if (name == n) return key;
  // one character: printable ASCII as itself, a Cyrillic letter as its CP866 code
  const std::string one = glx::to_cp866_shown(name);
  if (one.size() != 1 || (one == "?" && name != "?")) return std::nullopt;
  const auto code = static_cast<uint8_t>(one[0]);
  if (code < 32 || code == 127) return std::nullopt;
  return glx::char_key(code);
}

std::string json_string(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[(c >> 4) & 0xF];
      out += hex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A colour plane, rows of numbers.
template <class Pick>
std::string plane(const glx::Screen& s, Pick pick) {
  std::string out = "[";
  for (int r = 1; r <= glx::Screen::kRows; ++r) {
    out += r > 1 ? ",[" : "[";
    for (int c = 1; c <= glx::Screen::kCols; ++c) {
      if (c > 1) out += ',';
      out += std::to_string(pick(s.at(r, c).colours));
    }
    out += ']';
  }
  return out + "]";
}

std::string screen_json(const glx::Screen& s) {
  std::string out = "{\"text\":[";
  for (int r = 1; r <= glx::Screen::kRows; ++r) {
    if (r > 1) out += ',';
    out += json_string(glx::cp866_to_utf8(s.row_text(r)));
  }
  out += "],\"fg\":" + plane(s, [](glx::Colours c) { return int{c.fg}; });
  out += ",\"bg\":" + plane(s, [](glx::Colours c) { return int{c.bg}; });
  out += ",\"cursor\":{\"row\":" + std::to_string(s.row()) + ",\"col\":" +
         std::to_string(s.col()) + ",\"visible\":" + (s.cursor_visible() ? "true" : "false");
  return out + "}}";
}

void print_paths() {
  std::cout << "[";
  bool first = true;
  for (const glx::ConclusionPath& p : glx::conclusion_paths(glx::knowledge())) {
    std::cout << (first ? "" : ",\n") << "{\"node\":" << json_string(p.node)
              << ",\"conclusion\":" << json_string(p.conclusion) << ",\"answers\":[";
    for (size_t i = 0; i < p.answers.size(); ++i)
      std::cout << (i ? "," : "") << json_string(p.answers[i]);
    std::cout << "]}";
    first = false;
  }
  std::cout << "]\n";
}

}  // namespace

// Standard input: one key name a line, as the page API takes them; a line "=" asks for the
// screen shown at that point, a line "#" for the record file's text and "$" for its
// structured copy (each as a JSON string), "@" for the nodes run through; "run=ID" and
// "clock=SECONDS" set the record log's run identity and the time it stamps with, as the
// page does.
// Standard output: a JSON array of those screens and texts.
int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--stamp") {
    std::cout << GLX_CORE_STAMP << "\n";
    return 0;
  }
  if (argc > 1 && std::string_view(argv[1]) == "--paths") {
    print_paths();
    return 0;
  }
  glx::test::Driver driver(glx::FrontEnd::kPage);  // the page's help pages
  glx::RecordLog& log = driver.engine().record_log();
  std::time_t now = 0;
  log.set_clock([&now] { return now ? now : std::time(nullptr); });
  driver.run_program("");
  std::cout << "[";
  bool first = true;
  for (std::string line; std::getline(std::cin, line);) {
    if (line == "=") {
      std::cout << (first ? "" : ",\n")
                << screen_json(driver.shown());
      first = false;
    } else if (line.starts_with("run=")) {
      log.set_run_id(line.substr(4));
    } else if (line.starts_with("clock=")) {
      now = static_cast<std::time_t>(std::stoll(line.substr(6)));
    } else if (line == "$") {
      std::cout << (first ? "" : ",\n") << json_string(log.fhir());
      first = false;
    } else if (line == "@") {
      // every node the engine has run through, in order, and the answers the question it
      // waits at takes (0: it waits for no answer)
      std::string nodes;
      for (const glx::NodeId& id : driver.visited()) nodes += (nodes.empty() ? "" : ",") + json_string(id);
      const glx::Node* at = glx::knowledge().find(driver.engine().current());
      const size_t options = driver.engine().waits() == glx::Engine::Waits::kAnswer && at
                                 ? at->ending.targets.size() : 0;
      std::cout << (first ? "" : ",\n") << "{\"visited\":[" << nodes
                << "],\"options\":" << options << "}";
      first = false;
    } else if (line == "#") {
      // the page's saved text: the log's, and the consultation under way after it
      std::cout << (first ? "" : ",\n") << json_string(driver.core().record_text());
      first = false;
    } else if (const std::optional<glx::Key> key = key_named(line)) {
      driver.feed({*key});
    } else {
      std::cerr << "screens_twin: no key named " << json_string(line) << "\n";
      return 2;
    }
  }
  std::cout << "]\n";
  return 0;
}
