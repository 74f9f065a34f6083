// parse_number: the number at the start of a typed answer line. It never fails.
#pragma once

#include <string_view>

namespace glx {

// Decimal with an optional exponent (E or D), or &H/&O/&Q/&B/& followed by digits read as
// a signed 16-bit pattern. Anything unreadable is 0; text after the number is ignored.
double parse_number(std::string_view line);

}  // namespace glx
