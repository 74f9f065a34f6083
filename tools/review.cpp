// The review notes: found on the graph of the node tables, written as check notes and as
// the review page. Nothing here judges the medicine; it points at where to look.
#include "tools/review.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "tools/check.h"

namespace glx {
namespace {

bool is_question(const Node& n) { return n.ending.kind == Ending::Kind::Answers; }

// A node's ways out, one for each target in the order the targets first appear.
std::vector<Way> ways(const Node& n) {
  std::vector<Way> out;
  for (const Edge& e : node_edges(n)) {
    auto it = std::find_if(out.begin(), out.end(), [&](const Way& w) { return w.to == e.to; });
    if (it == out.end()) it = out.insert(out.end(), Way{n.id, {}, false, e.to});
    if (e.kind == Edge::Kind::Answer) it->answers.push_back(e.answer);
    if (e.kind == Edge::Kind::Fallback) it->other = true;
  }
  return out;
}

std::vector<const Node*> table_order(const Knowledge& k) {
  std::vector<const Node*> out;
  for (const Section* s : k.sections())
    for (const Node& n : s->nodes) out.push_back(&n);
  return out;
}

// The strongly connected parts of the tables with every conclusion taken out (Tarjan's
// algorithm): within one part every node leads round to every other without passing a
// conclusion, the menu or the finish step.
std::vector<Loop> loops(const Knowledge& k) {
  const std::vector<const Node*> nodes = table_order(k);
  std::map<NodeId, size_t> order;
  for (size_t i = 0; i < nodes.size(); ++i) order[nodes[i]->id] = i;
  auto inside = [&](const NodeId& id) {
    const Node* n = is_shared(id) ? nullptr : k.find(id);
    return n && !conclusion_op(*n);
  };
  std::map<NodeId, int> index, low;
  std::vector<NodeId> stack;
  std::set<NodeId> on_stack;
  std::vector<std::vector<NodeId>> parts;
  int counter = 0;
  std::function<void(const Node&)> visit = [&](const Node& n) {
    index[n.id] = low[n.id] = counter++;
    stack.push_back(n.id);
    on_stack.insert(n.id);
    for (const Way& w : ways(n)) {
      if (!inside(w.to)) continue;
      if (!index.count(w.to)) {
        visit(*k.find(w.to));
        low[n.id] = std::min(low[n.id], low[w.to]);
      } else if (on_stack.count(w.to)) {
        low[n.id] = std::min(low[n.id], index[w.to]);
      }
    }
    if (low[n.id] != index[n.id]) return;
    std::vector<NodeId> part;
    NodeId id;
    do {
      id = stack.back();
      stack.pop_back();
      on_stack.erase(id);
      part.push_back(id);
    } while (id != n.id);
    parts.push_back(std::move(part));
  };
  for (const Node* n : nodes)
    if (inside(n->id) && !index.count(n->id)) visit(*n);

  std::vector<Loop> out;
  for (std::vector<NodeId>& part : parts) {
    std::sort(part.begin(), part.end(), [&](const NodeId& a, const NodeId& b) { return order[a] < order[b]; });
    const std::set<NodeId> members(part.begin(), part.end());
    Loop loop{part, {}};
    for (const NodeId& id : part)
      for (const Way& w : ways(*k.find(id)))
        if (members.count(w.to)) loop.steps.push_back(w);
    if (!loop.steps.empty()) out.push_back(std::move(loop));  // a lone node without a way to itself is no loop
  }
  std::sort(out.begin(), out.end(),
            [&](const Loop& a, const Loop& b) { return order[a.nodes.front()] < order[b.nodes.front()]; });
  return out;
}

std::string numbers(const std::vector<int>& answers) {
  std::string s;
  for (int a : answers) s += (s.empty() ? "" : ", ") + std::to_string(a);
  return s;
}

// "1, 2, Enter/иное", or nothing for a way without a question.
std::string taken_by(const Way& w) {
  std::string s = numbers(w.answers);
  if (w.other) s += (s.empty() ? "" : ", ") + std::string(kOtherAnswers);
  return s;
}

std::string step_text(const Way& w) {
  const std::string by = taken_by(w);
  return w.from + (by.empty() ? "" : " " + by) + " -> " + w.to;
}

std::string answers_text(const std::vector<int>& answers) {
  return (answers.size() == 1 ? "answer " : "answers ") + numbers(answers);
}

// A table text on the page: Markdown's own characters taken literally.
std::string md(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    if (std::string_view("\\`*_[]<>#|").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// A node as the page names it: its id and its question, or what it shows first.
std::string node_with_text(const Node& n) {
  std::string text = question_text(n);
  if (!text.empty() && text.find('1') == std::string::npos) {
    std::string choices;
    for (const std::string& line : listed_choices(n)) choices += (choices.empty() ? "" : " / ") + line;
    if (!choices.empty()) text = choices + " / " + text;
  }
  if (text.empty()) {
    const Op* c = conclusion_op(n);
    for (const Op& op : n.script)
      if (!c && op.kind == Op::Kind::Put && !trim(op.text.cp866).empty()) {
        c = &op;
        break;
      }
    text = c ? cp866_to_utf8(trim(c->text.cp866)) : std::string{};
  }
  return "**" + n.id + "**" + (text.empty() ? "" : " «" + md(text) + "»");
}

}  // namespace

std::string question_text(const Node& node) {
  const Op* ask = nullptr;
  for (const Op& op : node.script)
    if (op.kind == Op::Kind::Ask) ask = &op;
  if (!ask) return {};
  std::string text;
  for (const Op& op : node.script)
    if ((op.kind == Op::Kind::Put && op.row >= 21) || &op == ask) {
      const std::string_view t = trim(op.text.cp866);
      if (t.empty()) continue;
      if (!text.empty()) text += ' ';
      text += t;
    }
  return cp866_to_utf8(text);
}

std::vector<std::string> listed_choices(const Node& node) {
  std::vector<std::string> lines;
  std::string heading;
  for (const Op& op : node.script) {
    if (op.kind != Op::Kind::Put || op.row >= 21) continue;
    const std::string_view t = trim(op.text.cp866);
    if (t.empty()) continue;
    if (t.front() >= '1' && t.front() <= '9')
      lines.push_back(cp866_to_utf8(t));
    else if (lines.empty())
      heading = cp866_to_utf8(t);  // the last line above the list: a heading on row 6, else the header
  }
  if (!heading.empty()) lines.insert(lines.begin(), heading);
  return lines;
}

Review review_tables(const Knowledge& knowledge) {
  Review r;
  r.loops = loops(knowledge);
  for (const Node* n : table_order(knowledge)) {
    const Ending& e = n->ending;
    if (is_question(*n)) {
      const int count = static_cast<int>(e.targets.size());
      MenuReturn back{n->id, {}, false};
      for (int a = 1; a <= count; ++a)
        if (e.targets[a - 1] == kMenu && (a < count || a <= 2)) {
          back.answers.push_back(a);
          back.last |= a == count;
        }
      if (!back.answers.empty()) r.menu_returns.push_back(std::move(back));
      if (!e.targets.empty() && e.fallback != e.targets.front()) {
        const auto same = std::find(e.targets.begin(), e.targets.end(), e.fallback);
        r.enter_ways.push_back({n->id, e.fallback, e.targets.front(),
                                same == e.targets.end() ? 0 : static_cast<int>(same - e.targets.begin()) + 1});
      }
    } else if (e.targets.size() == 1 && e.targets.front() == kFinish && !conclusion_op(*n)) {
      r.bare_finishes.push_back(n->id);
    }
  }
  r.meaning_gaps = meaning_gaps(knowledge);
  return r;
}

Review only_sections(Review r, const std::vector<std::string>& prefixes) {
  if (prefixes.empty()) return r;
  auto away = [&](const NodeId& id) {
    return std::find(prefixes.begin(), prefixes.end(), section_prefix(id)) == prefixes.end();
  };
  std::erase_if(r.loops, [&](const Loop& l) { return away(l.nodes.front()); });
  std::erase_if(r.menu_returns, [&](const MenuReturn& m) { return away(m.node); });
  std::erase_if(r.enter_ways, [&](const EnterWay& w) { return away(w.node); });
  std::erase_if(r.bare_finishes, away);
  std::erase_if(r.meaning_gaps, [&](const MeaningGap& g) { return away(g.node); });
  return r;
}

void write_review_notes(std::ostream& out, const Review& r) {
  for (const Loop& l : r.loops) {
    out << l.nodes.front() << ": note: no conclusion on the way round";
    for (const NodeId& id : l.nodes) out << ' ' << id;
    out << ":";
    for (size_t i = 0; i < l.steps.size(); ++i) out << (i ? "; " : " ") << step_text(l.steps[i]);
    out << "\n";
  }
  for (const MenuReturn& m : r.menu_returns)
    out << m.node << ": note: " << answers_text(m.answers) << " return"
        << (m.answers.size() == 1 ? "s" : "") << " to the menu with no conclusion"
        << (m.last ? " (the question's last answer)" : "") << "\n";
  for (const EnterWay& w : r.enter_ways) {
    out << w.node << ": note: " << kOtherAnswers << " leads to " << w.enter;
    if (w.same_as) out << " as answer " << w.same_as << " does";
    out << ", answer 1 to " << w.answer1 << "\n";
  }
  for (const NodeId& id : r.bare_finishes)
    out << id << ": note: goes to the finish step and draws no conclusion\n";
  for (const MeaningGap& g : r.meaning_gaps)
    out << g.node << ": note: answer " << g.answer << " leads to " << g.to
        << " and its screen gives it no meaning ("
        << (g.named ? "it names answers 1-" + std::to_string(g.named) + " only" : "it names no answer")
        << ")\n";
}

void write_review_page(std::ostream& out, const Knowledge& knowledge, const Review& r,
                       const std::vector<std::string>& prefixes) {
  auto node = [&](const NodeId& id) -> const Node& { return *knowledge.find(id); };

  out << "# The knowledge tables: notes for a specialist's review\n\n"
         "Written by `glandiax-map --review` from the node tables "
         "(`cmake --build build --target maps`); the tests fail while this page differs from "
         "what the tables give. `glandiax-map --check` prints the same notes one line each.\n\n"
         "None of these is a fault of the tables, and the program keeps them as the knowledge "
         "base gives them. They are the ways through the consultations that a specialist "
         "should look at: whether each is meant.\n\n"
         "A question is answered with a number and Enter. \"" << kOtherAnswers << "\" stands for Enter "
         "alone and every number the question does not list; they take the question's default "
         "way. MENU is the main menu, FINISH the finish step after a conclusion.\n";

  out << "\n## Questions that come round again with no conclusion\n\n"
         "The answers below lead from a question back to itself, or round a loop of questions, "
         "without passing a conclusion, so a consultation can go round as long as the same "
         "answers are given.\n";
  if (r.loops.empty()) out << "\nNone.\n";
  for (const Loop& l : r.loops) {
    out << "\n### ";
    for (size_t i = 0; i < l.nodes.size(); ++i) out << (i ? ", " : "") << l.nodes[i];
    out << " (" << knowledge.section_title(section_prefix(l.nodes.front())) << ")\n\n";
    for (const NodeId& id : l.nodes) {
      out << "- " << node_with_text(node(id)) << "\n";
      for (const Way& w : l.steps)
        if (w.from == id) {
          const std::string by = taken_by(w);
          out << "  - " << (by.empty() ? "runs on" : by) << " → " << w.to << "\n";
        }
    }
  }

  out << "\n## Answers that return to the menu with no conclusion\n\n";
  // the questions whose last answer returns to the menu, by that answer's number
  std::map<int, std::vector<NodeId>> last_back;
  size_t questions = 0, backs = 0;
  for (const Section* s : knowledge.sections()) {
    if (!prefixes.empty() && std::find(prefixes.begin(), prefixes.end(), s->prefix) == prefixes.end()) continue;
    for (const Node& n : s->nodes) {
      if (!is_question(n)) continue;
      ++questions;
      if (!n.ending.targets.empty() && n.ending.targets.back() == kMenu) {
        ++backs;
        last_back[static_cast<int>(n.ending.targets.size())].push_back(n.id);
      }
    }
  }
  size_t most = 0;
  for (const auto& [answer, ids] : last_back) most = std::max(most, ids.size());
  out << (backs == questions ? "At every one of the " + std::to_string(questions)
                             : "At " + std::to_string(backs) + " of the " + std::to_string(questions))
      << " questions the last answer returns to the main menu, most often unannounced:";
  bool first = true;
  for (const auto& [answer, ids] : last_back) {
    out << (first ? " " : ", ") << "answer " << answer << " at " << ids.size();
    if (ids.size() < most) {  // the few that differ from the usual, by name
      out << " (";
      for (size_t i = 0; i < ids.size(); ++i) out << (i ? ", " : "") << ids[i];
      out << ")";
    }
    first = false;
  }
  out << ". Below are the other answers that return to the menu, and any answer 1 or 2 that "
         "does (those two are offered as choices at every question):\n\n";
  if (r.menu_returns.empty()) out << "None.\n";
  for (const MenuReturn& m : r.menu_returns)
    out << "- " << node_with_text(node(m.node)) << ": " << answers_text(m.answers)
        << (m.last ? " (the question's last answer)" : "") << " → MENU\n";

  out << "\n## Questions where Enter does not take answer 1's way\n\n"
         "At most questions Enter goes where answer 1 goes. At these it goes elsewhere:\n\n";
  if (r.enter_ways.empty()) out << "None.\n";
  for (const EnterWay& w : r.enter_ways) {
    out << "- " << node_with_text(node(w.node)) << "\n  - " << kOtherAnswers << " → " << w.enter;
    if (w.same_as) out << " (as answer " << w.same_as << ")";
    const Node& to = node(w.enter);
    if (conclusion_op(to)) out << ", the conclusion «" << md(conclusion_text(to)) << "»";
    out << "\n  - 1 → " << w.answer1 << "\n";
  }

  out << "\n## Finish steps with no conclusion\n\n"
         "These nodes lead to the finish step (\"ESC - ВЫХОД В DOS  ENTER - ВЫХОД В МЕНЮ "
         "GLANDIAX\") without drawing a conclusion; each is shown with the lines it writes.\n";
  if (r.bare_finishes.empty()) out << "\nNone.\n";
  for (const NodeId& id : r.bare_finishes) {
    out << "\n- **" << id << "**\n\n  ```\n";
    for (const Op& op : node(id).script)
      if (op.kind == Op::Kind::Put && !trim(op.text.cp866).empty())
        out << "  " << cp866_to_utf8(trim(op.text.cp866)) << "\n";
    out << "  ```\n";
  }

  out << "\n## Answers whose screen gives them no meaning\n\n"
         "The record says what each answer meant, in the words its question's screen gives it: "
         "the answers the question names (\"1-да,2-нет\"), or the numbered lines of a list "
         "question; an answer that returns to the menu is recorded as such. These answers lead "
         "on, yet their screen names them nowhere, so the record can give only their number:\n\n";
  if (r.meaning_gaps.empty()) out << "None: every answer of every question gets a meaning.\n";
  for (const MeaningGap& g : r.meaning_gaps)
    out << "- " << node_with_text(node(g.node)) << ": answer " << g.answer << " → " << g.to
        << (g.named ? " (the screen names answers 1–" + std::to_string(g.named) + " only)"
                    : " (the screen names no answer)")
        << "\n";
}

}  // namespace glx
