#!/bin/sh
# Times every shared net through the benchmark driver and prints one line a net: its file
# size, the read (seconds and MB/s), the compile, the first update, the later update (the
# median of the updates after the first) and the ratio first / later.
#   bench/sharednets.sh [--build DIR] [--updates N] [NET ...]
# NET names nets of the folder (alarm pigs ...); all its .dne files by default, smallest
# first. TARVEK_NETS_DIR names another folder, TARVEK_THREADS the threads of the updates.
# Without --build, the driver is built in build/release first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=""
updates=6
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --updates) updates=$2; shift 2 ;;
        -h|--help) sed -n '2,8p' "$0" | cut -c3-; exit 0 ;;
        *) break ;;
    esac
done
if [ -z "$build" ]; then
    build="$root/build/release"
    [ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target netbench >/dev/null
fi
driver="$build/bench/netbench"
nets=${TARVEK_NETS_DIR:-"$root/../shared/nets"}
if [ $# -eq 0 ]; then
    set -- $(ls -Sr "$nets"/*.dne | sed 's|.*/||; s|\.dne$||')
fi

printf '%-11s %7s %9s %8s %9s %9s %9s %7s\n' net MB read_s MB/s compile_s first_s later_s first/later
for net in "$@"; do
    file="$nets/$net.dne"
    findings="$nets/$net.findings"
    [ -f "$findings" ] || findings=""
    out=$("$driver" "$file" $findings --updates "$updates") || { echo "$net: the driver failed" >&2; exit 1; }
    bytes=$(wc -c < "$file")
    echo "$out" | awk -v net="$net" -v bytes="$bytes" '
        /^read / { read = $2 }
        /^compile / { compile = $2 }
        /^first update / { first = $3 }
        /^update / { update = $2 }
        /^later update / { later = $3 }
        END {
            if (later == "") later = update
            mb = bytes / 1e6
            printf "%-11s %7.2f %9.4f %8.1f %9.4f %9.4f %9.4f %7.1f\n", net, mb, read, \
                (read > 0 ? mb / read : 0), compile, first, later, (later > 0 ? first / later : 0)
        }'
done
