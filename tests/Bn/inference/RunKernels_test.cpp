#include "Bn/inference/RunKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Basic/ArrayNum.h"
#include "Basic/MultiArray.h"
#include "Basic/SpecialVals.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/TableThreads.h"
#include "Bn/inference/ZeroBlocks.h"
#include "NetModel/Potential.h"
#include "NetModel/TableWalks.h"
#include "support/StartedEnvFixture.h"
#include "support/TableNodes.h"

namespace {

// Run layouts: small tables and chunked ones (of LARGE_TABLE_CELLS or more), the last run
// shared or not, a leading run not
// shared (sums then cut only shared runs), rows of eight or more cells (summed in four
// parts), a sepset of one cell, a table over the sepset's nodes and then the others (each
// sepset cell one row), and no runs at all.
struct layoutcase {
    const char* name;
    std::vector<int64_t> sizes;
    std::vector<bool> shared;
};

const std::vector<layoutcase> LAYOUTS = {
    {"no runs", {}, {}},
    {"one shared run", {7}, {true}},
    {"one run not shared", {9}, {false}},
    {"small, last shared", {3, 4, 5}, {false, true, false}},
    {"small, last not shared", {3, 4, 5}, {true, false, true}},
    {"chunked, leading shared", {64, 12, 3, 480}, {true, false, true, false}},
    {"chunked, leading not shared", {6, 40, 9, 512}, {false, true, false, true}},
    {"chunked, short rows", {250, 2, 700, 3}, {true, false, true, false}},
    {"chunked, one sepset cell", {1100000}, {false}},
    {"chunked, one long row not shared", {2, 600000}, {true, false}},
    {"chunked, sepset the size of the table", {2, 600000}, {true, true}},
    {"chunked, long shared row", {5, 220000}, {false, true}},
    {"chunked, the sepset and then short rows", {200000, 7}, {true, false}},
    {"chunked, the sepset and then rows of twelve", {100000, 12}, {true, false}},
    {"chunked, shared rows wider than a strip", {30, 20, 2100}, {true, false, true}},
    {"chunked, a shared run cut between short rows", {6, 12500, 7, 7}, {true, false, true, false}},
};

sepsetruns runsof(const layoutcase& layout) {
    sepsetruns runs;
    runs.numruns = static_cast<int32_t>(layout.sizes.size());
    runs.cells = runs.sepsetcells = 1;
    for (size_t i = 0; i < layout.sizes.size(); ++i) {
        runs.sizes[i] = layout.sizes[i];
        runs.shared[i] = layout.shared[i];
        runs.cells *= layout.sizes[i];
        if (layout.shared[i]) runs.sepsetcells *= layout.sizes[i];
    }
    return runs;
}

// Cells in (0, 1] with some zeros and ones among them when `special`.
std::vector<float> cells(std::mt19937& random, int64_t count, bool special) {
    std::uniform_real_distribution<float> value(1e-6f, 1.0f);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<float> out(static_cast<size_t>(count));
    for (float& cell : out) {
        const int kind = special ? pick(random) : 9;
        cell = kind == 0 ? 0.0f : kind == 1 ? 1.0f : value(random);
    }
    return out;
}

bool samebits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class RunKernelsTest : public StartedEnvFixture, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        SetTableThreads_bn(GetParam());
    }
    void TearDown() override {
        SetTableThreads_bn(0);
        StartedEnvFixture::TearDown();
    }
};

// Each kernel gives, bit for bit, what the walk by runs of the multi-dimensional arrays
// gives, whatever the number of threads.
TEST_P(RunKernelsTest, KernelsMatchTheWalksByRunsBitForBit) {
    std::mt19937 random(17);
    for (const layoutcase& layout : LAYOUTS) {
        const sepsetruns runs = runsof(layout);
        const int n = runs.numruns;
        for (const bool special : {false, true}) {
            const std::string where = std::string(layout.name) + (special ? ", zeros and ones" : "");
            const std::vector<float> table = cells(random, runs.cells, special);
            const std::vector<float> sepset = cells(random, runs.sepsetcells, special);

            std::vector<float> expected = table, got = table;
            multruns_ar(expected.data(), sepset.data(), n, runs.sizes, runs.shared);
            MultiplyByRuns_bn(got.data(), sepset.data(), runs);
            EXPECT_TRUE(samebits(expected, got)) << "multiply, " << where;

            // Scanning the cells as they are written (in chunks on one thread too) leaves
            // them as they were.
            got = table;
            MultiplyByRuns_bn(got.data(), sepset.data(), runs, SMALL_POT_TOTAL);
            EXPECT_TRUE(samebits(expected, got)) << "multiply and scan, " << where;

            expected = table;
            got = table;
            setruns_ar(expected.data(), sepset.data(), n, runs.sizes, runs.shared);
            SetByRuns_bn(got.data(), sepset.data(), runs);
            EXPECT_TRUE(samebits(expected, got)) << "set, " << where;
            got = table;
            SetByRuns_bn(got.data(), sepset.data(), runs, SMALL_POT_TOTAL);
            EXPECT_TRUE(samebits(expected, got)) << "set and scan, " << where;

            std::vector<float> expectedsums(sepset.size(), -1.0f);
            double expectedtotal = 0;
            ASSERT_TRUE(sumruns_ar(table.data(), expectedsums.data(), n, runs.sizes, runs.shared, &expectedtotal));
            // Chunks walked a row at a time, then by runs in the threads' work areas.
            for (const bool prepared : {false, true}) {
                if (prepared)
                    ASSERT_TRUE(PrepareRunKernelWork_bn(GetParam()));
                else
                    FreeRunKernelWork_bn();
                std::vector<float> gotsums(sepset.size(), -2.0f);
                double gottotal = 0;
                ASSERT_TRUE(SumByRuns_bn(table.data(), gotsums.data(), runs, &gottotal));
                EXPECT_TRUE(samebits(expectedsums, gotsums)) << "sum, " << where << (prepared ? ", by runs" : "");
                EXPECT_EQ(expectedtotal, gottotal) << "sum total, " << where << (prepared ? ", by runs" : "");
            }
        }
    }
}

// A CPT spread over a large clique's table is the general copy's result, bit for bit: its
// nodes in another order, clique nodes it lacks, nodes cut out of the clique at their
// observed states. Small tables, and all with one thread, are left to the general copy.
TEST_P(RunKernelsTest, SpreadingATableMatchesTheGeneralCopy) {
    TableNodes made;
    bnode* a = made.Discrete(3);
    bnode* b = made.Discrete(4);
    bnode* c = made.Discrete(2);
    bnode* d = made.Discrete(64);
    bnode* e = made.Discrete(1400);
    bnode* f = made.Discrete(12);
    c->state39 = 1;
    struct spreadcase {
        const char* name;
        bndlist& from;
        bndlist& to;
    };
    const std::vector<spreadcase> cases = {
        {"a node cut out", made.List({c, d, a, b, e}), made.List({e, a, b, d})},
        {"chunked, reordered and spread", made.List({e, a, c, b}), made.List({a, d, b, e})},
        {"chunked, the same nodes", made.List({d, e, f}), made.List({d, e, f})},
    };
    std::mt19937 random(5);
    for (const spreadcase& test : cases) {
        const std::vector<float> from = cells(random, PotTableSize(test.from), true);
        std::vector<float> expected(static_cast<size_t>(PotTableSize(test.to)), -1.0f);
        std::vector<float> got(expected.size(), -2.0f);
        ReorderFloatTable_bn(from.data(), test.from, expected.data(), test.to);
        // One thread leaves every table to the general copy.
        const bool spread = SpreadTable_bn(from.data(), test.from, got.data(), test.to);
        EXPECT_EQ(spread, GetParam() > 1) << test.name;
        if (spread) {
            EXPECT_TRUE(samebits(expected, got)) << test.name;
        }
    }
    std::vector<float> from(24, 0.5f), to(12, 0.0f);
    EXPECT_FALSE(SpreadTable_bn(from.data(), made.List({b, a}), to.data(), made.List({a, b})));
    // A state out of range is the general copy's to report.
    c->state39 = 7;
    std::vector<float> big(static_cast<size_t>(PotTableSize(made.List({a, d, b, e}))));
    EXPECT_FALSE(SpreadTable_bn(from.data(), made.List({c, a, b}), big.data(), made.List({a, d, b, e})));
}

// A CPT multiplied in by its spread walk, on any thread count, is the general multiply's
// result bit for bit (zeros and ones among the factors and the cells), small tables and
// chunked ones alike; and setting by the walk is the general copy.
TEST_P(RunKernelsTest, SpreadWalksMultiplyAndSetAsTheGeneralWalks) {
    TableNodes made;
    bnode* a = made.Discrete(3);
    bnode* b = made.Discrete(4);
    bnode* c = made.Discrete(2);
    bnode* d = made.Discrete(64);
    bnode* e = made.Discrete(1400);
    c->state39 = 1;
    struct walkcase {
        const char* name;
        bndlist& from;
        bndlist& to;
    };
    const std::vector<walkcase> cases = {
        {"small, a node cut out", made.List({c, a, b}), made.List({b, a})},
        {"small, the same nodes", made.List({a, b}), made.List({a, b})},
        {"small, a row under one factor", made.List({a}), made.List({a, b})},
        {"chunked, reordered and spread", made.List({e, a, c, b}), made.List({a, d, b, e})},
    };
    std::mt19937 random(11);
    for (const walkcase& test : cases) {
        const spreadwalk walk = MakeSpreadWalk_bn(test.from, test.to);
        ASSERT_TRUE(walk.valid) << test.name;
        Potential cpt, expected;
        cpt.InitPotOverNodes(test.from);
        expected.InitPotOverNodes(test.to);
        ASSERT_EQ(cpt.MakeFullTable(), nullptr);
        ASSERT_EQ(expected.MakeFullTable(), nullptr);
        const std::vector<float> factors = cells(random, cpt.size, true);
        const std::vector<float> start = cells(random, expected.size, true);
        std::copy(factors.begin(), factors.end(), cpt.table);
        std::copy(start.begin(), start.end(), expected.table);
        expected.MultiplyPot(cpt);
        ASSERT_EQ(expected.factor, 1.0) << test.name;  // no rescaling: the cells compare as they are
        std::vector<float> got = start;
        SpreadWalk_bn(cpt.table, got.data(), walk, true);
        EXPECT_TRUE(samebits(std::vector<float>(expected.table, expected.table + expected.size), got))
            << "multiply, " << test.name;
        ReorderFloatTable_bn(cpt.table, cpt.nodes, expected.table, expected.nodes);
        SpreadWalk_bn(cpt.table, got.data(), walk, false);
        EXPECT_TRUE(samebits(std::vector<float>(expected.table, expected.table + expected.size), got))
            << "set, " << test.name;
    }
}

// A pass that says the cells it wrote reach a total is right: the serial sum from the first
// cell reaches it. Cells of 1 meet a sepset of factors that zero the table's first part
// (millions of zeros before the first cell, as findings leave a large clique), make it
// tiny, or bring in a marker or a negative cell before or after the point the sum reaches.
TEST_P(RunKernelsTest, APassThatSaysItsCellsReachATotalIsRight) {
    const sepsetruns runs = runsof({"", {6, 600000}, {true, false}});
    constexpr double REACH = 1e-10;
    struct reachcase {
        const char* name;
        std::vector<float> factors;  // one for each leading state
        bool reaches;  // the pass is expected to say so
    };
    const float tiny = 1e-20f;
    const std::vector<reachcase> cases = {
        {"plain cells", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, true},
        {"zeros first", {0, 0, 0, 0, 1e-3f, 1}, true},
        {"all zero", {0, 0, 0, 0, 0, 0}, false},
        {"a total below the reach", {tiny, tiny, tiny, tiny, tiny, tiny}, false},
        {"tiny cells whose total reaches it only over chunks", {1e-15f, 1e-15f, 1e-15f, 1e-15f, 1e-15f, 1e-15f}, true},
        {"a marker first", {IMPOSS_FLT, 1, 1, 1, 1, 1}, false},
        {"a negative factor after the reach", {1, 1, 1, -1, 1, 1}, true},
    };
    for (const reachcase& c : cases) {
        for (const bool set : {false, true}) {
            std::vector<float> table(static_cast<size_t>(runs.cells), 1.0f);
            const bool said = set ? SetByRuns_bn(table.data(), c.factors.data(), runs, REACH)
                                  : MultiplyByRuns_bn(table.data(), c.factors.data(), runs, REACH);
            const double serial = sumfloatsupto_ut(table.data(), static_cast<ptrdiff_t>(table.size()), REACH);
            EXPECT_EQ(said, c.reaches) << c.name << (set ? ", set" : ", multiply");
            if (said) {
                EXPECT_EQ(serial, REACH) << c.name << (set ? ", set" : ", multiply");
            }
        }
    }
}

// A table's known zeros, with room of their own.
struct zeromap {
    std::vector<uint64_t> words;
    zeroblocks zeros;

    explicit zeromap(int64_t cells) : words(zeroblocks::wordsfor(cells)) { zeros.attach(words.data(), cells); }

    // Knows the cells as they are, as a pass that wrote them all would.
    void noteall(const std::vector<float>& table) {
        zeros.startpass();
        zeros.note(table.data(), 0, static_cast<int64_t>(table.size()));
        zeros.endpass();
    }
};

// Every block the map knows is all +0; with `exact`, every block all +0 is known too.
void expectknownzeros(const zeroblocks& zeros, const std::vector<float>& table, bool exact, const std::string& where) {
    const int64_t cells = static_cast<int64_t>(table.size());
    for (int64_t first = 0; first < cells; first += zeroblocks::CELLS) {
        const int64_t end = std::min(cells, first + zeroblocks::CELLS);
        const bool plainzeros = std::all_of(table.begin() + first, table.begin() + end, [](float c) {
            uint32_t bits;
            std::memcpy(&bits, &c, sizeof bits);
            return bits == 0;
        });
        if (zeros.known(first, end)) {
            ASSERT_TRUE(plainzeros) << where << ": block at " << first << " known, not +0";
        } else if (exact) {
            ASSERT_FALSE(plainzeros) << where << ": block at " << first << " +0, not known";
        }
    }
}

// The blocks a pass finds +0 are +0 indeed, and with the chunks the pass writes it knows
// every such block, chunk edges in the middle of blocks included; a product or a sum given
// them leaves them unread and gives every cell, and every sum, as the walks by runs do.
// Sepset factors of 0 zero parts of the table: a whole leading run's states, stretches in
// the middle, part of a run cut into chunks.
TEST_P(RunKernelsTest, ZeroBlocksAreFoundAndSkipped) {
    std::mt19937 random(29);
    const std::vector<layoutcase> layouts = {
        {"leading run shared", {6, 600000}, {true, false}},
        {"leading run shared, short rows", {5, 80000, 3}, {true, false, true}},
        {"the sepset and then short rows: chunks end within blocks", {200000, 7}, {true, false}},
        {"a run not shared before the sepset", {3, 150000, 5}, {false, true, false}},
    };
    for (const layoutcase& layout : layouts) {
        const sepsetruns runs = runsof(layout);
        const int n = runs.numruns;
        const std::vector<float> table = cells(random, runs.cells, false);
        std::vector<float> sepset = cells(random, runs.sepsetcells, true);
        std::fill(sepset.begin(), sepset.begin() + runs.sepsetcells / 3, 0.0f);
        std::fill(sepset.begin() + runs.sepsetcells / 2, sepset.begin() + 3 * runs.sepsetcells / 4, 0.0f);
        for (const bool set : {false, true}) {
            const std::string where = std::string(layout.name) + (set ? ", set" : ", multiply");
            std::vector<float> expected = table, got = table;
            if (set)
                setruns_ar(expected.data(), sepset.data(), n, runs.sizes, runs.shared);
            else
                multruns_ar(expected.data(), sepset.data(), n, runs.sizes, runs.shared);
            zeromap map(runs.cells);
            if (set)
                SetByRuns_bn(got.data(), sepset.data(), runs, SMALL_POT_TOTAL, &map.zeros);
            else
                MultiplyByRuns_bn(got.data(), sepset.data(), runs, SMALL_POT_TOTAL, &map.zeros);
            EXPECT_TRUE(samebits(expected, got)) << where;
            expectknownzeros(map.zeros, got, true, where);
            int64_t known = 0;
            while (known < runs.cells && !map.zeros.known(known, known + 1)) known += zeroblocks::CELLS;
            ASSERT_LT(known, runs.cells) << where << ": no block known";

            // Multiplied again with the known blocks unread: a cell written into one behind
            // the map's back stays as it is, and every other cell is multiplied.
            std::vector<float> again = got;
            const size_t poisoned = static_cast<size_t>(known + 5);
            again[poisoned] = 0.5f;
            expected = again;
            multruns_ar(expected.data(), sepset.data(), n, runs.sizes, runs.shared);
            expected[poisoned] = 0.5f;
            MultiplyByRuns_bn(again.data(), sepset.data(), runs, SMALL_POT_TOTAL, &map.zeros);
            EXPECT_TRUE(samebits(expected, again)) << where << ", again";
            again[poisoned] = 0.0f;
            expectknownzeros(map.zeros, again, true, where + ", again");

            std::vector<float> expectedsums(sepset.size(), -1.0f), gotsums(sepset.size(), -2.0f);
            double expectedtotal = 0, gottotal = 0;
            ASSERT_TRUE(sumruns_ar(got.data(), expectedsums.data(), n, runs.sizes, runs.shared, &expectedtotal));
            ASSERT_TRUE(SumByRuns_bn(got.data(), gotsums.data(), runs, &gottotal, nullptr, &map.zeros));
            EXPECT_TRUE(samebits(expectedsums, gotsums)) << where << ", sums";
            EXPECT_EQ(expectedtotal, gottotal) << where << ", sums";
        }
    }
}

// A clique table's nodes (their state counts) and which of them each of two sepsets holds:
// the one multiplied in and the one summed onto (or multiplied in second).
struct foldcase {
    const char* name;
    std::vector<int64_t> sizes;
    std::vector<bool> in, out;
};

// Two sepsets' runs that cross each other: rows of eight and more, the last node in one
// sepset and not the other, a leading node of the second cut or not, nodes of one state.
const std::vector<foldcase> CROSSING_RUNS = {
    {"crossing runs, rows of twelve", {6, 5, 4, 3, 12}, {true, true, false, true, false},
     {false, true, true, true, false}},
    {"last node in the second sepset only", {7, 9, 8, 10}, {true, false, true, false}, {false, true, false, true}},
    {"last node in the first sepset only", {10, 8, 9, 7}, {false, true, true, true}, {true, false, true, false}},
    {"the second's leading node not cut", {40, 3, 5, 11}, {true, false, true, true}, {false, true, true, false}},
    {"the second's leading node cut: chunks in memory order", {50, 6, 4, 7}, {false, true, true, false},
     {true, false, true, true}},
    {"nodes of one state", {1, 30, 1, 20, 1, 9}, {true, true, false, false, true, true},
     {false, true, true, true, false, false}},
};

// The runs of a table over nodes of these sizes against a sepset over the marked ones.
sepsetruns runsover(const std::vector<int64_t>& sizes, const std::vector<bool>& shared) {
    layoutcase merged{"", {}, {}};
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (!merged.sizes.empty() && merged.shared.back() == shared[i]) {
            merged.sizes.back() *= sizes[i];
            continue;
        }
        merged.sizes.push_back(sizes[i]);
        merged.shared.push_back(shared[i]);
    }
    return runsof(merged);
}

// A product and a sum in one pass give, bit for bit, what the two passes give: runs of the
// two sepsets that cross each other, rows of eight and more summed in four parts, the last
// node shared by one sepset and not the other, factors of 0 and 1 among the others, a table
// of 1s set, nodes of one state, and a table that begins with cells known to be +0. What
// the pass says of the cells holds: the zeros it counts are +0, and a total it says they
// reach, they reach.
TEST_P(RunKernelsTest, AProductAndASumInOnePassMatchTheTwoPasses) {
    SetLargeTableCells_bn(4096);
    std::mt19937 random(29);
    for (const foldcase& test : CROSSING_RUNS) {
        const sepsetruns in = runsover(test.sizes, test.in);
        const sepsetruns out = runsover(test.sizes, test.out);
        std::vector<float> table = cells(random, in.cells, true);
        const int64_t leading = in.cells / 3;
        std::fill(table.begin(), table.begin() + leading, 0.0f);
        const std::vector<float> factors = cells(random, in.sepsetcells, true);
        for (const bool set : {false, true}) {
            const std::string where = std::string(test.name) + (set ? ", set" : ", multiplied");
            std::vector<float> expected = table, got = table;
            if (set)
                SetByRuns_bn(expected.data(), factors.data(), in);
            else
                MultiplyByRuns_bn(expected.data(), factors.data(), in);
            std::vector<float> expectedsums(static_cast<size_t>(out.sepsetcells), -1.0f);
            ASSERT_TRUE(SumByRuns_bn(expected.data(), expectedsums.data(), out, nullptr));
            std::vector<float> gotsums(expectedsums.size(), -2.0f);
            zeromap map(in.cells);
            map.noteall(table);
            bool reaches = false;
            const bool folded = MultiplyAndSumByRuns_bn(got.data(), factors.data(), in, set, gotsums.data(), out,
                                                        SMALL_POT_TOTAL, &map.zeros, &reaches);
            // With one thread the table is left to the two passes.
            ASSERT_EQ(folded, GetParam() > 1) << where;
            if (!folded) continue;
            EXPECT_TRUE(samebits(expected, got)) << where;
            EXPECT_TRUE(samebits(expectedsums, gotsums)) << where;
            expectknownzeros(map.zeros, got, false, where);
            if (reaches) {
                EXPECT_GE(sumfloatsupto_ut(got.data(), in.cells, SMALL_POT_TOTAL), SMALL_POT_TOTAL) << where;
            }
        }
    }
    SetLargeTableCells_bn(0);
}

// Two products set into a table of 1s in one pass give, bit for bit, what setting it to
// the first and multiplying by the second give, on the same crossing runs: factors of 0 of
// either sign over whole chunks in either, of 0 and 1 among others, and a first that would
// leave the cells' total short of the limit. The zeros the pass counts are +0, and a total
// it says they reach, they reach.
TEST_P(RunKernelsTest, TwoProductsSetInOnePassMatchSettingAndMultiplying) {
    SetLargeTableCells_bn(4096);
    std::mt19937 random(31);
    for (const foldcase& test : CROSSING_RUNS) {
        const sepsetruns first = runsover(test.sizes, test.in);
        const sepsetruns second = runsover(test.sizes, test.out);
        for (const bool tiny : {false, true}) {
            const std::string where = std::string(test.name) + (tiny ? ", tiny first" : "");
            std::vector<float> firstcells = cells(random, first.sepsetcells, true);
            std::vector<float> secondcells = cells(random, second.sepsetcells, true);
            const size_t third = firstcells.size() / 3;
            std::fill(firstcells.begin(), firstcells.begin() + third, -0.0f);
            std::fill(firstcells.begin() + third, firstcells.begin() + 2 * third, 0.0f);
            std::fill(secondcells.begin() + secondcells.size() / 2, secondcells.end(), -0.0f);
            if (tiny)
                for (float& c : firstcells) c *= 1e-30f;
            std::vector<float> expected(static_cast<size_t>(first.cells), 1.0f);
            SetByRuns_bn(expected.data(), firstcells.data(), first);
            MultiplyByRuns_bn(expected.data(), secondcells.data(), second);
            std::vector<float> got(expected.size(), 0.25f);
            zeromap map(first.cells);
            bool reaches = false;
            ASSERT_TRUE(SetProductByRuns_bn(got.data(), firstcells.data(), first, secondcells.data(), second,
                                            SMALL_POT_TOTAL, &map.zeros, &reaches))
                << where;
            EXPECT_TRUE(samebits(expected, got)) << where;
            expectknownzeros(map.zeros, got, false, where);
            if (reaches) {
                EXPECT_GE(sumfloatsupto_ut(got.data(), first.cells, SMALL_POT_TOTAL), SMALL_POT_TOTAL) << where;
            }
            EXPECT_EQ(PlainCellsReach_bn(firstcells.data(), first.sepsetcells, 1e-20), !tiny) << where;
        }
    }
    const sepsetruns small = runsover({4, 5, 6}, {true, false, true});
    std::vector<float> table(120, 1.0f);
    bool reaches = true;
    EXPECT_FALSE(SetProductByRuns_bn(table.data(), table.data(), small, table.data(), small, 0, nullptr, &reaches))
        << "below the large-table size, the two passes serve";
    const std::vector<float> marked = {0.5f, IMPOSS_FLT, 0.25f};
    EXPECT_FALSE(PlainCellsReach_bn(marked.data(), 3, 0.1)) << "a marker is not plain";
    SetLargeTableCells_bn(0);
}

INSTANTIATE_TEST_SUITE_P(Threads, RunKernelsTest, ::testing::Values(1, 3, 8));

// A large table's sums onto each of its nodes, in chunks, agree with one walk's, and every
// thread count gives the same bits. Small tables and nodes without states are left to the
// one walk.
TEST_P(RunKernelsTest, ChunkedSumsOntoEveryNodeAgreeWithOneWalk) {
    TableNodes made;
    bnode* a = made.Discrete(3);
    bnode* b = made.Discrete(700);
    bnode* c = made.Discrete(5);
    bnode* d = made.Discrete(100);
    bnode* e = made.Discrete(1);
    struct marginalcase {
        const char* name;
        bndlist& nodes;
    };
    const std::vector<marginalcase> cases = {
        {"leading nodes fixed", made.List({a, b, c, d})},
        {"a node of one state", made.List({c, e, b, a, d})},
        {"one long last node", made.List({a, made.Discrete(600000)})},
    };
    std::mt19937 random(23);
    for (const marginalcase& test : cases) {
        const std::vector<float> table = cells(random, PotTableSize(test.nodes), true);
        int states = 0;
        for (int j = 0; j < test.nodes.count; ++j) states += test.nodes.items[j]->var.numstates;
        std::vector<double> expected(static_cast<size_t>(states), -1), got(expected.size(), -2);
        ASSERT_TRUE(TableMarginals_bn(table.data(), test.nodes, expected.data()));
        ASSERT_TRUE(ChunkedTableMarginals_bn(table.data(), test.nodes, got.data())) << test.name;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9 * expected[i]) << test.name << " sum " << i;
        std::vector<double> again(expected.size(), -3);
        SetTableThreads_bn(GetParam() == 1 ? 8 : 1);
        ASSERT_TRUE(ChunkedTableMarginals_bn(table.data(), test.nodes, again.data()));
        EXPECT_EQ(std::memcmp(again.data(), got.data(), got.size() * sizeof(double)), 0) << test.name;
        SetTableThreads_bn(GetParam());
    }
    std::vector<double> sums(20, -1);
    const std::vector<float> small(15, 0.5f);
    EXPECT_FALSE(ChunkedTableMarginals_bn(small.data(), made.List({a, c}), sums.data()));
    EXPECT_EQ(sums[0], -1);
    EXPECT_FALSE(ChunkedTableMarginals_bn(nullptr, made.List({b, made.Discrete(0), d}), sums.data()));
}

// A large table's total, in chunks, is the one walk's within double rounding, the same bits
// whatever the number of threads (a last chunk cut short included); a small table is left
// to the one walk.
TEST_P(RunKernelsTest, ChunkedTotalsAgreeWithOneWalk) {
    std::mt19937 random(29);
    for (const int64_t count : {LARGE_TABLE_CELLS, 3 * LARGE_TABLE_CELLS + 12345}) {
        const std::vector<float> table = cells(random, count, true);
        double got = -1;
        ASSERT_TRUE(ChunkedTableTotal_bn(table.data(), count, &got));
        long double expected = 0;
        for (const float cell : table) expected += cell;
        EXPECT_NEAR(got, static_cast<double>(expected), 1e-12 * static_cast<double>(expected)) << count;
        double again = -2;
        SetTableThreads_bn(GetParam() == 1 ? 8 : 1);
        ASSERT_TRUE(ChunkedTableTotal_bn(table.data(), count, &again));
        SetTableThreads_bn(GetParam());
        EXPECT_EQ(std::memcmp(&again, &got, sizeof got), 0) << count;
    }
    double total = -1;
    const std::vector<float> small(LARGE_TABLE_CELLS - 1, 0.5f);
    EXPECT_FALSE(ChunkedTableTotal_bn(small.data(), LARGE_TABLE_CELLS - 1, &total));
    EXPECT_EQ(total, -1);
}

// A large message's ratio, in chunks, writes every cell and tells whether all lie within
// the bounds as the one pass does; its total is the one pass's within double rounding, -1
// as it is for a negative result. One thread, or a message under two chunks, is left to
// the one pass.
TEST_P(RunKernelsTest, ChunkedRatiosAgreeWithOnePass) {
    std::mt19937 random(31);
    // More cells than 64 chunks hold: the chunks grow.
    const int64_t count = 70 * (LARGE_TABLE_CELLS / 16) + 777;
    const float lo = 0.5f, hi = 2.0f;
    struct ratiocase {
        const char* name;
        float fresh;  // put into one cell near the end: within, outside the bounds, negative
    };
    for (const ratiocase test : {ratiocase{"within", 1.0f}, ratiocase{"outside", 1e6f}, ratiocase{"negative", -1.0f}}) {
        std::vector<float> old = cells(random, count, false), fresh(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) fresh[i] = old[i] * (0.75f + 0.5f * static_cast<float>(i % 7) / 7);
        old[count - 3] = 1.0f;
        fresh[count - 3] = test.fresh;
        if (test.fresh < 0) old[5] = IMPOSS_FLT;
        std::vector<float> expected = old, got = old;
        double expectedtotal = 0, gottotal = 0;
        const bool expectedwithin =
            ratiocells_ar(expected.data(), fresh.data(), count, IMPOSS_FLT, lo, hi, &expectedtotal);
        ASSERT_EQ(expectedwithin, test.fresh == 1.0f) << test.name;
        bool gotwithin = !expectedwithin;
        const bool chunked =
            ChunkedRatioCells_bn(got.data(), fresh.data(), count, IMPOSS_FLT, lo, hi, &gottotal, &gotwithin);
        if (GetParam() == 1) {
            EXPECT_FALSE(chunked);
            EXPECT_TRUE(samebits(got, old)) << test.name;
            continue;
        }
        ASSERT_TRUE(chunked) << test.name;
        EXPECT_TRUE(samebits(got, expected)) << test.name;
        EXPECT_EQ(gotwithin, expectedwithin) << test.name;
        if (expectedtotal < 0)
            EXPECT_EQ(gottotal, -1) << test.name;
        else
            EXPECT_NEAR(gottotal, expectedtotal, 1e-12 * expectedtotal) << test.name;
    }
    std::vector<float> small(LARGE_TABLE_CELLS / 16, 1.0f);
    bool within = false;
    EXPECT_FALSE(ChunkedRatioCells_bn(small.data(), small.data(), static_cast<int64_t>(small.size()), IMPOSS_FLT, lo,
                                      hi, nullptr, &within));
}

}  // namespace
