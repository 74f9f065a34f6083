// The keys of the page by their names (a KeyboardEvent's `key`, or the page API's names):
// the named keys the program knows, and a printable character as its CP866 code, as the
// terminal version takes a typed character. The tests' native twin keeps a table of its own.
#pragma once

#include <optional>
#include <string_view>

#include "console/key.h"

namespace glx::web {

// The key a name stands for, or nothing for a name the program has no key for (Tab,
// F5, a character outside CP866, a control character).
std::optional<Key> key_named(std::string_view name);

}  // namespace glx::web
