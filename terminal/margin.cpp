// The margin line's texts and colours: the keys in grey, a record not written in yellow,
// both on the margin's black.
#include "terminal/margin.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/cp866.h"

namespace glx {
namespace {

constexpr Colours kKeys{7, 0};
constexpr Colours kWarning{14, 0};

}  // namespace

MarginLine margin_line(const MarginNote& note, const Glyphs& glyphs) {
  MarginLine line = blank_margin();
  // A code set without the dot shows '?' in its place (terminal/encoding.cpp).
  const std::string dot = to_cp866("·");
  const std::string sep = glyphs[static_cast<uint8_t>(dot[0])] == "?" ? " | " : " " + dot + " ";
  struct Part {
    std::string cp866;
    Colours colours;
  };
  std::vector<Part> parts;
  if (note.keys)
    parts.push_back({to_cp866("F1 справка") + sep + to_cp866("F2 назад") + sep + to_cp866("F3 протокол"), kKeys});
  if (note.unwritten > 0) {
    if (!parts.empty()) parts.push_back({"   ", kKeys});
    parts.push_back({to_cp866("Запись не сохранена: F3"), kWarning});
  }
  size_t length = 0;
  for (const Part& p : parts) length += p.cp866.size();
  size_t at = (line.size() - std::min(length, line.size())) / 2;
  for (const Part& p : parts)
    for (char c : p.cp866)
      if (at < line.size()) line[at++] = Cell{static_cast<uint8_t>(c), p.colours};
  return line;
}

}  // namespace glx
