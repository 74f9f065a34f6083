// The node model of the knowledge tables: a node is its id, a screen script of banner,
// put, blank and ask operations, and one ending. Plain data, with helpers that let a table
// read like its node blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/cp866.h"
#include "console/invariant.h"

namespace glx {

using NodeId = std::string;

// A screen text, written in the tables as UTF-8 and held as CP866 from table build on.
struct Text {
  Text() = default;
  Text(const char* utf8) : cp866(to_cp866(utf8)) {}  // NOLINT: tables write plain literals
  std::string cp866;
};

// Texts a table writes as one list of literals: the list is constant data, made CP866 by
// one loop when the table is built.
struct TextList : std::vector<Text> {
  TextList() = default;
  TextList(std::initializer_list<const char*> utf8);  // NOLINT: tables write plain lists
};

struct Op {
  enum class Kind : unsigned char { Banner, Put, Blank, Ask } kind;
  int row = 0;
  int col = 0;
  Text text;      // put: the text; ask: the prompt
  int count = 0;  // blank: the number of spaces
};

struct Ending {
  enum class Kind : unsigned char { Answers, Go, ContinueWith } kind;
  std::vector<NodeId> targets;  // answers: targets 1..n; go, continue with: the one next node
  NodeId fallback;              // answers: where every other answer goes
};

struct Node {
  NodeId id;
  std::vector<Op> script;
  Ending ending;
};

struct Section {
  std::string prefix;
  std::vector<Node> nodes;
};

// The tables as written: constant data the compiler lays out as it stands (literals, small
// numbers, the scripts' and sections' arrays), no code run to build it. A section becomes
// the Section above at its first use, its texts turned to CP866 then.
struct OpData {
  Op::Kind kind;
  std::uint8_t row;
  std::uint8_t col;
  std::uint8_t count;
  const char* text;  // UTF-8; none for a banner or a blank

  operator Op() const;  // NOLINT: a table's op is an op wherever one is written
};

// The most answers a question lists (six in the tables).
inline constexpr std::size_t kMostAnswers = 6;

struct EndingData {
  Ending::Kind kind;
  std::uint8_t count;  // the targets given
  std::array<const char*, kMostAnswers> targets;
  const char* fallback;  // answers: where every other answer goes

  operator Ending() const;  // NOLINT: likewise
};

struct NodeData {
  const char* id;
  std::initializer_list<OpData> script;
  EndingData ending;
};

struct SectionData {
  const char* prefix;
  std::initializer_list<NodeData> nodes;

  operator Section() const;  // NOLINT: a section's table becomes its section
};

namespace detail {
// A coordinate or a count as a table holds it; one outside a byte's range would wrap in
// silence, so it stops the build of the table (a constant one will not compile).
constexpr std::uint8_t small(int n) {
  GLX_INVARIANT(n >= 0 && n <= 255, "a table's coordinate or count out of range");
  return static_cast<std::uint8_t>(n);
}
}  // namespace detail

constexpr OpData banner() { return {Op::Kind::Banner, 0, 0, 0, nullptr}; }
constexpr OpData put(int row, int col, const char* text) {
  return {Op::Kind::Put, detail::small(row), detail::small(col), 0, text};
}
constexpr OpData blank(int row, int col, int count) {
  return {Op::Kind::Blank, detail::small(row), detail::small(col), detail::small(count), nullptr};
}
constexpr OpData ask(int row, int col, const char* prompt) {
  return {Op::Kind::Ask, detail::small(row), detail::small(col), 0, prompt};
}

template <std::size_t N>
constexpr EndingData answers(const char* const (&targets)[N], const char* any_other) {
  static_assert(N <= kMostAnswers, "more answers than kMostAnswers");
  EndingData e{Ending::Kind::Answers, static_cast<std::uint8_t>(N), {}, any_other};
  for (std::size_t i = 0; i < N; ++i) e.targets[i] = targets[i];
  return e;
}
constexpr EndingData go(const char* next) { return {Ending::Kind::Go, 1, {next}, nullptr}; }
constexpr EndingData continue_with(const char* next) {
  return {Ending::Kind::ContinueWith, 1, {next}, nullptr};
}

}  // namespace glx
