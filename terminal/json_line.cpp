// A JSON reader that only checks (RFC 8259's grammar, nesting bounded) and keeps one thing:
// the top-level object's "resourceType".
#include "terminal/json_line.h"

#include <cctype>
#include <string>

namespace glx {
namespace {

// Deep enough for any resource the program writes (its items nest a few levels), shallow
// enough that a hostile line cannot exhaust the stack.
constexpr int kMaxDepth = 256;

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // The whole text is one object; `type` gets its "resourceType" when that is a string.
  bool object_alone(std::string& type) {
    space();
    if (!object(0, &type)) return false;
    space();
    return at_ == s_.size();
  }

 private:
  bool value(int depth) {
    if (at_ >= s_.size()) return false;
    switch (s_[at_]) {
      case '{': return object(depth, nullptr);
      case '[': return array(depth);
      case '"': return string(nullptr);
      case 't': return word("true");
      case 'f': return word("false");
      case 'n': return word("null");
      default: return number();
    }
  }

  bool object(int depth, std::string* type) {
    if (depth >= kMaxDepth || !take('{')) return false;
    space();
    if (take('}')) return true;
    for (;;) {
      std::string key;
      space();
      if (!string(&key)) return false;
      space();
      if (!take(':')) return false;
      space();
      if (type && key == "resourceType" && at_ < s_.size() && s_[at_] == '"') {
        if (!string(type)) return false;
      } else if (!value(depth + 1)) {
        return false;
      }
      space();
      if (take('}')) return true;
      if (!take(',')) return false;
    }
  }

  bool array(int depth) {
    if (depth >= kMaxDepth || !take('[')) return false;
    space();
    if (take(']')) return true;
    for (;;) {
      space();
      if (!value(depth + 1)) return false;
      space();
      if (take(']')) return true;
      if (!take(',')) return false;
    }
  }

  // A string; its characters kept in `out` (escapes other than \uXXXX as themselves) when
  // given, which is enough to compare it with an ASCII name.
  bool string(std::string* out) {
    if (!take('"')) return false;
    while (at_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') {
        if (out) out->push_back(static_cast<char>(c));
        continue;
      }
      if (at_ >= s_.size()) return false;
      const char e = s_[at_++];
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++at_)
          if (at_ >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[at_]))) return false;
        if (out) out->push_back('?');  // no name we look for has one
      } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
        if (out) out->push_back(e);
      } else {
        return false;
      }
    }
    return false;
  }

  bool number() {
    take('-');
    if (take('0')) {
    } else if (!digits()) {
      return false;
    }
    if (take('.') && !digits()) return false;
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    return true;
  }

  bool digits() {
    const size_t from = at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
    return at_ > from;
  }

  bool word(std::string_view w) {
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool take(char c) {
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r' || s_[at_] == '\n'))
      ++at_;
  }

  std::string_view s_;
  size_t at_ = 0;
};

}  // namespace

bool is_questionnaire_response_line(std::string_view line) {
  std::string type;
  return Reader(line).object_alone(type) && type == "QuestionnaireResponse";
}

}  // namespace glx
