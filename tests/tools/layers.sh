#!/bin/sh
# The folders are layers: console/ includes only itself and no thread, termios, iconv or
# ALSA header; engine/ only console/ and itself, and no thread primitives; knowledge/ only
# engine/ and itself; tools/ and web/ only the core and themselves (web/ its build stamp);
# nothing but main.cpp and the tests includes terminal/. The map tool and the engine's own
# tests are not linked with ALSA or threads (their link lines, as the
# build wrote them, name neither). Usage: layers.sh SOURCE_DIR BUILD_DIR TARGET:DIR...
# (DIR the target's folder in the build, where make's generator writes its link line;
# Ninja's gives it with `ninja -t commands`).
top=$1; build=$2; shift 2
fail=0
complain() { echo "layers: $*" >&2; fail=1; }

includes() {  # includes DIR: every quoted include of the folder's files
  grep -ho '#include "[^"]*"' "$top/$1"/*.h "$top/$1"/*.cpp 2>/dev/null | sed 's/#include "\(.*\)"/\1/'
}
only() {  # only DIR ALLOWED...: every quoted include of DIR lies in one of ALLOWED
  dir=$1; shift
  for inc in $(includes "$dir"); do
    ok=0
    for allowed in "$@"; do case $inc in "$allowed"/* | "$allowed") ok=1 ;; esac; done
    [ $ok -eq 1 ] || complain "$dir/ includes $inc"
  done
}
only console console
only engine console engine
only knowledge engine knowledge
# the companion tools and the page's entry sit over the core: never the terminal's
only tools console engine knowledge tools
only web console engine knowledge web core_stamp.h
grep -lE '#include <(thread|mutex|condition_variable|termios.h|iconv.h|alsa/[^>]*|unistd.h|pthread.h)>' \
  "$top"/console/*.h "$top"/console/*.cpp "$top"/engine/*.h "$top"/engine/*.cpp 2>/dev/null |
  while read -r f; do echo "layers: $f includes a thread, terminal or sound header" >&2; echo x; done |
  grep -q x && fail=1
for f in $(grep -rl '#include "terminal/' "$top" --include='*.h' --include='*.cpp' | grep -v "^$top/terminal/\|^$top/tests/\|^$top/main.cpp$\|^$top/build"); do
  complain "$f includes terminal/"
done
link_line() {  # link_line TARGET DIR: the command that links TARGET
  if [ -f "$build/$2/CMakeFiles/$1.dir/link.txt" ]; then
    cat "$build/$2/CMakeFiles/$1.dir/link.txt"
  elif [ -f "$build/build.ninja" ]; then
    ninja -C "$build" -t commands "$1" | tail -n 1
  fi
}
for target in "$@"; do
  line=$(link_line "${target%%:*}" "${target#*:}")
  case $line in
    *" -o "*) ;;
    *) complain "no link line found for ${target%%:*}"; continue ;;
  esac
  echo "$line" | grep -qE 'asound|-pthread|libpthread' && complain "${target%%:*} links ALSA or threads"
done
exit $fail
