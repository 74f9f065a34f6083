// The answer rule: single precision and the rounding of the dispatch.
#include "engine/answer.h"

#include <cmath>
#include <limits>

#include "engine/number.h"

namespace glx {

float to_single(double value) {
  // Rounded to the nearest representable value (3.4999999 becomes 3.5); beyond the range of
  // single precision (1E39) the value is an infinity, as the hardware conversion gives.
  if (std::fabs(value) > std::numeric_limits<float>::max())
    return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value > 0 ? 1 : -1));
  return static_cast<float>(value);
}

float answer_value(std::string_view line) { return to_single(parse_number(line)); }

const NodeId& dispatch(float answer, const std::vector<NodeId>& targets, const NodeId& fallback) {
  // nearbyint rounds in the default mode, to nearest with halves to the even neighbour
  const double k = std::nearbyint(static_cast<double>(answer));
  // The rounded answer lives in 16 bits; beyond them (and for infinity) only the fallback
  // can be meant.
  if (!(k >= -32768 && k <= 32767)) return fallback;
  const int n = static_cast<int>(k);
  if (n >= 1 && n <= static_cast<int>(targets.size())) return targets[n - 1];
  return fallback;
}

}  // namespace glx
