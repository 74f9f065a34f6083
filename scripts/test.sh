#!/usr/bin/env bash
# Builds GLANDIAX with its tests and runs the whole test suite.
set -e
glx_top=$(cd "$(dirname "$0")/.." && pwd)
. "$glx_top/scripts/deps.sh"
glx_need_packages
dir=${GLX_BUILD_DIR:-$glx_top/build-test}
glx_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${GLX_CMAKE_ARGS:-}
cd "$dir"
ctest --output-on-failure -j "$(nproc)" ${GLX_CTEST_ARGS:-}
