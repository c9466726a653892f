#!/usr/bin/env bash
# Runs the tests that start a process, a window, a server or the qemu guest over
# and over while busy loops keep every core loaded, and prints how often each
# one failed. Not part of CI: a flaky test shows up here instead of in a CI run.
# Needs a normal build in build/ (scripts/test.sh or scripts/run.sh makes it).
#   scripts/soak-tests.sh [ROUNDS [GUEST_ROUNDS]]   (defaults 20 and 5)
#   SOAK_TESTS=REGEX    only the tests whose names match (ctest -R)
#   SOAK_LOAD=0         no busy loops
#   SOAK_RANDOM_MINUTES=N   minutes of random input on the program (default 30, 0: none), in runs of
#                       5 minutes with seeds 1, 2, 3 ...; needs the ASan/UBSan build in build-asan/
# Each round is one ctest run of the set (labels "display", "wayland" and the
# command line test); the guest tests (label "vm") run GUEST_ROUNDS times. The
# output of every failed run is kept in build/soak/.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-20}
guest_rounds=${2:-5}
build=build
[ -d "$build" ] || { echo "no build in $build/: run scripts/test.sh first" >&2; exit 2; }

# shellcheck source=services.sh
source scripts/services.sh
unset WAYLAND_DISPLAY XDG_SESSION_TYPE
start_xvfb
# The window tests run side by side on display slots, as in scripts/test.sh.
slot_args=()
if start_display_slots $(($(nproc) + 1)); then
  slot_args=(--resource-spec-file "$KELTRANE_TEST_RESOURCES")
fi
start_session_bus || echo "no session D-Bus: the tray icon tests are skipped"
start_realtime_services || true
start_pulseaudio || echo "PulseAudio is not available: the audio capture tests are skipped"
if start_wayland_session; then
  start_screencast_services || echo "no screen cast portal: its screen sync tests are skipped"
fi

load_pids=()
stop_load() { for p in "${load_pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done; }
trap 'stop_load; _keltrane_stop_services' EXIT
if [ "${SOAK_LOAD:-1}" != 0 ]; then
  for _ in $(seq 1 "$(nproc)"); do
    sh -c 'while :; do :; done' &
    load_pids+=($!)
  done
  echo "== load: ${#load_pids[@]} busy loops"
fi

mkdir -p "$build/soak"
declare -A failures=()
runs=0

# One ctest run of the tests its arguments select; counts each failed test. $1 names the round's log.
run_round() {
  local tag=$1
  shift
  local log="$build/soak/$tag.log" name failed
  runs=$((runs + 1))
  if ctest --test-dir "$build" "$@" --output-on-failure -j $((2 * $(nproc))) "${slot_args[@]}" >"$log" 2>&1; then
    rm -f "$log"
    echo "$tag: passed"
    return 0
  fi
  failed=$(sed -n 's/^[0-9]*://p' "$build/Testing/Temporary/LastTestsFailed.log")
  for name in $failed; do failures[$name]=$((${failures[$name]:-0} + 1)); done
  echo "$tag: failed: $(echo $failed) (output in $log)"
}

filter=()
[ -n "${SOAK_TESTS:-}" ] && filter=(-R "$SOAK_TESTS")
start=$(date +%s)
# Windows, pop-ups, the tray, the Wayland session, the program's process and command line, the local servers.
for round in $(seq 1 "$rounds"); do
  run_round "round-$round" -L 'display|wayland|process' "${filter[@]}"
  # The single-instance socket and the start-up's child processes sit in suites of plain tests.
  run_round "round-$round-startup" -R '^(SingleInstance|Startup)[A-Za-z]*\.' "${filter[@]}"
done
# The real-kernel tests: one qemu guest boot a round.
for round in $(seq 1 "$guest_rounds"); do
  run_round "guest-$round" -L vm "${filter[@]}"
done

# Random input on the program under ASan/UBSan; each run's actions are logged for a replay (--replay LOG).
random_minutes=${SOAK_RANDOM_MINUTES:-30}
random_runs=0
random_failed=0
if [ "$random_minutes" -gt 0 ]; then
  if [ -x build-asan/tests/keltrane_random_input ]; then
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    seed=1
    left=$random_minutes
    while [ "$left" -gt 0 ]; do
      minutes=$((left < 5 ? left : 5))
      log="$build/soak/random-seed-$seed"
      random_runs=$((random_runs + 1))
      if build-asan/tests/keltrane_random_input --seed "$seed" --seconds $((minutes * 60)) --log "$log.actions" \
        >"$log.txt" 2>&1; then
        echo "random input, seed $seed, $minutes min: $(tail -n 1 "$log.txt")"
      else
        random_failed=$((random_failed + 1))
        echo "random input, seed $seed, $minutes min: FAILED: $(tail -n 1 "$log.txt") (actions in $log.actions)"
      fi
      left=$((left - minutes))
      seed=$((seed + 1))
    done
  else
    echo "no ASan/UBSan build in build-asan/: the random input is skipped"
  fi
fi

echo "== soak: $rounds rounds, $guest_rounds guest rounds, $(( ($(date +%s) - start) / 60 )) min, ${#load_pids[@]} busy loops"
ctest --test-dir "$build" -L 'display|wayland|process' -N "${filter[@]}" | tail -n 1
total=0
for name in "${!failures[@]}"; do
  echo "failed ${failures[$name]} times: $name"
  total=$((total + failures[$name]))
done
echo "ctest runs: $runs; failed test runs: $total"
echo "random input runs: $random_runs; failed: $random_failed"
[ "$total" -eq 0 ] && [ "$random_failed" -eq 0 ]
