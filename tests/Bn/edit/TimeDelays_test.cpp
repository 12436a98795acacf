// Link delays and persistence times from their equations: each delay value's fate (stored,
// refused, warned), the derived persistence of descendants and self-loops checked against
// hand-worked nets, its recomputation from scratch, the structure-change notice, and the
// copies' clearing of one dimension.

#include "Bn/edit/TimeDelays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/Parents.h"
#include "NetModel/expr/EqnParser.h"
#include "NetModel/expr/Equation.h"
#include "support/DynamicNets.h"

namespace {

class TimeDelaysTest : public DynamicNetFixture {
  protected:
    // A node without a persistence array reads as -1, which keeps "none" apart from a computed 0
    // or infinity.
    static double persistence(const bnode* node) { return node->persist ? node->persist[0] : -1; }
    // An owned array of two number equations, as a node's delay equations are held.
    static exprn** TwoEqns(double first, double second) {
        // The array is zeroed so that unset entries read as no equation, and it comes from the
        // same allocator as the ones nodes hold.
        exprn** eqns = static_cast<exprn**>(newzeromem_ut(2, sizeof(exprn*)));
        eqns[0] = NewNumExprn_pz(first);
        eqns[1] = NewNumExprn_pz(second);
        return eqns;
    }
};

TEST_F(TimeDelaysTest, EachDelayValueIsStoredRefusedOrWarnedOf) {
    DynamicNet dyn(env);
    auto [a, b] = dyn.Nodes("A", "B");
    DynamicNet::Link(a, b);
    DynamicNet::Link(b, b);
    // The array is made by hand because the test calls the evaluation of a single link, which
    // stores its result into it. Slot 0 is the link from A, slot 1 the self-loop.
    b->delays = static_cast<double*>(newzeromem_ut(2, sizeof(double)));
    newreports();
    struct Case {
        const char* what;
        int32_t slot;
        double value;  // DynamicNet::NONE for no equation
        double stored;
        bool changed;
        std::vector<int32_t> reports;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases run in order and each starts from the value the one before left: 2 is stored,
    // survives the negative and the NaN delay, and goes to 0 when the equation is missing. The
    // zero self-loop changes nothing, because slot 1 already held 0, but is still warned of.
    const Case cases[] = {
        {"a delay is stored", 0, 2, 2, true, {}},
        {"the same again changes nothing", 0, 2, 2, false, {}},
        {"a negative delay keeps the old one", 0, -1, 2, false, {-2531}},
        {"NaN keeps the old one", 0, nan, 2, false, {-2531}},
        {"no equation gives 0", 0, DynamicNet::NONE, 0, true, {}},
        {"a zero self-loop is stored with a warning", 1, 0, 0, false, {-2530}},
        {"a self-loop with a delay", 1, 1.5, 1.5, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.slot == 0)
            DynamicNet::Delays(b, {c.value, 1.5});
        else
            DynamicNet::Delays(b, {0, c.value});
        // The result tells whether the stored delay changed, not whether the equation was
        // accepted.
        EXPECT_EQ(EvalLinkDelay_bn(b, c.slot, 0), c.changed);
        EXPECT_EQ(b->delays[c.slot], c.stored);
        EXPECT_EQ(newreports(), c.reports);
    }
}

TEST_F(TimeDelaysTest, NodeDelaysFollowTheirEquations) {
    DynamicNet dyn(env);
    auto [a, b] = dyn.Nodes("A", "B");
    DynamicNet::Link(a, b);
    DynamicNet::Link(a, b);
    DynamicNet::Delays(b, {DynamicNet::NONE, 3});
    EXPECT_TRUE(EvalNetDelays_bn(dyn.net));
    ASSERT_NE(b->delays, nullptr);
    EXPECT_EQ(b->delays[0], 0);
    EXPECT_EQ(b->delays[1], 3);
    // Evaluating again with the same equations finds the same delays and reports no change.
    EXPECT_FALSE(EvalNetDelays_bn(dyn.net));

    FreeDelayEqns_pz(b->delayeqns, 2);
    // The pointer is cleared after the equations are freed, or the evaluation below would read
    // freed memory.
    b->delayeqns = nullptr;
    // Losing the last equations counts as a change, and the delay array goes with them.
    EXPECT_TRUE(EvalNodeDelays_bn(b));
    EXPECT_EQ(b->delays, nullptr);
}

// The undoable delay edit evaluates its equations the same way.
TEST_F(TimeDelaysTest, ChangingLinkDelaysRefusesANegativeDelay) {
    DynamicNet dyn(env);
    auto [a, b] = dyn.Nodes("A", "B");
    DynamicNet::Link(a, b);
    DynamicNet::Link(a, b);
    newreports();
    exprn** eqns = TwoEqns(-2, 4);
    // The edit returns 0 although one of its delays is refused; the refusal shows only in the
    // reports. With no delay held before, the refused slot reads 0.
    EXPECT_EQ(ChangeLinkDelays_bn(b, eqns, 1), 0);
    EXPECT_EQ(b->delays[0], 0);
    EXPECT_EQ(b->delays[1], 4);
    EXPECT_EQ(newreports(), std::vector<int32_t>{-2531});

    // Once a delay is held, a refused edit of it leaves that delay.
    eqns = TwoEqns(3, 4);
    EXPECT_EQ(ChangeLinkDelays_bn(b, eqns, 1), 0);
    eqns = TwoEqns(-1, 5);
    EXPECT_EQ(ChangeLinkDelays_bn(b, eqns, 1), 0);
    EXPECT_EQ(b->delays[0], 3);
    // Each slot is judged on its own: slot 0 keeps 3 while slot 1 takes its new 5 in the same
    // edit.
    EXPECT_EQ(b->delays[1], 5);
    EXPECT_EQ(newreports(), std::vector<int32_t>{-2531});
}

// A(5) -> B -> C <- D(2); D -> F(10); E alone; S has a self-loop of delay 1 and a child T.
TEST_F(TimeDelaysTest, PersistenceIsOwnElseShortestAmongAncestors) {
    DynamicNet dyn(env);
    auto [a, b, c, d, e, f, s, t] = dyn.Nodes("A", "B", "C", "D", "E", "F", "S", "T");
    DynamicNet::Link(a, b);
    DynamicNet::Link(b, c);
    DynamicNet::Link(d, c);
    DynamicNet::Link(d, f);
    DynamicNet::Link(s, s);
    DynamicNet::Link(s, t);
    DynamicNet::Persistence(a, 5);
    DynamicNet::Persistence(d, 2);
    DynamicNet::Persistence(f, 10);
    DynamicNet::Delays(s, {1});
    // This evaluates the delays as well as the persistences, which S needs: its persistence comes
    // from the delay of its self-loop.
    PrepareTimeLinks_bn(dyn.net);
    EXPECT_EQ(persistence(a), 5);
    EXPECT_EQ(persistence(b), 5);
    // C is reached by 5 through B and by 2 from D, and the shorter one wins.
    EXPECT_EQ(persistence(c), 2);
    EXPECT_EQ(persistence(d), 2);
    // F's own 10 stands although its parent D has the shorter 2, since ancestors count only for a
    // node without a persistence of its own.
    EXPECT_EQ(persistence(f), 10);
    EXPECT_EQ(e->persist, nullptr);
    EXPECT_EQ(persistence(s), 1);
    EXPECT_EQ(persistence(t), 1);
}

TEST_F(TimeDelaysTest, ARefusedPersistenceLeavesTheDerivedOneAndOldResultsGo) {
    DynamicNet dyn(env);
    auto [a, b, c] = dyn.Nodes("A", "B", "C");
    DynamicNet::Link(a, b);
    DynamicNet::Link(b, c);
    DynamicNet::Persistence(a, 4);
    DynamicNet::Persistence(b, 1);
    PrepareTimeLinks_bn(dyn.net);
    EXPECT_EQ(persistence(b), 1);
    // C takes 1 from B; A's 4 does not get past a node with its own persistence.
    EXPECT_EQ(persistence(c), 1);
    newreports();

    DynamicNet::Persistence(b, -1);
    ComputePersistences_bn(dyn.net);
    EXPECT_EQ(newreports(), std::vector<int32_t>{-2236});
    // With its own value refused, B falls back on its ancestor's 4, and C follows. The old 1 must
    // not linger in either of them.
    EXPECT_EQ(persistence(b), 4);
    EXPECT_EQ(persistence(c), 4);

    DynamicNet::Persistence(a, 0);  // refused too: nothing persists anywhere now
    ComputePersistences_bn(dyn.net);
    // A and B still have equations but no usable value, their own or inherited, so they get
    // infinity. C has no equation and nothing to inherit, so it gets no array at all.
    EXPECT_EQ(persistence(a), INFINITY_DBL);
    EXPECT_EQ(persistence(b), INFINITY_DBL);
    EXPECT_EQ(c->persist, nullptr);

    FreeDelayEqns_pz(a->persisteqns, 1);
    a->persisteqns = nullptr;
    FreeDelayEqns_pz(b->persisteqns, 1);
    b->persisteqns = nullptr;
    ComputePersistences_bn(dyn.net);
    // Once the equations are gone too, the arrays with the old infinities are freed.
    EXPECT_EQ(a->persist, nullptr);
    EXPECT_EQ(b->persist, nullptr);
    EXPECT_EQ(c->persist, nullptr);
}

TEST_F(TimeDelaysTest, AZeroSelfLoopGivesAZeroPersistence) {
    DynamicNet dyn(env);
    bnode* a = dyn.SelfLooped("A", 0);
    newreports();
    PrepareTimeLinks_bn(dyn.net);
    EXPECT_EQ(newreports(), std::vector<int32_t>{-2530});
    EXPECT_EQ(persistence(a), 0);
    // Negative zero equals 0 and would pass the comparison above, so the sign is checked
    // separately.
    EXPECT_FALSE(std::signbit(persistence(a)));
}

TEST_F(TimeDelaysTest, TheStructureNoticeEvaluatesDelaysOfADynamicNet) {
    DynamicNet dyn(env);
    auto [a, b] = dyn.Nodes("A", "B");
    DynamicNet::Link(a, b);
    DynamicNet::Delays(b, {2});
    DynamicNet::Persistence(a, 3);
    // The notice is given for A only, yet B's delay is evaluated and its persistence derived from
    // A's 3, with no separate call to prepare the links.
    NoteStructureChanged_bn(a);
    ASSERT_NE(b->delays, nullptr);
    EXPECT_EQ(b->delays[0], 2);
    EXPECT_EQ(persistence(b), 3);
    EXPECT_TRUE(dyn.net->conxvalid);
}

// A delay naming a constant follows the constant's value: a new finding of the constant is
// a structure change, which evaluates the delays again.
TEST_F(TimeDelaysTest, ADelayNamingAConstantFollowsItsValue) {
    DynamicNet dyn(env);
    bnode* k = dyn.Node("K", 0);
    auto [a, b] = dyn.Nodes("A", "B");
    DynamicNet::Link(a, b);
    ChangeNodeKind_bn(k, CONSTANT_NODE);
    EnterNodeValue_bn(k, 3);
    // The context has to know the net's nodes before the text is parsed, so that K in the equation
    // resolves to the node.
    FillEqnContext_bn(dyn.net);
    exprn* eqn = nullptr;
    ASSERT_EQ(ParseExprn_pz("K + 1", dyn.net->eqncontext, nullptr, &eqn, nullptr, nullptr, nullptr), nullptr);
    b->delayeqns = static_cast<exprn**>(newzeromem_ut(1, sizeof(exprn*)));
    b->delayeqns[0] = eqn;
    PrepareTimeLinks_bn(dyn.net);
    EXPECT_EQ(b->delays[0], 4);

    RetractNodeFindings_bn(k);
    EnterNodeValue_bn(k, 5);
    // Nothing is evaluated explicitly here: entering 5 is enough to bring the delay to 5 + 1 = 6.
    EXPECT_EQ(b->delays[0], 6);
}

// Two dimensions: clearing one keeps the arrays while the other holds something.
TEST_F(TimeDelaysTest, ACopyClearsOneDimensionAndFreesEmptiedArrays) {
    DynamicNet dyn(env);
    auto [a, b] = dyn.Nodes("A", "B");
    DynamicNet::Link(a, b);
    // B has a single link, so its arrays have one entry per dimension, not one per parent.
    dyn.net->numdimensions = 2;
    b->delays = newarray_ut<double>(2);
    b->delays[0] = 1;
    b->delays[1] = 2;
    b->delayeqns = TwoEqns(1, 2);
    b->persist = newarray_ut<double>(2);
    b->persist[0] = 3;
    b->persist[1] = 4;
    b->persisteqns = static_cast<exprn**>(newzeromem_ut(2, sizeof(exprn*)));
    // Only dimension 1 gets a persistence equation, so clearing that dimension empties the
    // equation array while the values still hold the 3 of dimension 0.
    b->persisteqns[1] = NewNumExprn_pz(4);

    ClearCopyDelays_bn(b, 0);
    ClearCopyPersistence_bn(b, 1);
    ASSERT_NE(b->delays, nullptr);
    EXPECT_EQ(b->delays[0], 0);
    // The entry of the other dimension keeps its place and value, and only the cleared one goes to
    // 0.
    EXPECT_EQ(b->delays[1], 2);
    EXPECT_EQ(b->delayeqns[0], nullptr);
    ASSERT_NE(b->persist, nullptr);
    EXPECT_EQ(b->persist[0], 3);
    // Each array is judged by its own contents: this one has nothing left and is freed, while the
    // persistence values stay.
    EXPECT_EQ(b->persisteqns, nullptr);

    // Clearing the remaining dimension empties the other arrays, and each is freed and its pointer
    // set to null.
    ClearCopyDelays_bn(b, 1);
    ClearCopyPersistence_bn(b, 0);
    EXPECT_EQ(b->delays, nullptr);
    EXPECT_EQ(b->delayeqns, nullptr);
    EXPECT_EQ(b->persist, nullptr);
}

}  // namespace
