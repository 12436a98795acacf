#!/bin/sh
# Runs the benchmark driver on a text net file, building it in Release first when needed:
#   bench/netbench.sh FILE [FINDINGS] [--updates N] [--beliefs]
# Prints "read S", "compile S", "update S", "cliques C entries E", then with --beliefs
# "P(e) X" and one "NODE B1 B2 ..." line per node.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target netbench >/dev/null
exec "$build/bench/netbench" "$@"
