#!/usr/bin/env bash
# Checks that every folder only uses the folders below it, then builds Keltrane
# and runs every test: the normal build, then an ASan/UBSan build
# (clang) with each fuzz target run for about a minute, then a
# ThreadSanitizer build for the threaded parts (tests labelled "tsan").
# Installs missing Debian packages first and starts the services tests need.
#   KELTRANE_QUICK=1   only the normal build and its tests
#   FUZZ_SECONDS=N     fuzzing time of each fuzz target (default 60)
#   FUZZ_SEED=N        libFuzzer seed (default 1, repeatable; 0 picks one)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# Each phase's time, printed at the end (also when a phase fails).
phase_names=()
phase_seconds=()
phase_name=""
phase_start=$(date +%s)
phase() {
  local now
  now=$(date +%s)
  if [ -n "$phase_name" ]; then
    phase_names+=("$phase_name")
    phase_seconds+=($((now - phase_start)))
  fi
  phase_name=$1
  phase_start=$now
  [ -n "$1" ] && echo "== $1"
  return 0
}
print_phases() {
  phase ""
  echo "== phase times"
  local i total=0
  for i in "${!phase_names[@]}"; do
    printf '%6d s  %s\n' "${phase_seconds[$i]}" "${phase_names[$i]}"
    total=$((total + phase_seconds[i]))
  done
  printf '%6d s  in all\n' "$total"
  if command -v ccache >/dev/null 2>&1; then
    echo "== compiler cache"
    ccache --show-stats 2>/dev/null | grep -Ei "hit|miss|cache size" || true
  fi
}

phase "dependencies"
scripts/deps.sh
# The compiler cache serves every build below, in this clone or any other: paths under the checkout are hashed
# relative to it, and the build folder's path is left out. Its statistics count this run only.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
ccache --zero-stats >/dev/null 2>&1 || true
# shellcheck source=services.sh
source scripts/services.sh
trap 'print_phases; _keltrane_stop_services' EXIT
phase "services"
# The tests choose their session themselves: an X11 one on Xvfb unless a test
# points WAYLAND_DISPLAY at the headless compositor below.
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
start_xvfb
jobs=$(nproc)
# Window tests mostly wait for the X server and the program: they run side by
# side, each on a display slot of its own (an X server and a session bus), with
# twice as many tests at a time as there are cores.
test_jobs=$((2 * jobs))
test_slots=()
if start_display_slots $((jobs + 1)); then
  test_slots=(--resource-spec-file "$KELTRANE_TEST_RESOURCES")
else
  echo "no display slots: the window tests take turns on $DISPLAY"
fi
# Without a session bus the tray icon tests skip themselves.
start_session_bus || echo "no session D-Bus: the tray icon tests are skipped"
# Without RealtimeKit the test of the real service skips itself; the others do not need it.
start_realtime_services || echo "RealtimeKit is not available: its test is skipped"
start_pulseaudio || echo "PulseAudio is not available: the audio capture tests are skipped"
if start_wayland_session; then
  start_screencast_services || echo "no screen cast portal: its screen sync tests are skipped"
else
  echo "no headless Wayland compositor: the Wayland session tests are skipped"
fi

phase "layers and layout"
scripts/check-layers.sh
scripts/check-format.sh

phase "build"
# The package's compiler flags (scripts/build-flags.sh): the package build later finds these files compiled.
# shellcheck source=build-flags.sh
source scripts/build-flags.sh
cmake -S . -B build -G Ninja "${keltrane_release_flags[@]}" >/dev/null
cmake --build build -j "$jobs"
phase "tests"
# This includes the real-kernel tests (label "vm"): one qemu guest boot through scripts/vm-test.sh.
ctest --test-dir build --output-on-failure -j "$test_jobs" "${test_slots[@]}"

if [ "${KELTRANE_QUICK:-0}" = "1" ]; then exit 0; fi

phase "ASan/UBSan build with fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja \
  -DKELTRANE_SANITIZE=address -DKELTRANE_FUZZ=ON -DKELTRANE_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase "ASan/UBSan tests"
ctest --test-dir build-asan --output-on-failure -j "$test_jobs" "${test_slots[@]}"

fuzzers=()
if [ -d build-asan/fuzz ]; then
  for f in build-asan/fuzz/*; do [ -x "$f" ] && fuzzers+=("$f"); done
fi
if [ ${#fuzzers[@]} -gt 0 ]; then
  phase "fuzzing"
  each=${FUZZ_SECONDS:-60}
  # A fixed seed makes a CI run repeatable; FUZZ_SEED=0 lets libFuzzer pick one.
  seed=${FUZZ_SEED:-1}
  mkdir -p build-asan/fuzz-artifacts build-asan/fuzz-logs
  # One fuzz target on one core for its time; as many side by side as there are cores. A crash fails the run
  # after its batch; its input is kept in build-asan/fuzz-artifacts/.
  fuzz_one() {
    local f=$1 name corpus_src work status=0
    name=$(basename "$f")
    # Seeds live in tests/<area>/corpus/<fuzzer name>/; libFuzzer adds to a copy.
    corpus_src=$(find "$root/tests" -type d -path "*/corpus/$name" 2>/dev/null | head -n1)
    work=$(mktemp -d)
    [ -n "$corpus_src" ] && cp -r "$corpus_src/." "$work/"
    "$f" -seed="$seed" -max_total_time="$each" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$root/build-asan/fuzz-artifacts/" "$work" >"build-asan/fuzz-logs/$name.log" 2>&1 || status=$?
    rm -rf "$work"
    return "$status"
  }
  fuzz_failed=0
  for ((first = 0; first < ${#fuzzers[@]}; first += jobs)); do
    batch=("${fuzzers[@]:first:jobs}")
    pids=()
    for f in "${batch[@]}"; do
      echo "== fuzz $(basename "$f") for ${each}s"
      fuzz_one "$f" &
      pids+=($!)
    done
    for i in "${!pids[@]}"; do
      name=$(basename "${batch[$i]}")
      if ! wait "${pids[$i]}"; then
        echo "== fuzz $name FAILED"
        fuzz_failed=1
      fi
      echo "== fuzz $name"
      tail -n 12 "build-asan/fuzz-logs/$name.log"
    done
  done
  [ "$fuzz_failed" = 0 ] || exit 1
fi

phase "ThreadSanitizer build"
cmake -S . -B build-tsan -G Ninja -DKELTRANE_SANITIZE=thread -DKELTRANE_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target keltrane_tsan_tests
phase "ThreadSanitizer tests"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir build-tsan -L tsan --output-on-failure -j "$jobs"
