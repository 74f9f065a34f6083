// A broken invariant: say where on standard error and abort. The terminal front end's
// fatal-signal handler gives the terminal back on the way out.
#include "console/invariant.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace glx {

void invariant_failed(const char* what, const char* file, int line) {
  // no printf: the page's module would link it for this message alone
  const std::string message = std::string("glandiax: internal error at ") + file + ":" +
                              std::to_string(line) + ": " + what + "\n";
  std::fputs(message.c_str(), stderr);
  std::abort();
}

}  // namespace glx
