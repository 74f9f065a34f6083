// The too-small notice, in Russian and in English. Short lines: the window it is shown in
// may be narrow.
#include "terminal/notice.h"

#include "console/cp866.h"

namespace glx {

std::vector<std::string> notice_lines(int rows, int cols) {
  const std::string least = std::to_string(kLeastCols) + " x " + std::to_string(kLeastRows);
  const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
  std::vector<std::string> lines;
  for (const std::string& utf8 : {
           std::string("Окно терминала слишком мало:"),
           "нужно не меньше " + least + ",",
           "сейчас " + size + ".",
           std::string("Увеличьте окно;"),
           std::string("Ctrl+C - выход из программы."),
           std::string(),
           std::string("The terminal window is too small:"),
           "GLANDIAX needs at least " + least + ",",
           "now " + size + ".",
           std::string("Make the window bigger;"),
           std::string("Ctrl+C quits the program."),
       })
    lines.push_back(to_cp866(utf8));
  return lines;
}

}  // namespace glx
