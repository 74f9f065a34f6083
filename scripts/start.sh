#!/usr/bin/env bash
# Builds GLANDIAX (the first time, or after a change) and starts it in this terminal; any
# arguments go to the program (for example --quiet or --record FILE). When the build is
# current it starts at once, with one line of output.
set -e
glx_top=$(cd "$(dirname "$0")/.." && pwd)
. "$glx_top/scripts/deps.sh"
glx_need_packages "${glx_program_packages[@]}"
dir=$glx_top/build
if [ -f "$dir/CMakeCache.txt" ] && [ -x "$dir/glandiax" ]; then
  # Configured before: the build tool alone knows whether anything changed (it configures
  # again itself after a change to a CMakeLists.txt). Its output shows only when it did work.
  if ! out=$(cmake --build "$dir" -j "$(nproc)" 2>&1); then
    printf '%s\n' "$out" >&2
    glx_say "the build failed"
    exit 1
  fi
  if grep -q -E 'Building|Linking|Configuring' <<<"$out"; then printf '%s\n' "$out"; fi
else
  glx_build "$dir" -DCMAKE_BUILD_TYPE=Release -DGLX_TESTS=OFF
fi
glx_say "starting $dir/glandiax"
exec "$dir/glandiax" "$@"
