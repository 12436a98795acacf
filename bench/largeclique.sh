#!/bin/sh
# A net whose largest clique is as large as asked (bench/largeclique.py: a dense block of
# BLOCK nodes, one clique of STATES^BLOCK cells, and a clique for each group of the block a
# child node joins), read, compiled and updated by the benchmark driver with the net's
# findings, its answers checked (netbench --check) on Y0, which has no finding:
#   bench/largeclique.sh [--build DIR] [--states K] [--check NODE] BLOCK [DIR]
# The files go to DIR (a temporary folder by default, removed at the end). 31 binary block
# nodes make a clique of 2^31 cells (8 GiB of floats); the run needs somewhat more than that.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
states=2
check=Y0
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --states) states=$2; shift 2 ;;
        --check) check=$2; shift 2 ;;
        -h|--help) sed -n '2,8p' "$0" | cut -c3-; exit 0 ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || { sed -n '2,8p' "$0" | cut -c3- >&2; exit 2; }
block=$1
if [ $# -ge 2 ]; then
    dir=$2
    mkdir -p "$dir"
else
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
fi
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target netbench >/dev/null
net="$dir/largeclique$block"
python3 "$root/bench/largeclique.py" --block "$block" --states "$states" "$net"
"$build/bench/netbench" "$net.dne" "$net.findings" --updates 2 --check "$check"
