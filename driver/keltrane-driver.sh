#!/bin/sh
# Installs or removes the udev rules that give the logged-in user access to
# uinput and the keyboards, and has the uinput module loaded now and at boot.
#
# usage: keltrane-driver.sh install|remove [--root DIR]
# With --root the files go under DIR and nothing is loaded or reloaded (for
# packaging and tests).
set -eu

RULES_NAME=70-keltrane.rules
MODULES_NAME=keltrane-uinput.conf
HERE=$(dirname "$0")

usage() {
  echo "usage: $0 install|remove [--root DIR]" >&2
  exit 2
}

[ $# -ge 1 ] || usage
ACTION=$1
shift
ROOT=
while [ $# -gt 0 ]; do
  case "$1" in
    --root) [ $# -ge 2 ] || usage; ROOT=$2; shift 2 ;;
    *) usage ;;
  esac
done

RULES_DIR="$ROOT/etc/udev/rules.d"
MODULES_DIR="$ROOT/etc/modules-load.d"

reload() {
  [ -z "$ROOT" ] || return 0
  if command -v udevadm >/dev/null 2>&1; then
    udevadm control --reload-rules || true
    udevadm trigger --subsystem-match=misc --subsystem-match=hidraw --subsystem-match=input || true
  fi
}

case "$ACTION" in
  install)
    [ -f "$HERE/$RULES_NAME" ] || { echo "missing $HERE/$RULES_NAME" >&2; exit 1; }
    mkdir -p "$RULES_DIR" "$MODULES_DIR"
    cp "$HERE/$RULES_NAME" "$RULES_DIR/$RULES_NAME"
    chmod 644 "$RULES_DIR/$RULES_NAME"
    echo uinput > "$MODULES_DIR/$MODULES_NAME"
    chmod 644 "$MODULES_DIR/$MODULES_NAME"
    if [ -z "$ROOT" ]; then
      modprobe uinput
    fi
    reload
    ;;
  remove)
    rm -f "$RULES_DIR/$RULES_NAME" "$MODULES_DIR/$MODULES_NAME"
    reload
    ;;
  *)
    usage
    ;;
esac
