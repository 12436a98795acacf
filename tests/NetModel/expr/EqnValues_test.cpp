// Value types, expression trees, their wrappers and delay-equation arrays.

#include <gtest/gtest.h>

#include <vector>

#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Units.h"
#include "NetModel/expr/Equation.h"
#include "support/StartedEnvFixture.h"

namespace {

// Builds expression trees by hand, without the parser, and checks how they are copied, compared,
// flattened, wrapped and freed, along with the rules for combining types and the arrays of delay
// equations. The static helpers make leaves and applications; an application takes over the
// arguments appended to it, so a tree is freed once, through its root. Default units must exist
// before a test runs, and the fixture creates them only when the started environment has none.
class EqnValuesTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        ownunits_ = DefaultUnits_bn() == nullptr;
        if (ownunits_) InitUnits_bn(true);
    }
    void TearDown() override {
        // Undoes only what SetUp created, and does so before the base fixture shuts the
        // environment down.
        if (ownunits_) InitUnits_bn(false);
        StartedEnvFixture::TearDown();
    }

    static eqnfcn* fcn(const char* name) { return FindEqnFcn_pz(name, -1, RootEqnContext_pz()); }

    static exprn* apply(const char* name, std::vector<exprn*> args) {
        funcexprn* app = NewFuncExprn_pz(fcn(name));
        for (exprn* a : args) app->args.append(a);
        return app;
    }
    static exprn* var(int32_t i) { return NewVarExprn_pz(i); }
    static exprn* num(double v) { return NewNumExprn_pz(v); }

    // The argument indexes of an application whose arguments are all variables.
    static std::vector<int32_t> varargs(const exprn* e) {
        // An argument that is not a variable is recorded as -1, which matches no variable index,
        // so an unmerged inner application makes the comparison fail.
        std::vector<int32_t> out;
        const funcexprn* app = e->getFunc();
        for (int32_t i = 0; i < app->args.num(); ++i)
            out.push_back(app->args[i]->isVar() ? app->args[i]->getVar()->index : -1);
        return out;
    }

  private:
    bool ownunits_ = false;
};

struct CombineCase {
    // The argument's type, the type asked for, the type gathered from earlier arguments, and the
    // result, where 0 means they do not fit. In the row 3, 5, 4, 4 an integer is offered where a
    // numeric is wanted and an earlier argument was real, so the result stays real.
    int32_t actual, wanted, common, expected;
};

TEST(EqnTypes, CombineFollowsTheWantedType) {
    const CombineCase cases[] = {
        {5, 5, 6, 3}, {3, 5, 4, 4},  // two numerics give integer; an earlier real stays real
        {4, 5, 6, 4}, {2, 5, 6, 3}, {1, 5, 6, 0},
        {1, 1, 6, 1}, {6, 1, 6, 1}, {3, 1, 6, 0},
        {2, 2, 6, 2}, {6, 2, 6, 2}, {3, 2, 6, 0},
        {2, 3, 6, 3}, {5, 3, 6, 3}, {4, 3, 6, 0}, {1, 3, 6, 0},
        {3, 4, 6, 4}, {6, 4, 6, 4}, {2, 4, 6, 0},
        {1, 6, 6, 1},                              // any after any: the actual type
        {1, 6, 1, 1}, {6, 6, 2, 6}, {3, 6, 2, 0},  // boolean and state only with themselves
        {3, 6, 4, 4}, {1, 6, 4, 0},
        {4, 6, 3, 4}, {6, 6, 5, 6}, {2, 6, 3, 0},
        {3, 6, 0, 0}, {3, 0, 6, 0},
    };
    for (const CombineCase& c : cases)
        EXPECT_EQ(CombineEqnTypes_pz(c.actual, c.wanted, c.common), c.expected)
            << c.actual << " " << c.wanted << " " << c.common;
    // Type 6, any, counts as numeric too, so this test alone does not prove that a value is a
    // number.
    for (int32_t t = 0; t <= 6; ++t) EXPECT_EQ(IsNumericType_pz(t), t >= 3) << t;
    EXPECT_STREQ(EqnTypeName_pz(5), "numeric");
    EXPECT_STREQ(EqnTypeName_pz(0), "none");
}

TEST_F(EqnValuesTest, CopyEqualsOriginalAndBothFreeCleanly) {
    eqnvar* pi = FindEqnVar_pz("pi", RootEqnContext_pz());
    ASSERT_NE(pi, nullptr);
    // The tree gets one number with a private units record and one with the shared default record,
    // because copying has to treat them differently: the first is duplicated, the second keeps its
    // pointer.
    units* own = CopyUnits_bn(DefaultUnits_bn());
    exprn* tree = apply("plus", {NewNumExprn_pz(1.5, 2, own), NewNumExprn_pz(1, NO_DIGITS_EXPRN, DefaultUnits_bn()),
                                 NewConstExprn_pz(pi), apply("neg", {var(3)})});
    exprn* copy = DupExprn_pz(tree);
    EXPECT_TRUE(EqualExprn_pz(tree, copy));
    const funcexprn* c = copy->getFunc();
    EXPECT_NE(c->args[0]->getNum()->units, own);  // a private record is copied
    EXPECT_EQ(c->args[0]->getNum()->digits, 2);
    EXPECT_TRUE(IsStateNumber_pz(c->args[1]));  // the shared record is kept
    EXPECT_EQ(c->args[2]->getConst()->entry, pi);
    // Variable 3 occurs only inside neg, so the search has to go below the top application to find
    // it.
    EXPECT_TRUE(ExprnUsesArg_pz(3, copy));
    EXPECT_FALSE(ExprnUsesArg_pz(2, copy));
    // The original goes first and the copy after it; a node shared by both would be freed twice.
    FreeExprn_pz(tree);
    FreeExprn_pz(copy);
    FreeExprn_pz(nullptr);
    EXPECT_EQ(DupExprn_pz(nullptr), nullptr);
}

TEST_F(EqnValuesTest, EqualityIgnoresDigitsButNotStructure) {
    // Both literals are the same double and differ only in the digits kept for printing, 3 against
    // 2.
    exprn* a = NewNumExprn_pz(1.50, 3);
    exprn* b = NewNumExprn_pz(1.5, 2);
    EXPECT_TRUE(EqualExprn_pz(a, b));
    exprn* v0 = var(0);
    exprn* v1 = var(1);
    EXPECT_FALSE(EqualExprn_pz(v0, v1));
    EXPECT_FALSE(EqualExprn_pz(a, v0));
    EXPECT_FALSE(EqualExprn_pz(a, nullptr));
    // The undefined marker is not a tree and must be recognised before anything is read through
    // it.
    EXPECT_FALSE(EqualExprn_pz(static_cast<exprn*>(UNDEF_PTR), a));
    EXPECT_TRUE(EqualExprn_pz(nullptr, nullptr));
    exprn* ab = apply("minus", {var(0), var(1)});
    exprn* ba = apply("minus", {var(1), var(0)});
    // Has the same two arguments as ab, so only the function can make them differ.
    exprn* abc = apply("plus", {var(0), var(1)});
    EXPECT_FALSE(EqualExprn_pz(ab, ba));
    EXPECT_FALSE(EqualExprn_pz(ab, abc));  // another function
    for (exprn* e : {a, b, v0, v1, ab, ba, abc}) FreeExprn_pz(e);
}

TEST_F(EqnValuesTest, FlattenMergesOnlyNaryVariadicFunctions) {
    exprn* product = apply("mult", {var(0), apply("mult", {var(1), apply("mult", {var(2), var(3)})})});
    // The result counts merges: three nested products become one, which takes two merges, and the
    // arguments keep their left-to-right order.
    EXPECT_EQ(FlattenExprn_pz(product), 2);
    EXPECT_EQ(product->getFunc()->fcn, fcn("mult"));
    EXPECT_EQ(varargs(product), (std::vector<int32_t>{0, 1, 2, 3}));

    exprn* leftsum = apply("plus", {apply("plus", {var(0), var(1)}), var(2)});
    EXPECT_EQ(FlattenExprn_pz(leftsum), 1);
    EXPECT_EQ(varargs(leftsum), (std::vector<int32_t>{0, 1, 2}));

    // Merging here would change the value: 5 - (3 - 1) is 3, but 5 - 3 - 1 is 1.
    exprn* difference = apply("minus", {var(0), apply("minus", {var(1), var(2)})});
    // Flattening works in place, so the comparison needs a copy taken beforehand.
    exprn* before = DupExprn_pz(difference);
    EXPECT_EQ(FlattenExprn_pz(difference), 0);
    EXPECT_TRUE(EqualExprn_pz(difference, before));

    // Merging happens below other functions too, but not across them.
    exprn* mixed = apply("minus", {apply("plus", {var(0), apply("mult", {var(1), apply("mult", {var(2)})})}), var(3)});
    // Only the product inside the product merges. The sum keeps its two arguments, because a
    // product within a sum is a different function.
    EXPECT_EQ(FlattenExprn_pz(mixed), 1);
    const exprn* sum = mixed->getFunc()->args[0];
    EXPECT_EQ(sum->getFunc()->args.num(), 2);
    EXPECT_EQ(varargs(sum->getFunc()->args[1]), (std::vector<int32_t>{1, 2}));
    for (exprn* e : {product, leftsum, difference, before, mixed}) FreeExprn_pz(e);
}

TEST_F(EqnValuesTest, WrappersAndTheirRemoval) {
    const double levels[] = {10, 20, 30};
    exprn* slot = LevelsOf_pz(var(1), levels, 3);
    EXPECT_EQ(slot->getFunc()->fcn, _levels_eqnfunc_pz);
    EXPECT_TRUE(slot->repsVar());
    // The variable comes first and the three levels follow, so argument 3 is the last level, 30.
    ASSERT_EQ(slot->getFunc()->args.num(), 4);
    EXPECT_EQ(slot->getFunc()->args[3]->getNum()->value, 30);
    EXPECT_EQ(slot->getFunc()->args[3]->getNum()->digits, NO_DIGITS_EXPRN);
    // Takes the address of the pointer because the wrapper is replaced by the variable it held.
    // That same variable is carried on into the next wrappers.
    UnwrapLevels_pz(&slot);
    ASSERT_TRUE(slot->isVar());
    EXPECT_EQ(slot->getVar()->index, 1);

    const double thresholds[] = {0, 10};
    exprn* disc = DiscretizeOf_pz(slot, thresholds, 2);
    EXPECT_TRUE(disc->repsVar());
    UnwrapLevels_pz(&disc);  // not a _levels wrapper: stays
    EXPECT_EQ(disc->getFunc()->fcn, _discretize_eqnfunc_pz);
    // Unlike UnwrapLevels_pz, this one also removes a _discretize wrapper.
    UnwrapVarWrapper_pz(&disc);
    EXPECT_TRUE(disc->isVar());

    const int32_t map[] = {1, 0};
    exprn* mapped = StateMapOf_pz(disc, map, 2);
    EXPECT_EQ(mapped->getFunc()->fcn, _select0_eqnfunc_pz);
    EXPECT_FALSE(mapped->repsVar());
    // Argument 0 is the variable and the map follows it, so argument 1 is map[0]: state 0 is sent
    // to 1, and state 1 to 0.
    EXPECT_EQ(mapped->getFunc()->args[1]->getNum()->value, 1);
    exprn* negated = NotOf_pz(mapped);
    EXPECT_EQ(negated->getFunc()->fcn, _not_eqnfunc_pz);
    // The node itself is wrapped, not a copy, so freeing the negation frees everything below it.
    EXPECT_EQ(negated->getFunc()->args[0], mapped);
    FreeExprn_pz(negated);
}

TEST_F(EqnValuesTest, LevelsOfANonVariableIsAnAssertion) {
    // Announced before the call, since the number 2 passed below is not a variable.
    ExpectInternalErrors(1);
    const double levels[] = {1};
    exprn* wrapped = LevelsOf_pz(num(2), levels, 1);
    FreeExprn_pz(wrapped);
}

TEST_F(EqnValuesTest, DelayArrays) {
    // One slot of each kind: a zero, a nonzero number, an empty slot and the undefined marker. The
    // array comes from newarray_ut because FreeDelayEqns_pz releases the array along with its
    // trees.
    exprn** a = newarray_ut<exprn*>(4);
    a[0] = num(0);
    a[1] = num(2);
    a[2] = nullptr;
    a[3] = static_cast<exprn*>(UNDEF_PTR);
    exprn** b = DupDelayEqns_pz(a, 4);
    EXPECT_EQ(b[3], UNDEF_PTR);  // the marker is kept, never copied as a tree
    EXPECT_TRUE(EqualDelayEqns_pz(a, b, 4));
    EXPECT_TRUE(EqualDelayEqns_pz(a, a, 4));
    EXPECT_FALSE(EqualDelayEqns_pz(a, nullptr, 4));
    EXPECT_TRUE(EqualDelayEqns_pz(nullptr, nullptr, 4));

    // Only the slot holding the number 0 is emptied; the 2, the empty slot and the marker stay as
    // they were.
    DropZeroDelays_pz(b, 4);
    EXPECT_EQ(b[0], nullptr);
    EXPECT_EQ(b[1]->getNum()->value, 2);
    EXPECT_EQ(b[3], UNDEF_PTR);
    // An empty slot and an explicit zero do not compare equal, so the arrays now differ, but only
    // in slot 0.
    EXPECT_FALSE(EqualDelayEqns_pz(a, b, 4));
    EXPECT_TRUE(EqualDelayEqns_pz(a + 1, b + 1, 3));
    FreeDelayEqns_pz(a, 4);
    FreeDelayEqns_pz(b, 4);
    FreeDelayEqns_pz(nullptr, 4);
    EXPECT_EQ(DupDelayEqns_pz(nullptr, 4), nullptr);
}

}  // namespace
