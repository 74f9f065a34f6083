#!/usr/bin/env bash
# Makes GLANDIAX's Debian package whole: builds the page (with Debian's emscripten), then
# the program with the page in it, and packs the .deb with CPack: the two programs, the
# page with both desktop entries, the site and its nginx recipe. The package is written to
# the build folder (GLX_BUILD_DIR, default build/; the page's in GLX_WEB_BUILD_DIR, default
# build-web/), and its path is the last line printed.
set -e
glx_top=$(cd "$(dirname "$0")/.." && pwd)
. "$glx_top/scripts/deps.sh"

glx_need_packages "${glx_program_packages[@]}" "${glx_web_packages[@]}"
web_dir=${GLX_WEB_BUILD_DIR:-$glx_top/build-web}
dir=${GLX_BUILD_DIR:-$glx_top/build}
glx_build_web "$web_dir"
# The package needs the programs alone, not the tests.
glx_build "$dir" -DCMAKE_BUILD_TYPE=Release -DGLX_TESTS=OFF -DGLX_WEB_SITE="$web_dir/site"
glx_say "making the package in $dir"
(cd "$dir" && cpack -G DEB)
ls "$dir"/glandiax_*.deb
