// Likelihood nodes: the child's table against the likelihood (scaled when above 1), its
// name, its finding and its undo, and the refusals of vectors no node can carry.
#include "Bn/evidence/LikelihoodNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/api/NodeApi.h"
#include "Bn/edit/Undo.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/ApiFixture.h"
#include "support/PotentialCells.h"
#include "support/UndoSteps.h"

namespace {

using Values = std::vector<double>;

class LikelihoodNodesTest : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        net = NewBNet_bn(nullptr, newstr_ut("Net"), env);
    }
    void TearDown() override {
        FreeNetWithViews_bn(net);
        ApiFixture::TearDown();
    }

    bnode* Node(const char* name, int32_t numstates) { return NewNode_bn(name, numstates, net); }
    // The stored CPT as true values.
    static Values Cells(const bnode* node) { return ValuesOf(node->rel.probs); }
    bool Undo() { return UndoLast_bn(net, zerotik_ut, false); }

    bnet* net = nullptr;
};

TEST_F(LikelihoodNodesTest, ALikelihoodBecomesAChildWithTheSameEvidence) {
    bnode* a = Node("A", 2);
    const float v[] = {0.8f, 0.2f};
    bnode* added = nullptr;
    ASSERT_EQ(AddLikelihoodNode_bn(a, v, &added), nullptr);
    ASSERT_TRUE(added);
    EXPECT_STREQ(added->var.name, "likelihood_finding");
    EXPECT_EQ(added->kind, NATURE_NODE);
    ASSERT_EQ(added->preds.num(), 1);
    EXPECT_EQ(added->preds[0], a);
    ExpectValuesNear(Cells(added), {0.8, 0.2, 0.2, 0.8});
    EXPECT_EQ(added->finding.state, 0);
    EXPECT_EQ(added->finding.value, UNDEF_DBL);
    EXPECT_EQ(added->rel.probsokay, 1);
    ASSERT_EQ(a->succs.num(), 1);

    // A second one is named from the first; a vector above 1 is scaled to the same evidence.
    const float large[] = {2.0f, 0.5f};
    bnode* second = nullptr;
    ASSERT_EQ(AddLikelihoodNode_bn(a, large, &second), nullptr);
    EXPECT_STRNE(second->var.name, "likelihood_finding");
    EXPECT_EQ(std::string(second->var.name).rfind("likelihood_finding", 0), 0u);
    ExpectValuesNear(Cells(second), {1, 0, 0.25, 0.75});
    EXPECT_EQ(net->nodes.num(), 3);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(net->nodes.num(), 2);
}

TEST_F(LikelihoodNodesTest, LikelihoodsNoNodeCanCarryAreRefused) {
    bnode* a = Node("A", 3);
    ClearUndoHistory_bn(0, net);
    // The refusals of a likelihood finding, under the node they were to be added for.
    struct Case {
        std::vector<float> v;
        int32_t number;
        const char* reason;
    };
    const Case cases[] = {
        {{0.5f, -0.1f, 1}, -3318, "it has a negative value (-0.1) at index 1"},
        {{0.5f, std::nanf(""), 1}, -3318, "it has a negative value (nan) at index 1"},
        {{0.5f, INFINITY_FLT, 1}, -3318, "it has a negative value (3.39942e+38) at index 1"},
        {{0, 0, 0}, -3303, "it consists of all zeroes"},
    };
    for (const Case& c : cases) {
        bnode* added = nullptr;
        rept* refusal = AddLikelihoodNode_bn(a, c.v.data(), &added);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->number, c.number);
        EXPECT_EQ(std::string(refusal->text),
                  std::string("can't add likelihood finding node for node 'A', because ") + c.reason);
        EXPECT_EQ(added, nullptr);
    }
    EXPECT_EQ(net->nodes.num(), 1);
    EXPECT_EQ(CountSteps(net->undos), 0);
}

}  // namespace
