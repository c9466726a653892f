# Sourced by the test script: starts the services the tests talk to, each only
# when it is not already there, and stops what it started when the shell exits.
# Services: an X server (Xvfb) for window tests; a system D-Bus with RealtimeKit
# (start_realtime_services) for the realtime test of the real service and the
# loaded benchmarks; a PulseAudio server with a null sink (start_pulseaudio) for
# the audio capture tests; a private session D-Bus (start_session_bus) for the
# tray icon tests; display slots (start_display_slots: X servers with a session
# D-Bus each) for window tests that run side by side; a headless Wayland
# compositor (start_wayland_session) for the tests of the Wayland session, and
# beside it the screen cast portal on PipeWire (start_screencast_services).

_keltrane_started_pids=()
_keltrane_stop_services() {
  for pid in "${_keltrane_started_pids[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
}
trap _keltrane_stop_services EXIT

# Starts a private session dbus-daemon listening on the socket $1 (the words
# after it run it, e.g. under env), remembers its pid for the stop and sets
# _keltrane_bus_address. Returns 1 when it does not start.
_keltrane_private_bus() {
  local socket=$1 out
  shift
  out=$("$@" dbus-daemon --session --fork --print-address=1 --print-pid=1 --address="unix:path=$socket") || return 1
  # First line: the address; second line: the pid.
  _keltrane_bus_address=$(sed -n 1p <<<"$out")
  _keltrane_started_pids+=("$(sed -n 2p <<<"$out")")
}

start_xvfb() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n
  for n in 99 98 97 96 95; do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp +extension XTEST +extension XInputExtension >/tmp/keltrane-xvfb-$n.log 2>&1 &
      _keltrane_started_pids+=($!)
      export DISPLAY=":$n"
      for _ in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
      done
      echo "Xvfb did not start on :$n" >&2
      return 1
    fi
  done
  echo "no free X display number" >&2
  return 1
}

# Display slots for the window tests, so that they run side by side: COUNT X
# servers (Xvfb on free display numbers), each with a session D-Bus of its own.
# A ctest resource file (resource "x_display", one per slot) is exported as
# KELTRANE_TEST_RESOURCES for ctest --resource-spec-file; KELTRANE_TEST_SLOTS
# names the folder with one file of variables per slot, which a test given that
# slot reads before its main (tests/TestSlot.cpp).
start_display_slots() {
  local count=$1 dir i number ids=()
  dir=$(mktemp -d /tmp/keltrane-slots.XXXXXX)
  for i in $(seq 1 "$count"); do
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp +extension XTEST +extension XInputExtension \
      3>"$dir/number-$i" >"$dir/xvfb-$i.log" 2>&1 &
    _keltrane_started_pids+=($!)
    for _ in $(seq 1 100); do
      [ -s "$dir/number-$i" ] && break
      sleep 0.05
    done
    number=$(tr -dc 0-9 <"$dir/number-$i")
    if [ -z "$number" ]; then
      echo "the X server of display slot $i did not start" >&2
      return 1
    fi
    _keltrane_private_bus "$dir/bus-$i" || {
      echo "the session D-Bus of display slot $i did not start" >&2
      return 1
    }
    printf 'DISPLAY=:%s\nDBUS_SESSION_BUS_ADDRESS=%s\n' "$number" "$_keltrane_bus_address" >"$dir/slot$i"
    ids+=("{\"id\": \"slot$i\", \"slots\": 1}")
  done
  (
    IFS=,
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"x_display": [%s]}]}\n' "${ids[*]}"
  ) >"$dir/resources.json"
  export KELTRANE_TEST_SLOTS=$dir KELTRANE_TEST_RESOURCES=$dir/resources.json
}

# Starts a private session D-Bus when DBUS_SESSION_BUS_ADDRESS does not answer,
# listening in a temporary folder, and exports its address. Returns 1 when it
# does not start.
start_session_bus() {
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetId >/dev/null 2>&1; then
    return 0
  fi
  local dir
  dir=$(mktemp -d /tmp/keltrane-bus.XXXXXX)
  _keltrane_private_bus "$dir/socket" || {
    echo "dbus-daemon --session did not start" >&2
    return 1
  }
  export DBUS_SESSION_BUS_ADDRESS=$_keltrane_bus_address
}

_keltrane_bus_has() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q "boolean true"
}

# Starts a system D-Bus (with its /run/dbus folder) when none answers, and
# rtkit-daemon on it when RealtimeKit is not there yet and is installed, so that
# time-critical threads can get realtime priority the way a desktop gives it.
# Needs root to start them; returns 1 when RealtimeKit is not available after all.
start_realtime_services() {
  if ! _keltrane_bus_has org.freedesktop.DBus; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "no system D-Bus, and starting one needs root" >&2
      return 1
    fi
    mkdir -p /run/dbus
    rm -f /run/dbus/pid
    local pid
    pid=$(dbus-daemon --system --fork --print-pid) || { echo "dbus-daemon --system did not start" >&2; return 1; }
    _keltrane_started_pids+=("$pid")
    for _ in $(seq 1 50); do
      _keltrane_bus_has org.freedesktop.DBus && break
      sleep 0.1
    done
  fi
  if ! _keltrane_bus_has org.freedesktop.RealtimeKit1; then
    if [ ! -x /usr/libexec/rtkit-daemon ]; then
      echo "rtkit-daemon is not installed" >&2
      return 1
    fi
    # Output to /dev/null: the daemon forbids itself to grow files, so writing to
    # a log file would end it.
    /usr/libexec/rtkit-daemon >/dev/null 2>&1 &
    _keltrane_started_pids+=($!)
    for _ in $(seq 1 50); do
      _keltrane_bus_has org.freedesktop.RealtimeKit1 && return 0
      sleep 0.1
    done
    echo "rtkit-daemon did not appear on the system bus" >&2
    return 1
  fi
}

# Starts a per-user PulseAudio daemon with a private runtime folder when no server
# answers, with a null sink as its default, and exports PULSE_SERVER so that the
# tests' clients reach it. Returns 1 when no server could be started.
start_pulseaudio() {
  if pactl info >/dev/null 2>&1; then
    return 0
  fi
  local dir
  dir=$(mktemp -d /tmp/keltrane-pulse.XXXXXX)
  chmod 700 "$dir"
  XDG_RUNTIME_DIR="$dir" HOME="$dir" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --use-pid-file=no --system=no \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
    -L "module-null-sink sink_name=keltrane_null" >"$dir/log" 2>&1 &
  _keltrane_started_pids+=($!)
  export PULSE_SERVER="unix:$dir/native"
  for _ in $(seq 1 50); do
    if pactl info >/dev/null 2>&1; then
      pactl set-default-sink keltrane_null >/dev/null 2>&1 || true
      return 0
    fi
    sleep 0.1
  done
  echo "pulseaudio did not start (see $dir/log)" >&2
  return 1
}

# Starts a headless Wayland compositor when none was started yet: sway with its
# headless backend and software rendering, one 1920x1080 output, Xwayland for
# the toolkit's windows. Exports KELTRANE_WAYLAND_DISPLAY (the absolute path of
# its socket, usable as WAYLAND_DISPLAY), KELTRANE_WAYLAND_RUNTIME_DIR (its
# runtime folder) and KELTRANE_XWAYLAND_DISPLAY. sway refuses to run as root, so
# under root it runs as the user nobody; root still reaches its sockets.
# Returns 1 when it does not start.
start_wayland_session() {
  if [ -n "${KELTRANE_WAYLAND_DISPLAY:-}" ] && [ -S "$KELTRANE_WAYLAND_DISPLAY" ]; then
    return 0
  fi
  command -v sway >/dev/null 2>&1 || { echo "sway is not installed" >&2; return 1; }
  local dir run=()
  dir=$(mktemp -d /tmp/keltrane-wayland.XXXXXX)
  chmod 700 "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$dir"
    run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  cat >"$dir/config" <<EOF
output HEADLESS-1 resolution 1920x1080 position 0 0
xwayland force
exec sh -c 'xhost +si:localuser:root >/dev/null; echo "\$DISPLAY" >$dir/xdisplay.new && mv $dir/xdisplay.new $dir/xdisplay'
EOF
  chmod 644 "$dir/config"
  "${run[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$dir" XDG_RUNTIME_DIR="$dir" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$dir/config" >"$dir/log" 2>&1 &
  _keltrane_started_pids+=($!)
  local _
  for _ in $(seq 1 100); do
    if [ -s "$dir/xdisplay" ] && [ -S "$dir/wayland-1" ]; then
      export KELTRANE_WAYLAND_RUNTIME_DIR="$dir"
      export KELTRANE_WAYLAND_DISPLAY="$dir/wayland-1"
      KELTRANE_XWAYLAND_DISPLAY=$(cat "$dir/xdisplay")
      export KELTRANE_XWAYLAND_DISPLAY
      for _ in $(seq 1 50); do
        DISPLAY="$KELTRANE_XWAYLAND_DISPLAY" xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
      done
      echo "Xwayland does not answer on $KELTRANE_XWAYLAND_DISPLAY (see $dir/log)" >&2
      unset KELTRANE_XWAYLAND_DISPLAY
      return 1
    fi
    sleep 0.1
  done
  echo "sway did not start (see $dir/log)" >&2
  return 1
}

# Starts what a screen cast needs beside the headless compositor of
# start_wayland_session (call that first): a private session D-Bus for the
# portal, PipeWire and WirePlumber with a private runtime folder,
# xdg-desktop-portal-wlr casting the headless output without a chooser, and
# xdg-desktop-portal (XDG_CURRENT_DESKTOP=sway). They run as root (root reaches
# the compositor's socket). Without a GPU render node the wlr portal gets
# scripts/screencopy-shm.c preloaded (see there: bookworm's portal otherwise
# refuses the software renderer's shared-memory frames). Exports
# KELTRANE_PORTAL_BUS_ADDRESS (the portal's bus) and
# KELTRANE_PIPEWIRE_RUNTIME_DIR (PipeWire's socket folder). Returns 1 when
# something is missing or does not start.
start_screencast_services() {
  if [ -n "${KELTRANE_PORTAL_BUS_ADDRESS:-}" ]; then
    return 0
  fi
  if [ -z "${KELTRANE_WAYLAND_DISPLAY:-}" ] || [ ! -S "$KELTRANE_WAYLAND_DISPLAY" ]; then
    echo "no headless Wayland compositor for the screen cast" >&2
    return 1
  fi
  local tool
  for tool in dbus-daemon dbus-send pipewire wireplumber swaybg /usr/libexec/xdg-desktop-portal \
    /usr/libexec/xdg-desktop-portal-wlr; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed" >&2; return 1; }
  done
  local dir bus
  dir=$(mktemp -d /tmp/keltrane-screencast.XXXXXX)
  chmod 700 "$dir"
  mkdir -m 700 "$dir/pipewire" "$dir/home"
  # Every service sees the same private folders, and the compositor.
  local env=(env -u DISPLAY HOME="$dir/home" XDG_RUNTIME_DIR="$dir/pipewire" PIPEWIRE_RUNTIME_DIR="$dir/pipewire"
    XDG_CONFIG_HOME="$dir/home/.config" XDG_DATA_HOME="$dir/home/.local/share" XDG_STATE_HOME="$dir/home/.local/state"
    WAYLAND_DISPLAY="$KELTRANE_WAYLAND_DISPLAY" XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland)
  # The bus starts what it activates (the permission store) in the same folders.
  _keltrane_private_bus "$dir/bus" "${env[@]}" || {
    echo "the portal's dbus-daemon did not start" >&2
    return 1
  }
  bus=$_keltrane_bus_address
  env+=(DBUS_SESSION_BUS_ADDRESS="$bus")

  "${env[@]}" pipewire >"$dir/pipewire.log" 2>&1 &
  _keltrane_started_pids+=($!)
  local _
  for _ in $(seq 1 50); do
    [ -S "$dir/pipewire/pipewire-0" ] && break
    sleep 0.1
  done
  if [ ! -S "$dir/pipewire/pipewire-0" ]; then
    echo "pipewire did not start (see $dir/pipewire.log)" >&2
    return 1
  fi
  "${env[@]}" wireplumber >"$dir/wireplumber.log" 2>&1 &
  _keltrane_started_pids+=($!)

  local config="$dir/home/.config/xdg-desktop-portal-wlr/config" preload=()
  mkdir -p "$(dirname "$config")"
  cat >"$config" <<CONF
[screencast]
output_name=HEADLESS-1
chooser_type=none
CONF
  if ! ls /dev/dri/renderD* >/dev/null 2>&1; then
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    cc -shared -fPIC -O2 -o "$dir/screencopy-shm.so" "$here/screencopy-shm.c" -ldl || {
      echo "cannot build $here/screencopy-shm.c" >&2
      return 1
    }
    preload=(LD_PRELOAD="$dir/screencopy-shm.so")
  fi
  "${env[@]}" "${preload[@]}" /usr/libexec/xdg-desktop-portal-wlr -c "$config" >"$dir/portal-wlr.log" 2>&1 &
  _keltrane_started_pids+=($!)
  "${env[@]}" /usr/libexec/xdg-desktop-portal -r >"$dir/portal.log" 2>&1 &
  _keltrane_started_pids+=($!)

  local name ok
  for _ in $(seq 1 100); do
    ok=1
    for name in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.wlr; do
      DBUS_SESSION_BUS_ADDRESS="$bus" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "string:$name" 2>/dev/null |
        grep -q "boolean true" || ok=0
    done
    if [ "$ok" = 1 ]; then
      export KELTRANE_PORTAL_BUS_ADDRESS="$bus"
      export KELTRANE_PIPEWIRE_RUNTIME_DIR="$dir/pipewire"
      return 0
    fi
    sleep 0.1
  done
  echo "the screen cast portal did not appear on its bus (see $dir/*.log)" >&2
  return 1
}
