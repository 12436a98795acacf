#include "Bn/inference/CptFold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Basic/SpecialVals.h"
#include "Bn/evidence/Case.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CliqueTables.h"
#include "Bn/inference/RunKernels.h"
#include "Bn/inference/TableThreads.h"
#include "support/GraphNets.h"
#include "support/JuncTreeNets.h"
#include "support/StartedEnvFixture.h"

namespace {

// Every clique's and sepset's tables, raw cells and factors, after their 1s are written.
std::vector<float> TableBits(cliquelist* cliques, bool utility) {
    WriteAllOnes_bn(cliques);
    std::vector<float> bits;
    const auto add = [&](const Potential& pot) {
        if (!pot.IsAllocated()) return;
        bits.insert(bits.end(), pot.table, pot.table + pot.size);
        bits.push_back(static_cast<float>(pot.factor));
    };
    for (int c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        add(cliq->probs);
        if (utility) add(cliq->utils);
        for (int i = 0; i < cliq->neighs.count; ++i) add(cliq->SepsetWith(i)->probs);
    }
    return bits;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// How a net's CPTs are changed before its tables are filled.
enum class cpts { RANDOM, UNDEFINED_ENTRIES, TINY_FIRST_STATES };

class CptFoldTest : public StartedEnvFixture {
  protected:
    void TearDown() override {
        SetTableThreads_bn(0);
        SetLargeTableCells_bn(0);
        StartedEnvFixture::TearDown();
    }

    // The tables built, then refilled three times (the first refill keeps the CPT products,
    // the second takes them, the third leaves its large folds pending, then made as
    // anything that reads them makes them), each time's bits one after the other.
    static std::vector<float> FillBits(bnet* net, bool utility, int threads, int64_t largecells) {
        SetTableThreads_bn(threads);
        SetLargeTableCells_bn(largecells);
        cliquelist* cliques = NetCliques_bn(net);
        FreeCliquePots_bn(cliques);
        std::vector<float> bits;
        EXPECT_EQ(BuildCliqueTables_bn(cliques, net->nodes, utility), nullptr);
        for (int fill = 0; fill < 4; ++fill) {
            // As a propagation leaves them: nothing of the last filling may show through.
            for (int c = 0; fill == 3 && c < cliques->count; ++c)
                if (cliques->items[c]->probs.IsAllocated()) cliques->items[c]->probs.FillPot(0.5f);
            if (fill > 0) {
                EXPECT_EQ(FillCliqueTables_bn(cliques, net->nodes, utility, fill == 3), nullptr);
            }
            const std::vector<float> made = TableBits(cliques, utility);
            bits.insert(bits.end(), made.begin(), made.end());
        }
        FreeCliquePots_bn(cliques);
        return bits;
    }
};

void ChangeCpts(bnet* net, cpts change) {
    for (int i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        Potential& cpt = node->rel.probs;
        const int n = node->var.numstates;
        if (change == cpts::UNDEFINED_ENTRIES && i % 3 == 0) {
            cpt.table[0] = UNDEF_FLT;
            if (cpt.size > 2 * n) cpt.table[n + 1] = UNDEF_FLT;
        } else if (change == cpts::TINY_FIRST_STATES) {
            // A table holding such cells only falls below where it is rescaled, which a
            // fold can't see between its CPTs.
            for (int row = 0; row < cpt.size; row += n) {
                cpt.table[row + 1] += cpt.table[row];
                cpt.table[row] = 1e-12f;
            }
        }
        node->rel.probsokay = -1;
    }
}

// Large-table paths on small nets: every clique folded, in tiles of a few cells, its
// pieces over the table threads and its tiles written past the cache; against the CPTs
// multiplied one at a time on one thread, bit for bit, for the first filling and for
// refills that keep and then take the products.
TEST_F(CptFoldTest, FoldedTablesEqualTheCptsMultipliedOneAtATime) {
    int rescaled = 0;
    for (const cpts change : {cpts::RANDOM, cpts::UNDEFINED_ENTRIES, cpts::TINY_FIRST_STATES}) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            const std::string where = "cpts " + std::to_string(static_cast<int>(change)) + ", seed " +
                                      std::to_string(seed);
            std::mt19937 random(seed);
            GraphNet graph(env);
            BuildRandomNet(graph, random, 12 + static_cast<int>(seed % 4));
            ChangeCpts(graph.net, change);
            EnterRandomFindings(graph.net, random);
            // A CPT of a node observed at its tiny state spreads tiny cells over all its table.
            for (int i = 0; change == cpts::TINY_FIRST_STATES && i < graph.net->nodes.count; i += 2)
                SetStateFinding(graph.net->nodes.items[i], 0);
            CopyFindingsToScratch_bn(graph.net->nodes);
            MakeJunctionTree(graph.net);
            const std::vector<float> onebyone = FillBits(graph.net, false, 1, 0);
            for (const int threads : {1, 8}) {
                for (const int64_t largecells : {8, 512}) {
                    const std::vector<float> folded = FillBits(graph.net, false, threads, largecells);
                    EXPECT_TRUE(SameBits(folded, onebyone))
                        << where << ", " << threads << " threads, large from " << largecells;
                }
            }
            cliquelist* cliques = NetCliques_bn(graph.net);
            ASSERT_EQ(BuildCliqueTables_bn(cliques, graph.net->nodes, false), nullptr);
            for (int c = 0; c < cliques->count; ++c) rescaled += cliques->items[c]->probs.factor != 1;
            FreeCliquePots_bn(cliques);
        }
    }
    // The tiny first states made some table rescale between its CPTs.
    EXPECT_GT(rescaled, 0);
}

// Decision nets multiply their CPTs in one at a time, beside the utility tables: the
// large-table sizes change none of their tables.
TEST_F(CptFoldTest, DecisionNetsFillAsBefore) {
    std::mt19937 random(5);
    GraphNet graph(env);
    BuildRandomNet(graph, random, 8);
    bnode* decision = graph.Node("D", DECISION_NODE, 3);
    bnode* utility = graph.Node("U", UTILITY_NODE, 0);
    graph.Link(graph.net->nodes.items[0], decision);
    graph.Link(decision, graph.net->nodes.items[5]);
    graph.Link(decision, utility);
    graph.Link(graph.net->nodes.items[6], utility);
    GiveRandomCPT(graph.net->nodes.items[5], random);
    std::vector<float> reals;
    for (int i = 0; i < 3 * graph.net->nodes.items[6]->var.numstates; ++i) reals.push_back(static_cast<float>(i));
    GiveUtilities(utility, reals);
    SetStateFinding(graph.net->nodes.items[2], 1);
    CopyFindingsToScratch_bn(graph.net->nodes);
    MakeJunctionTree(graph.net);
    const std::vector<float> before = FillBits(graph.net, true, 1, 0);
    EXPECT_TRUE(SameBits(FillBits(graph.net, true, 8, 32), before));
}

// The refill after the first keeps the CPT products, in blocks carved from one region when
// they need more than a few hundred kilobytes, and the refill after that copies them back:
// each of the three fillings leaves the same bits, with one thread or several.
TEST_F(CptFoldTest, KeptProductsFromOneRegionGiveTheFilledCells) {
    std::mt19937 random(3);
    GraphNet graph(env);
    std::vector<bnode*> band;
    for (int i = 0; i < 7; ++i) {
        band.push_back(graph.Node(("B" + std::to_string(i)).c_str(), NATURE_NODE, 10));
        for (int j = std::max(0, i - 4); j < i; ++j) graph.Link(band[static_cast<size_t>(j)], band.back());
    }
    for (bnode* node : band) GiveRandomCPT(node, random);
    SetStateFinding(band[6], 2);
    CopyFindingsToScratch_bn(graph.net->nodes);
    MakeJunctionTree(graph.net);
    for (const int threads : {1, 4}) {
        const std::vector<float> bits = FillBits(graph.net, false, threads, 0);
        const size_t each = bits.size() / 4;
        ASSERT_GT(each, size_t{2} * 100000) << threads << " threads";
        const std::vector<float> built(bits.begin(), bits.begin() + static_cast<ptrdiff_t>(each));
        for (size_t fill = 1; fill < 4; ++fill)
            EXPECT_TRUE(SameBits(std::vector<float>(bits.begin() + static_cast<ptrdiff_t>(fill * each),
                                                    bits.begin() + static_cast<ptrdiff_t>((fill + 1) * each)),
                                 built))
                << threads << " threads, refill " << fill;
    }
}

}  // namespace
