// Node equation text: the probability form's fields and refusals, the Bernoulli reading of
// a two-state boolean node, the function form, and printing that reads back the same.

#include <cstring>
#include <string>
#include <vector>

#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Bn/equations/ProbEqnText.h"
#include "NetModel/expr/ProbFunc.h"
#include "support/EqnParseFixture.h"

namespace {

// Parses equation text against a small set of declared variables, then checks the form's fields,
// the reported error and the place where reading stopped, or prints the form and parses the result
// again. A test first declares its variables, with the output last, and then parses; the forms
// made are collected and freed at teardown. Parsing uses shared scanner and variable state, so
// several tests also check that it is back to rest after a success or a refusal. The output's
// state names matter, since a boolean node has a constant body rewritten as a Bernoulli
// distribution.
class ProbEqnTextTest : public EqnParseFixture {
  protected:
    // Inputs a, b, c of several kinds, then the output (last) with the given states.
    void Node(std::initializer_list<const char*> outstates = {"false", "true"}) {
        AddVar("a", DISCRETE, {"no", "yes"});
        AddVar("b", CONTINUOUS);
        AddVar("c", DISCRETE, {"lo", "mid", "hi"});
        AddVar("x", DISCRETE, outstates);
    }

    void TearDown() override {
        for (pfunc* pf : made_) {
            FreePFunc(pf);
        }
        EqnParseFixture::TearDown();
    }

    struct Result {
        rept* error = nullptr;
        pfunc* pf = nullptr;
        // Where reading stopped, set on success as well as on refusal. After success it is the end
        // of the text or the start of what follows.
        const char* end = nullptr;
    };

    Result Parse(const char* text) {
        Result r;
        r.error = ParseProbEquation_pz(text, context, &r.pf, &r.end);
        // The form is kept for teardown, so a test may parse many texts without freeing them. A
        // refusal yields no form and adds nothing.
        if (r.pf) made_.push_back(r.pf);
        return r;
    }

    std::string Print(const pfunc* pf) {
        char buf[2000];
        int64_t n = PrintProbEquation_pz(pf, context, buf, sizeof buf);
        EXPECT_GE(n, 0);
        // The printed length leaves out the closing null, so it can size the string directly. A
        // negative length means the buffer was too small.
        return n >= 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("<short>");
    }

    std::vector<pfunc*> made_;
};

TEST_F(ProbEqnTextTest, ReadsTheFieldsOfEachForm) {
    Node({"lo", "hi"});
    struct Case {
        const char* text;
        bool determin;
        bool capitalP;
        int32_t numoutvars;
        int32_t numcdfvars;
        int32_t numargs;
    };
    // The argument count includes the output variables in the probability form, so "P (<x, <a |
    // b)" has 3, two of them cdf variables. In the function form the output is not an argument, so
    // "x (a, b)" has 2.
    const Case cases[] = {
        {"P (x | a, b) = 0.3", false, true, 1, 0, 3},
        {"p (x | a) = a == yes ? 0.2 : 0.8", false, false, 1, 0, 2},
        {"P(x|a,b,c)=1/3", false, true, 1, 0, 4},
        {"P (<x | b) = NormalDist (x, b, 1)", false, true, 1, 1, 2},
        {"P (<x, <a | b) = 0.5", false, true, 2, 2, 3},
        {"P (x | ) = 0.5", false, true, 1, 0, 1},
        {"P (x) = 0.5", false, true, 1, 0, 1},
        {"x (a, b) = b + 1", true, true, 1, 0, 2},
    };
    for (const Case& k : cases) {
        Result r = Parse(k.text);
        ASSERT_EQ(r.error, nullptr) << k.text << ": " << (r.error ? r.error->text : "");
        ASSERT_NE(r.pf, nullptr);
        EXPECT_EQ(r.pf->determin, k.determin) << k.text;
        EXPECT_EQ(r.pf->capitalP, k.capitalP) << k.text;
        EXPECT_EQ(r.pf->numoutvars, k.numoutvars) << k.text;
        EXPECT_EQ(r.pf->numcdfvars, k.numcdfvars) << k.text;
        EXPECT_EQ(r.pf->fcn->numargs, k.numargs) << k.text;
        EXPECT_EQ(*r.end, '\0') << k.text;
        // The parser's shared name list must be released and the output variable allowed again, or
        // the next parse would start from this one's settings.
        EXPECT_EQ(varnames_mt, nullptr);
        EXPECT_TRUE(outputallowed_mt);
    }
    // What follows a complete equation is left to the caller.
    Result trailing = Parse("P (x | a) = 0.3 zz");
    EXPECT_EQ(trailing.error, nullptr);
    // The blank after 0.3 has been skipped, so the rest starts at the next word.
    EXPECT_STREQ(trailing.end, "zz");
}

TEST_F(ProbEqnTextTest, RefusesWithTheNumberWhereReadingStopped) {
    Node();
    struct Case {
        const char* text;
        int32_t number;
        const char* rest;  // the text left at the report's position
    };
    // For a misplaced sign the position is just past it; for a missing comma it is at the word
    // that should have followed one. In "P (x | a | b) = 0.3" reading stops after the second bar,
    // at offset 10. A wrong output name in the probability form is noticed only after the '=' has
    // been read, so "P (a | x) = 0.3" leaves " 0.3".
    const Case cases[] = {
        {"P x | a) = 0.3", -2047, "x | a) = 0.3"},
        {"P (| a) = 0.3", -2048, " a) = 0.3"},
        {"P (x a) = 0.3", -2049, "a) = 0.3"},
        {"P (x | a b) = 0.3", -2049, "b) = 0.3"},
        {"P (x | <a) = 0.3", -2050, "a) = 0.3"},
        {"P (x | , a) = 0.3", -2050, " a) = 0.3"},
        {"P (x ; a) = 0.3", -2050, " a) = 0.3"},
        {"P (x | a | b) = 0.3", -2010, " b) = 0.3"},
        {"P (x | a, <b) = 0.3", -2051, "b) = 0.3"},
        {"P (x, <c | a) = 0.3", -2052, "c | a) = 0.3"},
        {"P (x, ;c | a) = 0.3", -2053, "c | a) = 0.3"},
        {"P (x | a, a) = 0.3", -2054, ") = 0.3"},
        {"P (x | d) = 0.3", -2370, ") = 0.3"},
        {"P (x | a) 0.3", -2055, "0.3"},
        {"P (x | a)", -2055, ""},
        {"P (a | x) = 0.3", -2357, " 0.3"},
        {"P (x | a) = ", -2435, ""},
        {"P () = 0.3", -2056, " = 0.3"},
        {"P (x | a) = a +", -2496, ""},
        {"P (x | a) = zz", -2091, ""},
        {"y (a) = a", -2460, "(a) = a"},
        {"x (a) = ", -2494, ""},
    };
    // The scanner's cursor and punctuation set are shared. A refusal in the middle of a text must
    // put both back, or a scan already under way around the parse would go on in the wrong place.
    const char* const cursor = scancur_sy;
    const char* const punct = punctchars_sy;
    for (const Case& k : cases) {
        Result r = Parse(k.text);
        EXPECT_EQ(scancur_sy, cursor) << k.text;
        EXPECT_EQ(punctchars_sy, punct) << k.text;
        ASSERT_NE(r.error, nullptr) << k.text;
        EXPECT_EQ(r.error->number, k.number) << k.text << ": " << r.error->text;
        // A refusal after part of the equation was read must not hand out a half-made form.
        EXPECT_EQ(r.pf, nullptr) << k.text;
        EXPECT_STREQ(r.end, k.rest) << k.text;
        // The report's position and the end pointer are two ways of giving the same place, so a
        // caller can use either.
        EXPECT_EQ(r.error->posn, r.end - k.text) << k.text;
        EXPECT_EQ(varnames_mt, nullptr) << k.text;
        EXPECT_EQ(numvars1_mt, 0) << k.text;
        EXPECT_TRUE(outputallowed_mt) << k.text;
    }
}

TEST_F(ProbEqnTextTest, ReportTexts) {
    Node();
    struct Case {
        const char* text;
        const char* message;
    };
    // Some messages carry a part of the text, such as the unexpected sign or the unknown name, so
    // the whole wording is compared, not just the number.
    const Case cases[] = {
        {"P x", "missing open parenthesis in probability expression"},
        {"P (| a) = 0", "must have at least one variable before the conditioning bar '|'"},
        {"P (x a) = 0", "missing comma"},
        {"P (x ; a) = 0", "unexpected punctuation ';'"},
        {"P (x | a | b) = 0", "more than one conditioning bar '|'"},
        {"P (x | a, <b) = 0", "all cdf variables (those preceeded with '<') must come before the conditioning bar '|'"},
        {"P (x, <c | a) = 0", "all cdf variables (those preceeded with '<') must come first"},
        {"P (x, ;c | a) = 0", "unexpected punctuation ';'"},
        {"P (x | a, a) = 0", "repeated variable name"},
        {"P (x | d) = 0", "unknown input variable 'd' (use link names if present)"},
        {"P (x | a) 0", "missing '=' in probability equation"},
        {"P (a | x) = 0", "'a' is not the correct name for the output variable"},
        {"P (x | a) =", "missing equation after '=' symbol"},
        {"P () = 0", "missing variable in probability expression"},
    };
    for (const Case& k : cases) {
        Result r = Parse(k.text);
        ASSERT_NE(r.error, nullptr) << k.text;
        EXPECT_STREQ(r.error->text, k.message) << k.text;
    }
}

TEST_F(ProbEqnTextTest, BooleanNodeReadsAConstantAsTheChanceOfItsPositiveState) {
    Node({"false", "true"});
    Result plain = Parse("P (x | a, b) = 0.3");
    ASSERT_EQ(plain.error, nullptr);
    const exprn* body = plain.pf->fcn->defn;
    ASSERT_TRUE(body->isFunc());
    // The body 0.3 does not name x, so it is read as BernoulliDist (x, 0.3). The variable's index
    // 0 is the output, which comes before the inputs a and b.
    EXPECT_EQ(body->getFunc()->fcn, _BernoulliDist_eqnfunc_pz);
    ASSERT_EQ(body->getFunc()->args.num(), 2);
    EXPECT_TRUE(body->getFunc()->args[0]->isVar());
    EXPECT_EQ(body->getFunc()->args[0]->getVar()->index, 0);
    ASSERT_TRUE(body->getFunc()->args[1]->isNum());
    EXPECT_EQ(body->getFunc()->args[1]->getNum()->value, 0.3);

    // Evaluated as the node's states: false 0.7, true 0.3.
    double inputs[3] = {1, 0, 0};
    double result = 0;
    EvalProbEqnRow_pz(plain.pf, context, inputs, &result);
    EXPECT_NEAR(result, 0.3, 1e-12);
    inputs[0] = 0;
    EvalProbEqnRow_pz(plain.pf, context, inputs, &result);
    EXPECT_NEAR(result, 0.7, 1e-12);

    // An equation naming x is taken as written.
    Result named = Parse("P (x | a) = (x == a)");
    ASSERT_EQ(named.error, nullptr);
    EXPECT_NE(named.pf->fcn->defn->getFunc()->fcn, _BernoulliDist_eqnfunc_pz);
}

// With "true" as state 0 the state number runs against the truth value, so the distribution gets
// not (x) in place of x. For x = 0 that is 1, and the row gives 0.3.
TEST_F(ProbEqnTextTest, BooleanNodeWithThePositiveStateFirstNegatesItsVariable) {
    Node({"true", "false"});
    Result r = Parse("P (x | a) = 0.3");
    ASSERT_EQ(r.error, nullptr);
    const funcexprn* call = r.pf->fcn->defn->getFunc();
    EXPECT_EQ(call->fcn, _BernoulliDist_eqnfunc_pz);
    ASSERT_TRUE(call->args[0]->isFunc());
    EXPECT_EQ(call->args[0]->getFunc()->fcn, _not_eqnfunc_pz);
    // State 0 is "true": it gets the 0.3.
    double inputs[2] = {0, 0};
    double result = 0;
    EvalProbEqnRow_pz(r.pf, context, inputs, &result);
    EXPECT_NEAR(result, 0.3, 1e-12);
}

// The states lo and hi are not boolean names, so the constant stays a plain number although the
// node has two states.
TEST_F(ProbEqnTextTest, NonBooleanNodeKeepsItsBody) {
    Node({"lo", "hi"});
    Result r = Parse("P (x | a) = 0.3");
    ASSERT_EQ(r.error, nullptr);
    EXPECT_TRUE(r.pf->fcn->defn->isNum());
}

TEST_F(ProbEqnTextTest, PrintsTextThatReadsBackTheSame) {
    Node({"lo", "hi"});
    const char* const texts[] = {
        "P (x | a, b) = 0.3",
        "p (x | a) = a == yes ? 0.2 : 0.8",
        "P (<x | b) = NormalDist (x, b, 1)",
        "P (<x, <a | b, c) = 0.5",
        "P (x) = 0.5",
        "P (x | c, a) = NoisyOrDist (x, 0.1, a, 0.7)",
        "P (x | a, b, c) = NoisyMaxTableDist (x, 2, 0.9, 0.1, a == yes, 0.5, 0.5, true)",
        "x (a, b) = b + 1",
    };
    for (const char* text : texts) {
        Result first = Parse(text);
        ASSERT_EQ(first.error, nullptr) << text << ": " << first.error->text;
        std::string printed = Print(first.pf);
        Result again = Parse(printed.c_str());
        ASSERT_EQ(again.error, nullptr) << printed << ": " << again.error->text;
        // The second printing is compared with the first and not with the source text, whose
        // spelling may differ: "P (x | )" prints as "P (x)". The fields and the expression trees
        // are compared as well, so an error that prints the same both times is still caught.
        EXPECT_EQ(Print(again.pf), printed) << text;
        EXPECT_EQ(again.pf->determin, first.pf->determin);
        EXPECT_EQ(again.pf->capitalP, first.pf->capitalP);
        EXPECT_EQ(again.pf->numoutvars, first.pf->numoutvars);
        EXPECT_EQ(again.pf->numcdfvars, first.pf->numcdfvars);
        EXPECT_TRUE(EqualExprn_pz(again.pf->fcn->defn, first.pf->fcn->defn)) << text;
    }
    // The small p and the cdf sign are part of the form and must come back in the printed text.
    EXPECT_EQ(Print(Parse("p (<x | a) = 0.5").pf), "p (<x | a) = 0.5");
    EXPECT_EQ(Print(Parse("P (x | ) = 0.5").pf), "P (x) = 0.5");
}

TEST_F(ProbEqnTextTest, PrintingIntoTooSmallABuffer) {
    Node({"lo", "hi"});
    Result r = Parse("P (x | a) = 0.25");
    ASSERT_EQ(r.error, nullptr);
    const std::string whole = "P (x | a) = 0.25";
    char buf[64];
    // The text has 16 characters, so 17 bytes are the least that holds it with its closing null.
    EXPECT_EQ(PrintProbEquation_pz(r.pf, context, buf, whole.size() + 1), static_cast<int64_t>(whole.size()));
    EXPECT_EQ(buf, whole);
    // A room of 16 fails for the closing null alone, 8 cuts the text in its middle, and 1 leaves
    // space for nothing but the null.
    for (size_t len : {whole.size(), size_t{8}, size_t{1}}) {
        std::memset(buf, 'z', sizeof buf);
        EXPECT_EQ(PrintProbEquation_pz(r.pf, context, buf, len), -1) << len;
        EXPECT_EQ(buf[len], 'z') << len;  // nothing written past the room given
    }
    // A null form is not an error: it prints as an empty text of length 0, unlike the -1 of a
    // short buffer.
    EXPECT_EQ(PrintProbEquation_pz(nullptr, context, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

}  // namespace
