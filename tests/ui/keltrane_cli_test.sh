#!/usr/bin/env bash
# keltrane --version and --help answer without a display: --version prints the
# <software version> of config.xml, --help names every option; both exit 0.
# usage: keltrane_cli_test.sh <keltrane executable> <config.xml>
set -u
exe=$1 config=$2
fail=0
expect() {  # expect <description> <command...>
  if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}

version=$(sed -n 's/.*<software[^>]*[[:space:]]version="\([^"]*\)".*/\1/p' "$config" | head -n1)
expect "config.xml names a software version" test -n "$version"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --version)
rc=$?
expect "--version exits 0 (got $rc)" test "$rc" -eq 0
expect "--version prints \"keltrane $version\" (got \"$out\")" test "$out" = "keltrane $version"
# The answer comes first, whatever else is on the command line.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --simulate --version)
expect "--simulate --version prints the version only (got \"$out\")" test "$out" = "keltrane $version"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --help)
rc=$?
expect "--help exits 0 (got $rc)" test "$rc" -eq 0
for option in --simulate --minimized --version --help; do
  expect "--help names $option" grep -q -- "$option" <<<"$out"
done
exit "$fail"
