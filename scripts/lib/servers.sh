# Starts and stops the real servers the program meets on a desktop: an X server with a tray
# host, a private session bus and a private sound server with a null sink. Each is stopped by
# its own process id. Sourced by scripts/run and scripts/test.
DAWNBELL_SERVER_PIDS=()

dawnbell_stop_servers() {
  local pid
  for pid in "${DAWNBELL_SERVER_PIDS[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${DAWNBELL_SERVER_PIDS[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  DAWNBELL_SERVER_PIDS=()
}

# dawnbell_start_x <runtime dir>: a virtual screen on a free display number, and a tray host.
dawnbell_start_x() {
  local dir=$1 display
  for display in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
  done
  Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  DAWNBELL_SERVER_PIDS+=($!)
  export DISPLAY=":$display"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
    --transparent false >"$dir/trayer.log" 2>&1 &
  DAWNBELL_SERVER_PIDS+=($!)
  for _ in $(seq 100); do xdotool search --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
}

# dawnbell_start_bus <runtime dir>: a private session bus.
dawnbell_start_bus() {
  local dir=$1 out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile)
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
  DAWNBELL_SERVER_PIDS+=("$(echo "$out" | sed -n 2p)")
}

# dawnbell_start_sound <runtime dir>: a sound server whose default output is the null sink
# "test"; its monitor "test.monitor" records what is played.
dawnbell_start_sound() {
  local dir=$1
  export XDG_RUNTIME_DIR=$dir/run
  mkdir -p -m700 "$XDG_RUNTIME_DIR"
  pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
    --load="module-null-sink sink_name=test rate=48000" \
    --load="module-native-protocol-unix auth-anonymous=1" \
    --log-target="file:$dir/pulse.log" 2>>"$dir/pulse.log"
  DAWNBELL_SERVER_PIDS+=("$(cat "$XDG_RUNTIME_DIR/pulse/pid")")
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
}
