// The line the terminal shows under the centred grid in a window larger than it: the keys
// to help, back and the record, which the screens themselves have no room to name, and a
// record that could not be written. Beside the screens, never in them: every screen, tone
// and key stays the tables'.
#pragma once

#include "console/renderer.h"

namespace glx {

struct MarginNote {
  bool keys = false;  // name F1-F3
  int unwritten = 0;  // records not written to a file yet
  bool operator==(const MarginNote&) const = default;
};

// The note as a line of the margin, centred under the grid, for a terminal whose glyphs
// are `glyphs`: the keys' separator is a middle dot where its code set has one, else '|'.
MarginLine margin_line(const MarginNote& note, const Glyphs& glyphs);

}  // namespace glx
