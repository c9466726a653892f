#!/usr/bin/env bash
# Clean-install check of the Debian package: installs build-package/keltrane_*_amd64.deb
# with apt (which resolves its dependencies) into a minimal Debian bookworm root,
# runs `keltrane --version` and `keltrane --help` there, checks that every file
# lands where Debian puts it and that the program finds its private library,
# then purges the package again.
#
# The root made by debootstrap is kept under /var/cache/keltrane-ci (with the
# packages debootstrap and apt downloaded), so a rerun needs no download; each
# check runs on a throw-away overlay (or copy) of it. Needs root.
#   scripts/package-check.sh [DEB]   (default: the newest build-package/keltrane_*_amd64.deb)
#   KELTRANE_CI_CACHE=DIR    cache folder (default /var/cache/keltrane-ci)
#   KELTRANE_MIRROR=URL      Debian mirror (default: the one in this machine's apt sources)
#   KELTRANE_ROOT_MAX_DAYS=N rebuild the cached root when older (default 7)
set -euo pipefail
cd "$(dirname "$0")/.."
t_start=$(date +%s.%N)

die() { echo "package-check: $*" >&2; exit 1; }
elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot, mount)"
scripts/deps.sh

deb=${1:-}
if [ -z "$deb" ]; then
  deb=$(ls -t build-package/keltrane_*_amd64.deb 2>/dev/null | head -n1 || true)
fi
{ [ -n "$deb" ] && [ -f "$deb" ]; } || die "no package: run scripts/package.sh first"
deb=$(realpath "$deb")
version=$(sed -n 's/.*<software[^>]*[[:space:]]version="\([^"]*\)".*/\1/p' data/config.xml | head -n1)
[ -n "$version" ] || die "data/config.xml has no software version"

# The Debian mirror of this machine's apt sources (one-line or deb822 form).
mirror_of() {  # mirror_of <suite path tail, e.g. debian or debian-security>
  local tail=$1
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -v '^[[:space:]]*#' | grep -oE '(https?|file)://[^ ]+' | sed 's:/*$::' |
    grep -E "/$tail\$" | head -n1 || true
}
mirror=${KELTRANE_MIRROR:-$(mirror_of debian)}
mirror=${mirror:-http://deb.debian.org/debian}
security=$(mirror_of debian-security)

cache=${KELTRANE_CI_CACHE:-/var/cache/keltrane-ci}
pristine=$cache/bookworm-root
mkdir -p "$cache/debootstrap-debs" "$cache/apt-archives/partial"

# Every mount made below is recorded here and undone on exit, newest first,
# before any folder under it is removed.
mounts=()
work=
cleanup() {
  local i t0
  t0=$(date +%s.%N)
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[$i]}" 2>/dev/null || umount -l "${mounts[$i]}" 2>/dev/null || true
  done
  mounts=()
  if [ -n "$work" ] && [ -d "$work" ]; then
    if findmnt -rn -o TARGET | grep -q "^$work"; then
      echo "package-check: mounts remain under $work; left in place" >&2
    else
      rm -rf --one-file-system "$work"
    fi
    echo "package-check: cleaned up in $(elapsed "$t0") s (all told $(elapsed "$t_start") s)"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

mount_into() {  # mount_into <root>: what apt and the program need in a chroot
  local r=$1
  mount -t proc proc "$r/proc" && mounts+=("$r/proc")
  mount -t sysfs sysfs "$r/sys" && mounts+=("$r/sys")
  mount --bind /dev "$r/dev" && mounts+=("$r/dev")
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$r/dev/pts" && mounts+=("$r/dev/pts")
  mount --bind "$cache/apt-archives" "$r/var/cache/apt/archives" && mounts+=("$r/var/cache/apt/archives")
  cp -L /etc/resolv.conf "$r/etc/resolv.conf"
}
unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[$i]}"; done
  mounts=()
}
in_root() { chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "${@:2}"; }

# ---- the cached root ---------------------------------------------------------
max_days=${KELTRANE_ROOT_MAX_DAYS:-7}
if [ -f "$pristine/.keltrane-ready" ] && [ -z "$(find "$pristine/.keltrane-ready" -mtime +"$max_days")" ]; then
  echo "== cached bookworm root ($pristine)"
else
  t0=$(date +%s.%N)
  echo "== debootstrap bookworm from $mirror"
  rm -rf --one-file-system "$pristine" "$pristine.new"
  work=$pristine.new
  debootstrap --variant=minbase --cache-dir="$cache/debootstrap-debs" bookworm "$work" "$mirror" \
    >"$cache/debootstrap.log" 2>&1 || { tail -n 20 "$cache/debootstrap.log" >&2; die "debootstrap failed"; }
  {
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    [ -z "$security" ] || echo "deb $security bookworm-security main"
  } >"$work/etc/apt/sources.list"
  # No service starts inside the chroot.
  printf '#!/bin/sh\nexit 101\n' >"$work/usr/sbin/policy-rc.d"
  chmod 755 "$work/usr/sbin/policy-rc.d"
  mount_into "$work"
  in_root "$work" apt-get update -qq
  # Brought up to date once here, so no install below has to upgrade the base.
  in_root "$work" apt-get upgrade -y -qq >"$cache/upgrade.log" 2>&1
  unmount_all
  rm -f "$work/etc/resolv.conf"
  touch "$work/.keltrane-ready"
  mv "$work" "$pristine"
  work=
  echo "package-check: root made in $(elapsed "$t0") s"
fi

# ---- a throw-away root: an overlay on the cached one, or a copy, in memory ----
work=$(mktemp -d /var/tmp/keltrane-check.XXXXXX)
# In memory: nothing the check writes has to reach the disk, and unmounting at
# the end does not wait for it to be written out.
if mount -t tmpfs -o size=4G,mode=755 tmpfs "$work" 2>/dev/null; then mounts+=("$work"); fi
root=$work/root
mkdir -p "$root" "$work/upper" "$work/wd"
if mount -t overlay overlay -o "lowerdir=$pristine,upperdir=$work/upper,workdir=$work/wd" "$root" 2>/dev/null; then
  mounts+=("$root")
else
  cp -a "$pristine/." "$root/"
fi
mount_into "$root"
# The root is thrown away after the check: dpkg need not sync every file it unpacks.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/keltrane-check-unsafe-io"

echo "== apt-get install ./$(basename "$deb")"
t0=$(date +%s.%N)
cp "$deb" "$root/tmp/"
in_root "$root" apt-get install -y -q --no-install-recommends "./tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail -n 30 "$work/install.log" >&2; die "apt-get install failed"; }
grep -E '^(Setting up keltrane|Need to get|[0-9]+ upgraded)' "$work/install.log" || true
echo "package-check: installed in $(elapsed "$t0") s"

fail=0
check() {  # check <description> <command...>
  if "${@:2}"; then echo "  ok   $1"; else echo "  FAIL $1" >&2; fail=1; fi
}

echo "== the installed program"
out=$(in_root "$root" keltrane --version 2>&1) || true
check "keltrane --version prints \"keltrane $version\" (got \"$out\")" test "$out" = "keltrane $version"
check "keltrane --help exits 0 and names its options" \
  bash -c "out=\$(chroot '$root' keltrane --help) && for o in --simulate --minimized --version --help; do grep -q -- \"\$o\" <<<\"\$out\" || exit 1; done"
for exe in /usr/bin/keltrane /usr/bin/keltrane-app; do
  missing=$(in_root "$root" ldd "$exe" 2>&1 | grep 'not found' || true)
  check "every library of $exe resolves${missing:+ (missing: $missing)}" test -z "$missing"
done
# ldd prints the path the RUNPATH gave (/usr/bin/../lib/keltrane/...): compare the folder it names.
lumoui=$(in_root "$root" ldd /usr/bin/keltrane-app | sed -n 's/^[[:space:]]*liblumoui\.so\.[0-9]* => \([^ ]*\) .*/\1/p')
check "LumoUI is loaded from /usr/lib/keltrane (${lumoui:-not loaded})" \
  test -n "$lumoui" -a "$(realpath -m "$root$(dirname "$lumoui")")" = "$(realpath -m "$root/usr/lib/keltrane")"

echo "== file locations"
files=(
  /usr/bin/keltrane
  /usr/bin/keltrane-app
  /usr/share/bash-completion/completions/keltrane
  /usr/share/keltrane/config.xml
  /usr/share/keltrane/driver/keltrane-driver.sh
  /usr/lib/udev/rules.d/70-keltrane.rules
  /usr/share/applications/keltrane.desktop
  /usr/share/metainfo/com.example.keltrane.metainfo.xml
  /usr/share/man/man1/keltrane.1.gz
  /usr/share/doc/keltrane/copyright
  /usr/share/doc/keltrane/changelog.gz
)
for size in data/icons/hicolor/*/; do
  files+=("/usr/share/icons/hicolor/$(basename "$size")/apps/keltrane.png")
done
for f in "${files[@]}"; do check "$f" test -f "$root$f"; done
for d in layouts language skins; do check "/usr/share/keltrane/$d/ is not empty" test -n "$(ls -A "$root/usr/share/keltrane/$d" 2>/dev/null)"; done
check "/usr/lib/keltrane/liblumoui.so.1" test -f "$root/usr/lib/keltrane/liblumoui.so.1"
check "no toolkit headers are shipped" test ! -e "$root/usr/include/lumoui"

echo "== purge"
in_root "$root" apt-get purge -y -q keltrane >"$work/purge.log" 2>&1 ||
  { tail -n 20 "$work/purge.log" >&2; fail=1; }
check "purge removes /usr/bin/keltrane, keltrane-app and the udev rules" \
  test ! -e "$root/usr/bin/keltrane" -a ! -e "$root/usr/bin/keltrane-app" -a ! -e "$root/usr/lib/udev/rules.d/70-keltrane.rules"

total=$(elapsed "$t_start")
if [ "$fail" -ne 0 ]; then die "FAILED (after $total s)"; fi
echo "package-check: keltrane $version installs and runs in a clean bookworm root ($total s)"
