#!/bin/sh
# Runs the benchmark driver on a net file (text, or another program's such as a Hugin .net),
# building it in Release first when needed:
#   bench/netbench.sh FILE [FINDINGS] [--updates N] [--beliefs]
# Prints "threads T", "read S", "compile S", "first update S", "update S" (the median),
# "cliques C entries E", then with --beliefs "P(e) X" and one "NODE B1 B2 ..." line per
# node. TARVEK_THREADS=N sets the threads the updates use; the large nets (munin1 among
# the shared ones) run only when named, as any other file. The engine's reports go to
# standard error; a failure or a refused finding exits non-zero. --help prints the usage.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target netbench >/dev/null
exec "$build/bench/netbench" "$@"
