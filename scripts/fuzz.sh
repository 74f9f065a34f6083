#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each for a bounded time
# from its committed corpus. A finding fails the run and prints its input hex-encoded, so
# that the log alone is enough to replay it. New inputs go to the build folder, never into
# the committed corpora. Inputs may grow to 512 bytes from the start (a walk of a hundred
# answers), not only as slowly as libFuzzer would let them.
#   GLX_FUZZ_SECONDS  each target's time (60)
#   GLX_FUZZ_TARGETS  which targets (all): keys answer program screen
#   GLX_BUILD_DIR     the build folder (build-fuzz)
set -e
glx_top=$(cd "$(dirname "$0")/.." && pwd)
. "$glx_top/scripts/deps.sh"

# What the fuzzers need besides the program's packages; a new one goes on a line of its own.
glx_fuzz_packages=(
  clang              # libFuzzer's compiler; the code is built with clang as well as g++
  libfuzzer-14-dev
  libclang-rt-14-dev # the fuzzer's and the sanitizers' runtime archives, which clang only recommends
  libvterm-dev       # the emulator the screen oracles read the renderer's bytes with
  libgtest-dev       # the test folders configure with it, though no test is built here
)

glx_need_packages "${glx_program_packages[@]}" "${glx_fuzz_packages[@]}"
dir=${GLX_BUILD_DIR:-$glx_top/build-fuzz}
seconds=${GLX_FUZZ_SECONDS:-60}
targets=${GLX_FUZZ_TARGETS:-keys answer program screen}

build_targets=""
for t in $targets; do build_targets+=" fuzz_$t"; done
GLX_BUILD_TARGETS="$build_targets" glx_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DGLX_FUZZ=ON

hex() { od -An -tx1 -v "$1" | tr -d ' \n'; echo; }

failed=0
for t in $targets; do
  work=$dir/fuzz-work/$t
  rm -rf "$work/findings"
  mkdir -p "$work/new" "$work/findings"
  glx_say "fuzzing $t for ${seconds}s"
  set +e
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -max_len=512 -len_control=0 \
    -artifact_prefix="$work/findings/" "$work/new" "$glx_top/tests/fuzz/corpus/$t" \
    </dev/null >"$work/log" 2>&1
  rc=$?
  set -e
  # The closing status line (executions, coverage, speed), the final statistics, and the
  # target's speed on a line of its own for the CI log.
  grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$work/log" | tail -1
  grep -E '^stat::' "$work/log" || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
  glx_say "fuzz_$t: ${speed:-?} executions per second (${runs:-?} in ${seconds}s)"
  if [ $rc -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
    failed=1
    glx_say "fuzz_$t found a fault (exit $rc):"
    grep -v -E '^#[0-9]+' "$work/log" | tail -60
    for f in "$work/findings"/*; do
      [ -e "$f" ] || continue
      echo "input $(basename "$f"), hex: $(hex "$f")"
    done
  fi
done
[ $failed -eq 0 ] && glx_say "every fuzz target ran clean" || { glx_say "fuzzing found faults"; exit 1; }
