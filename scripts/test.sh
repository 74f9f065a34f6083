#!/usr/bin/env bash
# Builds GLANDIAX with its tests and runs the whole test suite.
set -e
glx_top=$(cd "$(dirname "$0")/.." && pwd)
. "$glx_top/scripts/deps.sh"

# What the tests need besides the program's packages; a new one goes on a line of its own.
glx_test_packages=(
  libvterm-dev   # the terminal emulator the end-to-end and renderer tests read the screen with
  libgtest-dev
  man-db         # the install test renders the manual pages to catch their markup errors
)

glx_need_packages "${glx_program_packages[@]}" "${glx_test_packages[@]}"
dir=${GLX_BUILD_DIR:-$glx_top/build-test}
glx_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${GLX_CMAKE_ARGS:-}
cd "$dir"
glx_say "running the tests"
ctest --output-on-failure -j "$(nproc)" ${GLX_CTEST_ARGS:-}
