#!/usr/bin/env python3
"""Writes a net whose junction tree has one clique over a dense block of nodes, however
large, with few other cliques: block nodes X0 .. X(n-1) in a chain, and binary nodes Y0,
Y1, ... each a child of a group of block nodes, the groups chosen so that every pair of
block nodes stands in one of them. The moral graph then joins every pair of the block, and
the block becomes a single clique of k^n cells (k states a block node), while each Y sits
in a clique of its own over its group. Each CPT is small, so the file is small however large
the clique, and few messages pass into the large clique.

    bench/largeclique.py --block N [--states K] [--group G] [--seed S] OUT

writes OUT.dne (our net file), OUT.bif (the same net for the peer, rows by parent
configuration) and OUT.findings (state findings on every other Y, in the nets' "NODE STATE"
lines). Groups have G block nodes (16 by default, so that few messages pass into the large
clique). The CPT entries have three decimals, so both files give every engine the same
numbers. The same arguments give the same net.
"""
import argparse


class Lcg:
    """A small seeded generator, so that the net depends on nothing but the arguments."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return self.state >> 33

    def row(self, k):
        # Entries of three decimals summing to 1 exactly in decimal, none 0 (no finding is
        # impossible).
        weights = [1 + self.next() % 997 for _ in range(k)]
        total = sum(weights)
        cells = [w * 1000 // total for w in weights]
        cells = [c if c > 0 else 1 for c in cells]
        cells[-1] = 1000 - sum(cells[:-1])
        if cells[-1] <= 0:
            cells = [1000 // k] * k
            cells[-1] = 1000 - sum(cells[:-1])
        return ["%d.%03d" % divmod(c, 1000) for c in cells]


def rngfor(seed, name):
    """Each node's own generator (FNV-1a of its name), so that a node's table is the same in
    every size of the net."""
    h = 0xCBF29CE484222325
    for c in name.encode():
        h = ((h ^ c) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return Lcg(h ^ seed)


def groups(block, size):
    """Groups of block nodes that hold every pair: each starts at the first pair not yet held
    and takes, one at a time, the node that holds most pairs not yet held with its members
    (the lowest on a tie)."""
    held = set()
    result = []
    pairs = [(i, j) for j in range(block) for i in range(j)]
    for first in pairs:
        if first in held:
            continue
        group = list(first)
        while len(group) < min(size, block):
            def gain(n):
                return sum((min(n, m), max(n, m)) not in held for m in group)
            group.append(max((n for n in range(block) if n not in group), key=lambda n: (gain(n), -n)))
        group.sort()
        held.update((i, j) for j in group for i in group if i < j)
        result.append(group)
    return result


def build(block, states, seed, groupsize):
    """The nodes in order: (name, states, parents, rows by parent configuration)."""
    nodes = []
    xstates = ["s%d" % s for s in range(states)]
    for i in range(block):
        parents = [] if i == 0 else ["X%d" % (i - 1)]
        rng = rngfor(seed, "X%d" % i)
        rows = [rng.row(states) for _ in range(states ** len(parents))]
        nodes.append(("X%d" % i, xstates, parents, rows))
    for k, group in enumerate(groups(block, groupsize)):
        parents = ["X%d" % i for i in group]
        rng = rngfor(seed, "Y%d" % k)
        rows = [rng.row(2) for _ in range(states ** len(parents))]
        nodes.append(("Y%d" % k, ["no", "yes"], parents, rows))
    return nodes


def nested(rows, parentstates, depth=0, start=0):
    """A DNE probs value: nested by parent, rows in row-major order."""
    if depth == len(parentstates):
        return "(" + ", ".join(rows[start]) + ")", start + 1
    parts = []
    for _ in range(parentstates[depth]):
        text, start = nested(rows, parentstates, depth + 1, start)
        parts.append(text)
    return "(" + ", ".join(parts) + ")", start


def writedne(path, name, nodes, counts):
    with open(path, "w") as out:
        out.write("// ~->[DNET-1]->~\n\nbnet %s {\nautoupdate = FALSE;\n" % name)
        for node, states, parents, rows in nodes:
            probs, _ = nested(rows, [counts[p] for p in parents])
            out.write("\nnode %s {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n" % node)
            out.write("\tstates = (%s);\n\tparents = (%s);\n" % (", ".join(states), ", ".join(parents)))
            out.write("\tprobs = %s;\n\t};\n" % probs)
        out.write("};\n")


def configurations(parents, statesof):
    configs = [[]]
    for p in parents:
        configs = [c + [s] for c in configs for s in statesof[p]]
    return configs


def writebif(path, name, nodes, statesof):
    with open(path, "w") as out:
        out.write("network %s {\n}\n" % name)
        for node, states, _, _ in nodes:
            out.write("variable %s {\n\ttype discrete[%d] { %s };\n}\n" % (node, len(states), ", ".join(states)))
        for node, _, parents, rows in nodes:
            if not parents:
                out.write("probability ( %s ) {\n\ttable %s;\n}\n" % (node, ", ".join(rows[0])))
                continue
            out.write("probability ( %s | %s ) {\n" % (node, ", ".join(parents)))
            for config, row in zip(configurations(parents, statesof), rows):
                out.write("\t(%s) %s;\n" % (", ".join(config), ", ".join(row)))
            out.write("}\n")


def writefindings(path, nodes):
    ys = [n for n in nodes if n[0].startswith("Y")]
    with open(path, "w") as out:
        for k, (node, _, _, _) in enumerate(ys):
            if k % 2 == 1:
                out.write("%s %s\n" % (node, "yes" if k % 4 == 1 else "no"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--block", type=int, required=True, help="nodes of the dense block")
    parser.add_argument("--states", type=int, default=2, help="states of each block node")
    parser.add_argument("--group", type=int, default=16, help="block nodes a Y is a child of")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("out", help="path of the files without their extension")
    args = parser.parse_args()
    nodes = build(args.block, args.states, args.seed, args.group)
    counts = {n[0]: len(n[1]) for n in nodes}
    statesof = {n[0]: n[1] for n in nodes}
    name = "largeclique%d" % args.block
    writedne(args.out + ".dne", name, nodes, counts)
    writebif(args.out + ".bif", name, nodes, statesof)
    writefindings(args.out + ".findings", nodes)
    print("nodes %d, largest clique %d cells" % (len(nodes), args.states ** args.block))


if __name__ == "__main__":
    main()
