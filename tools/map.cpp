// The decision maps, the conclusion index and the command line of glandiax-map.
#include "tools/map.h"

#include <algorithm>
#include <set>
#include <fstream>
#include <sstream>

#include "tools/check.h"
#include "tools/meanings.h"
#include "tools/review.h"
#include "tools/trace.h"

#ifndef GLX_VERSION
// Fallback for a build that defines no version. It must be a string literal, since run joins it to
// the literals beside it in the --version line.
#define GLX_VERSION "unknown"
#endif

namespace glx::map {
namespace {

constexpr size_t kLabelWidth = 38;  // characters a label line, before it wraps
// Word wrap on the CP866 text, where one byte is one character; then UTF-8.
std::string wrap(std::string_view cp866) {
  std::string out, line;
  // start marks the beginning of the next word and line gathers the words of the current label
  // line. The text is converted only as a line is complete, because in UTF-8 the sizes compared
  // below would count bytes and not characters.
  size_t start = 0;
  while (start < cp866.size()) {
    size_t end = cp866.find(' ', start);
    if (end == std::string_view::npos) end = cp866.size();
    const std::string_view word = cp866.substr(start, end - start);
    start = end + 1;
    // Leading, trailing and repeated spaces give empty words. Passing over them leaves one space
    // between words.
    if (word.empty()) continue;
    // The 1 is the joining space: a line of 30 takes a word of 7 (38 in all), while a word of 8
    // would make 39 and starts a new line. A single word longer than the width is not split but
    // gets a line to itself.
    if (!line.empty() && line.size() + 1 + word.size() > kLabelWidth) {
      out += cp866_to_utf8(line) + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  // The last line has no newline after it, so label alone decides what separates one part from the
  // next.
  return out + cp866_to_utf8(line);
}

// The question a node asks, in CP866 for the wrap.
std::string question(const Node& node) { return to_cp866(question_text(node).c_str()); }

// What a node that asks nothing shows first: its heading or its first line, passing over
// the findings header of row 3 where there is more.
std::string first_line(const Node& node) {
  const Op* first = nullptr;
  for (const Op& op : node.script) {
    if (op.kind != Op::Kind::Put || trim(op.text.cp866).empty()) continue;
    // Remembers the first text found, whatever its row, for a node whose only text is on row 3.
    if (!first) first = &op;
    if (op.row != 3) return std::string(trim(op.text.cp866));
  }
  return first ? std::string(trim(first->text.cp866)) : std::string{};
}

// Builds the text from the conclusion, the listed choices and the question, in that order, as far
// as the node has them. The id always comes first, so even a node without text can be told apart
// on the map.
std::string label(const Node& node) {
  std::vector<std::string> parts;  // CP866, each wrapped on its own
  if (const Op* c = conclusion_op(node)) parts.emplace_back(trim(c->text.cp866));
  const std::string q = question(node);
  // A question with a '1' in it is taken to name its answers itself. Only one without it gets the
  // numbered list from its screen, placed above the question so that the answers on the arrows can
  // be understood.
  if (!q.empty() && q.find('1') == std::string::npos)
    for (const std::string& line : listed_choices(node)) parts.push_back(to_cp866(line.c_str()));
  if (!q.empty()) parts.push_back(q);
  if (parts.empty()) {
    const std::string first = first_line(node);
    if (!first.empty()) parts.push_back(first);
  }
  std::string out = node.id;
  // Each part begins on a new line. These are real newlines, which quoted later turns into DOT's
  // own line breaks.
  for (const std::string& part : parts) {
    out += '\n';
    out += wrap(part);
  }
  return out;
}

// Ids and labels both pass through here, so a node is spelled the same way where it is declared
// and where an arrow names it.
std::string quoted(std::string_view s) {
  std::string out(1, '"');
  out += dot_escape(s);
  out += '"';
  return out;
}

// Edges by target, in the order the targets first appear, each with every answer that
// takes it: a question whose unlisted answers go the way of answer 1 draws one arrow.
struct Arrow {
  NodeId to;
  std::vector<std::string> answers;
  // Answer, Go or ContinueWith: arrows files a Fallback edge under Answer.
  Edge::Kind kind;
};

// With answers 1 to A and 2 to B, and the fallback to A, this gives two arrows: A with "1" and the
// word for other answers, then B with "2". The linear search over a vector keeps the order of
// first appearance, which a map keyed by target would lose.
std::vector<Arrow> arrows(const std::vector<Edge>& edges) {
  std::vector<Arrow> out;
  for (const Edge& e : edges) {
    const bool answered = e.kind == Edge::Kind::Answer || e.kind == Edge::Kind::Fallback;
    auto it = std::find_if(out.begin(), out.end(), [&](const Arrow& a) {
      // Stored kinds are already reduced to Answer for both answered kinds, so comparing with
      // Answer is enough. An answered edge does not merge with an unanswered one to the same node.
      return a.to == e.to && (a.kind == Edge::Kind::Answer) == answered;
    });
    if (it == out.end()) {
      out.push_back({e.to, {}, answered ? Edge::Kind::Answer : e.kind});
      // push_back may move the vector's storage and leave the old iterator invalid, so it is taken
      // again from the new end.
      it = out.end() - 1;
    }
    if (e.kind == Edge::Kind::Answer) it->answers.push_back(std::to_string(e.answer));
    if (e.kind == Edge::Kind::Fallback) it->answers.push_back(kOtherAnswers);
  }
  return out;
}

// How the way a record took stands out: its nodes and arrows drawn heavier in red and
// classed "way" (Graphviz carries id and class into the SVG), the node it stands at doubled.
constexpr const char* kWayNode = ", class=\"way\", color=\"#b00020\", penwidth=3";
// The leading comma lets these strings follow an attribute already written in the same brackets.
// "way at" is two classes, so a style for "way" also applies to this node.
constexpr const char* kWayAt = ", class=\"way at\", color=\"#b00020\", penwidth=3, peripheries=2";
constexpr const char* kWayArrow = ", class=\"way\", color=\"#b00020\", penwidth=3";

// Every arrow's id is its two nodes', "DM6-DM7": one arrow a pair, so it names it.
void write_arrow(std::ostream& out, const NodeId& from, const Arrow& a, const WayTaken* way) {
  out << "  " << quoted(from) << " -> " << quoted(a.to) << " [id=" << quoted(from + "-" + a.to);
  switch (a.kind) {
    case Edge::Kind::Answer:
    case Edge::Kind::Fallback: {
      std::string text;
      // Joins the answers in the order arrows met them, as in "1, 3".
      for (const std::string& s : a.answers) text += (text.empty() ? "" : ", ") + s;
      out << ", label=" << quoted(text);
      break;
    }
    case Edge::Kind::Go:
      out << ", style=dashed";
      break;
    case Edge::Kind::ContinueWith:
      out << ", style=dashed, arrowhead=empty";
      break;
  }
  // The way's edges are looked up by the pair of nodes, so it does not matter here which of the
  // arrow's answers the record took.
  if (way && way->edges.count({from, a.to})) out << kWayArrow;
  out << "];\n";
}

// A node's own attributes beyond its label: its id, and where the way passed it.
std::string node_marks(const NodeId& id, const WayTaken* way) {
  std::string out = ", id=" + quoted(id);
  // The node stood at is tested first, and the else keeps it from also getting kWayNode, which
  // would repeat class, color and penwidth in one attribute list.
  if (way && way->at == id) out += kWayAt;
  else if (way && way->nodes.count(id)) out += kWayNode;
  return out;
}

std::vector<Edge> menu_edges() {
  std::vector<Edge> edges;
  const std::vector<NodeId>& t = menu_targets();
  // The menu's answers count from 1 and the targets from 0, so t[0] is answer 1. The fallback's 0
  // is just a filler: arrows reads the number of Answer edges alone.
  for (size_t k = 0; k < t.size(); ++k) edges.push_back({Edge::Kind::Answer, static_cast<int>(k + 1), t[k]});
  edges.push_back({Edge::Kind::Fallback, 0, menu_fallback()});
  return edges;
}

// An empty list chooses nothing here, unlike on the command line, where it means all sections.
// Callers expand it first with in_menu_order or test for it themselves.
bool chosen(const std::vector<std::string>& prefixes, std::string_view id) {
  return std::find(prefixes.begin(), prefixes.end(), section_prefix(id)) != prefixes.end();
}

std::vector<std::string> all_prefixes(const Knowledge& knowledge) {
  std::vector<std::string> out;
  for (const Section* s : knowledge.sections()) out.push_back(s->prefix);
  return out;
}

// The chosen prefixes in menu order, whatever order the command line gave them in.
std::vector<std::string> in_menu_order(const Knowledge& knowledge, const std::vector<std::string>& prefixes) {
  // The one place where an empty choice becomes every section for the map, the path index and the
  // closing line of the check.
  if (prefixes.empty()) return all_prefixes(knowledge);
  std::vector<std::string> out;
  // Walking the known prefixes and not the given ones also drops repeats: "CO DM CO" gives DM, CO.
  for (const std::string& p : all_prefixes(knowledge))
    if (std::find(prefixes.begin(), prefixes.end(), p) != prefixes.end()) out.push_back(p);
  return out;
}

const char* const kUsage =
    "Usage: glandiax-map [PREFIX...]           the decision map as Graphviz DOT\n"
    "       glandiax-map --paths [PREFIX...]   every conclusion and the answers that reach it\n"
    "       glandiax-map --check [PREFIX...]   check the node tables; exit status 1 on a fault\n"
    "       glandiax-map --review [PREFIX...]  the notes of the check for a specialist, as Markdown\n"
    "       glandiax-map --meanings            every answer of every question as the record says it\n"
    "       glandiax-map --trace FILE [ID]     the map of a recorded consultation's section, its way\n"
    "                                          drawn apart; FILE a --fhir file, ID a record in it\n"
    "                                          (the newest when none is given)\n"
    "       glandiax-map --help | --version\n"
    "\n"
    "PREFIX chooses sections: DM TH OB AD IC CL CO (all seven when none is given).\n"
    "Render a map with, for example:  glandiax-map CO | dot -Tsvg > comas.svg\n";

std::string counted(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The faults of the chosen sections, then the review notes on them, then on success one
// line that says what was checked.
int check(std::ostream& out, std::ostream& err, const Knowledge& knowledge,
          const std::vector<std::string>& given) {
  // Reachability is a property of all the tables, so the whole knowledge base is checked
  // and only the faults of the chosen sections (and the menu's) reported.
  size_t faults = 0;
  // Faults of the menu belong to no section and are reported whatever was chosen. The count covers
  // just the faults printed, so one in a section not chosen does not change the exit status.
  for (const TableFault& f : check_tables(knowledge))
    if (given.empty() || f.node == kMenu || chosen(given, f.node)) {
      out << f.node << ": " << f.what << "\n";
      ++faults;
    }
  const Review review = only_sections(review_tables(knowledge), given);
  // The notes go to a string first so that they can be counted: each is one line, so the newlines
  // in it give the number in the closing line.
  std::ostringstream notes;
  write_review_notes(notes, review);
  const std::string noted = notes.str();
  out << noted;
  // Tested after the notes are written, so they appear with or without faults. The notes
  // themselves do not affect the exit status.
  if (faults) {
    err << "glandiax-map: " << counted(faults, "fault", "faults") << " in the tables\n";
    return 1;
  }
  const std::vector<std::string> prefixes = in_menu_order(knowledge, given);
  size_t nodes = 0, conclusions = 0;
  for (const Section* s : knowledge.sections()) {
    if (std::find(prefixes.begin(), prefixes.end(), s->prefix) == prefixes.end()) continue;
    nodes += s->nodes.size();
    for (const Node& n : s->nodes) conclusions += conclusion_op(n) ? 1 : 0;
  }
  out << "glandiax-map: " << counted(prefixes.size(), "section", "sections") << ", "
      << counted(nodes, "node", "nodes") << ", " << counted(conclusions, "conclusion", "conclusions")
      << ", no faults, " << counted(static_cast<size_t>(std::count(noted.begin(), noted.end(), '\n')), "note", "notes") << " for review\n";
  return 0;
}

}  // namespace

// --trace FILE [ID]: the way a record in a --fhir file took, on its section's map.
int trace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
          const Knowledge& knowledge) {
  // args[0] is --trace itself, so two or three arguments are a file and perhaps an ID. An empty ID
  // is refused here because trace_record would take it as none given and choose the newest record.
  if (args.size() < 2 || args.size() > 3 || args[1].empty() || (args.size() == 3 && args[2].empty())) {
    err << "glandiax-map: --trace takes a file and, if wanted, a record's identity\n"
        << "Try 'glandiax-map --help'.\n";
    return 2;
  }
  std::ifstream file(args[1], std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // A file that cannot be opened leaves its stream failed. An empty one fails only the insertion
  // into text, so it passes here and trace_record reports that it holds no record.
  if (!file) {
    err << "glandiax-map: cannot read '" << args[1] << "'\n";
    return 2;
  }
  WayTaken way;
  std::string error;
  // Status 1 is for a file that was read but yields no way; 2 is for wrong arguments or a file
  // that cannot be opened.
  if (!trace_record(text.str(), args.size() == 3 ? args[2] : "", knowledge, way, error)) {
    err << "glandiax-map: " << args[1] << ": " << error << "\n";
    return 1;
  }
  // Just the way's own section is drawn in full. Nodes of other sections that it hands over to
  // appear dotted, as on any map of chosen sections.
  write_dot(out, knowledge, {way.prefix}, &way);
  return 0;
}

std::string dot_escape(std::string_view utf8) {
  std::string out;
  // Works byte by byte, which is sound for UTF-8: no byte of a multibyte character equals a quote,
  // a backslash or a newline.
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Writes the shared nodes, then a cluster for each section while its arrows are put by, then the
// nodes outside the clusters, and the arrows last, when the nodes they join have been declared
// with their labels and styles.
void write_dot(std::ostream& out, const Knowledge& knowledge, const std::vector<std::string>& given,
               const WayTaken* way) {
  const std::vector<std::string> prefixes = in_menu_order(knowledge, given);
  out << "digraph glandiax {\n"
         "  graph [rankdir=TB, fontname=\"DejaVu Sans\", fontsize=14, labelloc=t, nodesep=0.3, ranksep=0.4];\n"
         "  node [shape=box, style=rounded, fontname=\"DejaVu Sans\", fontsize=10];\n"
         "  edge [fontname=\"DejaVu Sans\", fontsize=9];\n"
         "  \"MENU\" [label=\"MENU\\nглавное меню\", shape=doubleoctagon, style=filled, fillcolor=\"#cfe2ff\""
      << node_marks(kMenu, way) << "];\n"
      << "  \"FINISH\" [label=\"FINISH\\nESC - выход, ENTER - меню\", shape=octagon, style=filled, fillcolor=\"#cfe2ff\""
      << node_marks(kFinish, way) << "];\n"
      << "  \"EXIT\" [label=\"EXIT\", shape=ellipse, style=filled, fillcolor=\"#cfe2ff\"" << node_marks(kExit, way)
      << "];\n";
  std::set<NodeId> drawn;
  // Arrows wait until the clusters are closed, because Graphviz puts a node into a cluster when an
  // edge statement inside it names that node, and a target in another section would land in the
  // wrong box.
  std::vector<std::pair<NodeId, Arrow>> pending;
  for (const Section* s : knowledge.sections()) {
    if (std::find(prefixes.begin(), prefixes.end(), s->prefix) == prefixes.end()) continue;
    out << "  subgraph " << quoted("cluster_" + s->prefix) << " {\n"
        << "    label=" << quoted(knowledge.section_title(s->prefix)) << ";\n"
        << "    style=rounded; color=\"#7a7a7a\";\n";
    for (const Node& n : s->nodes) {
      out << "    " << quoted(n.id) << " [label=" << quoted(label(n));
      // The conclusion is tested first, so a node that concludes and also asks is drawn as a
      // conclusion. A plain question keeps the default rounded box, and the empty style of a note
      // switches that rounding off.
      if (conclusion_op(n))
        out << ", style=\"filled,bold\", fillcolor=\"#ffe08a\", penwidth=2";
      else if (question(n).empty())
        out << ", shape=note, style=\"\"";
      out << node_marks(n.id, way) << "];\n";
      drawn.insert(n.id);
      for (const Arrow& a : arrows(node_edges(n))) pending.push_back({n.id, a});
    }
    out << "  }\n";
  }
  // A node of a section not drawn, to which a drawn one hands over, stands alone.
  for (const auto& [from, a] : pending)
    if (!is_shared(a.to) && !drawn.count(a.to)) {
      // Recorded at once, so a node that several arrows lead to is declared a single time.
      drawn.insert(a.to);
      // Null where an arrow names a node the tables do not have. It is still drawn, in red, so the
      // broken link shows on the map.
      const Node* target = knowledge.find(a.to);
      // clang 14 lets no lambda capture a structured binding
      const std::string_view prefix = section_prefix(a.to);
      const std::string title = [&]() -> std::string {
        for (const Section* s : knowledge.sections())
          if (s->prefix == prefix) return knowledge.section_title(s->prefix);
        // A prefix that matches no section has no title, and the label is then the id alone.
        return {};
      }();
      out << "  " << quoted(a.to) << " [label=" << quoted(a.to + (title.empty() ? "" : "\n(" + title + ")"))
          << ", style=dotted" << (target ? "" : ", color=red") << node_marks(a.to, way) << "];\n";
    }
  // Menu arrows to sections not chosen are left out. Graphviz would otherwise make an undeclared
  // node for each target, and a map of one section would show stubs for the others.
  for (const Arrow& a : arrows(menu_edges()))
    if (is_shared(a.to) || chosen(prefixes, a.to)) write_arrow(out, kMenu, a, way);
  for (const auto& [from, a] : pending) write_arrow(out, from, a, way);
  // These two are labelled with keys and not with answers, but their ids keep the from-to form
  // write_arrow uses.
  out << "  \"FINISH\" -> \"MENU\" [id=\"FINISH-MENU\", label=\"Enter\"];\n"
         "  \"FINISH\" -> \"EXIT\" [id=\"FINISH-EXIT\", label=\"Esc\"];\n"
         "}\n";
}

void write_paths(std::ostream& out, const Knowledge& knowledge, const std::vector<std::string>& given) {
  const std::vector<std::string> prefixes = in_menu_order(knowledge, given);
  std::vector<ConclusionPath> paths = conclusion_paths(knowledge);
  // Done before the width is measured, so a long way in a section not chosen does not widen the
  // column.
  std::erase_if(paths, [&](const ConclusionPath& p) { return !chosen(prefixes, p.node); });
  // An empty answer is Enter pressed alone: "3", "" and "1" are shown as "3, Enter, 1".
  auto typed = [](const ConclusionPath& p) {
    std::string s;
    for (const std::string& a : p.answers) s += (s.empty() ? "" : ", ") + (a.empty() ? std::string("Enter") : a);
    return s;
  };
  size_t width = 0;
  for (const ConclusionPath& p : paths) width = std::max(width, typed(p).size());
  out << "# Every conclusion of the tables and the shortest way to it: the answers typed from the\n"
         "# main menu on, each followed by Enter (\"Enter\" is Enter alone). Enter at the title\n"
         "# screen comes first.\n";
  for (const Section* s : knowledge.sections()) {
    if (std::find(prefixes.begin(), prefixes.end(), s->prefix) == prefixes.end()) continue;
    out << "\n## " << s->prefix << "  " << knowledge.section_title(s->prefix) << "\n";
    for (const ConclusionPath& p : paths) {
      if (section_prefix(p.node) != s->prefix) continue;
      std::string id = p.node, keys = typed(p);
      // resize would cut a longer id, so the target is never below the id's own size. The keys
      // below need no such guard, as width is the longest of them.
      id.resize(std::max<size_t>(id.size(), 6), ' ');
      keys.resize(width, ' ');
      out << id << keys << "  " << p.conclusion << "\n";
    }
  }
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const Knowledge& knowledge) {
  enum class Mode { Map, Paths, Check, Review } mode = Mode::Map;
  bool mode_given = false;
  std::vector<std::string> prefixes;
  const std::vector<std::string> known = all_prefixes(knowledge);
  // Handled before the loop, which would take the file name and the ID for section prefixes. It is
  // recognized as the first argument only.
  if (!args.empty() && args[0] == "--trace") return trace(args, out, err, knowledge);
  // Accepted alone, since it covers every question and takes no prefixes. Together with other
  // arguments it reaches the loop and is refused as an unknown option.
  if (args.size() == 1 && args[0] == "--meanings") {
    write_meanings(out, knowledge);
    return 0;
  }
  // Arguments are taken from left to right and the first that settles the matter returns, so
  // --help after an unknown option is not reached.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    }
    if (arg == "--version") {
      out << "glandiax-map " GLX_VERSION "\n";
      return 0;
    }
    if (arg == "--paths" || arg == "--check" || arg == "--review") {
      // Naming the same mode twice is refused as well.
      if (mode_given) {
        err << "glandiax-map: choose one of --paths, --check and --review\n";
        return 2;
      }
      mode_given = true;
      mode = arg == "--paths" ? Mode::Paths : arg == "--check" ? Mode::Check : Mode::Review;
      continue;
    }
    // A lone "-" is not treated as an option; it goes on to the prefix test and is reported as an
    // unknown section.
    if (arg.size() > 1 && arg[0] == '-') {
      err << "glandiax-map: unknown option '" << arg << "'\n" << "Try 'glandiax-map --help'.\n";
      return 2;
    }
    // Prefixes may be typed in lower case: "dm" is looked up as "DM", while the message below
    // shows the argument as typed. The lambda takes unsigned char because toupper is undefined for
    // negative values, which bytes above 127 can be in a plain char.
    std::string prefix = arg;
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (std::find(known.begin(), known.end(), prefix) == known.end()) {
      err << "glandiax-map: unknown section '" << arg << "'; the sections are";
      for (const std::string& p : known) err << ' ' << p;
      err << "\n";
      return 2;
    }
    prefixes.push_back(prefix);
  }
  // Prefixes may still be empty here. Each branch passes them on as they are, and empty means all
  // sections to each of them.
  switch (mode) {
    case Mode::Map:
      write_dot(out, knowledge, prefixes);
      return 0;
    case Mode::Paths:
      write_paths(out, knowledge, prefixes);
      return 0;
    case Mode::Check:
      return check(out, err, knowledge, prefixes);
    case Mode::Review:
      write_review_page(out, knowledge, only_sections(review_tables(knowledge), prefixes), prefixes);
      return 0;
  }
  return 0;
}

}  // namespace glx::map
