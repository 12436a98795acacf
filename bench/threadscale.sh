#!/bin/sh
# The shared nets on 1, 2 and 4 table threads, then beside the peer engine on 4 where its
# side-by-side script is there (../shared/peer/compare; the project never links the peer):
#   bench/threadscale.sh [--cpus LIST] [--updates N] [NET ...]
# Each thread count prints the table of bench/sharednets.sh under a "threads T" line (the
# first update's busy threads among its columns); then the peer's table. --cpus pins every
# run to those processors (taskset, as "4-7"), so that each count and the peer run on the
# same cores; on a shared machine give four cores, and quote medians of several calls.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cpus=""
updates=6
while [ $# -gt 0 ]; do
    case "$1" in
        --cpus) cpus=$2; shift 2 ;;
        --updates) updates=$2; shift 2 ;;
        -h|--help) sed -n '2,8p' "$0" | cut -c3-; exit 0 ;;
        *) break ;;
    esac
done
build="$root/build/release"
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target netbench >/dev/null
pin=""
[ -n "$cpus" ] && pin="taskset -c $cpus"
for threads in 1 2 4; do
    echo "threads $threads"
    TARVEK_THREADS=$threads $pin sh "$root/bench/sharednets.sh" --build "$build" --updates "$updates" --reads 5 "$@"
done
peer="$root/../shared/peer/compare"
if [ -x "$peer" ]; then
    echo "beside the peer, threads 4"
    # The peer's script takes its nets by name and knows only the shared ones.
    cd "$root" && TARVEK_THREADS=4 $pin "$peer" "$@"
fi
