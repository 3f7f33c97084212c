#!/usr/bin/env bash
# test-servers.sh start|stop <state folder>
# test-servers.sh run <state folder> <command> [arguments...]
# The real servers that the display and sound tests meet, as CTest fixtures: "start" starts an X
# server with a tray host, a private session bus and a sound server with the null sink "test",
# and keeps their process ids and environment in the state folder; "run" runs a test in that
# environment; "stop" stops them by their process ids.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
action=$1
state=$2
shift 2
source "$root/scripts/lib/servers.sh"

stop() {
  [ -f "$state/pids" ] || return 0
  mapfile -t DAWNBELL_SERVER_PIDS <"$state/pids"
  # A server that already ended must not keep the others from being stopped.
  set +e
  dawnbell_stop_servers
  set -e
  rm -f "$state/pids" "$state/env"
}

case $action in
start)
  stop
  rm -rf "$state"
  mkdir -p "$state"
  dawnbell_start_x "$state"
  printf '%s\n' "${DAWNBELL_SERVER_PIDS[@]}" >"$state/pids"
  dawnbell_start_bus "$state"
  printf '%s\n' "${DAWNBELL_SERVER_PIDS[@]}" >"$state/pids"
  dawnbell_start_sound "$state"
  printf '%s\n' "${DAWNBELL_SERVER_PIDS[@]}" >"$state/pids"
  {
    printf 'export DISPLAY=%q\n' "$DISPLAY"
    printf 'export DBUS_SESSION_BUS_ADDRESS=%q\n' "$DBUS_SESSION_BUS_ADDRESS"
    printf 'export XDG_RUNTIME_DIR=%q\n' "$XDG_RUNTIME_DIR"
    printf 'export PULSE_SERVER=%q\n' "$PULSE_SERVER"
  } >"$state/env"
  # Each must answer before the tests begin.
  xdpyinfo >/dev/null || { echo "the X server did not start"; exit 1; }
  xdotool search --class trayer >/dev/null || { echo "the tray host did not start"; exit 1; }
  dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply / \
    org.freedesktop.DBus.ListNames >/dev/null || { echo "the session bus did not start"; exit 1; }
  pactl info >/dev/null || { echo "the sound server did not start"; cat "$state/pulse.log"; exit 1; }
  echo "servers: DISPLAY=$DISPLAY, bus $DBUS_SESSION_BUS_ADDRESS, sound $PULSE_SERVER"
  ;;
stop)
  stop
  ;;
run)
  [ -f "$state/env" ] || { echo "the test servers are not running (the fixture that starts them failed)"; exit 1; }
  source "$state/env"
  exec "$@"
  ;;
*)
  echo "usage: $0 start|stop|run <state folder> [command...]" >&2
  exit 2
  ;;
esac
