// Contexts, their entries and function records; the root context and the library's start
// and stop.

#include <gtest/gtest.h>

#include <cstring>

#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/expr/Equation.h"
#include "support/StartedEnvFixture.h"

namespace {

// Exercises the contexts that map names to variables and functions, and the records they hold.
// Each test gets a fresh context, net, whose parent is the root, so lookups that fail in net go on
// to the built-in names. Entries are made or changed through SetEqnVar_pz, whose mode decides
// between reuse and a new entry and whose variable record decides how the number is read. The last
// test stops and restarts the whole library, which replaces the root and the global function
// pointers.
class EqnContextTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        // The base comes first because the root context must exist before net can take it as its
        // parent.
        StartedEnvFixture::SetUp();
        net = NewEqnContext_pz(RootEqnContext_pz());
    }
    void TearDown() override {
        // Reverse order of SetUp: net goes while its parent still exists. After StopAndRestart net
        // is null here, so the call is also made with null.
        FreeEqnContext_pz(net);
        StartedEnvFixture::TearDown();
    }

    eqncontext* net = nullptr;
};

// A variable record for entries; its parts point at the test's own arrays (copied by the
// context).
struct TestVar {
    char* states[3] = {const_cast<char*>("low"), const_cast<char*>("mid"), const_cast<char*>("high")};
    // Read in two ways. A discrete variable has one level per state, so state 2 means 20. A
    // continuous one with n intervals has n + 1 thresholds, so two intervals use 0, 10 and 20.
    double levels[4] = {0, 10, 20, 30};
    Variable var;

    TestVar(int32_t discrete, int32_t numstates, bool withlevels) {
        var.name = const_cast<char*>("x");
        // The name is a literal and the arrays are members of this object, so none of it may be
        // freed through the record. The pointers lead into this object, so a copied TestVar would
        // still point at the first one's arrays.
        var.borrowed = true;
        var.discrete = discrete;
        var.measure = INTERVAL;
        var.numstates = numstates;
        var.states = states;
        var.levels = withlevels ? levels : nullptr;
    }
};

TEST_F(EqnContextTest, OwnEntriesShadowParentsAndNewerShadowOlder) {
    SetEqnVar_pz(RootEqnContext_pz(), "x", 1, ALWAYS_NEW_EQNVAR, nullptr);
    eqnvar* own = SetEqnVar_pz(net, "x", 2, ALWAYS_NEW_EQNVAR, nullptr);
    EXPECT_EQ(FindEqnVar_pz("x", net), own);
    // A new entry does not remove the older one of the same name; lookup just meets the newer one
    // first.
    eqnvar* newer = SetEqnVar_pz(net, "x", 3, ALWAYS_NEW_EQNVAR, nullptr);
    EXPECT_EQ(FindEqnVar_pz("x", net), newer);
    EXPECT_EQ(FindEqnVar_pz("x", RootEqnContext_pz())->value, 1);
    EXPECT_EQ(FindEqnVar_pz("X", net), nullptr);  // names are case-sensitive
    EXPECT_EQ(FindEqnVar_pz("", net), nullptr);
    EXPECT_EQ(FindEqnVar_pz("x", nullptr), nullptr);
    // A parent added later is searched first.
    eqncontext* other = NewEqnContext_pz(nullptr);
    eqnvar* y = SetEqnVar_pz(other, "pi", 3, ALWAYS_NEW_EQNVAR, nullptr);
    net->addparent(other);
    EXPECT_EQ(FindEqnVar_pz("pi", net), y);
    FreeEqnContext_pz(other);
    // other was added last, so lowering the count removes its pointer from net, which would
    // otherwise lead to the freed context in TearDown.
    --net->parents.count;
}

TEST_F(EqnContextTest, ModesDecideBetweenReuseAndNewEntries) {
    eqnvar* pi = FindEqnVar_pz("pi", net);
    ASSERT_NE(pi, nullptr);
    // The name is known through the parent, which is enough to refuse a new entry. The root's
    // value must also stay as it was.
    EXPECT_EQ(SetEqnVar_pz(net, "pi", 3, NEW_IF_UNKNOWN_EQNVAR, nullptr), nullptr);
    EXPECT_DOUBLE_EQ(pi->value, 3.141592653589793);

    eqnvar* own = SetEqnVar_pz(net, "pi", 3, REUSE_OWN_EQNVAR, nullptr);  // the root's is not ours
    EXPECT_NE(own, pi);
    EXPECT_EQ(own->context, net);
    EXPECT_EQ(SetEqnVar_pz(net, "pi", 4, REUSE_OWN_EQNVAR, nullptr), own);
    EXPECT_EQ(own->value, 4);
    // net now has its own pi, so reuse of any entry reaches that one before the root's.
    EXPECT_EQ(SetEqnVar_pz(net, "pi", 5, REUSE_ANY_EQNVAR, nullptr), own);  // the nearest one

    eqnvar* fresh = SetEqnVar_pz(net, "k", 7, NEW_IF_UNKNOWN_EQNVAR, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->var.discrete, CONTINUOUS);
    EXPECT_EQ(fresh->var.measure, RATIO);
    EXPECT_EQ(fresh->state, UNDEF_STATE);
    // Only pi and k: the refused call and the reusing calls added nothing.
    EXPECT_EQ(net->vars.num(), 2);
}

TEST_F(EqnContextTest, DiscreteEntriesHoldStates) {
    TestVar t(DISCRETE, 3, true);
    // The number is cut to a whole state, so 2.9 gives state 2, and the stored value is that
    // state's level, 20, not 2.9.
    eqnvar* e = SetEqnVar_pz(net, "x", 2.9, ALWAYS_NEW_EQNVAR, &t.var);
    EXPECT_EQ(e->state, 2);
    EXPECT_EQ(e->value, 20);  // the level of the state
    EXPECT_STREQ(e->var.states[1], "mid");
    EXPECT_NE(e->var.states, t.states);  // a copy
    // Without a variable record the entry keeps the one it has, so the number is still read as a
    // state. -3 sets no state and raises no internal error, unlike the values in the next test.
    SetEqnVar_pz(net, "x", -3, REUSE_OWN_EQNVAR, nullptr);
    EXPECT_EQ(e->state, UNDEF_STATE);
    EXPECT_EQ(e->value, UNDEF_DBL);
    SetEqnVar_pz(net, "x", 0.5, REUSE_OWN_EQNVAR, nullptr);
    EXPECT_EQ(e->state, 0);

    TestVar nolevels(DISCRETE, 3, false);
    // With no levels there is nothing to translate state 1 into, so the state is known while the
    // value stays undefined.
    eqnvar* n = SetEqnVar_pz(net, "n", 1, ALWAYS_NEW_EQNVAR, &nolevels.var);
    EXPECT_EQ(n->state, 1);
    EXPECT_EQ(n->value, UNDEF_DBL);
}

TEST_F(EqnContextTest, AStateOutOfRangeIsNoState) {
    TestVar t(DISCRETE, 3, true);
    // Three states allow 0 to 2, so 3.0 is the first one too high. 1e300 fits no integer type, so
    // the range has to be checked before converting. Each value raises one of the four announced
    // errors.
    const double bad[] = {3.0, -1.0, -2.5, 1e300};
    ExpectInternalErrors(4);
    for (double value : bad) {
        eqnvar* e = SetEqnVar_pz(net, "x", value, ALWAYS_NEW_EQNVAR, &t.var);
        EXPECT_EQ(e->state, UNDEF_STATE) << value;
        EXPECT_EQ(e->value, UNDEF_DBL) << value;
    }
}

TEST_F(EqnContextTest, ContinuousEntriesKeepTheValueAndFindTheInterval) {
    TestVar t(CONTINUOUS, 2, true);  // thresholds 0, 10, 20
    eqnvar* e = SetEqnVar_pz(net, "c", 25, ALWAYS_NEW_EQNVAR, &t.var);
    EXPECT_EQ(e->value, 25);
    // 25 lies beyond the last threshold, 20, and gets state 2, which equals the number of
    // intervals and is not reported as undefined.
    EXPECT_EQ(e->state, 2);
    SetEqnVar_pz(net, "c", 10, REUSE_OWN_EQNVAR, nullptr);
    // A value on a threshold belongs to the interval above it: 10 falls in the one from 10 to 20.
    EXPECT_EQ(e->state, 1);
    SetEqnVar_pz(net, "c", UNDEF_DBL, REUSE_OWN_EQNVAR, nullptr);
    EXPECT_EQ(e->state, UNDEF_STATE);
}

TEST_F(EqnContextTest, ReuseWithAnotherVariableTakesIt) {
    eqnvar* e = SetEqnVar_pz(net, "x", 1, ALWAYS_NEW_EQNVAR, nullptr);
    TestVar t(DISCRETE, 3, true);
    EXPECT_EQ(SetEqnVar_pz(net, "x", 1, REUSE_OWN_EQNVAR, &t.var), e);
    EXPECT_EQ(e->var.discrete, DISCRETE);
    EXPECT_EQ(e->var.numstates, 3);
    // The same number 1 now means state 1 of a discrete variable, whose level is 10.
    EXPECT_EQ(e->value, 10);
}

TEST_F(EqnContextTest, NullContextIsAnAssertion) {
    ExpectInternalErrors(1);
    EXPECT_EQ(SetEqnVar_pz(nullptr, "x", 1, ALWAYS_NEW_EQNVAR, nullptr), nullptr);
}

TEST_F(EqnContextTest, FunctionLookupByNameArityAndSymbol) {
    eqnfcn* max = FindEqnFcn_pz("max", 2, net);
    // max accepts a list of any length, recorded as -1, so asking for two arguments finds it.
    // atan2 below takes exactly two and is not found for one.
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(max->numargs, -1);
    EXPECT_EQ(FindEqnFcn_pz("atan2", 1, net), nullptr);
    EXPECT_NE(FindEqnFcn_pz("atan2", 2, net), nullptr);
    EXPECT_NE(FindEqnFcn_pz("atan2", -1, net), nullptr);
    EXPECT_STREQ(FindEqnOperator_pz("-", 1, net)->name, "neg");
    EXPECT_STREQ(FindEqnOperator_pz("-", 2, net)->name, "minus");
    // There is no unary plus of its own; the list function plus also accepts a single argument.
    EXPECT_STREQ(FindEqnOperator_pz("+", 1, net)->name, "plus");
    EXPECT_EQ(FindEqnOperator_pz("?", 2, net), nullptr);
    EXPECT_NE(FindEqnFcn_pz("NormalDist", -1, net), nullptr);
    EXPECT_EQ(FindEqnFcn_pz(nullptr, -1, net), nullptr);
}

TEST_F(EqnContextTest, DefinedRecordsCopyAndFreeWhole) {
    // The record takes over the names, the bound and the body given to it below; freeing the
    // record is their only release in this test.
    eqnfcn* f = NewEqnFcn_pz(newstr_ut("y"), 2, net);
    EXPECT_EQ(f->kind, DEFINED_EQNFCN);
    EXPECT_EQ(f->leftassoc, 1);
    EXPECT_EQ(f->args[1].type, REAL_ETYPE);
    // A fresh record points at a shared infinity bound instead of owning one, so the test can
    // replace the upper bound below without freeing the default.
    EXPECT_EQ(f->args[1].lower, NegInfinityBound_pz());
    EXPECT_EQ(f->result.upper->getNum()->value, INFINITY_DBL);
    f->args[0].name = newstr_ut("a");
    f->args[1].name = newstr_ut("b");
    f->args[1].upper = NewNumExprn_pz(5);
    funcexprn* body = NewFuncExprn_pz(FindEqnFcn_pz("plus", -1, net));
    // Variables in a body are argument positions, so 0 is a and 1 is b, and the body reads a + b.
    body->args.append(NewVarExprn_pz(0));
    body->args.append(NewVarExprn_pz(1));
    f->defn = body;

    eqnfcn* copy = DupEqnFcn_pz(f);
    EXPECT_STREQ(copy->name, "y");
    EXPECT_NE(copy->name, f->name);
    EXPECT_STREQ(copy->args[1].name, "b");
    EXPECT_NE(copy->defn, f->defn);
    EXPECT_TRUE(EqualExprn_pz(copy->defn, f->defn));
    EXPECT_EQ(copy->args[1].upper->getNum()->value, 5);
    EXPECT_NE(copy->args[0].lower, NegInfinityBound_pz());  // a private copy of the default
    FreeEqnFcn_pz(f);
    FreeEqnFcn_pz(copy);
    FreeEqnFcn_pz(nullptr);
    EXPECT_EQ(DupEqnFcn_pz(nullptr), nullptr);

    eqnfcn* any = NewEqnFcn_pz(nullptr, -1, net);
    // A function with any number of arguments stores two descriptions: one for the first argument
    // and one that serves all later ones, hence index 5 giving args[1].
    EXPECT_EQ(any->numdescs(), 2);
    EXPECT_EQ(&any->argdesc(5), &any->args[1]);
    net->addfcn(any);  // freed with the context
    // Dropping works only while the record is the last one, so the second try fails. The drop does
    // not free it, which is why it is added again at the end.
    EXPECT_TRUE(net->droplastfcn(any));
    EXPECT_FALSE(net->droplastfcn(any));
    net->addfcn(any);
}

TEST_F(EqnContextTest, RootHoldsTheConstants) {
    struct {
        const char* name;
        double value;
    } constants[] = {{"pi", 3.141592653589793}, {"deg", 0.017453292519943295}, {"Infinity", INFINITY_DBL}};
    for (const auto& c : constants) {
        eqnvar* e = FindEqnVar_pz(c.name, net);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->context, RootEqnContext_pz());
        EXPECT_EQ(e->value, c.value) << c.name;
        EXPECT_EQ(e->var.discrete, CONTINUOUS);
    }
}

TEST_F(EqnContextTest, StopAndRestart) {
    // net has the root as its parent, so it is freed before the library stops. Clearing the
    // pointer keeps TearDown from freeing it a second time.
    FreeEqnContext_pz(net);
    net = nullptr;
    InitEquationLib_pz(false);
    EXPECT_EQ(RootEqnContext_pz(), nullptr);
    // The records went with the root, so a global left set would point at freed memory.
    for (eqnfcn* global : {_levels_eqnfunc_pz, _discretize_eqnfunc_pz, _select0_eqnfunc_pz, select0_eqnfunc_pz,
                           select1_eqnfunc_pz, _not_eqnfunc_pz, equal_eqnfunc_pz, not_equal_eqnfunc_pz,
                           if_eqnfunc_pz})
        EXPECT_EQ(global, nullptr);
    InitEquationLib_pz(true);
    ASSERT_NE(RootEqnContext_pz(), nullptr);
    // The restart builds new records, and the global has to follow to the new one.
    EXPECT_EQ(FindEqnFcn_pz("if", 3, RootEqnContext_pz()), if_eqnfunc_pz);
    for (eqnfcn* dist : {NoisyOrDist_eqnfunc_pz, NoisyAndDist_eqnfunc_pz, NoisyMaxTableDist_eqnfunc_pz,
                         NoisySumTableDist_eqnfunc_pz, _BernoulliDist_eqnfunc_pz})
        EXPECT_NE(dist, nullptr);
}

}  // namespace
