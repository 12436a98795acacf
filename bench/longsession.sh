#!/bin/sh
# The long-session benchmark, built in Release: finding cycles on a net with its window,
# first in process on the headless backend (bench/longsession.cpp), then against the
# program over a private session bus (bench/longsession_bus.py):
#   bench/longsession.sh [NET [NODE [CYCLES]]]     (the shared asia, smoking, 10000)
# Each prints the time a cycle takes and the memory in use around cycles 10, 2000 and the
# last, and after the net goes. Over the bus, clients then save a net with a window 1,000
# times and come 20 times to read and compile munin1 (pigs without the shared nets) and
# leave, with the program's memory at the start and end of each.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target longsession Tarvek >/dev/null
net=${1:-${TARVEK_NETS_DIR:-$root/../shared/nets}/asia.dne}
[ -f "$net" ] || net=$root/tests/fixtures/nets/asia.dne
node=${2:-smoking}
cycles=${3:-10000}
visit=${TARVEK_NETS_DIR:-$root/../shared/nets}/munin1.dne
[ -f "$visit" ] || visit=$root/tests/fixtures/nets/pigs.dne
"$build/bench/longsession" "$net" "$node" "$cycles"
"$root/tests/support/with-bus.sh" /usr/bin/python3 "$root/bench/longsession_bus.py" "$build/bin/Tarvek" "$net" "$node" "$cycles" "$visit"
