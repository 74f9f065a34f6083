// The one policy for broken invariants: a call outside the stated ranges, or a table that
// names what does not exist, is a programming error. It is checked in every build and ends
// the program with a message, so that no build draws a wrong screen in silence.
#pragma once

namespace glx {

[[noreturn]] void invariant_failed(const char* what, const char* file, int line);

}  // namespace glx

#define GLX_INVARIANT(cond, what) \
  ((cond) ? static_cast<void>(0) : ::glx::invariant_failed(what, __FILE__, __LINE__))
