// The hunt for conditions declared impossible that are not: what it reports on small nets
// whose zero rows are reachable or not, its automatic run from an update without findings,
// and that every CPT and belief is bit for bit as before whichever way it ends.
#include "Bn/inference/ImpossHunt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/inference/ElimOrder.h"
#include "Bn/inference/Propagate.h"
#include "support/ApiFixture.h"
#include "support/GraphNets.h"
#include "support/JuncTreeNets.h"
#include "support/NodeLists.h"

namespace {

std::vector<uint32_t> Bits(const float* cells, int32_t n) {
    std::vector<uint32_t> bits(static_cast<size_t>(n > 0 ? n : 0));
    if (cells && n > 0) std::memcpy(bits.data(), cells, bits.size() * sizeof(float));
    return bits;
}

// Every CPT (cells and factor) and every belief vector, bit for bit.
struct NetBits {
    std::vector<std::vector<uint32_t>> cpts, beliefs;
    std::vector<double> factors;
    bool operator==(const NetBits&) const = default;
};

NetBits BitsOf(const bnet* net) {
    NetBits bits;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        bits.cpts.push_back(Bits(node->rel.probs.table, node->rel.probs.size));
        bits.factors.push_back(node->rel.probs.factor);
        bits.beliefs.push_back(Bits(node->belief, node->var.numstates));
    }
    return bits;
}

// A (2 states) the parent of B (2 states, 3 states with `widechild`), whose row for A = 1
// is all zeros; A's CPT is the test's.
class ImpossHuntTest : public ApiFixture {
  protected:
    void Build(const std::vector<float>& acpt) {
        graph = std::make_unique<GraphNet>(env);
        a = graph->Node("A");
        b = graph->Node("B");
        c = graph->Node("C");
        graph->Link(a, b);
        graph->Link(b, c);
        GiveCPT(a, acpt);
        GiveCPT(b, {0.9f, 0.1f, 0.0f, 0.0f});
        GiveCPT(c, {0.6f, 0.4f, 0.2f, 0.8f});
        MakeJunctionTree(graph->net);
    }
    void TearDown() override {
        SetUserBreakCheck_bn(nullptr);
        graph.reset();
        ApiFixture::TearDown();
    }
    // The text of the newest report of that number in the root group.
    std::string TextOf(int32_t number) const {
        for (int32_t i = env->rootgroup->nummembers - 1; i >= 0; --i)
            if (env->rootgroup->members[i]->number == number) return env->rootgroup->members[i]->text;
        return "";
    }
    // The net updated without the hunt: its CPTs and beliefs as the hunt must leave them.
    NetBits UpdatedBits() {
        EXPECT_EQ(AdvanceJuncStep_bn(graph->net, false, false, true), nullptr);
        return BitsOf(graph->net);
    }

    std::unique_ptr<GraphNet> graph;
    bnode* a = nullptr;
    bnode* b = nullptr;
    bnode* c = nullptr;
};

TEST_F(ImpossHuntTest, AReachableZeroRowIsNamedWithItsCondition) {
    Build({0.3f, 0.7f});
    const NetBits before = UpdatedBits();
    EXPECT_EQ(ReportsOf([&] { FindImpossErrorsInNet_bn(graph->net); }), std::vector<int32_t>{-2489});
    EXPECT_STREQ(LastText(),
                 "when making the CPT of node B, you indicated a condition was impossible (with a row of Xs, or a "
                 "vector of all zeros), but it is possible.\nCondition is [A=1]");
    EXPECT_EQ(BitsOf(graph->net), before);
    EXPECT_EQ(graph->net->JuncStep, PROPAGATED_JS);
}

TEST_F(ImpossHuntTest, AnUnreachableZeroRowIsNoError) {
    Build({1.0f, 0.0f});
    const NetBits before = UpdatedBits();
    EXPECT_EQ(ReportsOf([&] { FindImpossErrorsInNet_bn(graph->net); }), std::vector<int32_t>{-2487});
    EXPECT_EQ(BitsOf(graph->net), before);
}

TEST_F(ImpossHuntTest, ACulpritOutsideTheNodesCheckedIsOnlyCounted) {
    Build({0.3f, 0.7f});
    const NetBits before = UpdatedBits();
    bndlist checked = ListOf({a, c});
    EXPECT_EQ(ReportsOf([&] { FindImpossErrorsInNodes_bn(checked); }), std::vector<int32_t>{-2488});
    checked.freearray();
    EXPECT_EQ(BitsOf(graph->net), before);
    EXPECT_EQ(ReportsOf([&] { FindImpossErrorsInNodes_bn(bndlist()); }), std::vector<int32_t>{});
}

// An update without findings whose probability of findings falls short of 1 hunts: a
// reachable zero row, and a root whose only row is zeros (the findings then have
// probability 0 and the update fails as inconsistent).
TEST_F(ImpossHuntTest, AnUpdateWithoutFindingsHuntsByItself) {
    Build({0.3f, 0.7f});
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(UpdateBeliefs_bn(graph->net, false, false, true), nullptr); }),
              std::vector<int32_t>{-2489});
    // Current beliefs ask for nothing more.
    EXPECT_EQ(ReportsOf([&] { UpdateBeliefs_bn(graph->net, false, false, true); }), std::vector<int32_t>{});

    Build({0.0f, 0.0f});
    const std::vector<int32_t> numbers = ReportsOf([&] { UpdateBeliefs_bn(graph->net, false, false, true); });
    ASSERT_GE(numbers.size(), 2u);
    EXPECT_EQ(numbers.front(), -2078);
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), -2489), numbers.end());
    EXPECT_NE(TextOf(-2489).find("Condition is []"), std::string::npos) << TextOf(-2489);
    EXPECT_EQ(a->rel.probs.table[0], 0.0f);
    EXPECT_EQ(a->rel.probs.table[1], 0.0f);
}

// A halt, or a recompute that fails, at each point of the hunt in turn: the CPTs go back
// and the next update gives the beliefs from before, bit for bit.
int32_t breakcalls = 0, breakat = 0;
bnode* orphaned = nullptr;
clique* orphanhome = nullptr;

TEST_F(ImpossHuntTest, HaltsAndFailedRecomputesLeaveEveryTableAsItWas) {
    Build({0.3f, 0.7f});
    const NetBits before = UpdatedBits();
    int32_t points = 0;
    SetUserBreakCheck_bn([] { return ++breakcalls, false; });
    breakcalls = 0;
    FindImpossErrorsInNet_bn(graph->net);
    points = breakcalls;
    ASSERT_GE(points, 3);
    for (bool halt : {true, false}) {
        for (breakat = 1; breakat <= points; ++breakat) {
            SCOPED_TRACE((halt ? "halt at " : "failure at ") + std::to_string(breakat));
            breakcalls = 0;
            orphaned = c;
            if (halt) {
                SetUserBreakCheck_bn([] { return ++breakcalls == breakat; });
            } else {
                SetUserBreakCheck_bn([] {
                    if (++breakcalls == breakat) std::swap(orphanhome, orphaned->homecliq);
                    return false;
                });
            }
            FindImpossErrorsInNet_bn(graph->net);
            EXPECT_EQ(breakcalls, breakat);  // the hunt went no further
            if (!halt) {
                ASSERT_NE(orphanhome, nullptr);
                std::swap(orphanhome, orphaned->homecliq);
                abortstate_ut = 0;  // Skip, the quiet answer to the assertion, aborts the command
            }
            SetUserBreakCheck_bn(nullptr);
            EXPECT_LE(graph->net->JuncStep, TABLES_ALLOC_JS);
            EXPECT_EQ(UpdatedBits(), before);
        }
    }
    ExpectInternalErrors(points);  // the orphaned node's assertion, once for each failure
}

}  // namespace
