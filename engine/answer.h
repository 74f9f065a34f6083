// The answer rule: a typed line read as a number, held in single precision, and the
// dispatch that turns it into one of a question's targets.
#pragma once

#include <string_view>
#include <vector>

#include "engine/node.h"

namespace glx {

// A parsed answer held in single precision.
float to_single(double value);

// The typed line as the answer value: parse_number, then single precision.
float answer_value(std::string_view line);

// Round half to even; 1..n chooses a target, every other value (also one beyond the
// 16-bit range or not a number at all) the fallback.
const NodeId& dispatch(float answer, const std::vector<NodeId>& targets, const NodeId& fallback);

}  // namespace glx
