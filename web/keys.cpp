// Key names to keys. A character counts when the name is one UTF-8 character: the editor
// itself decides which of them it echoes (32-126), so a Cyrillic letter reaches the
// engine as its CP866 code and is ignored there, as it is on the terminal.
#include "web/keys.h"

#include <cstdint>

#include "console/cp866.h"
#include "console/utf8.h"

namespace glx::web {
namespace {

struct Named {
  std::string_view name;
  Key key;
};

constexpr Named kNamed[] = {
    {"Enter", kEnterKey},        {"Backspace", kBackspaceKey}, {"Escape", kEscapeKey},
    {"ArrowLeft", kLeftKey},     {"F1", scan_key(kScanF1)},    {"F2", scan_key(kScanF2)},
    {"F3", scan_key(kScanF3)},   {"PageUp", scan_key(kScanPageUp)},
    {"PageDown", scan_key(kScanPageDown)}, {"ArrowUp", scan_key(kScanUp)},
    {"ArrowDown", scan_key(kScanDown)},
};

// The one code point of a name that is a single UTF-8 character, else nothing.
std::optional<char32_t> single_character(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const Utf8Char c = decode_utf8(s, 0);
  if (!c.whole || c.size != s.size()) return std::nullopt;
  return c.code;
}

}  // namespace

std::optional<Key> key_named(std::string_view name) {
  for (const Named& n : kNamed)
    if (n.name == name) return n.key;
  const std::optional<char32_t> u = single_character(name);
  if (!u || *u < 32 || *u == 127) return std::nullopt;
  const int code = unicode_to_cp866(*u);
  if (code < 0) return std::nullopt;
  return char_key(static_cast<uint8_t>(code));
}

}  // namespace glx::web
