// The frame around the consultations: the title screen, MENU with its chime, the finish
// step, EXIT, and start_run, which ties them to the knowledge tables.
#pragma once

#include "console/console.h"
#include "engine/engine.h"

namespace glx {

// Registers MENU, FINISH and EXIT with the engine.
void add_frame_nodes(Engine& engine);
void draw_title_screen(Console& console);
// Title screen, then the run loop from FINISH until EXIT. A ProgramEnd thrown by the
// console passes through to the caller.
void start_run(Console& console);
void start_run(Console& console, const Knowledge& knowledge,
               std::function<void(const NodeId&)> trace = {});

}  // namespace glx
