// A build step, not a program users run: prints the knowledge tables' stamp, so that the
// build compiles it into every program that writes records (the terminal and the page).
#include <cstdio>

#include "knowledge/knowledge.h"

int main() {
  using namespace glx;
  const std::string stamp = tables_stamp(menu_sections(), banner_titles(), frame_table());
  std::printf("%s\n", stamp.c_str());
}
