# Sourced by the test script: starts the services the tests talk to, each only
# when it is not already there, and stops what it started when the shell exits.
# Services: an X server (Xvfb) for window tests.

_keltrane_started_pids=()
_keltrane_stop_services() {
  for pid in "${_keltrane_started_pids[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
}
trap _keltrane_stop_services EXIT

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
