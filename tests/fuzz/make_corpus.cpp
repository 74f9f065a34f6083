// Writes the fuzzers' starting corpora: the shortest answers to every conclusion, and to
// every node those leave out, so that every node of the tables is run; as the program
// target's keystrokes, the key decoder's
// bytes in each code set and the number reader's lines, and a few hand-made inputs of the
// keys and numbers the tables never ask for. Run by the `fuzz_corpus` target; its output is committed.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/check.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& dir, const std::string& name, const std::string& bytes) {
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Enter at the title screen, each answer and its Enter, then Escape at the finish step and
// the delay that tells it from a sequence.
std::string keystrokes(const glx::ConclusionPath& path) {
  std::string keys = "\r";
  for (const auto& answer : path.answers) keys += answer + "\r";
  return keys + "\x1b";
}

// The shortest answers from the menu's on to every node, conclusion or not.
std::map<glx::NodeId, std::vector<std::string>> ways_to_nodes() {
  std::map<glx::NodeId, std::vector<std::string>> ways;
  std::deque<glx::NodeId> queue;
  const auto reach = [&](const glx::NodeId& id, std::vector<std::string> answers) {
    if (ways.emplace(id, std::move(answers)).second) queue.push_back(id);
  };
  const auto& menu = glx::menu_targets();
  for (size_t i = 0; i < menu.size(); ++i) reach(menu[i], {std::to_string(i + 1)});
  reach(glx::menu_fallback(), {"0"});
  while (!queue.empty()) {
    const glx::NodeId id = queue.front();
    queue.pop_front();
    const glx::Node* node = glx::knowledge().find(id);
    if (!node) continue;  // MENU, FINISH, EXIT
    for (const glx::Edge& edge : glx::node_edges(*node)) {
      std::vector<std::string> answers = ways.at(id);
      // 0 is never an answer of a question: it takes the fallback.
      if (edge.kind == glx::Edge::Kind::Answer) answers.push_back(std::to_string(edge.answer));
      else if (edge.kind == glx::Edge::Kind::Fallback) answers.push_back("0");
      reach(edge.to, std::move(answers));
    }
  }
  return ways;
}

// Keys beyond the answers: the sequences of xterm, rxvt and the Linux console, Cyrillic
// letters, editing keys, typing ahead.
const std::vector<std::string> kKeyInputs = {
    "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOH\x1b[H\x1b[F\x1b[1;5C\x1b[5C\x1b[a\x1bOa12\r",
    "\x1bOP\x1bOQ\x1bOR\x1b[11~\x1b[12~\x1b[13~\x1b[[A\x1b[[B\x1b[[C\x1b[1;2P\x1b[1;5Q\x1b[1;3R",
    "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[7$\x1b[3$12\r\x1b[3^\x1b[2@\x1b[24$\x1b[3;5~",
    "\x1b[200~12\x1b[201~\x1b[?1;2c\x1b[24;80R\x1b[<0;12;5M\x1b[M !!\x1b]11;rgb:0/0/0\x07"
    "\x1b]10;x\x1b\\\x1b(B\x1b[4;2$y\x1b[5%1\x1bO 1\x1bOM\x1bOq\x1bOk",
    "\xd0\x90\xd1\x8f\xd1\x91\xe2\x94\x80\x1b\xd0\xb0\x1bx12\x7f\x08\x1b\x1b[C\r\n3\r\r",
};

// The screen target's input as libFuzzer's data provider reads it: each number a byte
// from the end (the last byte first), as an offset from the least value; each text from
// the front, ended by a backslash and one byte more (a backslash itself doubled).
class ScreenOps {
 public:
  std::string bytes() const { return front_ + std::string(back_.rbegin(), back_.rend()); }

  ScreenOps& clear() { return op(0); }
  ScreenOps& colours(int fg, int bg) { return op(1).num(fg).num(bg); }
  ScreenOps& move(int row, int col) { return op(2).num(row - 1).num(col - 1); }
  ScreenOps& cursor(bool visible) { return op(3).num(visible); }
  ScreenOps& put_char(char c) { return op(4).num(static_cast<uint8_t>(c)); }
  ScreenOps& put_chars(std::string_view cp866) { return op(5).text(cp866); }
  ScreenOps& write_line(std::string_view cp866) { return op(8).text(cp866); }
  ScreenOps& step_back() { return op(9); }
  // One row short, `cols` wide; the grid's own size; larger, `rows` x `cols`.
  ScreenOps& short_window(int cols) { return op(10).num(0).num(cols - 80); }
  ScreenOps& larger_window(int rows, int cols) { return op(10).num(1).num(rows - 25).num(cols - 80); }
  ScreenOps& grid_window() { return op(10).num(2); }
  ScreenOps& frame() { return op(12); }

 private:
  ScreenOps& op(int n) { return num(n); }
  ScreenOps& num(int offset) {
    back_.push_back(static_cast<char>(offset));
    return *this;
  }
  ScreenOps& text(std::string_view cp866) {
    for (char c : cp866) front_ += c == '\\' ? std::string(2, c) : std::string(1, c);
    front_ += "\\;";
    return *this;
  }

  std::string front_;
  std::string back_;
};

// A session on screens of the program's make: a banner and its rule, lines, a question
// with the cursor after its blank, an answer typed and erased, text on row 25 and taken
// away, the cursor alone on row 25, a screen cleared in another colour and a key typed on
// it.
std::string screen_session(const std::function<void(ScreenOps&)>& window) {
  ScreenOps s;
  window(s);
  s.colours(7, 1).clear().move(2, 1).write_line(std::string(80, '\xc4'));
  s.move(2, 30).put_chars(" DIAGNOSTIKA ");
  for (int row = 5; row <= 12; row += 2) s.move(row, 3).put_chars(std::to_string(row) + "- a line of text");
  s.move(22, 2).cursor(true).put_chars(" Question asked ?(1-yes,2-no,ENTER)? ").frame();
  s.put_char('1').frame().step_back().put_char(' ').step_back().frame();
  s.put_chars("12").frame();
  s.move(25, 1).put_chars("row 25 in use").move(22, 42).frame();
  s.move(25, 1).put_chars(std::string(13, ' ')).move(22, 42).frame();
  s.move(25, 5).frame().cursor(false).frame();
  s.colours(15, 0).clear().move(11, 25).put_chars("THE CONCLUSION").move(22, 2).cursor(true);
  s.put_chars(" ESC - exit   ENTER - menu ").frame();
  // A key typed there, and the cursor a few blanks on: cheaper written over than moved.
  s.put_char('7').frame().move(22, 32).frame();
  return s.bytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus DIR\n");
    return 2;
  }
  const fs::path top = argv[1];
  for (const char* target : {"keys", "answer", "program", "screen"}) {
    fs::remove_all(top / target);
    fs::create_directories(top / target);
  }

  // The keys target: a code set (0 UTF-8, then KOI8-R, CP1251, CP866, ISO-8859-5), the
  // patterns of the reads and of the delays, the bytes.
  const auto keys_input = [](int code_set, const std::string& bytes) {
    return std::string{static_cast<char>(code_set), 5, 3} + bytes;
  };
  std::set<std::string> lines;
  for (const auto& path : glx::conclusion_paths(glx::knowledge())) {
    const std::string keys = keystrokes(path);
    write(top / "program", path.node, keys + "\xfe");
    write(top / "keys", path.node, keys_input(0, keys));
    lines.insert(path.answers.begin(), path.answers.end());
  }
  for (const auto& [id, answers] : ways_to_nodes())
    if (!fs::exists(top / "program" / id))
      write(top / "program", "to-" + id, keystrokes({id, {}, answers}) + "\xfe");
  for (size_t i = 0; i < kKeyInputs.size(); ++i)
    write(top / "keys", "typed" + std::to_string(i), keys_input(0, kKeyInputs[i]));
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  for (int set = 1; set <= 4; ++set)
    write(top / "keys", "high" + std::to_string(set), keys_input(set, high + "\x1b" + high.substr(64)));

  // The program target beyond the answers: a window too small, then 80 x 24 and back to
  // 80 x 25 (0xFF rows-10 cols-40), and a return to the menu from the finish step.
  write(top / "program", "resize", "\r\xff\x05\x05" "1\r\xff\x0e\x28" "2\r\xff\x0f\x28" "3\r");
  write(top / "program", "menu-again", "\r9\r\r\r1\r\x1b\xfe\x1b\xfe");
  // Walks one row short (80 x 24) and centred in 100 x 30, and in each an answer typed on
  // to row 25 and erased back to row 24, which moves the rows in view of the shorter one.
  const std::string short_window = "\xff\x0e\x28", larger_window = "\xff\x14\x3c";
  const auto paths = glx::conclusion_paths(glx::knowledge());
  for (size_t i = 0; i < paths.size(); i += paths.size() / 4 + 1) {
    write(top / "program", "short-" + paths[i].node, short_window + keystrokes(paths[i]) + "\xfe");
    write(top / "program", "larger-" + paths[i].node, larger_window + keystrokes(paths[i]) + "\xfe");
  }
  const std::string long_answer = "\r1\r" + std::string(230, '2') + std::string(40, '\x7f') + "\r\xfe";
  write(top / "program", "short-long-answer", short_window + long_answer);
  write(top / "program", "larger-long-answer", larger_window + long_answer);

  // The answer target: the number of targets, a float's bits (1.0), the line.
  for (const char* extra : {"", "  7", "7abc", "2,5", "2.5", "3.5", "-1", "+3", "- 1", ".", ".5",
                            "1E1", "1d2", "1E", "1E+", "&H1F", "&h1f", "&17", "&B101", "&9", "&",
                            "&HFFFF", "&H10000", "00000000000000000001", "1e39", "32767.5",
                            "999999999999999999E306", "1E-306", "0.5", "1.5"})
    lines.insert(extra);
  int n = 0;
  for (const auto& line : lines)
    write(top / "answer", "line" + std::to_string(n++), std::string("\x03\x00\x00\x80\x3f", 5) + line);

  // The screen target: operations as the data provider reads them (from both ends).
  for (size_t i = 0; i < kKeyInputs.size(); ++i)
    write(top / "screen", "typed" + std::to_string(i), kKeyInputs[i]);
  // Program-like screens in each kind of window where the grid stands otherwise.
  write(top / "screen", "session-grid", screen_session([](ScreenOps& s) { s.grid_window(); }));
  write(top / "screen", "session-short", screen_session([](ScreenOps& s) { s.short_window(80); }));
  write(top / "screen", "session-short-wide", screen_session([](ScreenOps& s) { s.short_window(101); }));
  write(top / "screen", "session-larger", screen_session([](ScreenOps& s) { s.larger_window(30, 100); }));
  write(top / "screen", "session-larger-odd", screen_session([](ScreenOps& s) { s.larger_window(28, 83); }));
  return 0;
}
