// The built-in operators, functions and constants: routines against hand-computed and
// <cmath> values, the errors, registration order and the records' attributes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/SpecialVals.h"
#include "NetModel/expr/Equation.h"
#include "support/StartedEnvFixture.h"

namespace {

// Checks the built-in equation functions at three levels: what their routines compute, how they
// are registered, and what attributes their records carry. The tests mostly run over tables,
// finding a function by name in the root context and then either calling its routine directly or
// comparing the fields of its record. Calling the routine directly involves no parsing and no
// expression tree, so a wrong value points at the routine itself. The root context is shared
// state: the exact counts in the registration test hold only while nothing else has been added to
// it, and the last test does add an operator.
constexpr double E = ERROR_DBL;
constexpr double INF = INFINITY_DBL;
// Computed at start-up because std::acos is not portably a constant expression, hence const and
// not constexpr.
const double PI = std::acos(-1.0);

class EqnBuiltinsTest : public StartedEnvFixture {
  protected:
    // An argument count of -1 matches on the name alone, so one helper serves fixed and list
    // functions. An unknown name gives null, which the table loops assert on before using the
    // record.
    static eqnfcn* fcn(const char* name) { return FindEqnFcn_pz(name, -1, RootEqnContext_pz()); }
};

struct RoutineCase {
    const char* name;
    std::vector<double> args;
    double expected;
    // Multiplied by the size of the expected value: gamma of 5 expects 24, so 1e-9 allows an error
    // of 2.4e-8. Rows that leave it out get the default.
    double tolerance = 1e-12;  // relative
};

TEST_F(EqnBuiltinsTest, RoutinesGiveTheirValuesAndErrors) {
    // Rows worth tracing: nearest1 of 5 among 1, 4, 6 has a tie between 4 and 6, and the earlier
    // one wins, giving 2 counted from one. discretize counts the thresholds at or below the value,
    // so 15 against 10, 20, 30 gives 1, and 10 itself also gives 1. round sends halves upward, so
    // -2.5 becomes -2. select0 cuts 1.7 down to index 1, but -0.5 is an error and is not cut to 0.
    // increasing needs a clear step, so 1 to 1.00001 fails.
    const RoutineCase cases[] = {
        // Operators by name.
        {"neg", {3}, -3}, {"not", {0}, 1}, {"not", {2}, 0}, {"_not", {1}, 0},
        {"equal", {1, 1}, 1}, {"equal", {1, 1.0000001}, 0}, {"not_equal", {1, 2}, 1},
        {"less", {1, 2}, 1}, {"greater", {1, 2}, 0}, {"less_eq", {2, 2}, 1}, {"greater_eq", {1, 2}, 0},
        {"approx_eq", {1, 1.00001}, 1}, {"approx_eq", {1, 1.001}, 0},
        {"plus", {}, 0}, {"plus", {1, 2, 3.5}, 6.5}, {"minus", {1, 3}, -2},
        {"mult", {}, 1}, {"mult", {2, 3, 4}, 24}, {"mult", {0, INF}, 0}, {"mult", {INF, 0}, 0},
        {"div", {1, 4}, 0.25}, {"div", {1, 0}, E},
        {"mod", {7, 3}, 1}, {"mod", {-7, 3}, -1}, {"mod", {5, 0}, E},
        {"power", {0, 0}, E}, {"power", {0, 2}, 0}, {"power", {2, 10}, 1024}, {"pow", {2, 0.5}, std::sqrt(2.0)},
        {"and", {}, 1}, {"and", {1, 0, 1}, 0}, {"or", {}, 0}, {"or", {0, 2}, 1},
        {"if", {1, 5, 6}, 5}, {"if", {0, 5, 6}, 6},
        // Elementary functions.
        {"sqrt", {4}, 2}, {"sqrt", {-1}, E}, {"exp", {1}, std::exp(1.0)},
        {"log", {std::exp(2.0)}, 2}, {"log", {0}, E}, {"log2", {8}, 3}, {"log2", {-1}, E},
        {"log10", {1000}, 3}, {"log10", {0}, E},
        {"sin", {0.5}, std::sin(0.5)}, {"cos", {0.5}, std::cos(0.5)}, {"tan", {0.5}, std::tan(0.5)},
        {"asin", {1}, PI / 2}, {"asin", {2}, E}, {"acos", {-1}, PI}, {"acos", {-1.5}, E},
        {"atan", {1}, PI / 4}, {"atan2", {1, -1}, 3 * PI / 4},
        {"sinh", {0.5}, std::sinh(0.5)}, {"cosh", {0.5}, std::cosh(0.5)}, {"tanh", {0.5}, std::tanh(0.5)},
        {"ceil", {1.2}, 2}, {"ceiling", {-1.2}, -1}, {"floor", {-1.2}, -2},
        {"frac", {-2.75}, -0.75}, {"integer", {-2.75}, -2},
        {"round", {-2.5}, -2}, {"round", {2.5}, 3}, {"sign", {-3}, -1}, {"sign", {0}, 0}, {"abs", {-2}, 2},
        {"roundto", {0.25, 1.3}, 1.25}, {"roundto", {0, 1}, E}, {"roundto", {-1, 1}, E},
        {"clip", {0, 10, 12}, 10}, {"clip", {0, 10, -1}, 0}, {"clip", {0, 10, 5}, 5}, {"clip", {10, 0, 5}, E},
        {"eqnear", {0.01, 100, 100.5}, 1}, {"eqnear", {0.001, 100, 100.5}, 0},
        // Lists.
        {"min", {}, E}, {"min", {3, 1, 2}, 1}, {"max", {}, E}, {"max", {3, 7, 7}, 7},
        {"argmax0", {3, 7, 7}, 1}, {"argmax1", {3, 7, 7}, 2}, {"argmin0", {5, 1, 1}, 1}, {"argmin1", {}, E},
        {"nearest1", {5, 1, 4, 6}, 2}, {"nearest0", {5, 1, 4, 6}, 1}, {"nearest0", {5}, E},
        {"discretize", {15, 10, 20, 30}, 1}, {"discretize", {5, 10, 20}, 0},
        {"discretize", {35, 10, 20, 30}, 3}, {"discretize", {10, 10, 20}, 1}, {"discretize", {}, E},
        {"_discretize", {25, 10, 20}, 2},
        {"select0", {1.7, 10, 20, 30}, 20}, {"select0", {3, 10, 20, 30}, E}, {"select0", {-0.5, 10, 20}, E},
        {"select0", {1e300, 10, 20}, E}, {"select0", {}, E}, {"_select0", {1, 5, 6}, 6}, {"_levels", {0, 5, 6}, 5},
        {"select1", {3, 10, 20, 30}, 30}, {"select1", {0, 10, 20}, E}, {"select1", {0.99, 10, 20}, E},
        {"select1", {-1e300, 10}, E},
        {"member", {2, 1, 2, 3}, 1}, {"member", {4, 1, 2}, 0}, {"member", {}, E},
        {"increasing", {1, 1.00001}, 0}, {"increasing", {1, 2, 3}, 1}, {"increasing", {}, 1},
        {"increasing", {2, 1}, 0}, {"increasing_eq", {1, 0.99999}, 1}, {"increasing_eq", {2, 1}, 0},
        {"nondecreasing", {1, 1, 2}, 1},
        {"xor", {1, 1, 1}, 1}, {"xor", {1, 1}, 0}, {"NumberTrue", {1, 0, 2}, 2},
        {"ExactlyOneTrue", {0, 3, 0}, 1}, {"ExactlyOneTrue", {1, 1}, 0},
        {"exclusive", {1, 2, 3}, 1}, {"exclusive", {1, 2, 1}, 0},
        // Special functions; whole-number arguments are checked before any conversion.
        {"factorial", {5}, 120}, {"factorial", {0}, 1}, {"factorial", {3.5}, E}, {"factorial", {-1}, E},
        {"factorial", {1e300}, E}, {"logfactorial", {5}, std::log(120.0)}, {"logfactorial", {-1}, E},
        {"gamma", {5}, 24, 1e-9}, {"gamma", {0.5}, std::sqrt(PI), 1e-9}, {"gamma", {0}, E},
        {"loggamma", {-1}, E}, {"loggamma", {10}, std::lgamma(10.0), 1e-9},
        {"beta", {2, 3}, 1.0 / 12, 1e-9}, {"beta", {0, 1}, E},
        {"erf", {0.5}, std::erf(0.5), 1e-6}, {"erfc", {0.5}, std::erfc(0.5), 1e-6},
        {"binomial", {5, 2}, 10}, {"binomial", {5, 6}, E}, {"binomial", {5, -1}, E}, {"binomial", {5.5, 2}, E},
        {"binomial", {1e10, 1}, E},
        {"multinomial", {2, 1, 1}, 12}, {"multinomial", {1, -1}, E}, {"multinomial", {0.5}, E},
        {"multinomial", {2e9, 2e9}, E},
        // Results that are no number, or a real infinity, become the special values.
        {"exp", {1000}, INF}, {"sinh", {-1000}, NEG_INFINITY_DBL}, {"power", {-8, 1.0 / 3}, E},
        {"power", {0, -1}, INF}, {"mult", {INF, 2}, INF}, {"factorial", {200}, INF},
    };
    for (const RoutineCase& c : cases) {
        eqnfcn* f = fcn(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        double result = 0;
        // For the rows with no arguments the count is 0 and data() may be null, so a list routine
        // has to settle the empty case before it reads an argument.
        CallEqnRoutine_pz(f, static_cast<int32_t>(c.args.size()), c.args.data(), &result);
        // Many rows share a name, so the label adds the arguments to tell them apart.
        // std::to_string prints six decimals, so 1.0000001 shows as 1.000000.
        std::string label = std::string(c.name) + " of " + std::to_string(c.args.size()) + " args";
        for (double a : c.args) label += " " + std::to_string(a);
        // These are compared exactly. A relative tolerance around 0 has no width, and one scaled
        // by a special value would mean nothing. The comparison with E also relies on ERROR_DBL
        // being equal to itself, which a NaN would not be.
        if (c.expected == E || c.expected == INF || c.expected == NEG_INFINITY_DBL || c.expected == 0)
            EXPECT_EQ(result, c.expected) << label;
        else
            EXPECT_NEAR(result, c.expected, std::fabs(c.expected) * c.tolerance) << label;
    }
}

TEST_F(EqnBuiltinsTest, AFixedRoutineCalledWithAnotherCountIsAnAssertion) {
    // Announced before the call that raises it, so that the fixture expects exactly one internal
    // error.
    ExpectInternalErrors(1);
    const double args[] = {1, 2, 3};
    double result = 0;
    // sqrt takes one argument, so a count of 3 is refused. The result starts at 0, so finding E
    // there shows that the refusal itself writes the error value.
    CallEqnRoutine_pz(fcn("sqrt"), 3, args, &result);
    EXPECT_EQ(result, E);
}

TEST_F(EqnBuiltinsTest, RegistrationOrder) {
    // Position matters: entry i is compared with the root's function i, so a new built-in has to
    // be inserted here at the place where it is registered, not just appended.
    const char* const expected[] = {
        "neg", "not", "equal", "not_equal", "less", "greater", "less_eq", "greater_eq", "approx_eq", "plus",
        "minus", "mult", "div", "mod", "power", "and", "or", "if",
        "pow", "_not", "sqrt", "exp", "log", "log2", "log10", "sin", "cos", "tan", "asin", "acos", "atan",
        "atan2", "sinh", "cosh", "tanh", "ceil", "ceiling", "floor", "frac", "integer", "min", "max",
        "argmin0", "argmin1", "argmax0", "argmax1", "nearest0", "nearest1", "discretize", "_discretize",
        "select0", "_select0", "_levels", "select1", "member", "clip", "increasing", "increasing_eq",
        "nondecreasing", "eqnear", "roundto", "round", "sign", "abs", "xor", "factorial", "logfactorial",
        "gamma", "loggamma", "beta", "erf", "erfc", "binomial", "multinomial", "NumberTrue",
        "ExactlyOneTrue", "exclusive"};
    const eqncontext* root = RootEqnContext_pz();
    // The 25 distributions of the distribution registry follow the built-ins.
    const int32_t builtins = static_cast<int32_t>(std::size(expected));
    // An assertion and not an expectation, because the loop below indexes the root's list up to
    // the number of built-ins and must not run past a shorter one. Adding a distribution changes
    // the 25.
    ASSERT_EQ(root->fcns.num(), builtins + 25);
    for (int32_t i = 0; i < builtins; ++i) {
        EXPECT_STREQ(root->fcns[i]->name, expected[i]) << i;
        EXPECT_EQ(root->fcns[i]->kind, BUILTIN_EQNFCN);
        EXPECT_EQ(root->fcns[i]->context, root);
    }
    ASSERT_EQ(root->vars.num(), 3);
    EXPECT_STREQ(root->vars[0]->name(), "pi");
    EXPECT_STREQ(root->vars[1]->name(), "deg");
    EXPECT_STREQ(root->vars[2]->name(), "Infinity");
}

// One row holds the expected fields of one function record, with types and special forms given as
// their numeric codes.
struct RecordCase {
    const char* name;
    // Null for a function that has no operator form, such as pow, whose operator twin is power.
    const char* symbol;
    // numargs is -1 for a function taking a list of any length. first is the type of argument 0
    // and other that of the later arguments; they differ for if, whose condition has another type
    // than its options.
    int precedence, numargs, result, first, other;
    // special is 0 for an ordinary function and otherwise a code for its special form, such as 1
    // for and, 2 for or and 3 for if.
    int leftassoc, nary, symmetric, special;
};

TEST_F(EqnBuiltinsTest, RecordsCarryTheirAttributes) {
    // neg and minus share the symbol "-" and are told apart by their argument count. power, pow
    // and if are the rows that are not left-associative.
    const RecordCase cases[] = {
        {"neg", "-", 2000, 1, 5, 5, 5, 1, 0, 0, 0},
        {"not", "!", 2000, 1, 1, 1, 1, 1, 0, 0, 0},
        {"equal", "==", 1200, 2, 1, 6, 6, 1, 0, 0, 0},
        {"approx_eq", "~=", 1300, 2, 1, 4, 4, 1, 0, 0, 0},
        {"plus", "+", 1500, -1, 5, 5, 5, 1, 1, 1, 0},
        {"minus", "-", 1500, 2, 5, 5, 5, 1, 0, 0, 0},
        {"mult", "*", 1600, -1, 5, 5, 5, 1, 1, 1, 0},
        {"div", "/", 1600, 2, 4, 4, 4, 1, 0, 0, 0},
        {"mod", "%", 1600, 2, 3, 3, 3, 1, 0, 0, 0},
        {"power", "^", 1700, 2, 5, 5, 5, 0, 0, 0, 0},
        {"and", "&&", 900, -1, 1, 1, 1, 1, 1, 1, 1},
        {"or", "||", 800, -1, 1, 1, 1, 1, 1, 1, 2},
        {"if", "?", 700, 3, 6, 1, 6, 0, 0, 0, 3},
        {"pow", nullptr, 0, 2, 5, 5, 5, 0, 0, 0, 0},
        {"ceil", nullptr, 0, 1, 3, 4, 4, 1, 0, 0, 0},
        {"max", nullptr, 0, -1, 5, 5, 5, 1, 1, 1, 0},
        {"argmax0", nullptr, 0, -1, 3, 4, 4, 1, 0, 0, 0},
        {"nearest1", nullptr, 0, -1, 3, 5, 5, 1, 0, 0, 7},
        {"_discretize", nullptr, 0, -1, 3, 5, 5, 1, 0, 0, 8},
        {"_levels", nullptr, 0, -1, 6, 3, 6, 1, 0, 0, 4},
        {"select1", nullptr, 0, -1, 6, 3, 6, 1, 0, 0, 5},
        {"member", nullptr, 0, -1, 1, 6, 6, 1, 0, 0, 9},
        {"increasing", nullptr, 0, -1, 1, 4, 4, 1, 0, 0, 10},
        {"nondecreasing", nullptr, 0, -1, 1, 4, 4, 1, 0, 0, 11},
        {"logfactorial", nullptr, 0, 1, 4, 3, 3, 1, 0, 0, 0},
        {"xor", nullptr, 0, -1, 1, 1, 1, 1, 1, 1, 0},
        {"NumberTrue", nullptr, 0, -1, 3, 1, 1, 1, 0, 1, 0},
        {"exclusive", nullptr, 0, -1, 1, 6, 6, 1, 0, 1, 0},
    };
    for (const RecordCase& c : cases) {
        const eqnfcn* f = fcn(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        if (c.symbol)
            EXPECT_STREQ(f->symbol, c.symbol) << c.name;
        else
            EXPECT_EQ(f->symbol, nullptr) << c.name;
        EXPECT_EQ(f->precedence, c.precedence) << c.name;
        EXPECT_EQ(f->numargs, c.numargs) << c.name;
        EXPECT_EQ(f->result.type, c.result) << c.name;
        EXPECT_EQ(f->argdesc(0).type, c.first) << c.name;
        // Looks at a late argument. A list function is asked for index 4, where argdesc has to
        // supply the description that stands for all further arguments. A fixed one is asked for
        // its last: index 2 for if, which leaves its middle argument unchecked. With a single
        // argument the last is also the first, so first is expected, as for ceil.
        EXPECT_EQ(f->argdesc(c.numargs < 0 ? 4 : c.numargs - 1).type, c.numargs == 1 ? c.first : c.other) << c.name;
        EXPECT_EQ(f->leftassoc, c.leftassoc) << c.name;
        EXPECT_EQ(f->nary, c.nary) << c.name;
        EXPECT_EQ(f->symmetric, c.symmetric) << c.name;
        EXPECT_EQ(f->special, c.special) << c.name;
    }
    // The conditional is written with two symbols, "?" and ":", so its record needs the second
    // one; a binary operator leaves it null.
    EXPECT_STREQ(fcn("if")->symbol2, ":");
    EXPECT_EQ(fcn("power")->symbol2, nullptr);
}

TEST_F(EqnBuiltinsTest, GlobalsHoldTheirRecords) {
    // The table is built inside the test because the library's start sets these pointers. A table
    // filled during static initialization could copy them before that.
    const struct {
        eqnfcn* global;
        const char* name;
    } globals[] = {{_levels_eqnfunc_pz, "_levels"}, {_discretize_eqnfunc_pz, "_discretize"},
                   {_select0_eqnfunc_pz, "_select0"}, {select0_eqnfunc_pz, "select0"},
                   {select1_eqnfunc_pz, "select1"}, {_not_eqnfunc_pz, "_not"},
                   {equal_eqnfunc_pz, "equal"}, {not_equal_eqnfunc_pz, "not_equal"}, {if_eqnfunc_pz, "if"}};
    for (const auto& g : globals) {
        ASSERT_NE(g.global, nullptr) << g.name;
        // Compares addresses, not names: the global has to be the very record that a lookup
        // returns, so that code may recognize a function by its pointer.
        EXPECT_EQ(g.global, fcn(g.name)) << g.name;
    }
}

TEST_F(EqnBuiltinsTest, ResultTypeNarrowsOnlyANumericResult) {
    EXPECT_EQ(NarrowResultType_pz(fcn("plus"), INTEGER_ETYPE), INTEGER_ETYPE);
    EXPECT_EQ(NarrowResultType_pz(fcn("max"), STATE_ETYPE), STATE_ETYPE);
    // A real argument type is no narrower than what plus already promises here, so its numeric
    // result type stays.
    EXPECT_EQ(NarrowResultType_pz(fcn("plus"), REAL_ETYPE), NUMERIC_ETYPE);
    // Integers divided need not give an integer, as 1 / 4 shows, so div keeps its real result.
    EXPECT_EQ(NarrowResultType_pz(fcn("div"), INTEGER_ETYPE), REAL_ETYPE);
    EXPECT_EQ(NarrowResultType_pz(fcn("if"), INTEGER_ETYPE), ANY_ETYPE);
}

TEST_F(EqnBuiltinsTest, RegisteredRecordsJoinTheRoot) {
    // A fixed routine gets the arguments and the result pointer but no count, so the 1 given here
    // is what tells callers how many values it reads.
    eqnfcn* f = RegisterOperator_pz("twice", 1, "@@", 100, eqnfixedroutine{[](const double* a, double* r) {
                                        *r = 2 * a[0];
                                    }},
                                    REAL_ETYPE, REAL_ETYPE, REAL_ETYPE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FindEqnOperator_pz("@@", 1, RootEqnContext_pz()), f);
    // No associativity was passed, so this is the default of registration.
    EXPECT_EQ(f->leftassoc, 1);
    const double three = 3;
    double result = 0;
    CallEqnRoutine_pz(f, 1, &three, &result);
    EXPECT_EQ(result, 6);
}

}  // namespace
