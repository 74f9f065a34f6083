// The too-small notice, in Russian and in English.
#include "terminal/notice.h"

#include "console/cp866.h"

namespace glx {

std::vector<std::string> notice_lines(int rows, int cols) {
  const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
  std::vector<std::string> lines;
  for (const std::string& utf8 : {
           std::string("Окно терминала слишком мало:"),
           std::string("нужно не меньше 80 x 25,"),
           "сейчас " + size + ".",
           std::string(),
           std::string("The terminal window is too small:"),
           std::string("GLANDIAX needs at least 80 x 25,"),
           "now " + size + ".",
       })
    lines.push_back(to_cp866(utf8));
  return lines;
}

}  // namespace glx
