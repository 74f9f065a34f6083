# Sourced by start.sh and test.sh: makes sure the Debian packages a script needs are
# present, and builds. As root it installs what is missing with apt-get; as anyone else it
# prints the one apt-get line to run as root.

# What the program itself needs to build. test.sh keeps its own list of what the tests
# need besides.
glx_program_packages=(
  g++
  cmake
  ninja-build
  pkg-config
  libasound2-dev
)

# What the page's build needs: Debian's emscripten, and Python for the single-file page.
glx_web_packages=(
  emscripten
  cmake
  ninja-build
  python3
  esbuild    # bundles and minifies the page script's ES modules (web/page/*.js) into page.js
  node-acorn # emscripten's JavaScript optimizer, which a build for size (-Oz) runs, parses with it
)

glx_say() { echo "glandiax: $*" >&2; }

glx_need_packages() {  # glx_need_packages PACKAGE...
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    glx_say "installing ${missing[*]}"
    apt-get update -q || return 1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
  else
    glx_say "these Debian packages are missing: ${missing[*]}"
    glx_say "install them as root with:"
    echo "  apt-get install ${missing[*]}" >&2
    return 1
  fi
}

# Ninja for a new build folder (it rebuilds after a change about twice as fast as make); a
# folder configured before keeps the generator it was made with.
glx_generator() {  # glx_generator DIR: the -G option a configure of DIR takes, or none
  [ -f "$1/CMakeCache.txt" ] || echo "-GNinja"
}

glx_build() {  # glx_build DIR [cmake options...]; GLX_BUILD_TARGETS: only these targets
  local dir=$1; shift
  local targets=()
  [ -n "${GLX_BUILD_TARGETS:-}" ] && targets=(--target ${GLX_BUILD_TARGETS})
  glx_say "configuring in $dir"
  cmake -S "$glx_top" -B "$dir" $(glx_generator "$dir") "$@" || return 1
  glx_say "building in $dir"
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}" || {
    glx_say "the build failed; building again one file at a time, so that the first error stands last"
    cmake --build "$dir" -j 1 "${targets[@]}"
    return 1
  }
}

glx_build_web() {  # glx_build_web DIR: the page's static site, written to DIR/site
  local dir=$1
  # A node that is not Debian's does not search Debian's node modules, and emscripten's
  # link needs them (acorn, for its JavaScript optimizer).
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  # Emscripten writes its cache as it builds; where Debian's is not ours to write, a cache
  # of the build's own.
  if [ ! -w /usr/share/emscripten/cache ]; then export EM_CACHE=$dir/em-cache; fi
  glx_say "configuring the page in $dir"
  emcmake cmake -S "$glx_top" -B "$dir" $(glx_generator "$dir") -DCMAKE_BUILD_TYPE=MinSizeRel || return 1
  glx_say "building the page in $dir"
  cmake --build "$dir" --target site -j "$(nproc)"
}
