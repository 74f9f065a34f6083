// glandiax-map: the decision maps of the knowledge tables as Graphviz DOT, the index of
// the conclusions with the answers that reach them, and the table check.
#include <iostream>
#include <string>
#include <vector>

#include "knowledge/knowledge.h"
#include "tools/map.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = glx::map::run(args, std::cout, std::cerr, glx::knowledge());
  std::cout.flush();
  return std::cout ? status : 2;
}
