// The tone length rule: ticks to 1/32 tick, rounded, never nothing.
#include "console/tones.h"

#include <cmath>

namespace glx {

ToneUnits tone_units(double ticks) {
  const auto units = static_cast<int64_t>(std::llround(ticks * 32));
  return ToneUnits(units < 1 ? 1 : units);
}

}  // namespace glx
