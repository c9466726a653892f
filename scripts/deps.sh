#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Keltrane need,
# skipping the apt work entirely when every package is already present.
# This is the one list of packages of the project.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev clang-format lld
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  # program libraries
  libsqlite3-dev libhidapi-dev libudev-dev libevdev-dev
  # the udev daemon, for the hot-plug tests that run it in the qemu guest
  udev
  libgtk-3-dev libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev
  libxkbcommon-dev libx11-dev libxext-dev libxtst-dev libxi-dev libfontconfig-dev
  libcurl4-openssl-dev zlib1g-dev libminizip-dev libsodium-dev libglib2.0-dev libpulse-dev libfftw3-dev
  # the update tests make their own certificate authority
  openssl
  libayatana-appindicator3-dev
  # fonts: a free fallback face for the toolkit's default text
  fonts-noto-cjk fonts-dejavu-core fonts-open-sans fontconfig
  # skin generator
  python3 python3-cairo
  # services and tools the tests start
  xvfb xauth x11-utils xdotool pulseaudio pulseaudio-utils imagemagick
  # a window manager for the tests that follow the focused window (on a display of their own)
  openbox
  # the Wayland session tests: a headless compositor with Xwayland, its screenshot
  # tool, the screen cast portal on PipeWire, and the Wayland client library
  sway swaybg grim xwayland x11-xserver-utils pipewire wireplumber xdg-desktop-portal xdg-desktop-portal-wlr
  libwayland-dev wayland-protocols libpipewire-0.3-dev libspa-0.2-dev
  # real-kernel tests: a throw-away qemu guest booting Debian's kernel (scripts/vm-test.sh)
  qemu-system-x86 linux-image-amd64 busybox-static xz-utils kmod
  # realtime priority for the loaded benchmarks: a system bus, RealtimeKit and
  # the policy service it asks
  dbus rtkit polkitd
  # the Debian package (scripts/package.sh) and its clean-install check (scripts/package-check.sh)
  dpkg-dev lintian desktop-file-utils appstream debootstrap debian-archive-keyring
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
