// The node model of the knowledge tables: a node is its id, a screen script of banner,
// put, blank and ask operations, and one ending. Plain data, with helpers that let a table
// read like its node blocks.
#pragma once

#include <string>
#include <vector>

#include "console/cp866.h"

namespace glx {

using NodeId = std::string;

// A screen text, written in the tables as UTF-8 and held as CP866 from table build on.
struct Text {
  Text() = default;
  Text(const char* utf8) : cp866(to_cp866(utf8)) {}  // NOLINT: tables write plain literals
  std::string cp866;
};

struct Op {
  enum class Kind { Banner, Put, Blank, Ask } kind;
  int row = 0;
  int col = 0;
  Text text;      // put: the text; ask: the prompt
  int count = 0;  // blank: the number of spaces
};

struct Ending {
  enum class Kind { Answers, Go, ContinueWith } kind;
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

inline Op banner() { return Op{Op::Kind::Banner, 0, 0, {}, 0}; }
inline Op put(int row, int col, const char* text) { return Op{Op::Kind::Put, row, col, text, 0}; }
inline Op blank(int row, int col, int count) { return Op{Op::Kind::Blank, row, col, {}, count}; }
inline Op ask(int row, int col, const char* prompt) { return Op{Op::Kind::Ask, row, col, prompt, 0}; }

inline Ending answers(std::vector<NodeId> targets, NodeId any_other) {
  return Ending{Ending::Kind::Answers, std::move(targets), std::move(any_other)};
}
inline Ending go(NodeId next) { return Ending{Ending::Kind::Go, {std::move(next)}, NodeId{}}; }
inline Ending continue_with(NodeId next) {
  return Ending{Ending::Kind::ContinueWith, {std::move(next)}, {}};
}

}  // namespace glx
