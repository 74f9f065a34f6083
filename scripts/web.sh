#!/usr/bin/env bash
# Builds GLANDIAX's page (the static site and the single-file glandiax.html) and serves it
# on http://127.0.0.1:8080/ with web/serve.py (Python's standard library, sending the
# page's Content-Security-Policy as a header); --build-only just builds.
set -e
glx_top=$(cd "$(dirname "$0")/.." && pwd)
. "$glx_top/scripts/deps.sh"

glx_need_packages "${glx_web_packages[@]}"
dir=${GLX_WEB_BUILD_DIR:-$glx_top/build-web}
glx_build_web "$dir"
site=$dir/site
glx_say "the site is in $site; the single file is $site/glandiax.html"
[ "${1:-}" = --build-only ] && exit 0
port=${GLX_WEB_PORT:-8080}
glx_say "serving the page; Ctrl+C stops"
exec /usr/bin/python3 "$glx_top/web/serve.py" "$site" "$port"
