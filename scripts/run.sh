#!/usr/bin/env bash
# Builds Keltrane and starts it. Without a keyboard of the catalogue attached it
# runs on the simulated keyboard (--simulate). Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# shellcheck source=build-flags.sh
source scripts/build-flags.sh
cmake -S . -B build -G Ninja "${keltrane_release_flags[@]}" >/dev/null
cmake --build build -j "$(nproc)" --target keltrane

args=("$@")
# Catalogue keyboards use vendor 0x1209 with product ids 0x0001-0x000F.
if ! ls /sys/bus/hid/devices/ 2>/dev/null | grep -qiE '^[0-9A-F]{4}:1209:000[1-9A-F]\.'; then
  args=(--simulate "${args[@]}")
fi
exec build/bin/keltrane "${args[@]}"
