#!/bin/sh
# The benchmark driver reads a text net file as the program opens one: a file with a NUL
# byte between its two nodes is read on past the byte, with no report of an early end of
# the file (the driver's own reading stopped there, twice), and both nodes keep their
# beliefs: A 0.3 and 0.7, B after the byte 0.41 and 0.59 (the byte once took B's "n").
set -eu
netbench=$1
fixture=$2
out=$("$netbench" "$fixture" --beliefs 2>&1) || { echo "$out"; exit 1; }
echo "$out"
if echo "$out" | grep -q '#1184'; then
    echo "the driver read the file otherwise than the program does"
    exit 1
fi
echo "$out" | awk '$1 == "A" && $2 > 0.2999 && $2 < 0.3001 && $3 > 0.6999 && $3 < 0.7001 { found = 1 }
                   END { exit !found }' || { echo "node A's beliefs are missing or wrong"; exit 1; }
echo "$out" | awk '$1 == "B" && $2 > 0.4099 && $2 < 0.4101 && $3 > 0.5899 && $3 < 0.5901 { found = 1 }
                   END { exit !found }' || { echo "node B's beliefs are missing or wrong"; exit 1; }
