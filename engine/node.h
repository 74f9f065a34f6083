// The node model of the knowledge tables: a node is its id, a screen script of banner,
// put, blank and ask operations, and one ending. Plain data, with helpers that let a table
// read like its node blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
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

// The tables as written: constant data (literals, small numbers, the scripts' and sections'
// arrays), no code run to build it. An op or an ending written this way is also an Op or an
// Ending wherever one is wanted.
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

// A section's table as the program holds it: one run of bytes the compiler packs from the
// table as written, with no pointer and no UTF-8 left in it. The prefix, the node count,
// then each node's id, its operation count and each operation (kind, row, column, count,
// text), its ending's kind, target count, targets and fallback; every id and text (CP866)
// after its length in a byte. One loop, unpack, reads it into the Section at first use.
namespace detail {
class Packer {
 public:
  explicit constexpr Packer(unsigned char* out) : out_(out) {}  // null: only counts
  constexpr std::size_t size() const { return n_; }

  constexpr void section(const SectionData& s) {
    word(s.prefix);
    byte(static_cast<int>(s.nodes.size()));
    for (const NodeData& node : s.nodes) {
      word(node.id);
      byte(static_cast<int>(node.script.size()));
      for (const OpData& op : node.script) {
        byte(static_cast<int>(op.kind));
        byte(op.row);
        byte(op.col);
        byte(op.count);
        const std::size_t length_at = n_++;
        const std::size_t length = to_cp866_at(op.text ? op.text : "", out_ ? out_ + n_ : nullptr);
        if (out_) out_[length_at] = small(static_cast<int>(length));
        n_ += length;
      }
      byte(static_cast<int>(node.ending.kind));
      byte(node.ending.count);
      for (std::size_t i = 0; i < node.ending.count; ++i) word(node.ending.targets[i]);
      word(node.ending.fallback);
    }
  }

 private:
  constexpr void byte(int b) {
    if (out_) out_[n_] = small(b);
    ++n_;
  }
  constexpr void word(const char* ascii) {  // an id, as written
    const std::string_view w = ascii ? ascii : "";
    byte(static_cast<int>(w.size()));
    for (char c : w) byte(static_cast<unsigned char>(c));
  }

  unsigned char* out_;
  std::size_t n_ = 0;
};
}  // namespace detail

constexpr std::size_t packed_size(const SectionData& table) {
  detail::Packer counting(nullptr);
  counting.section(table);
  return counting.size();
}
template <std::size_t N>
constexpr std::array<unsigned char, N> pack(const SectionData& table) {
  std::array<unsigned char, N> bytes{};
  detail::Packer(bytes.data()).section(table);
  return bytes;
}
Section unpack(std::span<const unsigned char> packed);

// A section's table as the program keeps it: packed by the compiler, unpacked at first use.
template <const SectionData& table>
const Section& section_of() {
  static constexpr auto packed = pack<packed_size(table)>(table);
  static const Section section = unpack(packed);
  return section;
}

}  // namespace glx
