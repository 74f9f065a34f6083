// glandiax-map run in process: its DOT read back and held against the tables, the
// conclusion index, the check's exit status, the command line's errors, and the committed
// maps in docs/maps compared with what the tables give now.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/check.h"
#include "knowledge/knowledge.h"
#include "tools/map.h"
#include "tools/review.h"
#include "tests/support/driver.h"
#include "tests/support/temp_dir.h"

namespace glx::test {
namespace {

struct Result {
  int status;
  std::string out, err;
};

Result run_map(const std::vector<std::string>& args, const Knowledge& k = knowledge()) {
  std::ostringstream out, err;
  const int status = map::run(args, out, err, k);
  return {status, out.str(), err.str()};
}

// Just enough of DOT to read what write_dot writes: node and edge statements with
// attribute lists, quoted ids, subgraph blocks, graph-wide attribute lines.
struct Dot {
  std::map<std::string, std::map<std::string, std::string>> nodes;
  std::map<std::pair<std::string, std::string>, std::map<std::string, std::string>> edges;
  std::map<std::string, int> node_statements;
  int edge_statements = 0;
  std::map<std::string, std::string> cluster_of;
};

class DotReader {
 public:
  explicit DotReader(std::string text) : s_(std::move(text)) {}

  Dot read() {
    expect_word("digraph");
    word();
    expect('{');
    body("");
    return std::move(dot_);
  }

 private:
  void skip() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  void expect(char c) {
    skip();
    ASSERT_LT(i_, s_.size());
    ASSERT_EQ(s_[i_], c) << "at " << s_.substr(i_, 40);
    ++i_;
  }
  bool at(char c) {
    skip();
    return i_ < s_.size() && s_[i_] == c;
  }
  void expect_word(const std::string& w) { ASSERT_EQ(word(), w); }
  // An id: a quoted string with its escapes undone, or a bare word.
  std::string word() {
    skip();
    std::string out;
    if (i_ < s_.size() && s_[i_] == '"') {
      for (++i_; i_ < s_.size() && s_[i_] != '"'; ++i_) {
        if (s_[i_] == '\\' && i_ + 1 < s_.size()) {
          ++i_;
          out += s_[i_] == 'n' ? '\n' : s_[i_];
        } else {
          out += s_[i_];
        }
      }
      ++i_;
      return out;
    }
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' ||
                              s_[i_] == '.' || s_[i_] == '#'))
      out += s_[i_++];
    return out;
  }
  std::map<std::string, std::string> attributes() {
    std::map<std::string, std::string> a;
    if (!at('[')) return a;
    expect('[');
    while (!at(']')) {
      const std::string key = word();
      if (key.empty()) {
        ADD_FAILURE() << "unreadable attributes at " << s_.substr(i_, 40);
        return a;
      }
      expect('=');
      a[key] = word();
      if (at(',')) expect(',');
    }
    expect(']');
    return a;
  }
  void body(const std::string& cluster) {
    while (!at('}')) {
      const std::string first = word();
      if (first.empty()) {
        ADD_FAILURE() << "unreadable DOT at " << s_.substr(i_, 40);
        return;
      }
      if (first == "subgraph") {
        const std::string name = word();
        expect('{');
        body(name);
        continue;
      }
      if (at('=')) {  // a graph attribute: label=...;
        expect('=');
        word();
        if (at(';')) expect(';');
        continue;
      }
      if (first == "graph" || first == "node" || first == "edge") {
        attributes();
        expect(';');
        continue;
      }
      skip();
      if (s_.compare(i_, 2, "->") == 0) {
        i_ += 2;
        const std::string to = word();
        dot_.edges[{first, to}] = attributes();
        ++dot_.edge_statements;
      } else {
        dot_.nodes[first] = attributes();
        ++dot_.node_statements[first];
        if (!cluster.empty()) dot_.cluster_of[first] = cluster;
      }
      expect(';');
    }
    expect('}');
  }

  std::string s_;
  size_t i_ = 0;
  Dot dot_;
};

Dot read_dot(const std::string& text) {
  Dot dot = DotReader(text).read();
  return dot;
}

std::set<std::string> split_label(const std::string& label) {
  std::set<std::string> parts;
  std::istringstream in(label);
  for (std::string part; std::getline(in, part, ',');) parts.insert(part.substr(part.find_first_not_of(' ')));
  return parts;
}

TEST(MapDot, EveryNodeOnceInItsSectionsClusterAndEveryEdgeWithItsAnswers) {
  const Result r = run_map({});
  ASSERT_EQ(r.status, 0) << r.err;
  const Dot dot = read_dot(r.out);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  size_t expected_edges = 0;
  for (const Section* s : knowledge().sections())
    for (const Node& n : s->nodes) {
      EXPECT_EQ(dot.node_statements.count(n.id) ? dot.node_statements.at(n.id) : 0, 1) << n.id;
      EXPECT_EQ(dot.cluster_of.count(n.id) ? dot.cluster_of.at(n.id) : "", "cluster_" + s->prefix);
      std::set<std::string> targets;
      for (const Edge& e : node_edges(n)) {
        targets.insert(e.to);
        auto it = dot.edges.find({n.id, e.to});
        ASSERT_NE(it, dot.edges.end()) << n.id << " -> " << e.to;
        const auto& attrs = it->second;
        switch (e.kind) {
          case Edge::Kind::Answer:
            EXPECT_TRUE(split_label(attrs.at("label")).count(std::to_string(e.answer))) << n.id << " " << e.answer;
            break;
          case Edge::Kind::Fallback:
            EXPECT_TRUE(split_label(attrs.at("label")).count("Enter/иное")) << n.id;
            break;
          case Edge::Kind::Go:
          case Edge::Kind::ContinueWith:
            EXPECT_EQ(attrs.count("label"), 0u) << n.id;
            EXPECT_EQ(attrs.at("style"), "dashed") << n.id;
            EXPECT_EQ(attrs.count("arrowhead"), e.kind == Edge::Kind::ContinueWith ? 1u : 0u) << n.id;
            break;
        }
      }
      expected_edges += targets.size();
    }
  // one arrow for each target: the menu's nine, and FINISH's two ways out
  EXPECT_EQ(dot.edge_statements, static_cast<int>(expected_edges) + 9 + 2);
  for (const char* shared : {"MENU", "FINISH", "EXIT"}) {
    EXPECT_EQ(dot.node_statements.at(shared), 1) << shared;
    EXPECT_EQ(dot.cluster_of.count(shared), 0u) << shared;
  }
  // every node and arrow by a stable id of its own: the node's, the two nodes' joined
  for (const auto& [id, attrs] : dot.nodes) EXPECT_EQ(attrs.count("id") ? attrs.at("id") : "", id);
  for (const auto& [ends, attrs] : dot.edges)
    EXPECT_EQ(attrs.count("id") ? attrs.at("id") : "", ends.first + "-" + ends.second);
  EXPECT_EQ(dot.edges.at({"MENU", "DM1"}).at("label"), "1, Enter/иное");
  EXPECT_EQ(dot.edges.at({"MENU", "EXIT"}).at("label"), "8");
  EXPECT_EQ(dot.edges.at({"IC1", "OB1"}).at("label"), "3");
  EXPECT_EQ(dot.edges.at({"IC1", "DM1"}).at("label"), "4");
}

TEST(MapDot, LabelsShowTheQuestionTheConclusionOrTheFirstLine) {
  const Dot dot = read_dot(run_map({"CO", "TH", "DM"}).out);
  auto flat = [&](const std::string& id) {
    std::string l = dot.nodes.at(id).at("label");
    std::replace(l.begin(), l.end(), '\n', ' ');
    return l;
  };
  EXPECT_EQ(flat("CO1"), "CO1 Уровень сахара крови ?(1-повышен, 2-понижен,ENTER)");
  EXPECT_EQ(flat("CO3"), "CO3 ЭТО ДИАБЕТИЧЕСКАЯ (кетоацидотическая) КОМА");
  EXPECT_EQ(dot.nodes.at("CO3").at("style"), "filled,bold");
  // a question on two rows: the put on row 22, then the prompt on row 23
  EXPECT_EQ(flat("DM2"),
            "DM2 Изменения ТТГ или периодич. повыш. сахара крови без признаков сахарного диабета "
            "надо ?(1-да,2-нет,ENTER)");
  // a question that names no answers: the list on the screen names them, under its
  // heading, or under the findings header where there is no heading
  EXPECT_EQ(flat("DM19"),
            "DM19 Уровень сахара крови 1 - Повышен постоянно 2 - Повышен периодически "
            "3 - Нормальный Нажмите соотв. цифру и введите ENTER");
  EXPECT_EQ(flat("TH12"),
            "TH12 (синусовая тахикардия) 1- Кратковременная преходящая 2- Сравнительно "
            "постоянная Нажмите соотв. цифру и введите ENTER");
  EXPECT_EQ(flat("DM1"), "DM1 У кого следует активно искать сахарный диабет");
  EXPECT_EQ(dot.nodes.at("DM1").at("shape"), "note");
}

TEST(MapDot, ASubsetDrawsTheNodesItHandsOverToOutsideAnyCluster) {
  const Dot dot = read_dot(run_map({"ic"}).out);
  EXPECT_EQ(dot.cluster_of.at("IC1"), "cluster_IC");
  for (const char* foreign : {"OB1", "DM1"}) {
    EXPECT_EQ(dot.node_statements.at(foreign), 1) << foreign;
    EXPECT_EQ(dot.cluster_of.count(foreign), 0u) << foreign;
  }
  EXPECT_EQ(dot.nodes.count("OB2"), 0u);
  EXPECT_EQ(dot.edges.count({"MENU", "DM1"}), 0u);  // DM is not drawn: only IC1 leads there
  EXPECT_EQ(dot.edges.at({"MENU", "IC1"}).at("label"), "5");
}

TEST(MapDot, EscapesQuotesBackslashesAndNewLines) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"say \"да\"", "say \\\"да\\\""},
      {"a\\b", "a\\\\b"},
      {"\\\"", "\\\\\\\""},
      {"two\nrows", "two\\nrows"},
  };
  for (const auto& c : cases) EXPECT_EQ(map::dot_escape(c.in), c.out) << c.in;
}

TEST(MapDot, ATextWithQuotesAndABackslashReadsBackWhole) {
  const Section dm{"DM",
                   {{"DM1", {banner(), put(12, 1, "ЭТО \"ТО\" \\ НЕ ТО")}, go("FINISH")}}};
  const Knowledge k({&dm}, banner_titles(), frame_table());
  const Dot dot = read_dot(run_map({"DM"}, k).out);
  EXPECT_EQ(dot.nodes.at("DM1").at("label"), "DM1\nЭТО \"ТО\" \\ НЕ ТО");
}

TEST(MapPaths, ListsEveryConclusionWithItsAnswers) {
  const Result r = run_map({"--paths"});
  ASSERT_EQ(r.status, 0);
  for (const ConclusionPath& p : conclusion_paths(knowledge())) {
    std::string keys;
    for (const std::string& a : p.answers) keys += (keys.empty() ? "" : ", ") + (a.empty() ? "Enter" : a);
    const std::string line_start = "\n" + p.node + " ";
    const size_t at = r.out.find(line_start);
    ASSERT_NE(at, std::string::npos) << p.node;
    const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
    EXPECT_NE(line.find(" " + keys + " "), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("  " + p.conclusion)) << line;
  }
  EXPECT_NE(r.out.find("\nCO3   7, 1, 1 "), std::string::npos);
  const Result co = run_map({"--paths", "CO"});
  EXPECT_EQ(co.out.find("\nDM"), std::string::npos);
  EXPECT_NE(co.out.find("\nCO9 "), std::string::npos);
}

TEST(MapCommandLine, ExitStatusAndMessages) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;  // a part of standard output
    const char* err;  // a part of standard error
  } cases[] = {
      {{"--check"}, 0, ", no faults, ", ""},
      {{"--check", "CO"}, 0, "glandiax-map: 1 section, ", ""},
      {{"--review", "AD"}, 0, "### AD1 (", ""},
      {{"--version"}, 0, "glandiax-map 1.1.0\n", ""},
      {{"--help"}, 0, "Usage: glandiax-map", ""},
      {{"--bogus"}, 2, "", "unknown option '--bogus'"},
      {{"-x", "CO"}, 2, "", "unknown option '-x'"},
      {{"XY"}, 2, "", "unknown section 'XY'; the sections are DM TH OB AD IC CL CO"},
      {{"--paths", "ZZ"}, 2, "", "unknown section 'ZZ'"},
      {{"--paths", "--check"}, 2, "", "choose one"},
      {{"--check", "--review"}, 2, "", "choose one"},
  };
  for (const auto& c : cases) {
    const Result r = run_map(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.front();
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args.front() << ": " << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args.front() << ": " << r.err;
    if (c.status == 2) {
      EXPECT_EQ(r.out, "") << c.args.front();
    }
  }
}

TEST(MapCommandLine, CheckReportsEveryFaultWithItsNodeAndFails) {
  Section dm{"DM",
             {{"DM1", {banner(), ask(22, 70, "Слишком длинный")}, answers({"DM2", "DM7"}, "DM2")},
              {"DM2", {put(12, 1, "ЭТО ВСЁ")}, go("FINISH")},
              {"DM3", {put(12, 1, "ЭТО НИЧЕЙ")}, go("FINISH")}}};
  const Knowledge k({&dm}, banner_titles(), frame_table());
  const Result r = run_map({"--check"}, k);
  EXPECT_EQ(r.status, 1);
  for (const char* line : {"DM1: ask at 22,70 runs to column 86\n", "DM1: answer 2 leads to missing node DM7\n",
                           "DM3: not reachable from MENU\n", "MENU: menu answer leads to missing node CO1\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
  EXPECT_NE(r.err.find("faults in the tables"), std::string::npos);
  EXPECT_EQ(r.out.find("no faults"), std::string::npos);
}

// On success: the notes on the chosen sections, one line each, then one line that counts
// what was checked.
TEST(MapCommandLine, CheckSummarisesTheTablesAfterTheirNotes) {
  const struct {
    std::vector<std::string> prefixes;
  } cases[] = {{{}}, {{"CO"}}, {{"ad", "DM"}}};
  for (const auto& c : cases) {
    std::vector<std::string> args{"--check"};
    args.insert(args.end(), c.prefixes.begin(), c.prefixes.end());
    const Result r = run_map(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());

    std::vector<std::string> prefixes;
    for (std::string p : c.prefixes) {
      for (char& ch : p) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      prefixes.push_back(p);
    }
    size_t sections = 0, nodes = 0, conclusions = 0;
    for (const Section* s : knowledge().sections()) {
      if (!prefixes.empty() && std::find(prefixes.begin(), prefixes.end(), s->prefix) == prefixes.end()) continue;
      ++sections;
      nodes += s->nodes.size();
      for (const Node& n : s->nodes) conclusions += conclusion_op(n) ? 1 : 0;
    }
    const Review review = only_sections(review_tables(knowledge()), prefixes);
    const size_t notes = review.loops.size() + review.menu_returns.size() + review.enter_ways.size() +
                         review.bare_finishes.size();
    auto plural = [](size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); };
    EXPECT_EQ(lines.back(), "glandiax-map: " + plural(sections, "section") + ", " + plural(nodes, "node") +
                                ", " + plural(conclusions, "conclusion") + ", no faults, " +
                                plural(notes, "note") + " for review");
    ASSERT_EQ(lines.size(), notes + 1) << r.out;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      const std::string id = lines[i].substr(0, lines[i].find(':'));
      EXPECT_TRUE(lines[i].starts_with(id + ": note: ")) << lines[i];
      EXPECT_TRUE(prefixes.empty() || std::count(prefixes.begin(), prefixes.end(), section_prefix(id))) << lines[i];
    }
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// `cmake --build . --target maps` writes these, docs/REVIEW.md and docs/MEANINGS.md; a change
// to the tables, or to how the record reads a screen's answers, without it fails here.
TEST(CommittedMaps, MatchTheTablesAsTheyAreNow) {
  const std::string dir = GLX_SOURCE_DIR "/docs/maps/";
  const std::pair<const char*, const char*> maps[] = {
      {"DM", "diabetes"}, {"TH", "thyroid"}, {"OB", "obesity"}, {"AD", "addison"},
      {"IC", "cushing"},  {"CL", "climacteric"}, {"CO", "comas"}};
  for (const auto& [prefix, name] : maps)
    EXPECT_TRUE(run_map({prefix}).out == read_file(dir + name + ".dot"))
        << "docs/maps/" << name << ".dot is out of date: rebuild the maps target";
  EXPECT_TRUE(run_map({"--paths"}).out == read_file(dir + "conclusions.txt"))
      << "docs/maps/conclusions.txt is out of date: rebuild the maps target";
  EXPECT_TRUE(run_map({"--review"}).out == read_file(GLX_SOURCE_DIR "/docs/REVIEW.md"))
      << "docs/REVIEW.md is out of date: rebuild the maps target";
  EXPECT_TRUE(run_map({"--meanings"}).out == read_file(GLX_SOURCE_DIR "/docs/MEANINGS.md"))
      << "docs/MEANINGS.md is out of date: rebuild the maps target";
}

}  // namespace
}  // namespace glx::test

namespace glx::test {
namespace {

// The classes a traced map gives its nodes and arrows.
std::string class_of(const std::map<std::string, std::string>& attrs) {
  return attrs.count("class") ? attrs.at("class") : "";
}

// A consultation's structured copy traced on its section's map: the nodes and arrows drawn
// apart are exactly the ones the engine ran through, from the section's first question to
// where the consultation ended, for every conclusion of the tables (left for the menu where
// it asks on); the newest version of a record is the one traced.
TEST(MapTrace, EveryConclusionWalkDrawsTheWayTheEngineTook) {
  TempDir dir("trace");
  ASSERT_TRUE(dir.made());
  for (const ConclusionPath& p : conclusion_paths(knowledge())) {
    SCOPED_TRACE(p.node);
    Driver s;
    s.run_program("\r" + p.answers.front() + "\r");
    const size_t from = s.visited().size() - 1;  // the section's first node
    for (size_t i = 1; i < p.answers.size(); ++i) s.feed(typed(p.answers[i] + "\r"));
    if (s.engine().waits() != Engine::Waits::kFinishKey)
      s.feed(typed(std::to_string(knowledge().find(s.engine().current())->ending.targets.size()) + "\r"));
    ASSERT_EQ(s.engine().record_log().entries().size(), 1u);
    const std::vector<NodeId> ran(s.visited().begin() + static_cast<long>(from), s.visited().end());
    std::set<std::string> nodes(ran.begin(), ran.end());
    std::set<std::pair<std::string, std::string>> arrows;
    for (size_t i = 1; i < ran.size(); ++i) arrows.insert({ran[i - 1], ran[i]});
    const std::string file = dir / "record.ndjson";
    std::ofstream(file) << "{\"resourceType\":\"Patient\"}\n" << s.engine().record_log().fhir();
    const Result r = run_map({"--trace", file});
    ASSERT_EQ(r.status, 0) << r.err;
    const Dot dot = read_dot(r.out);
    std::set<std::string> drawn_nodes;
    std::set<std::pair<std::string, std::string>> drawn_arrows;
    std::string at;
    for (const auto& [id, attrs] : dot.nodes) {
      if (class_of(attrs).starts_with("way")) drawn_nodes.insert(id);
      if (class_of(attrs) == "way at") at += id;
    }
    for (const auto& [ends, attrs] : dot.edges)
      if (class_of(attrs) == "way") drawn_arrows.insert(ends);
    EXPECT_EQ(drawn_nodes, nodes);
    EXPECT_EQ(drawn_arrows, arrows);
    EXPECT_EQ(at, s.engine().waits() == Engine::Waits::kFinishKey ? p.node : ran[ran.size() - 2]);
  }
}

TEST(MapTrace, ARecordChosenByIdentityAndTheErrorsSaid) {
  TempDir dir("trace-id");
  ASSERT_TRUE(dir.made());
  Driver s;
  s.engine().record_log().set_run_id("abc");
  s.run_program("\r7\r2\r\r7\r1\r1\r");  // CO9, then CO3
  const std::string file = dir / "records.ndjson";
  std::ofstream(file) << s.engine().record_log().fhir() << "not json\n";
  const auto way_at = [](const Result& r) {
    for (const auto& [id, attrs] : read_dot(r.out).nodes)
      if (class_of(attrs) == "way at") return id;
    return std::string();
  };
  EXPECT_EQ(way_at(run_map({"--trace", file})), "CO3") << "the newest by default";
  EXPECT_EQ(way_at(run_map({"--trace", file, "abc-1"})), "CO9");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"--trace", file, "abc-7"}, 1, "no consultation record abc-7 in the file"},
      {{"--trace", dir / "none"}, 2, "cannot read"},
      {{"--trace"}, 2, "--trace takes a file"},
  };
  for (const Case& c : cases) {
    const Result r = run_map(c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace glx::test
