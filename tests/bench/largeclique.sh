#!/bin/sh
# A net whose largest clique has 2^30 cells (4 GiB of floats, past what 31-bit byte counts
# and a cap of 2^29 cells allowed) compiles and updates, and its answers hold together: each
# node's beliefs agree with the sums of every clique table over it, and P(e) is the sum of
# P(e and each state) of a node without a finding, each entered in turn.
#   largeclique.sh NETBENCH GENERATOR
set -eu
netbench=$1
generator=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$generator" --block 30 "$dir/large" >/dev/null
out=$("$netbench" "$dir/large.dne" "$dir/large.findings" --updates 2 --check Y0 2>&1) || { echo "$out"; exit 1; }
echo "$out" | grep -v '^[XY][0-9]'
echo "$out" | awk '$1 == "cliques" && $4 >= 1073741824 { found = 1 } END { exit !found }' ||
    { echo "the cliques hold fewer cells than the block's one clique"; exit 1; }
echo "$out" | awk '$1 == "clique" && $2 == "agreement" && $3 < 1e-5 { found = 1 } END { exit !found }' ||
    { echo "a node's beliefs disagree with a clique table over it"; exit 1; }
echo "$out" | awk '$1 == "P(e)" && $2 == "sum" && $5 < 1e-5 { found = 1 } END { exit !found }' ||
    { echo "P(e) is not the sum of P(e and each state)"; exit 1; }
