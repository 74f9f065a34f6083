# Sourced by start.sh and test.sh: makes sure the Debian packages the build needs are present.
# As root it installs what is missing; as anyone else it prints the one apt-get line to run.
glx_packages="g++ cmake make pkg-config libasound2-dev libvterm-dev libgtest-dev libncurses-dev"

glx_need_packages() {
  local missing="" p
  for p in $glx_packages "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing="$missing $p"
    fi
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "glandiax: installing$missing" >&2
    apt-get update -qq >&2 || return 1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2 || return 1
  else
    echo "glandiax: these Debian packages are missing; install them with:" >&2
    echo "  sudo apt-get install$missing" >&2
    return 1
  fi
}

glx_build() {  # glx_build DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$glx_top" -B "$dir" "$@" >/dev/null || return 1
  cmake --build "$dir" -j "$(nproc)" -- --no-print-directory >/dev/null || {
    # build again serially so the first error is readable
    cmake --build "$dir" -j 1 2>&1 | tail -n 60 >&2
    return 1
  }
}
