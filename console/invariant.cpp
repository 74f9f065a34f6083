// A broken invariant: say where on standard error and abort. The terminal front end's
// fatal-signal handler gives the terminal back on the way out.
#include "console/invariant.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace glx {

void invariant_failed(const char* what, const char* file, int line) {
  // one write, no stdio: the page's module would link printf and a stream for this alone
  const std::string message = std::string("glandiax: internal error at ") + file + ":" +
                              std::to_string(line) + ": " + what + "\n";
  [[maybe_unused]] const ssize_t written = ::write(2, message.data(), message.size());
  std::abort();
}

}  // namespace glx
