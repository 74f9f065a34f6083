#!/usr/bin/env bash
# Builds GLANDIAX (the first time, or after a change) and starts it in this terminal.
set -e
glx_top=$(cd "$(dirname "$0")/.." && pwd)
. "$glx_top/scripts/deps.sh"
glx_need_packages
glx_build "$glx_top/build" -DCMAKE_BUILD_TYPE=Release -DGLX_TESTS=OFF
exec "$glx_top/build/glandiax"
