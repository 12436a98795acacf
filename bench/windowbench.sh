#!/bin/sh
# Runs the window's benchmark on the Qt backend offscreen, building it in Release first:
#   bench/windowbench.sh [--runs N] [NET...]      (diabetes, pigs and munin1 by default)
# Prints for each net the CPU time of a compile, a click on a belief bar, a belief update
# and a paint in the window beside the engine's for the same operation, with the drawer
# parts, texts and text measurements each drew. A net missing from the shared nets is
# skipped. Pin it (taskset -c N) on a busy machine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target windowbench >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec "$build/bench/windowbench" "$@"
