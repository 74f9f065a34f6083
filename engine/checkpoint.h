// Which of a consultation's states the engine keeps for going back one question. Going back
// puts back the nearest kept state at or before the question wanted and types the answers
// given since then again, so its cost is the distance to that state, not the walk's depth.
// The state at the first question and then one every kSpacing answers are taken as the walk
// passes them; the further a state lies behind the question the walk stands at, the fewer of
// its neighbours are kept: the nearest kSpacing * kPerLevel answers keep every one, and each
// stretch behind twice as long as the one before keeps every other one of what was left. So
// going back from the newest question replays fewer than kSpacing answers at any depth, the
// states kept grow with the logarithm of the depth (under 200 at a million answers), and
// going back further replays a thinned stretch once, keeping its states again as it goes.
#pragma once

#include <cstddef>

namespace glx {

struct CheckpointRule {
  static constexpr size_t kSpacing = 32;
  static constexpr size_t kPerLevel = 32;

  // Whether the state after `answers` answers is taken as the walk passes it.
  static constexpr bool taken(size_t answers) { return answers % kSpacing == 0; }

  // Whether a state taken after `answers` answers is still kept once the walk stands at
  // `newest` answers (newest >= answers). Once dropped, never kept again as newest grows.
  static constexpr bool kept(size_t answers, size_t newest) {
    size_t spacing = kSpacing;
    for (size_t reach = kSpacing * kPerLevel; newest - answers >= reach; reach *= 2) spacing *= 2;
    return answers % spacing == 0;
  }
};

}  // namespace glx
