// The life of a console program on a real terminal: take the terminal over, wire keys,
// tones and screen to a Console, run the body, and give the terminal back on every way out.
#pragma once

#include <functional>
#include <string_view>

#include "console/console.h"

namespace glx {

// Exit status: 0 for a normal end or the break key, 1 when the input ended (a hang-up),
// 2 when standard input or output is not a terminal (with a message on standard error).
int run_in_terminal(std::string_view program, const std::function<void(Console&)>& body);

}  // namespace glx
