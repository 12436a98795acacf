// Evaluation (special forms evaluate only what they choose, failures shown once) and
// printing (parentheses, literals with their digits, short buffers), with the property
// that printing, parsing and printing again keeps text and value.

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/Strings.h"
#include "Basic/SpecialVals.h"
#include "support/EqnParseFixture.h"

namespace {

class EqnEvalTest : public EqnParseFixture {
  protected:
    // Names declared without input records, so nothing is checked or rewritten.
    exprn* Bare(const char* text) { return Tree(text, {"x", "y", "a", "b", "c"}); }
    std::string PrintBare(const exprn* e) { return Print(e, {"x", "y", "a", "b", "c"}); }
    size_t Shown(int32_t number) { return ReportsNumbered(number).size(); }
};

TEST_F(EqnEvalTest, SpecialFormsEvaluateOnlyWhatTheyChoose) {
    // With x = 2 and y = 5 the division is never evaluated, so nothing is shown.
    EXPECT_EQ(Eval(Bare("x ? y : 1 / 0"), {2, 5}), 5);
    EXPECT_EQ(Shown(-2354), 0u);

    EXPECT_EQ(Eval(Bare("1 / 0")), ERROR_DBL);
    auto shown = ReportsNumbered(-2354);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_STREQ(shown[0]->text, "error evaluating function div (1, 0)");

    // An index out of range evaluates no option (1 / 0 would show a second message).
    exprn* select = Bare("select0 (x, 1 / 0, 20)");
    EXPECT_EQ(Eval(select, {5}), ERROR_DBL);
    EXPECT_EQ(Eval(select, {-0.5}), ERROR_DBL);
    EXPECT_EQ(Eval(select, {1e300}), ERROR_DBL);
    EXPECT_EQ(Eval(select, {1.7}), 20);
    EXPECT_EQ(Eval(Bare("select1 (x, 1 / 0, 20)"), {2}), 20);
    EXPECT_EQ(Shown(-2354), 4u);
    shown = ReportsNumbered(-2354);
    EXPECT_STREQ(shown[1]->text, "error evaluating function select0 (5, ?, ?)");

    // member stops at its match; and, or stop at their deciding argument.
    EXPECT_EQ(Eval(Bare("member (x, a, 1 / 0)"), {3, 0, 3}), 1);
    EXPECT_EQ(Eval(Bare("(x > 1) && (1 / 0 > 1)"), {0}), 0);
    EXPECT_EQ(Eval(Bare("(x > 1) || (1 / 0 > 1)"), {2}), 1);
    EXPECT_EQ(Shown(-2354), 4u);

    // A failed argument fails its application without a second message.
    EXPECT_EQ(Eval(Bare("1 + 1 / 0")), ERROR_DBL);
    EXPECT_EQ(Shown(-2354), 5u);
}

TEST_F(EqnEvalTest, ConstantsAndDefinedFunctions) {
    SetEqnVar_pz(context, "unset", UNDEF_DBL, ALWAYS_NEW_EQNVAR, nullptr);
    EXPECT_EQ(Eval(Tree("unset", {})), UNDEF_DBL);
    auto shown = ReportsNumbered(-2280);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_STREQ(shown[0]->text, "undefined value 'unset' when evaluating equation");

    EXPECT_DOUBLE_EQ(Eval(Tree("pi")), 3.141592653589793);

    // A defined function evaluates its body over the evaluated arguments.
    AddVar("p", CONTINUOUS);
    AddVar("q", CONTINUOUS);
    AddVar("out", CONTINUOUS);
    eqnfcn* square = nullptr;
    ASSERT_EQ(ParseEquation_pz("out (p, q) = p * p - q", context, &square, nullptr), nullptr);
    freemem_ut(square->name);
    square->name = newstr_ut("sq");
    context->addfcn(square);
    EXPECT_EQ(Eval(Bare("sq (3, 1) + 1")), 9);
}

TEST_F(EqnEvalTest, PrintsWithTheParenthesesItNeeds) {
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"a - (b - c)", "a - (b - c)"},
        {"(a - b) - c", "a - b - c"},
        {"a ^ b ^ c", "a ^ (b ^ c)"},
        {"(a ^ b) ^ c", "(a ^ b) ^ c"},
        {"x ? a : y ? b : c", "x ? a : (y ? b : c)"},
        {"(x ? a : y) ? b : c", "(x ? a : y) ? b : c"},
        {"-(a + b) * c", "-(a + b) * c"},
        {"#1", "#1"},
        {"+x", "plus (x)"},
        {"max(a,b , 2)", "max (a, b, 2)"},
        {"!!(a < b)", "!!(a < b)"},
        {"a - -1", "a - -1"},
        {"1.50 + 3.14159265 + 0.001", "1.50 + 3.14159265 + 0.001"},
    };
    for (const Case& k : cases) EXPECT_EQ(PrintBare(Bare(k.text)), k.printed) << k.text;

    // A flattened sum prints without parentheses.
    exprn* sum = Bare("a + (b + c)");
    FlattenExprn_pz(sum);
    EXPECT_EQ(PrintBare(sum), "a + b + c");

    // A number not read from text prints with 5 significant digits.
    numexprn* third = NewNumExprn_pz(1.0 / 3);
    EXPECT_EQ(Print(third), "0.33333");
    FreeExprn_pz(third);
}

TEST_F(EqnEvalTest, ShortBufferGivesMinusOne) {
    exprn* tree = Bare("a + b");
    char buf[8];
    const eqnargdesc names[] = {{const_cast<char*>("x"), 4, nullptr, nullptr},
                                {const_cast<char*>("y"), 4, nullptr, nullptr},
                                {const_cast<char*>("a"), 4, nullptr, nullptr},
                                {const_cast<char*>("b"), 4, nullptr, nullptr}};
    EXPECT_EQ(PrintExprnTree_pz(tree, names, context, nullptr, buf, 0), -1);
    EXPECT_EQ(PrintExprnTree_pz(tree, names, context, nullptr, buf, 6), 5);
    EXPECT_STREQ(buf, "a + b");
    EXPECT_EQ(PrintExprnTree_pz(tree, names, context, nullptr, buf, 5), -1);
    EXPECT_EQ(std::strlen(buf), 4u);  // NUL-terminated within the buffer
    EXPECT_EQ(PrintExprnTree_pz(nullptr, names, context, nullptr, buf, 1), 0);

    // The new-string printer grows its buffer as far as the text needs.
    std::string longsum = "1";
    for (int i = 0; i < 400; ++i) longsum += " + 1";
    char* text = PrintExprn_pz(Bare(longsum.c_str()), context);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), longsum);
    freemem_ut(text);
}

// Random trees of operators, functions and literals of consistent types.
class TreeMaker {
  public:
    explicit TreeMaker(unsigned seed) : random_(seed) {}

    exprn* Numeric(int depth) {
        if (depth == 0 || Pick(4) == 0) return Literal();
        static const char* const binary[] = {"plus", "minus", "mult", "div", "power", "min", "max"};
        switch (Pick(4)) {
        case 0: return Apply("neg", {Numeric(depth - 1)});
        case 1: return Apply("if", {Boolean(depth - 1), Numeric(depth - 1), Numeric(depth - 1)});
        case 2: return Apply(Pick(2) ? "abs" : "floor", {Numeric(depth - 1)});
        default: return Apply(binary[Pick(7)], {Numeric(depth - 1), Numeric(depth - 1)});
        }
    }

    exprn* Boolean(int depth) {
        static const char* const compare[] = {"less", "greater", "equal", "not_equal", "less_eq"};
        switch (depth == 0 ? 0 : Pick(3)) {
        case 0: return Apply(compare[Pick(5)], {Numeric(depth ? depth - 1 : 0), Numeric(depth ? depth - 1 : 0)});
        case 1: return Apply("not", {Boolean(depth - 1)});
        default: return Apply(Pick(2) ? "and" : "or", {Boolean(depth - 1), Boolean(depth - 1)});
        }
    }

  private:
    int Pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    exprn* Literal() {
        static const char* const texts[] = {"2", "0.5", "3.25", "10", "-2", "1.50", "7", "0.125", "1e-05", "12345678"};
        const char* text = texts[Pick(10)];
        double value = 0;
        int digits = 0;
        strtonumdigits_sy(text, &value, &digits, nullptr);
        return NewNumExprn_pz(value, static_cast<int16_t>(digits));
    }

    exprn* Apply(const char* name, std::initializer_list<exprn*> args) {
        funcexprn* app = NewFuncExprn_pz(FindEqnFcn_pz(name, static_cast<int32_t>(args.size()), RootEqnContext_pz()));
        for (exprn* a : args) app->args.append(a);
        return app;
    }

    std::mt19937 random_;
};

TEST_F(EqnEvalTest, PrintParsePrintKeepsTextAndValue) {
    TreeMaker maker(12345);
    for (int i = 0; i < 300; ++i) {
        exprn* tree = i % 3 == 0 ? maker.Boolean(4) : maker.Numeric(4);
        const std::string printed = Print(tree);
        Parsed again = Expr(printed.c_str());
        ASSERT_EQ(again.error, nullptr) << printed << ": " << again.error->text;
        EXPECT_EQ(Print(again.tree), printed);
        const double original = Eval(tree);
        const double reparsed = Eval(again.tree);
        EXPECT_TRUE(original == reparsed || (std::isnan(original) && std::isnan(reparsed)))
            << printed << ": " << original << " vs " << reparsed;
        FreeExprn_pz(tree);
    }
}

}  // namespace
