// Checks of the node tables themselves (targets exist, every node reachable, scripts well
// formed, texts fit their rows) and the shortest answer path to every conclusion. Used by
// the tests and by glandiax-map; the program itself never runs them.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace glx {

struct TableFault {
  NodeId node;
  std::string what;  // English, one line
};

std::vector<TableFault> check_tables(const Knowledge& knowledge);

struct ConclusionPath {
  NodeId node;                   // the conclusion node
  std::string conclusion;        // its line beginning with ЭТО (UTF-8, as written)
  std::vector<std::string> answers;  // lines typed at each question from the menu's on
};

// Every conclusion node, with the shortest sequence of answers (menu answer first) that
// reaches it after Enter at the title screen.
std::vector<ConclusionPath> conclusion_paths(const Knowledge& knowledge);

}  // namespace glx
