// GLANDIAX: takes over the terminal, runs the consultations, hands the terminal back.
#include "console/run.h"
#include "engine/frame.h"

int main() {
  return glx::run_in_terminal("glandiax", [](glx::Console& console) { glx::start_run(console); });
}
