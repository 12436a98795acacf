// Decomposing Noisy-Or nodes: the chain's nodes summed out by enumeration give the node's
// former table (parents listed out of order and a parent the equation leaves out
// included), the cases left alone, the refusal of other equations, and one Undo for all.

#include "Bn/edit/EqnDecompose.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Node.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/NodeQueries.h"
#include "Bn/api/Setters.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/expr/ProbFunc.h"
#include "support/ApiFixture.h"
#include "support/StateSnapshot.h"

namespace {

using Assignment = std::map<const bnode*, int32_t>;

class EqnDecomposeTest : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        net = NewBNet_bn(nullptr, newstr_ut("Net"), env);
        ShowMessages(false);
        for (const char* name : {"a", "b", "c", "d"}) parents.push_back(Node(name));
        rain = Node("Rain");
        for (bnode* p : parents) AddParent_bn(p, rain);
    }
    void TearDown() override {
        memsystemfails_ut = nullptr;
        abortstate_ut = 0;
        if (net) FreeNetWithViews_bn(net);
        ApiFixture::TearDown();
    }

    bnode* Node(const char* name) {
        bnode* node = NewNodeInNet_bn(name, 2, net);
        EXPECT_EQ(ChangeStateNames_bn(node, statesnapshot::NamesOf({"false", "true"})), 0);
        return node;
    }
    bnode* Named(const char* name) const { return NodeNamedInList_bn(name, net->nodes); }

    // The node's equation at the states the assignment gives its family.
    double Prob(const bnode* node, const Assignment& states) const {
        std::vector<double> slots;
        for (int32_t i = 0; i < node->preds_self.num(); ++i) slots.push_back(states.at(node->preds_self[i]));
        std::vector<double> buffer(static_cast<size_t>(node->rel.pfunc->fcn->numargs) + 1);
        double p = 0;
        EvalProbEqnRow_pz(node->rel.pfunc, net->eqncontext,
                          MapEqnArgs_bn(slots.data(), node->rel.argmap, node->rel.pfunc->fcn->numargs, buffer.data()),
                          &p);
        return p;
    }

    // P (Rain | a, b, c, d) for every row, Rain fastest: Rain's own equation, or with the
    // chain's nodes summed out by enumerating their states.
    std::vector<double> Table(const std::vector<bnode*>& chain) const {
        std::vector<double> table;
        Assignment states;
        for (int32_t row = 0; row < 32; ++row) {
            for (size_t i = 0; i < parents.size(); ++i) states[parents[i]] = (row >> (4 - i)) & 1;
            states[rain] = row & 1;
            double sum = 0;
            for (int32_t inner = 0; inner < (1 << chain.size()); ++inner) {
                for (size_t k = 0; k < chain.size(); ++k) states[chain[k]] = (inner >> k) & 1;
                double product = Prob(rain, states);
                for (const bnode* link : chain) product *= Prob(link, states);
                sum += product;
            }
            table.push_back(sum);
        }
        return table;
    }

    rept* Decompose(bnode* node) {
        bndlist list;
        list.add(node);
        rept* report = DecomposeNodes_bn(list);
        list.freearray();
        return report;
    }

    bnet* net = nullptr;
    std::vector<bnode*> parents;
    bnode* rain = nullptr;
};

TEST_F(EqnDecomposeTest, ChainGivesTheFormerTable) {
    struct Case {
        const char* equation;
        double leak;
    };
    const Case cases[] = {
        {"P (Rain | a, b, c, d) = NoisyOrDist (Rain, 0.1, a, 0.3, b, 0.4, c, 0.5, d, 0.6)", 0.1},
        // Variables listed out of parent order, the call's pairs too.
        {"P (Rain | b, a, d, c) = NoisyOrDist (Rain, 0.05, d, 0.6, b, 0.4, a, 0.3, c, 0.5)", 0.05},
        // A parent the equation leaves out, and one named twice.
        {"P (Rain | a, b, c, d) = NoisyOrDist (Rain, 0.2, a, 0.3, d, 0.6, a, 0.5)", 0.2},
    };
    for (const Case& k : cases) {
        const char* equation = k.equation;
        SCOPED_TRACE(equation);
        SetNodeEquation_bn(rain, equation);
        ASSERT_NE(rain->rel.pfunc, nullptr);
        const std::vector<double> before = Table({});
        // Rain true with no cause present is the leak alone.
        EXPECT_NEAR(before[1], k.leak, 1e-12);
        ASSERT_EQ(Decompose(rain), nullptr);

        bnode* first = Named("Rain_1s");
        bnode* second = Named("Rain_2s");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->preds.num(), 2);
        EXPECT_EQ(first->preds[0], parents[0]);
        EXPECT_EQ(first->preds[1], parents[1]);
        EXPECT_EQ(second->preds[0], first);
        EXPECT_EQ(second->preds[1], parents[2]);
        ASSERT_EQ(rain->preds.num(), 2);
        EXPECT_EQ(rain->preds[0], second);
        EXPECT_EQ(rain->preds[1], parents[3]);
        ASSERT_NE(rain->rel.pfunc, nullptr);

        const std::vector<double> after = Table({first, second});
        for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-12) << i;

        // One Undo takes the whole decomposition back.
        ASSERT_TRUE(UndoLast_bn(net, 0, false));
        EXPECT_EQ(Named("Rain_1s"), nullptr);
        EXPECT_EQ(Named("Rain_2s"), nullptr);
        ASSERT_EQ(rain->preds.num(), 4);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(rain->preds[i], parents[static_cast<size_t>(i)]);
        EXPECT_STREQ(rain->rel.equation, equation);
        ASSERT_EQ(PrepareNodeEquation_bn(rain), nullptr);
        EXPECT_EQ(Table({}), before);
    }
}

TEST_F(EqnDecomposeTest, TwoParentsAreLeftAlone) {
    bnode* small = Node("Small");
    AddParent_bn(parents[0], small);
    AddParent_bn(parents[1], small);
    SetNodeEquation_bn(small, "P (Small | a, b) = NoisyOrDist (Small, 0.1, a, 0.3, b, 0.4)");
    const int32_t nodes = net->nodes.num();
    EXPECT_EQ(Decompose(small), noaction_sy);
    EXPECT_EQ(net->nodes.num(), nodes);
    EXPECT_EQ(small->preds.num(), 2);
    bndlist none;
    EXPECT_EQ(DecomposeNodes_bn(none), noaction_sy);
}

TEST_F(EqnDecomposeTest, OtherEquationsAreRefusedAndLeftUnchanged) {
    const char* const equations[] = {
        "P (Rain | a, b, c, d) = 0.5",
        "P (Rain | a, b, c, d) = NoisyAndDist (Rain, 0.1, a, 0.3, b, 0.4, c, 0.5, d, 0.6)",
        // The first condition must be the node itself.
        "P (Rain | a, b, c, d) = NoisyOrDist (a, 0.1, Rain, 0.3, b, 0.4)",
    };
    for (const char* equation : equations) {
        SCOPED_TRACE(equation);
        SetNodeEquation_bn(rain, equation);
        ASSERT_STREQ(rain->rel.equation, equation);
        const int32_t nodes = net->nodes.num();
        rept* refused = Decompose(rain);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->number, -2291);
        EXPECT_STREQ(refused->text, "currently only Noisy-Or nodes may be decomposed (and each trigger condition "
                                    "must be a parent node)");
        EXPECT_EQ(net->nodes.num(), nodes);
        EXPECT_EQ(rain->preds.num(), 4);
        EXPECT_STREQ(rain->rel.equation, equation);
    }
    // A node without an equation is refused before anything changes.
    SetNodeEquation_bn(rain, nullptr);
    EXPECT_EQ(Decompose(rain)->number, -2017);
    EXPECT_EQ(rain->preds.num(), 4);
}

// A parent linked twice, once under an input name: the first chain node would be the
// Noisy-Or of a and a, whose text names a twice and is refused. The steps done before (the
// node's tables and equation gone, R2_1s added and linked) stay in the 3122 record.
TEST_F(EqnDecomposeTest, AStepFailingMidChainEndsWithItsReportAndOneUndoTakesItBack) {
    bnode* r2 = Node("R2");
    for (bnode* p : {parents[0], parents[0], parents[1], parents[2]}) AddParent_bn(p, r2);
    SetNodeInputName_bn(r2, 1, "a2");
    const char* const equation = "P (R2 | a, a2, b, c) = NoisyOrDist (R2, 0.1, a, 0.3, a2, 0.4, b, 0.5, c, 0.6)";
    SetNodeEquation_bn(r2, equation);
    ASSERT_NE(r2->rel.pfunc, nullptr);
    const int32_t nodes = net->nodes.num();
    const undorec* newest = net->undos;

    rept* failure = Decompose(r2);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->number, -2054);
    EXPECT_EQ(std::string(failure->text).rfind("couldn't set the equation of node 'R2_1s', because ", 0), 0u)
        << failure->text;
    bnode* link = Named("R2_1s");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(net->nodes.num(), nodes + 1);
    EXPECT_EQ(link->preds.num(), 2);
    EXPECT_EQ(link->rel.equation, nullptr);
    EXPECT_EQ(r2->rel.equation, nullptr);
    EXPECT_EQ(r2->preds.num(), 4);
    ASSERT_NE(net->undos, nullptr);
    EXPECT_EQ(net->undos->code, DECOMPOSE_EQUATIONS_CMD_bn);
    EXPECT_EQ(net->undos->next, newest);

    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(net->undos, newest);
    EXPECT_EQ(Named("R2_1s"), nullptr);
    EXPECT_EQ(net->nodes.num(), nodes);
    EXPECT_STREQ(r2->rel.equation, equation);
    ASSERT_EQ(r2->preds.num(), 4);
    EXPECT_EQ(r2->preds[1], parents[0]);
    EXPECT_EQ(PrepareNodeEquation_bn(r2), nullptr);
}

// The user has asked to halt (a Cancel answer to a message box before the command): no
// node is decomposed.
TEST_F(EqnDecomposeTest, AHaltDecomposesNoFurtherNode) {
    bnode* other = Node("Other");
    for (size_t i = 0; i < 3; ++i) AddParent_bn(parents[i], other);
    SetNodeEquation_bn(rain, "P (Rain | a, b, c, d) = NoisyOrDist (Rain, 0.1, a, 0.3, b, 0.4, c, 0.5, d, 0.6)");
    SetNodeEquation_bn(other, "P (Other | a, b, c) = NoisyOrDist (Other, 0.1, a, 0.3, b, 0.4, c, 0.5)");
    const char* const texts[] = {rain->rel.equation, other->rel.equation};
    const int32_t nodes = net->nodes.num();
    ShowMessages(true);
    ScriptAnswers({DisplayAnswer_fc::Cancel});
    showwarning_sy(-1, "halt here");
    ASSERT_EQ(abortstate_ut, USER_ABORT);

    bndlist list;
    list.add(rain);
    list.add(other);
    const rept* report = DecomposeNodes_bn(list);
    list.freearray();
    abortstate_ut = 0;
    EXPECT_FALSE(report && report->severity > WARNING_SEV);
    EXPECT_EQ(net->nodes.num(), nodes);
    EXPECT_EQ(rain->preds.num(), 4);
    EXPECT_EQ(other->preds.num(), 3);
    EXPECT_EQ(rain->rel.equation, texts[0]);
    EXPECT_EQ(other->rel.equation, texts[1]);
}

// The parameter block refused by memory: -2125, the node as it was.
TEST_F(EqnDecomposeTest, NoMemoryForTheParametersLeavesTheNodeAlone) {
    const char* const equation = "P (Rain | a, b, c, d) = NoisyOrDist (Rain, 0.1, a, 0.3, b, 0.4, c, 0.5, d, 0.6)";
    SetNodeEquation_bn(rain, equation);
    const pfunc* parsed = rain->rel.pfunc;
    const int32_t nodes = net->nodes.num();
    static int32_t refusals;
    refusals = 0;
    // One double per slot of Rain's family: the first such request fails.
    memsystemfails_ut = [](size_t size) { return size == 5 * sizeof(double) && refusals++ == 0; };
    rept* failure = Decompose(rain);
    memsystemfails_ut = nullptr;
    ASSERT_EQ(refusals, 1);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->number, -2125);
    EXPECT_STREQ(failure->text, "not enough memory to decompose node (0.0390625 K bytes needed)");
    EXPECT_EQ(net->nodes.num(), nodes);
    EXPECT_EQ(rain->preds.num(), 4);
    EXPECT_STREQ(rain->rel.equation, equation);
    EXPECT_EQ(rain->rel.pfunc, parsed);
}

}  // namespace
