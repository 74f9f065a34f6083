#!/usr/bin/env bash
# Builds GLANDIAX with its tests and runs the whole test suite.
set -e
glx_top=$(cd "$(dirname "$0")/.." && pwd)
. "$glx_top/scripts/deps.sh"

# What the tests need besides the program's packages; a new one goes on a line of its own.
glx_test_packages=(
  libvterm-dev   # the terminal emulator the end-to-end and renderer tests read the screen with
  libgtest-dev
  libncurses-dev # the benchmark paints the same screens with ncurses to compare its bytes
  man-db         # the install test renders the manual pages to catch their markup errors
  chromium           # the page's browser test: headless Chromium through Selenium
  chromium-driver
  python3-selenium
  python3-fonttools  # the browser test reads the page's font
  python3-brotli
  poppler-utils      # the print test reads Chromium's PDF of the record (pdftotext, pdfinfo)
  desktop-file-utils # the package test validates the desktop entries
  lintian            # the package test checks the .deb
)

dir=${GLX_BUILD_DIR:-$glx_top/build-test}
# The sanitizer runs (GLX_SANITIZE set, as CI sets it) check the native code only: they
# skip the page's build and its browser test, which the plain run already covers.
if [ -n "${GLX_SANITIZE:-}" ]; then
  glx_need_packages "${glx_program_packages[@]}" "${glx_test_packages[@]}"
  glx_say "a sanitizer run ($GLX_SANITIZE): the page and its browser test are skipped"
  web_site=
else
  glx_need_packages "${glx_program_packages[@]}" "${glx_web_packages[@]}" "${glx_test_packages[@]}"
  web_dir=${GLX_WEB_BUILD_DIR:-$dir-web}
  glx_build_web "$web_dir"
  web_site=$web_dir/site
fi
glx_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLX_WEB_SITE="$web_site" ${GLX_CMAKE_ARGS:-}
cd "$dir"
glx_say "running the tests"
ctest --output-on-failure -j "$(nproc)" ${GLX_CTEST_ARGS:-}
