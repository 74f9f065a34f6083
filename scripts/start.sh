#!/usr/bin/env bash
# Builds GLANDIAX (the first time, or after a change) and starts it in this terminal; any
# arguments go to the program (for example --quiet or --record FILE).
set -e
glx_top=$(cd "$(dirname "$0")/.." && pwd)
. "$glx_top/scripts/deps.sh"
glx_need_packages "${glx_program_packages[@]}"
glx_build "$glx_top/build" -DCMAKE_BUILD_TYPE=Release -DGLX_TESTS=OFF
glx_say "starting $glx_top/build/glandiax"
exec "$glx_top/build/glandiax" "$@"
