// glandiax-map: the decision maps of the knowledge tables as Graphviz DOT, the index of
// the conclusions with the answers that reach them, the table check and its review notes.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "knowledge/knowledge.h"
#include "tools/map.h"

namespace {

// The whole output in one go, so that a failed write is seen with its own errno (a full
// disk, /dev/full) rather than guessed from a stream's state afterwards.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::ostringstream out;
  const int status = glx::map::run(args, out, std::cerr, glx::knowledge());
  errno = 0;
  if (!write_all(STDOUT_FILENO, out.str())) {
    const int error = errno;
    std::cerr << "glandiax-map: cannot write standard output"
              << (error ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    return 2;
  }
  return status;
}
