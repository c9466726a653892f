#!/usr/bin/env bash
# Builds the Debian package keltrane_<version>_amd64.deb in build-package/ (an
# optimised build of the program alone, without tests and benchmarks, installed
# under /usr), checks its desktop entry and AppStream file, and runs lintian on
# it. Fails on any lintian error; warnings are printed and allowed.
#   BUILD_DIR=DIR   build folder (default build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build-package}

scripts/deps.sh
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

# Debian's hardening, optimisation and debug flags, as a package build gets them (the normal build of the
# tests uses the same ones: its compiled files serve this build from the compiler cache).
# shellcheck source=build-flags.sh
source scripts/build-flags.sh

echo "== configure $build"
# CMAKE_SKIP_INSTALL_ALL_DEPENDENCY: cpack installs what is built below
# instead of building every target of the tree first.
cmake -S . -B "$build" -G Ninja "${keltrane_release_flags[@]}" -DCMAKE_INSTALL_PREFIX=/usr \
  -DKELTRANE_TESTS=OFF -DKELTRANE_BENCH=OFF -DKELTRANE_FUZZ=OFF -DKELTRANE_SANITIZE= \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
echo "== build"
cmake --build "$build" -j "$(nproc)" --target keltrane keltrane_data keltrane_docs

echo "== cpack"
rm -f "$build"/keltrane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/keltrane_*_amd64.deb)
[ -f "${debs[0]}" ] || { echo "package: cpack made no keltrane_*_amd64.deb" >&2; exit 1; }
deb=${debs[0]}
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

echo "== desktop entry and AppStream file"
desktop-file-validate data/icons/keltrane.desktop
appstreamcli validate --no-net "$build/packaging/com.example.keltrane.metainfo.xml"

echo "== lintian"
# lintian exits non-zero on errors (its default --fail-on); warnings only print.
lintian --fail-on error --display-info "$deb"
echo "package: lintian found no errors in $deb"
