/*
 * Checks the compile of a net into a junction tree, from the tests a net must pass to the cliques,
 * elimination order and decision parents that result, and the operations that undo it in part or
 * whole. Progress is kept in the net's JuncStep, which a refused compile must leave at
 * NOT_COMPILED_JS. CompileJunctionTree_bn returns a report on failure and nullptr on success; its
 * second argument asks for the optimizing compiler, its third for the strict table checks. Most
 * tests build a net with GraphNet, give it tables once all links are in place, and then compile.
 */
#include "Bn/inference/Compile.h"
#include "Bn/api/CompileApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/inference/JuncTree.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/Undo.h"
#include "Bn/env/ApiFrame.h"
#include "support/ApiFixture.h"
#include "support/GraphNets.h"

namespace {

class CompileTest : public ApiFixture {
  protected:
    rept* lastreport(int32_t severity = ERROR_SEV) {
        return env->rootgroup->findprev(nullptr, -1, -1, severity, NOT_SHOWN, DIALOG_BOX);
    }
    // Gives 0 when no error report is found, so a test can compare with 0 to show that nothing was
    // reported.
    int32_t lasterrornumber() {
        rept* report = lastreport();
        return report ? report->number : 0;
    }
};

// Fills in what the strict checks ask for: a CPT of 0.5 entries for nature nodes and a table of
// ones for utility nodes. Other kinds, such as decisions and constants, are left alone. Call it
// after the links are made, and again when links are added, because the size of a table depends on
// the parents.
void GiveTables(bnet* net) {
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        if (node->kind == NATURE_NODE) GraphNet::GiveCPT(node, 0.5f);
        if (node->kind == UTILITY_NODE) node->rel.realfunctable = NewFullRealTable_bn(&node->rel, 1.0f);
    }
}

TEST_F(CompileTest, EachStructureCheckStopsTheCompileAtLevelZero) {
    struct Case {
        const char* name;
        std::function<void(GraphNet&)> build;
        int32_t number;
        const char* text;
    };
    // Each entry breaks one structure rule and gives the report number and the beginning of the
    // text expected for it.
    const Case cases[] = {
        {"kind", [](GraphNet& g) { g.Node("A", ADVERSARY_NODE); }, -2225,
         "node 'A' is not a nature, decision, or utility node"},
        {"continuous", [](GraphNet& g) { g.Node("A", NATURE_NODE, 0); }, -2549,
         "node 'A' is a continuous node that has not been discretized"},
        {"placeholder", [](GraphNet& g) { g.Link(g.Stub("S"), g.Node("A")); }, -2226,
         "node 'A' has a disconnected link"},
        {"utility parent", [](GraphNet& g) { g.Link(g.Node("U", UTILITY_NODE), g.Node("A")); }, -2408,
         "node 'U' is a utility node with a child"},
        {"double link",
         [](GraphNet& g) {
             bnode* b = g.Node("B");
             bnode* a = g.Node("A");
             g.Link(b, a);
             g.Link(b, a);
         },
         -2266, "node 'A' has multiple links from the same parent node"},
        {"constant without value", [](GraphNet& g) { g.Link(g.Node("K", CONSTANT_NODE), g.Node("A")); }, -2398,
         "constant node 'K' (a parent of node A) does not have its value set"},
        {"cycle",
         [](GraphNet& g) {
             bnode* a = g.Node("A");
             bnode* b = g.Node("B");
             g.Link(a, b);
             g.Link(b, a);
         },
         -2228, "there is a cycle (containing link"},
        {"delayed cycle",
         [](GraphNet& g) {
             bnode* a = g.Node("A");
             bnode* b = g.Node("B");
             // The last argument makes A -> B a delayed link. The same loop without a delay is the
             // case above; with it the report has its own number, -2312 instead of -2228.
             g.Link(a, b, 1);
             g.Link(b, a);
         },
         -2312, "there is a time-delayed cycle, containing link"},
    };
    for (const Case& test : cases) {
        GraphNet g(env, "Net");
        test.build(g);
        // Tables are supplied even to these faulty nets, so that a missing table can't be what
        // stops the compile.
        GiveTables(g.net);
        rept* fault = CompileJunctionTree_bn(g.net, false, true, false);
        ASSERT_NE(fault, nullptr) << test.name;
        EXPECT_EQ(fault->number, test.number) << test.name;
        // A result of 0 from rfind with position 0 means "starts with". Only the beginning is
        // compared because the cycle reports go on to name a link.
        EXPECT_EQ(std::string(fault->text).rfind(std::string("can't compile net 'Net', because ") + test.text, 0), 0u)
            << fault->text;
        EXPECT_EQ(g.net->JuncStep, NOT_COMPILED_JS) << test.name;
        EXPECT_EQ(g.net->cliques, nullptr);
    }
}

TEST_F(CompileTest, ParentsOutsideTheListMustBeConstantsWithValues) {
    GraphNet other(env, "Other");
    bnode* x = other.Node("X");
    GraphNet g(env, "Net");
    bnode* a = g.Node("A");
    // X belongs to another net, so A has a parent that the list checked below doesn't hold.
    g.Link(x, a);
    GiveTables(g.net);
    bndlist nodes;
    nodes.add(a);
    rept* fault = CheckNetForCompile_bn(nodes, STRICT_COMPILE_CHECK);
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->number, -2227);
    EXPECT_STREQ(fault->text, "node 'X' (a parent of node A) is not included in the net");

    // A constant parent with its value set passes and takes it as its current state.
    bnode* k = g.Node("K", CONSTANT_NODE, 3);
    bnode* b = g.Node("B");
    g.Link(k, b);
    GraphNet::GiveCPT(b, 0.5f);
    k->finding.state = 2;
    bndlist justb;
    // K stays out of the list on purpose: a constant parent needs only a value, not a place among
    // the nodes to be compiled.
    justb.add(b);
    EXPECT_EQ(CheckNetForCompile_bn(justb, STRICT_COMPILE_CHECK), nullptr);
    EXPECT_EQ(k->state39, 2);
    nodes.freearray();
    justb.freearray();
}

TEST_F(CompileTest, StrictTableChecks) {
    struct Case {
        const char* name;
        std::function<void(GraphNet&)> build;
        int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {"utility equation",
         [](GraphNet& g) {
             bnode* u = g.Node("U", UTILITY_NODE);
             u->rel.equation = newstr_ut("U = 1");
         },
         -2214, "node 'U' hasn't had its equation converted to a relation table"},
        {"utility without table", [](GraphNet& g) { g.Node("U", UTILITY_NODE); }, -2215,
         "node 'U' doesn't have a deterministic relation table"},
        {"nature equation",
         [](GraphNet& g) {
             bnode* a = g.Node("A");
             a->rel.equation = newstr_ut("P (A) = 0.5");
         },
         -2065, "some node(s) haven't had their equation converted to a relation table (e.g. A)"},
        {"nature without table", [](GraphNet& g) { g.Node("A"); }, -2229, "node 'A' doesn't have a relation table"},
        {"incomplete CPT",
         [](GraphNet& g) {
             bnode* b = g.Node("B", NATURE_NODE, 3);
             bnode* a = g.Node("A");
             g.Link(b, a);
             GraphNet::GiveCPT(b, 0.5f);
             GraphNet::GiveCPT(a, 0.5f);
             // The table of A has one row of two cells for each state of B, so index 2 * 2 + 1 is
             // the second cell of the row for B = 2, the row that the report must name.
             a->rel.probs.table[2 * 2 + 1] = UNDEF_FLT;
         },
         -2230, "node 'A' doesn't have a complete relation table (e.g., missing B=2)"},
    };
    for (const Case& test : cases) {
        GraphNet g(env, "Net");
        // GiveTables is not called here, since the missing or unconverted table is itself the
        // fault being tested.
        test.build(g);
        rept* fault = CompileJunctionTree_bn(g.net, false, true, false);
        ASSERT_NE(fault, nullptr) << test.name;
        EXPECT_EQ(fault->number, test.number) << test.name;
        EXPECT_EQ(std::string(fault->text), std::string("can't compile net 'Net', because ") + test.text);
        EXPECT_EQ(g.net->JuncStep, NOT_COMPILED_JS);
    }
}

TEST_F(CompileTest, LenientModeAsksAndAYesSilencesLaterNodes) {
    GraphNet g(env, "Net");
    bnode* a = g.Node("A");
    bnode* b = g.Node("B");
    g.Node("C");  // no table and no equation: lenient mode lets it pass
    a->rel.equation = newstr_ut("P (A) = 0.5");
    b->rel.equation = newstr_ut("P (B) = 0.5");

    // Without user interaction the question takes its default no.
    rept* fault = CompileJunctionTree_bn(g.net, false, false, false);
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->number, -2065);
    EXPECT_EQ(display.CountOf(DisplayKind_fc::YesNo), 0);

    // From here on the question reaches the display, where the scripted Yes answers it.
    ShowMessages(true);
    ScriptAnswers({DisplayAnswer_fc::Yes});
    EXPECT_EQ(CompileJunctionTree_bn(g.net, false, false, false), nullptr);
    auto questions = CallsOf(DisplayKind_fc::YesNo);
    // A and B both have an unconverted equation, but only one question is asked: the Yes given for
    // A holds for B too.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text,
              "Node 'A' has not yet had its equation converted to CPTs (so they will just be considered "
              "uniform).  Continue?");
    EXPECT_EQ(g.net->JuncStep, HAS_JUNC_TREE_JS);
}

TEST_F(CompileTest, OptimizingRefusesDecisionNetsOnlyAfterTheChecks) {
    GraphNet g(env, "Net");
    bnode* x = g.Node("X");
    bnode* d = g.Node("D", DECISION_NODE);
    bnode* u = g.Node("U", UTILITY_NODE);
    g.Link(x, d);
    g.Link(d, u);
    g.Link(x, u);
    // Two things stand in the way at this point, the missing tables and the decision node. The
    // report number shows which is found first: the table checks run before the optimizing
    // compiler turns the net down.
    rept* fault = CompileJunctionTree_bn(g.net, true, true, false);
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->number, -2229);  // X has no table yet
    // This gives tables to X and U but nothing to D, so a decision without a policy passes the
    // strict checks and only the optimizing refusal is left.
    GiveTables(g.net);
    fault = CompileJunctionTree_bn(g.net, true, true, false);
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->number, -2007);
    EXPECT_STREQ(fault->text, "can't use optimizing compiler for net 'Net' because it has a decision node(s)");
    EXPECT_EQ(g.net->JuncStep, NOT_COMPILED_JS);
}

TEST_F(CompileTest, AbortAndSpentReserveEndTheCompile) {
    GraphNet g(env, "Net");
    g.Link(g.Node("A"), g.Node("B"));
    GiveTables(g.net);
    // The abort flag is global and is cleared right after the call, before any assertion can end
    // the test and leave it set for others.
    abortstate_ut = USER_ABORT;
    rept* fault = CompileJunctionTree_bn(g.net, false, true, false);
    abortstate_ut = 0;
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->number, -2074);
    EXPECT_STREQ(fault->text, "compiling aborted");
    EXPECT_EQ(g.net->JuncStep, NOT_COMPILED_JS);

    void* reserve = memreserve_ut;
    // An empty reserve stands for memory having run out, which must end the compile with its own
    // report number.
    memreserve_ut = nullptr;
    fault = CompileJunctionTree_bn(g.net, false, true, false);
    // Freeing blocks on the way may have made a new reserve.
    std::free(std::exchange(memreserve_ut, reserve));
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->number, -2073);
    EXPECT_EQ(g.net->JuncStep, NOT_COMPILED_JS);
}

TEST_F(CompileTest, CompiledNetReturnsAtOnceAndOptimizingRebuilds) {
    GraphNet g(env, "Net");
    bnode* a = g.Node("A");
    bnode* b = g.Node("B");
    bnode* c = g.Node("C");
    g.Link(a, b);
    g.Link(b, c);
    GiveTables(g.net);
    ASSERT_EQ(CompileJunctionTree_bn(g.net, false, true, false), nullptr);
    EXPECT_EQ(g.net->JuncStep, HAS_JUNC_TREE_JS);
    EXPECT_EQ(g.net->elimorder.count, 3);
    ASSERT_NE(NetCliques_bn(g.net), nullptr);
    // The chain A -> B -> C gives the cliques {A, B} and {B, C}.
    EXPECT_EQ(NetCliques_bn(g.net)->count, 2);

    g.net->JuncStep = TABLES_FILLED_JS;  // as if updated
    // A net that is already compiled is left as it is. Had the compile run again, the level would
    // have dropped back to HAS_JUNC_TREE_JS.
    EXPECT_EQ(CompileJunctionTree_bn(g.net, false, true, false), nullptr);
    EXPECT_EQ(g.net->JuncStep, TABLES_FILLED_JS);

    ShowMessages(false);
    // Asking for the optimizing compiler rebuilds the tree even though the net is compiled, so the
    // level set by hand above is lost.
    EXPECT_EQ(CompileJunctionTree_bn(g.net, true, true, true), nullptr);
    EXPECT_EQ(g.net->JuncStep, HAS_JUNC_TREE_JS);
    EXPECT_EQ(g.net->elimorder.count, 3);
    // The size of 10 is two cliques of 2 * 2 cells plus the sepset {B} with 2.
    EXPECT_NE(display.messages.find("Compiled to 2 cliques, with total table size (including sepsets) of 10.\n"),
              std::string::npos)
        << display.messages;
}

TEST_F(CompileTest, StaleStoredOrderIsReplaced) {
    GraphNet g(env, "Net");
    bnode* a = g.Node("A");
    GiveTables(g.net);
    ASSERT_EQ(CompileJunctionTree_bn(g.net, false, true, false), nullptr);
    UncompileNet_bn(g.net);
    // An order made by the first compile can cover A alone. The second compile has to produce one
    // with both nodes, or B would end up without a home clique.
    bnode* b = g.Node("B");
    g.Link(a, b);
    GiveTables(g.net);
    ASSERT_EQ(CompileJunctionTree_bn(g.net, false, true, false), nullptr);
    EXPECT_EQ(g.net->elimorder.count, 2);
    EXPECT_NE(b->homecliq, nullptr);
}

TEST_F(CompileTest, LoweringOperationsOverEveryLevel) {
    GraphNet g(env, "Net");
    g.Link(g.Node("A"), g.Node("B"));
    GiveTables(g.net);
    struct Case {
        const char* name;
        void (*lower)(bnet*);
        int32_t after[6];  // by starting level 0..5
    };
    // Each row is the smaller of the starting level and a ceiling: 0, 1, 2 and 4 from top to
    // bottom. Lowering must never raise a level, so invalidating propagation at level 2 leaves 2,
    // while at level 5 it gives 4.
    const Case cases[] = {
        {"uncompile", UncompileNet_bn, {0, 0, 0, 0, 0, 0}},
        {"free tables", FreeCliqueTables_bn, {0, 1, 1, 1, 1, 1}},
        {"invalidate tables", InvalidateCliqueTables_bn, {0, 1, 2, 2, 2, 2}},
        {"invalidate propagation", InvalidatePropagation_bn, {0, 1, 2, 3, 4, 4}},
    };
    for (const Case& test : cases) {
        for (int32_t level = 0; level <= 5; ++level) {
            // Every round starts from an uncompiled net, so what the previous round left behind
            // can't affect the result.
            UncompileNet_bn(g.net);
            if (level > 0) {
                ASSERT_EQ(CompileJunctionTree_bn(g.net, false, true, false), nullptr);
            }
            // The level is written by hand on top of a freshly built tree. The steps that would
            // normally lead there have not been run, so this checks how the level and the cliques
            // are handled, not the contents of the tables.
            g.net->JuncStep = level;
            test.lower(g.net);
            EXPECT_EQ(g.net->JuncStep, test.after[level]) << test.name << " at level " << level;
            // The cliques must exist exactly when the level is above 0; only a full uncompile
            // gives them up.
            EXPECT_EQ(g.net->cliques != nullptr, test.after[level] > 0) << test.name << " at level " << level;
        }
        // Every lowering operation also accepts a null net.
        test.lower(nullptr);
    }
    EXPECT_EQ(g.net->nodes.items[0]->homecliq != nullptr, g.net->JuncStep > 0);
    UncompileNet_bn(g.net);
    // The cliques are gone after this, so the nodes' links to them must be cleared as well, or
    // they would point to freed memory.
    EXPECT_EQ(g.net->nodes.items[0]->homecliq, nullptr);
}

// Collects the members that follow the decision in its home clique, last one first: for members
// D2, P, D1 the result for D2 is D1, P. The decision must have a home clique, so the net has to be
// compiled before the call.
std::vector<bnode*> LaterMembers(const bnode* decision) {
    const bndlist& membs = decision->homecliq->membs;
    std::vector<bnode*> later;
    for (int32_t m = membs.count - 1; m >= 0 && membs.items[m] != decision; --m) later.push_back(membs.items[m]);
    return later;
}

std::vector<bnode*> ParentsOf(const bnode* node) { return {node->preds.items, node->preds.items + node->preds.count}; }

TEST_F(CompileTest, DecisionParentsBecomeTheLaterMembersOfTheHomeClique) {
    // D1 is decided knowing P; D2 knowing D1 only, and it must not forget P.
    GraphNet g(env, "Net");
    bnode* p = g.Node("P");
    bnode* d1 = g.Node("D1", DECISION_NODE);
    bnode* d2 = g.Node("D2", DECISION_NODE);
    bnode* x = g.Node("X");
    bnode* u = g.Node("U", UTILITY_NODE);
    g.Link(p, d1);
    g.Link(d1, d2);
    // Through X, P has a bearing on U. That makes P matter for the choice at D2, although no link
    // leads from P to D2.
    g.Link(p, x);
    g.Link(d2, u);
    g.Link(x, u);
    GiveTables(g.net);
    ASSERT_EQ(CompileJunctionTree_bn(g.net, false, true, false), nullptr);
    ASSERT_NE(d1->homecliq, nullptr);
    ASSERT_NE(d2->homecliq, nullptr);
    // The vectors are compared in order, so the new parents must be the right nodes and also
    // follow the backward order of the clique members.
    EXPECT_EQ(ParentsOf(d1), LaterMembers(d1));
    EXPECT_EQ(ParentsOf(d2), LaterMembers(d2));
    // P was not linked to D2, so finding it among the parents shows that what was known at D1 is
    // still known at D2.
    EXPECT_NE(std::find(d2->preds.items, d2->preds.items + d2->preds.count, p), d2->preds.items + d2->preds.count);
    EXPECT_NE(u->homecliq, nullptr);

    // The replacement is undoable and keeps the net compiled.
    EXPECT_TRUE(UndoLast_bn(g.net, zerotik_ut, false));
    // Undo brings back the parent list as it was drawn, with D1 alone.
    EXPECT_EQ(ParentsOf(d2), (std::vector<bnode*>{d1}));
    EXPECT_GE(g.net->JuncStep, HAS_JUNC_TREE_JS);
}

TEST_F(CompileTest, NetsWithoutChanceOrDecisionNodesCompileToNoCliques) {
    GraphNet empty(env, "Empty");
    CompileNet_bn(empty.net);
    EXPECT_GE(empty.net->JuncStep, HAS_JUNC_TREE_JS);
    // A net with no nodes counts as compiled but has no cliques, so the level has to be read to
    // know whether a net is compiled; a null clique list doesn't tell.
    EXPECT_EQ(NetCliques_bn(empty.net), nullptr);

    GraphNet lone(env, "Lone");
    bnode* u = lone.Node("U", UTILITY_NODE);
    GiveTables(lone.net);
    CompileNet_bn(lone.net);
    EXPECT_GE(lone.net->JuncStep, HAS_JUNC_TREE_JS);
    // A utility node doesn't get a clique of its own, so on its own it ends up without a home
    // clique even though it has a table.
    EXPECT_EQ(u->homecliq, nullptr);
}

TEST_F(CompileTest, InterfaceRefusesBadNetsAtEveryCheckingLevel) {
    bnet deleted;
    // This type value makes the object fail as a net, standing in for one that has been deleted.
    deleted.type = 1;
    ArgumentChecking_pz(NoCheck, env);
    CompileNet_bn(nullptr);
    CompileNet_bn(&deleted);
    // With checking off, both bad nets must be turned away quietly: no crash and no error report.
    EXPECT_EQ(lasterrornumber(), 0);

    ArgumentChecking_pz(QuickCheck, env);
    CompileNet_bn(nullptr);
    // With quick checking the same two calls are reported, and the numbers differ so that a null
    // net can be told from a deleted one.
    EXPECT_EQ(lasterrornumber(), -5104);
    CompileNet_bn(&deleted);
    EXPECT_EQ(lasterrornumber(), -5143);

    GraphNet g(env, "Net");
    g.Link(g.Node("A"), g.Node("B"));
    GiveTables(g.net);
    // A proper net still compiles with checking on and after the errors above, so those refusals
    // don't block later calls.
    CompileNet_bn(g.net);
    EXPECT_GE(g.net->JuncStep, HAS_JUNC_TREE_JS);
}

}  // namespace
