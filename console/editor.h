// The answer-line editor of read_answer: prompt, "? ", echo by the character rule,
// Backspace, Left arrow and Escape, ended by Enter.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"

namespace glx {

inline constexpr size_t kAnswerMax = 255;

// Runs the editor on `screen`, taking keys from `next_key` (which blocks), and returns the
// typed line. The cursor is shown while typing and its visibility restored afterwards.
std::string edit_answer(Screen& screen, std::string_view prompt,
                        const std::function<Key()>& next_key);

}  // namespace glx
