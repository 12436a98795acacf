#!/bin/sh
# Times every shared net through the benchmark driver and prints one line a net: its file
# size; the read: the fastest of --reads N (20 by default) reads after the first, in
# milliseconds and MB/s, the middle of them and the first read in the process (running the
# reader's code and touching its memory for the first time) in MB/s; the compile, the first
# update and the later update (the median of the updates after the first) in milliseconds,
# the ratio first / later; and the processor milliseconds of the first read, the first
# update and the last update (on a shared machine the others also hold the waits for a
# processor), the threads the first update kept busy (its processor time over its time) and
# its spread: its processor time over that of the thread that updates (on a loaded machine,
# where the threads wait for processors, the busy threads it could keep). A file is read as
# the program opens it: one under 800,000 bytes from memory.
#   bench/sharednets.sh [--build DIR] [--updates N] [--reads N] [NET ...]
# NET names nets of the folder (alarm pigs ...); all its .dne files by default, smallest
# first. TARVEK_NETS_DIR names another folder, TARVEK_THREADS the threads of the updates.
# Without --build, the driver is built in build/release first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=""
updates=6
reads=20
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --updates) updates=$2; shift 2 ;;
        --reads) reads=$2; shift 2 ;;
        -h|--help) sed -n '2,16p' "$0" | cut -c3-; exit 0 ;;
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

printf '%-11s %6s %8s %7s %8s %10s %10s %10s %10s %7s %9s %10s %10s %6s %6s\n' net MB read_ms MB/s med_MB/s first_MB/s \
    compile_ms first_ms later_ms first/later read_cpu first_cpu last_cpu busy spread
for net in "$@"; do
    file="$nets/$net.dne"
    findings="$nets/$net.findings"
    [ -f "$findings" ] || findings=""
    out=$("$driver" "$file" $findings --updates "$updates" --reads "$reads") || { echo "$net: the driver failed" >&2; exit 1; }
    bytes=$(wc -c < "$file")
    echo "$out" | awk -v net="$net" -v bytes="$bytes" '
        /^read / { first = $2 }
        /^later read [0-9]/ { read = $3 }
        /^later read median / { median = $4 }
        /^compile / { compile = $2 }
        /^first update / { firstupdate = $3 }
        /^update / { update = $2 }
        /^later update / { later = $3 }
        /^cpu / { readcpu = $2; firstcpu = $4; lastcpu = $5 }
        /^own cpu / { firstown = $3 }
        END {
            if (later == "") later = update
            mb = bytes / 1e6
            printf "%-11s %6.2f %8.3f %7.1f %8.1f %10.1f %10.3f %10.3f %10.3f %7.1f %9.3f %10.3f %10.3f %6.2f %6.2f\n", net, mb, \
                1000 * read, (read > 0 ? mb / read : 0), (median > 0 ? mb / median : 0), (first > 0 ? mb / first : 0), \
                1000 * compile, 1000 * firstupdate, 1000 * later, (later > 0 ? firstupdate / later : 0), \
                1000 * readcpu, 1000 * firstcpu, 1000 * lastcpu, (firstupdate > 0 ? firstcpu / firstupdate : 0), \
                (firstown > 0 ? firstcpu / firstown : 0)
        }'
done
