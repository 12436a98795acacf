/*
 * Checks the tables (potentials) that inference keeps for the cliques of a junction tree:
 * shrinking them to the members without a set state, keeping or rebuilding them, filling them, and
 * reporting memory that can't be had. The first tests work on bare potentials over nodes from
 * TableNodes; the later fixtures build a small net, call MakeJunctionTree and only then fill its
 * cliques. A cell's value is table[i] * factor, so most checks compare the product. Memory
 * failures are staged through the global hook memsystemfails_ut, which is set just before the call
 * under test and cleared right after it.
 */
#include "Bn/inference/CliqueTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "NetModel/TableLayout.h"
#include "Bn/inference/Clique.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/inference/Propagate.h"
#include "support/StartedEnvFixture.h"
#include "support/GraphNets.h"
#include "support/JuncTreeNets.h"
#include "support/TableNodes.h"

namespace {

class CliqueTablesTest : public StartedEnvFixture {
  protected:
    static int CountOf(const std::string& text, const std::string& part) {
        int count = 0;
        // Searching on from at + 1 counts overlapping matches as well: "aa" is found twice in
        // "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
};

// ---- Potentials over the free members ----

TEST_F(CliqueTablesTest, DroppingAnInstantiatedNodeKeepsTheSliceAtItsState) {
    TableNodes nodes;
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(3);
    Potential pot;
    InitPotOverFree(pot, nodes.List({a, b}));
    pot.AllocPotTable();
    for (int i = 0; i < 6; ++i) pot.table[i] = static_cast<float>(i + 1);
    // A result of 1 means that no member had a state set and the table stands as it was; 0 means
    // that a slice was taken.
    EXPECT_EQ(DropInstantiatedNodes(pot), 1);

    // The last node runs fastest, so cells 0 to 2 belong to a = 0 and cells 3 to 5 to a = 1.
    // Setting a to 1 must leave 4, 5, 6 over b alone.
    a->calcval.state = 1;
    EXPECT_TRUE(HasInstantiatedNode(pot));
    EXPECT_EQ(FreeStateSpaceSize(nodes.List({a, b})), 3);
    ASSERT_EQ(DropInstantiatedNodes(pot), 0);
    ASSERT_EQ(pot.nodes.count, 1);
    EXPECT_EQ(pot.nodes.items[0], b);
    EXPECT_EQ(std::vector<float>(pot.table, pot.table + 3), (std::vector<float>{4, 5, 6}));

    b->calcval.state = 2;  // every member instantiated: one cell, no nodes
    ASSERT_EQ(DropInstantiatedNodes(pot), 0);
    EXPECT_EQ(pot.nodes.count, 0);
    EXPECT_EQ(pot.size, 1);
    // State 2 of b picks the 6 out of 4, 5, 6. The value may lie in the cell or in the factor, so
    // only the product is compared.
    EXPECT_EQ(pot.table[0] * pot.factor, 6);
}

TEST_F(CliqueTablesTest, EnsureKeepsAMatchingTableAndRebuildsOtherwise) {
    TableNodes nodes;
    bnode* a = nodes.Discrete(2);
    bnode* b = nodes.Discrete(2);
    bndlist& membs = nodes.List({a, b});
    Potential pot;
    InitPotOverFree(pot, membs);
    ASSERT_EQ(EnsurePotOverFree(pot, membs), nullptr);
    // The same pointer after a second call shows that a table which already fits the free members
    // is not allocated anew.
    const float* table = pot.table;
    ASSERT_EQ(EnsurePotOverFree(pot, membs), nullptr);
    EXPECT_EQ(pot.table, table);
    // With a state set, a is no longer a free member, so the table over both nodes doesn't match
    // any more and is rebuilt over b alone, with 2 cells instead of 4.
    a->calcval.state = 0;
    ASSERT_EQ(EnsurePotOverFree(pot, membs), nullptr);
    EXPECT_EQ(pot.nodes.count, 1);
    EXPECT_EQ(pot.size, 2);
}

// The report of a table that can't be had names the table's nodes; a list too long for it
// is cut before a name and ends in "...", so that it is not taken for the whole list.
TEST_F(CliqueTablesTest, NoMemoryForATableNamesItsNodesAndMarksACutList) {
    TableNodes nodes;
    std::vector<bnode*> members;
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        names.push_back("Node_with_a_long_name_" + std::to_string(i));
        members.push_back(nodes.Discrete(2));
        members.back()->var.name = names.back().data();
    }
    bndlist& membs = nodes.List(members);
    Potential pot;
    InitPotOverFree(pot, membs);
    // Ten nodes of two states make 2^10 = 1024 cells. Refusing exactly that block lets smaller
    // ones through, among them those needed to write the report.
    memsystemfails_ut = [](size_t size) { return size == 1024 * sizeof(float); };
    rept* report = EnsurePotOverFree(pot, membs);
    memsystemfails_ut = nullptr;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2009);
    const std::string text = report->text;
    // Four names of 23 characters and their commas fit in 100 characters, a fifth not.
    EXPECT_NE(text.find("Node_with_a_long_name_3,...") , std::string::npos) << text;
    EXPECT_EQ(text.find("Node_with_a_long_name_4"), std::string::npos) << text;
    // The names are borrowed from the strings of this test, so the nodes give them up before the
    // strings go away.
    for (bnode* node : members) node->var.name = nullptr;
}

// A clique table is made however large the system allows; one it can't give is reported
// with its size and the memory the system can give. 2^31 cells are asked for whole (here
// refused by the allocator) or refused before they are asked for, when the system has less;
// 2^44 cells (64 TiB) are never asked for.
TEST_F(CliqueTablesTest, NoMemoryForALargeTableTellsItsSizeAndTheMemoryAvailable) {
    struct LargeCase {
        int nodes;
        const char* size;
    };
    // The sizes follow from 4-byte cells: 2^31 cells take 2^33 bytes, which is 2^23 = 8388608 K,
    // printed with six digits as 8.38861e+06. In the same way 2^44 cells take 2^36 K, or
    // 6.87195e+10.
    const LargeCase cases[] = {
        {31, "(2147483648 cells, 8.38861e+06 K bytes needed; "},
        {44, "(17592186044416 cells, 6.87195e+10 K bytes needed; "},
    };
    // Static, because the hook below is a lambda without captures and couldn't reach an ordinary
    // local variable.
    static size_t largestasked;
    for (const LargeCase& c : cases) {
        TableNodes nodes;
        std::vector<bnode*> members;
        for (int i = 0; i < c.nodes; ++i) members.push_back(nodes.Discrete(2));
        bndlist& membs = nodes.List(members);
        Potential pot;
        InitPotOverFree(pot, membs);
        largestasked = 0;
        memsystemfails_ut = [](size_t size) {
            largestasked = std::max(largestasked, size);
            // Everything from 1 GiB up is refused, so the test never takes the memory for real,
            // while small blocks such as those for the report still succeed.
            return size >= (size_t{1} << 30);
        };
        rept* report = EnsurePotOverFree(pot, membs);
        memsystemfails_ut = nullptr;
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->number, -2009);
        const std::string text = report->text;
        EXPECT_NE(text.find(c.size), std::string::npos) << text;
        EXPECT_NE(text.find(" K bytes available)"), std::string::npos) << text;
        EXPECT_FALSE(pot.IsAllocated());
        const size_t bytes = sizeof(float) * static_cast<size_t>(PotTableSize(pot.nodes));
        // Either no large block was asked for at all, or the request covered the whole table. A
        // largest request in between, say 2^32 bytes for the table of 2^33, would mean that the
        // size was cut on its way to the allocator.
        EXPECT_TRUE(largestasked < (size_t{1} << 30) || largestasked >= bytes) << largestasked;
        if (c.nodes == 44) {
            EXPECT_LT(largestasked, size_t{1} << 30);
        }
    }
}

TEST_F(CliqueTablesTest, FreeStateSpaceSizeSkipsStatelessNodesAndCaps) {
    TableNodes nodes;
    std::vector<bnode*> many;
    for (int i = 0; i < 400; ++i) many.push_back(nodes.Discrete(10));
    // The product 10^400 is beyond the range of a double, so the result has to stop at the cap
    // instead of overflowing.
    EXPECT_EQ(FreeStateSpaceSize(nodes.List(many)), MAX_NUM_CONFIGS_REAL);
    // A node with no states counts as a factor of 1; multiplying by its 0 would give 0 instead of
    // 4.
    EXPECT_EQ(FreeStateSpaceSize(nodes.List({nodes.Discrete(0), nodes.Discrete(4)})), 4);
}

// ---- Filling ----

class OneNodeTablesTest : public CliqueTablesTest {
  protected:
    void SetUp() override {
        CliqueTablesTest::SetUp();
        graph = new GraphNet(env);
        a = graph->Node("A", NATURE_NODE, 3);
        ShowMessages(false);
    }
    void TearDown() override {
        // The net is deleted first, while the env it was made in is still there.
        delete graph;
        CliqueTablesTest::TearDown();
    }
    // Reads the table of A's home clique with the factor applied. It needs a junction tree whose
    // tables are filled, since homecliq is followed without a check.
    std::vector<float> CliqueTable() {
        const Potential& table = a->homecliq->probs;
        std::vector<float> cells;
        for (int i = 0; i < table.size; ++i) cells.push_back(static_cast<float>(table.table[i] * table.factor));
        return cells;
    }
    GraphNet* graph = nullptr;
    bnode* a = nullptr;
};

TEST_F(OneNodeTablesTest, UndefinedCPTEntriesShareWhatIsLeft) {
    struct Case {
        std::vector<float> row;
        std::vector<float> filled;
    };
    // In the first row 0.5 is left over and two entries share it, 0.25 each. In the second the
    // given entries already sum to 1.3, so the undefined one gets 0 and not -0.3, and the given
    // ones are not rescaled.
    const Case cases[] = {
        {{0.5f, UNDEF_FLT, UNDEF_FLT}, {0.5f, 0.25f, 0.25f}},
        {{0.7f, 0.6f, UNDEF_FLT}, {0.7f, 0.6f, 0.0f}},
    };
    for (const Case& c : cases) {
        GiveCPT(a, c.row);
        MakeJunctionTree(graph->net);
        ASSERT_EQ(BuildCliqueTables_bn(NetCliques_bn(graph->net), graph->net->nodes, false), nullptr);
        const std::vector<float> cells = CliqueTable();
        ASSERT_EQ(cells.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(cells[i], c.filled[i], 1e-6);
        EXPECT_EQ(a->rel.probs.table[1], c.row[1]);  // the node's own CPT stays as it was
    }
}

// Both nodes have undefined entries, yet one warning must do for the whole net, with A as its
// example because it comes first in the node list.
TEST_F(OneNodeTablesTest, IncompleteTablesWarnOnceNamingTheFirst) {
    bnode* b = graph->Node("B", NATURE_NODE, 2);
    GiveCPT(a, {0.5f, UNDEF_FLT, UNDEF_FLT});
    GiveCPT(b, {UNDEF_FLT, UNDEF_FLT});
    MakeJunctionTree(graph->net);
    ASSERT_EQ(FillCliqueTables_bn(NetCliques_bn(graph->net), graph->net->nodes, false), nullptr);
    EXPECT_EQ(CountOf(display.messages, "don't have complete conditional probability tables"), 1);
    EXPECT_EQ(CountOf(display.messages, "(e.g. A)"), 1);
}

TEST_F(OneNodeTablesTest, AnInstantiatedCliqueHasOneCell) {
    GiveCPT(a, {0.2f, 0.3f, 0.5f});
    SetStateFinding(a, 2);
    MakeJunctionTree(graph->net);
    ASSERT_EQ(AdvanceJuncStep_bn(graph->net, false, false, true), nullptr);
    EXPECT_EQ(a->homecliq->probs.nodes.count, 0);
    EXPECT_EQ(a->homecliq->probs.size, 1);
    // The one cell left is P(A = 2) = 0.5, and as A is the only node, that is also the probability
    // of the findings.
    EXPECT_NEAR(graph->net->findingsprob, 0.5, 1e-6);
}

// Within a scope a potential is checked once, unless a working finding is said to change.
TEST_F(OneNodeTablesTest, AScopeChecksEachPotentialOnceUntilAFindingChanges) {
    GiveCPT(a, {0.2f, 0.3f, 0.5f});
    MakeJunctionTree(graph->net);
    ASSERT_EQ(AdvanceJuncStep_bn(graph->net, false, false, true), nullptr);
    clique* home = a->homecliq;
    {
        TableScope_bn scope;
        EXPECT_EQ(DropCliqueInstantiated_bn(home, home->probs), 1);
        a->calcval.state = 2;
        // The scope has already checked this potential and doesn't see a state written directly
        // into the node. Without this call the earlier answer would stand and the slice for state
        // 2 would not be taken.
        WorkingFindingsChanged_bn();
        EXPECT_EQ(DropCliqueInstantiated_bn(home, home->probs), 0);
        EXPECT_EQ(home->probs.nodes.count, 0);
        EXPECT_NEAR(home->probs.table[0] * home->probs.factor, 0.5, 1e-6);
    }
    a->calcval.state = UNDEF_STATE;
}

class DecisionTablesTest : public CliqueTablesTest {
  protected:
    void SetUp() override {
        CliqueTablesTest::SetUp();
        graph = new GraphNet(env);
        x = graph->Node("X", NATURE_NODE, 2);
        d = graph->Node("D", DECISION_NODE, 2);
        u = graph->Node("U", UTILITY_NODE, 0);
        graph->Link(x, d);
        graph->Link(d, u);
        graph->Link(x, u);
        GiveCPT(x, {0.4f, 0.6f});
        GiveUtilities(u, {1, 2, 3, 4});
        MakeJunctionTree(graph->net, {d, x});
    }
    void TearDown() override {
        // The hook is global, so it is cleared here as well; a test that ended early would
        // otherwise pass its refusals on to later ones.
        memsystemfails_ut = nullptr;
        delete graph;
        CliqueTablesTest::TearDown();
    }
    GraphNet* graph = nullptr;
    bnode* x = nullptr;
    bnode* d = nullptr;
    bnode* u = nullptr;
};

TEST_F(DecisionTablesTest, PoliciesStartUndefinedAndAWorkingValueAddsToEveryCell) {
    // The policy has one entry per state of X, D's only parent. Both start at 1 so that the reset
    // to UNDEF_STATE can be seen.
    d->rel.functable = static_cast<intstate*>(newmem_ut(2 * sizeof(intstate)));
    d->rel.functable[0] = d->rel.functable[1] = 1;
    u->calcval.value = 10;
    ASSERT_EQ(BuildCliqueTables_bn(NetCliques_bn(graph->net), graph->net->nodes, true), nullptr);
    EXPECT_EQ(d->rel.functable[0], UNDEF_STATE);
    EXPECT_EQ(d->rel.functable[1], UNDEF_STATE);
    const Potential& utils = u->homecliq->utils;
    ASSERT_TRUE(utils.IsAllocated());
    // Each cell is 10, not 11 to 14: once U has a working value, its own utilities of 1 to 4 don't
    // enter the table.
    for (int i = 0; i < utils.size; ++i) EXPECT_EQ(utils.table[i] * utils.factor, 10);
}

// The policy table (two states) and the clique table over D and X (four cells) are the
// first blocks of their sizes that building asks for.
size_t failingsize = 0;
// Matches one size exactly instead of using a limit, so that just the chosen block fails. The hook
// receives nothing but the size, which is why the wanted one is kept outside the function.
bool failsize(size_t size) {
    return size == failingsize;
}

TEST_F(DecisionTablesTest, NoMemoryForAPolicyOrATableLeavesTheLevel) {
    // D has no policy yet, so building has to allocate one, and that is the block refused first.
    // The net must stay at the junction tree level with no table left in U's clique.
    failingsize = 2 * sizeof(intstate);
    memsystemfails_ut = failsize;
    rept* report = AdvanceJuncStep_bn(graph->net, false, false, true);
    memsystemfails_ut = nullptr;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2373);
    EXPECT_EQ(graph->net->JuncStep, HAS_JUNC_TREE_JS);
    EXPECT_FALSE(u->homecliq->probs.IsAllocated());

    // With a policy already in place, building gets past that step and fails at the clique table
    // of 2 * 2 cells instead, which gives the other report number.
    d->rel.functable = static_cast<intstate*>(newmem_ut(2 * sizeof(intstate)));
    failingsize = 4 * sizeof(float);
    memsystemfails_ut = failsize;
    report = AdvanceJuncStep_bn(graph->net, false, false, true);
    memsystemfails_ut = nullptr;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2009);
    EXPECT_EQ(graph->net->JuncStep, HAS_JUNC_TREE_JS);
}

}  // namespace
