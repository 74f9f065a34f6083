// Tracing a record: just enough JSON to read the program's own QuestionnaireResponse lines
// (the question items' nodes, the answer each took), then the tables walked from each
// question along the answer's arrow and the arrows that follow without a question
// (engine/way.h).
#include "tools/trace.h"

#include <map>
#include <memory>
#include <vector>

#include "tools/check.h"

namespace glx::map {
namespace {

// One value of the parsed tree. A fresh one is Null with everything empty, and both lookups answer
// a miss with such a value, so a chain like r["identifier"]["value"].text gives an empty string
// where a step is absent and callers need no test at each level.
struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  std::string text;  // a string's value, a number's digits
  std::vector<Json> items;
  std::map<std::string, Json> members;
  // Read-only, unlike the map's own operator[]: a missing key is not added. The shared empty value
  // is static, so the reference returned stays valid.
  const Json& operator[](const std::string& key) const {
    static const Json none;
    auto it = members.find(key);
    return it == members.end() ? none : it->second;
  }
  const Json& operator[](size_t i) const {
    static const Json none;
    return i < items.size() ? items[i] : none;
  }
};

// Recursive descent over one text with a single position, i_, which moves only forward. After a
// false return the position and the partly filled output are of no use, and the caller drops the
// line.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}
  bool parse(Json& out) {
    if (!value(out, 0)) return false;
    space();
    // Anything but white space after the value makes the parse fail, so a line must hold exactly
    // one value.
    return i_ == s_.size();
  }

 private:
  void space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
  }
  // Moves the position only on a match, so value can try one word after another from the same
  // place.
  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  // Takes the values four hex digits can give, up to 0xFFFF, hence three bytes at most. For
  // example 0x42D becomes 0xD0 (0xC0 | 0x10) and 0xAD (0x80 | 0x2D).
  static void utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  bool string(std::string& out) {
    // Also what refuses an object key that does not begin with a quote. On success the position is
    // left just past the closing quote.
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    for (++i_; i_ < s_.size(); ++i_) {
      const char c = s_[i_];
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c != '\\') {
        out += c;
        continue;
      }
      if (++i_ >= s_.size()) return false;
      switch (s_[i_]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          // The position is on the 'u', and the last of the four digits must still lie within the
          // text.
          if (i_ + 4 >= s_.size()) return false;
          unsigned cp = 0;
          for (int k = 1; k <= 4; ++k) {
            const char h = s_[i_ + k];
            // Lower case letters stand above upper case ones and those above the digits, so
            // testing from the top picks the right base: 'd' gives 13, '4' gives 4.
            cp = cp * 16 + static_cast<unsigned>(h >= 'a' ? h - 'a' + 10 : h >= 'A' ? h - 'A' + 10 : h - '0');
          }
          // Stops on the last digit; the loop's own step then moves past it.
          i_ += 4;
          utf8(out, cp);
          break;
        }
        // Covers the escaped quote, backslash and slash, which stand for themselves.
        default: out += s_[i_];
      }
    }
    return false;
  }
  bool value(Json& out, int depth) {
    // Bounds the recursion, so deeply nested input is refused before it can exhaust the stack. The
    // outermost value has depth 0.
    if (depth > 64) return false;
    space();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '{') {
      out.kind = Json::Kind::Object;
      ++i_;
      space();
      // The empty object needs its own exit, because the loop below demands a key first.
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
      for (;;) {
        space();
        std::string key;
        if (!string(key)) return false;
        space();
        if (i_ >= s_.size() || s_[i_++] != ':') return false;
        if (!value(out.members[key], depth + 1)) return false;
        space();
        if (i_ < s_.size() && s_[i_] == ',') { ++i_; continue; }
        return i_ < s_.size() && s_[i_++] == '}';
      }
    }
    if (c == '[') {
      out.kind = Json::Kind::Array;
      ++i_;
      space();
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
      for (;;) {
        // The element is added first and parsed in place. Deeper calls add to its own items and
        // not to this vector, so the reference stays valid.
        out.items.emplace_back();
        if (!value(out.items.back(), depth + 1)) return false;
        space();
        if (i_ < s_.size() && s_[i_] == ',') { ++i_; continue; }
        return i_ < s_.size() && s_[i_++] == ']';
      }
    }
    if (c == '"') {
      out.kind = Json::Kind::String;
      return string(out.text);
    }
    if (literal("true") || literal("false")) return out.kind = Json::Kind::Bool, true;
    // Kind is left as it is, since Null is what a new value starts with.
    if (literal("null")) return true;
    out.kind = Json::Kind::Number;
    // Collects the characters a number may have, without converting them or checking their order.
    // If there are none, the character begins no JSON value and the parse fails.
    while (i_ < s_.size() && std::string_view("+-.eE0123456789").find(s_[i_]) != std::string_view::npos)
      out.text += s_[i_++];
    return !out.text.empty();
  }

  // A view and not a copy: the text must outlive the parser.
  std::string_view s_;
  size_t i_ = 0;
};

// A question item's node, by its linkId.
std::map<std::string, NodeId> asked_nodes(const Json& questionnaire) {
  std::map<std::string, NodeId> out;
  // Reads the top level of items. One without a code still gets an entry, with an empty node id.
  for (const Json& item : questionnaire["item"].items)
    out[item["linkId"].text] = item["code"][0]["code"].text;
  return out;
}

// Where the tables lead from `node` by the answer coded `code` ("default", or a number).
const NodeId* answer_target(const Node& node, const std::string& code) {
  const Ending& e = node.ending;
  // A node that takes no answers has no target for any code.
  if (e.kind != Ending::Kind::Answers) return nullptr;
  if (code == "default") return &e.fallback;
  const size_t n = code.empty() ? 0 : std::stoul(code);
  // Codes count from 1: with five targets "5" gives targets[4], while "6" and an empty code, read
  // as 0, give null. The pointer is into the node's own ending, so it is good as long as the node
  // is.
  return n >= 1 && n <= e.targets.size() ? &e.targets[n - 1] : nullptr;
}

}  // namespace

// Chooses the record, pairs its questions with their answers, then checks each pair against the
// tables. On failure error is set and way is left untouched.
bool trace_record(std::string_view ndjson, std::string_view id, const Knowledge& knowledge,
                  WayTaken& way, std::string& error) {
  Json chosen;
  bool found = false;
  size_t line_no = 0;
  for (size_t start = 0; start < ndjson.size();) {
    size_t end = ndjson.find('\n', start);
    if (end == std::string_view::npos) end = ndjson.size();
    const std::string_view line = ndjson.substr(start, end - start);
    start = end + 1;
    ++line_no;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    Json r;
    // Lines that do not parse and resources of other types are passed over without an error, so a
    // file may mix them with records.
    if (!Parser(line).parse(r) || r["resourceType"].text != "QuestionnaireResponse") continue;
    // An empty id matches every record, so the last in the file wins. A given one may be either
    // the resource's id or its identifier's value.
    if (id.empty() || r["id"].text == id || r["identifier"]["value"].text == id) {
      chosen = std::move(r);
      found = true;  // the newest version: the last line of it
    }
  }
  if (!found) {
    error = id.empty() ? "no consultation record in the file"
                       : "no consultation record " + std::string(id) + " in the file";
    return false;
  }
  // The questionnaire travels inside the record as its first contained resource. Without it the
  // map is empty, no item matches, and the record counts as having no question answered.
  const std::map<std::string, NodeId> nodes = asked_nodes(chosen["contained"][0]);
  std::vector<std::pair<NodeId, std::string>> steps;  // node, answer code
  for (const Json& item : chosen["item"].items) {
    const auto it = nodes.find(item["linkId"].text);
    const Json& coding = item["answer"][0]["valueCoding"];
    if (it == nodes.end() || coding.kind != Json::Kind::Object) continue;  // a conclusion
    steps.emplace_back(it->second, coding["code"].text);
  }
  if (steps.empty()) {
    error = "the record has no question answered";
    return false;
  }
  std::vector<WayStep> way_steps;
  for (const auto& [asked, code] : steps) {
    const Node* node = knowledge.find(asked);
    // A record written with other tables may name a node or an answer that these lack. Tracing
    // stops there, as a way with a step left out would be misleading.
    if (!node) {
      error = "the record names node " + asked + ", which these tables do not have";
      return false;
    }
    const NodeId* to = answer_target(*node, code);
    if (!to) {
      error = "answer " + code + " at " + node->id + " is none these tables take";
      return false;
    }
    // Each step runs from the question to the direct target of its answer; way_of works out the
    // whole way from these.
    way_steps.push_back({node->id, *to});
  }
  way = way_of(knowledge, way_steps);
  return true;
}

}  // namespace glx::map
