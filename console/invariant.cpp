// A broken invariant: say where on standard error and abort. The terminal front end's
// fatal-signal handler gives the terminal back on the way out.
#include "console/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace glx {

void invariant_failed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "glandiax: internal error at %s:%d: %s\n", file, line, what);
  std::abort();
}

}  // namespace glx
