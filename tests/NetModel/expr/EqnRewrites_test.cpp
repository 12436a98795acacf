// What the parser makes of variables read as booleans and compared by state, and the
// argument syntax of the two table distributions.

#include <string>

#include "Basic/SpecialVals.h"
#include "support/EqnParseFixture.h"

namespace {

class EqnRewritesTest : public EqnParseFixture {
  protected:
    void SetUp() override {
        EqnParseFixture::SetUp();
        AddVar("x", DISCRETE, {"false", "true"});
        AddVar("y", DISCRETE, {"true", "false"});
        AddVar("lh", DISCRETE, {"low", "high"});
        AddVar("hl", DISCRETE, {"high", "low"});
        AddVar("lv", DISCRETE, {"s0", "s1", "s2"}, {10, 20, 30});
        AddVar("cd", CONTINUOUS, {"c0", "c1", "c2"}, {0, 10, 20, 30});
        AddVar("a", CONTINUOUS);
        AddVar("nm", DISCRETE);  // two states without names
        VarInfos_pz.last().numstates = 2;
    }

    bool IsApplicationOf(const exprn* e, const eqnfcn* fcn) {
        return e && e->isFunc() && e->getFunc()->fcn == fcn;
    }
    const exprn* Arg(const exprn* e, int32_t i) { return e->getFunc()->args[i]; }

    // Argument values by VarInfos_pz position: x, y, lh, hl, lv, cd, a, nm.
    double EvalWith(const exprn* e, std::initializer_list<double> values) { return Eval(e, values); }
};

TEST_F(EqnRewritesTest, BooleanOperandsReadByTheirPositiveState) {
    // x has states false, true; y has true, false: only y is turned round.
    exprn* both = Tree("x && y");
    ASSERT_TRUE(Arg(both, 0)->isVar());
    EXPECT_TRUE(IsApplicationOf(Arg(both, 1), _not_eqnfunc_pz));
    // 1 exactly when both are in their positive states (x state 1, y state 0).
    EXPECT_EQ(EvalWith(both, {1, 0}), 1);
    EXPECT_EQ(EvalWith(both, {1, 1}), 0);
    EXPECT_EQ(EvalWith(both, {0, 0}), 0);
    EXPECT_TRUE(IsApplicationOf(Arg(Tree("!y"), 0), _not_eqnfunc_pz));

    // Two states without boolean names: a warning, and the parse goes on.
    EXPECT_EQ(Expr("lh || x").error, nullptr);
    EXPECT_EQ(ReportsNumbered(-2466).size(), 1u);
    EXPECT_EQ(NumberOf(Expr("lv && x").error), -2465);
    // A boolean word stays the boolean it names.
    exprn* word = Tree("y && true");
    EXPECT_EQ(EvalWith(word, {0, 0}), 1);
}

TEST_F(EqnRewritesTest, StateNumbersCompareByState) {
    // lv's state values are 10, 20, 30: compared with a state number it is read by state,
    // in arithmetic by value.
    exprn* compare = Tree("lv == #1");
    EXPECT_TRUE(Arg(compare, 0)->isVar());
    EXPECT_EQ(EvalWith(compare, {0, 0, 0, 0, 1}), 1);
    exprn* sum = Tree("lv + 1");
    EXPECT_TRUE(IsApplicationOf(Arg(sum, 0), _levels_eqnfunc_pz));
    EXPECT_EQ(EvalWith(sum, {0, 0, 0, 0, 1}), 21);

    // A discretised continuous node compared with a state number compares its interval.
    exprn* interval = Tree("cd == #2");
    ASSERT_TRUE(IsApplicationOf(Arg(interval, 0), _discretize_eqnfunc_pz));
    EXPECT_EQ(Arg(interval, 0)->getFunc()->args.num(), 3);  // cd and the thresholds 10, 20
    EXPECT_EQ(EvalWith(interval, {0, 0, 0, 0, 0, 25}), 1);
    EXPECT_EQ(EvalWith(interval, {0, 0, 0, 0, 0, 15}), 0);
    // In arithmetic it stays its value.
    EXPECT_TRUE(Arg(Tree("cd + 1"), 0)->isVar());
}

TEST_F(EqnRewritesTest, EqualityBetweenVariablesByStateName) {
    // lh has low, high; hl has high, low: hl is mapped to lh's positions.
    exprn* equal = Tree("lh == hl");
    const int32_t map[] = {1, 0};
    exprn* expected = StateMapOf_pz(NewVarExprn_pz(3), map, 2);
    EXPECT_TRUE(EqualExprn_pz(Arg(equal, 1), expected));
    FreeExprn_pz(expected);
    EXPECT_EQ(EvalWith(equal, {0, 0, 1, 0}), 1);  // lh high, hl high
    EXPECT_EQ(EvalWith(equal, {0, 0, 0, 0}), 0);  // lh low, hl high

    // The same names in the same order need no map; one side without names warns.
    EXPECT_TRUE(Arg(Tree("x != x"), 1)->isVar());
    EXPECT_EQ(Expr("x == nm").error, nullptr);
    EXPECT_EQ(ReportsNumbered(-2463).size(), 1u);
}

TEST_F(EqnRewritesTest, BooleanBodyWrappedForPositiveFirstOutput) {
    struct Case {
        std::initializer_list<const char*> states;
        bool wrapped;
    };
    const Case cases[] = {{{"true", "false"}, true}, {{"false", "true"}, false}, {{"no", "yes"}, false},
                          {{"present", "absent"}, true}};
    for (const Case& k : cases) {
        VarInfos_pz.clear();
        AddVar("a", CONTINUOUS);
        AddVar("out", DISCRETE, k.states);
        eqnfcn* fcn = nullptr;
        ASSERT_EQ(ParseEquation_pz("out (a) = a > 1", context, &fcn, nullptr), nullptr);
        EXPECT_EQ(IsApplicationOf(fcn->defn, _not_eqnfunc_pz), k.wrapped) << *k.states.begin();
        // The body's 1 selects the output's positive state.
        double state = 0;
        const double args[] = {2};
        EvalExprn_pz(fcn->defn, context, args, &state);
        EXPECT_EQ(state, k.wrapped ? 0 : 1);
        FreeEqnFcn_pz(fcn);
    }
}

// The table distributions come from the library's distribution registry.
using TableDistTest = EqnRewritesTest;

TEST_F(TableDistTest, ArgumentSyntax) {
    struct Case {
        const char* args;
        int32_t number;  // 0: accepted
    };
    const Case noisymax[] = {
        {"(lh, 2, 0.5, 0.5, x, 0.2, 0.8, y)", 0},
        {"(lh, 2, 1, 0, a > 1)", 0},
        {"()", -2512},
        {"(1, 2, 0.5, 0.5, x)", -2502},
        {"(a, 2, 0.5, 0.5, x)", -2503},
        {"(lh, a, 0.5, 0.5, x)", -2504},
        {"(lh, 3, 0.5, 0.5, x)", -2505},
        {"(lh, 2, a > 1, 0.5, x)", -2506},
        {"(lh, 2, 1.5, -0.5, x)", -2507},
        {"(lh, 2, a, 0.5, x)", -2508},
        {"(lh, 2, 0.7, 0.2, x)", -2509},
        {"(lh, 2, 0.5, 0.5, a + 1)", -2510},
        {"(lh 2, 0.5, 0.5, x)", -2511},
        {"(lh, 2, 0.5, 0.5)", -2512},
        {"(lh, 2, 0.5, 0.5, x, 0.5)", -2512},
    };
    const Case noisysum[] = {
        {"(a, 0, x, 2, 0.5, 1, 0.3, 2, y, 0)", 0},
        {"()", -2545},
        {"(1, 0, x, 1, 0.5, 2)", -2534},
        {"(lh, 0, x, 1, 0.5, 2)", -2535},
        {"(a, a, x, 1, 0.5, 2)", -2536},
        {"(a, 0, a + 1, 1, 0.5, 2)", -2537},
        {"(a, 0, x, 1.5, 0.5, 2)", -2538},
        {"(a, 0, x, -1, 0.5, 2)", -2538},
        {"(a, 0, x, a, 0.5, 2)", -2538},
        {"(a, 0, x, 1, a > 1, 2)", -2539},
        {"(a, 0, x, 1, 1.5, 2)", -2540},
        {"(a, 0, x, 1, a, 2)", -2541},
        {"(a, 0, x, 1, 0.5, a > 1)", -2542},
        {"(a, 0, x, 2, 0.6, 1, 0.5, 2)", -2543},
        {"(a, 0 x, 1, 0.5, 2)", -2544},
        {"(a, 0, x, 2, 0.5, 1)", -2545},
        {"(a, 0)", -2545},
    };
    auto check = [&](const char* name, const Case& k) {
        std::string text = std::string(name) + " " + k.args;
        Parsed p = Expr(text.c_str());
        EXPECT_EQ(NumberOf(p.error), k.number) << text << ": " << (p.error ? p.error->text : "");
        if (k.number == 0 && p.tree) {
            EXPECT_EQ(p.tree->getFunc()->fcn->name, std::string(name));
            // The rows' states are read by number: no rewrite touches the arguments.
            EXPECT_TRUE(p.tree->getFunc()->args[0]->isVar()) << text;
        }
    };
    for (const Case& k : noisymax) check("NoisyMaxTableDist", k);
    for (const Case& k : noisysum) check("NoisySumTableDist", k);

    Parsed sum = Expr("NoisySumTableDist (a, 0, x, 2, 0.6, 1, 0.5, 2)");
    EXPECT_STREQ(sum.error->text,
                 "sum of probabilities for a condition of function NoisySumTableDist should not be more than 1, "
                 "but it is 1.1");
    Parsed row = Expr("NoisyMaxTableDist (lh, 2, 0.7, 0.2, x)");
    EXPECT_STREQ(row.error->text,
                 "sum of probabilities for a condition of function NoisyMaxTableDist should be 1, but it is 0.9");
}

}  // namespace
