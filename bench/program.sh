#!/usr/bin/env bash
# Runs bench_program against the built program, on an X server with a tray host, a private bus
# and a sound server with a null sink of its own. Usage: bench/program.sh <build folder>; set
# DAWNBELL_PORTABLE_DIR to measure another build of the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
source "$root/scripts/lib/servers.sh"

runtime=$(mktemp -d /tmp/dawnbell-bench.XXXXXX)
trap 'dawnbell_stop_servers; rm -rf "$runtime"' EXIT
dawnbell_start_x "$runtime"
dawnbell_start_bus "$runtime"
dawnbell_start_sound "$runtime"
DAWNBELL_PORTABLE_DIR=${DAWNBELL_PORTABLE_DIR:-$build/portable} "$build/bench/bench_program"
