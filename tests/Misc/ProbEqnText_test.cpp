// Node equation text: the probability form's fields and refusals, the Bernoulli reading of
// a two-state boolean node, the function form, and printing that reads back the same.

#include <string>

#include "Basic/Memory.h"
#include "Misc/ProbEqnText.h"
#include "Misc/ProbFunc.h"
#include "support/EqnParseFixture.h"

namespace {

// The fixture keeps each equation record that Parse produces, so a test can drop its Result
// without freeing anything.
class ProbEqnTextTest : public EqnParseFixture {
  protected:
    // Inputs a, b, c of several kinds, then the output (last) with the given states.
    void Node(std::initializer_list<const char*> outstates = {"false", "true"}) {
        AddVar("a", DISCRETE, {"no", "yes"});
        AddVar("b", CONTINUOUS);
        AddVar("c", DISCRETE, {"lo", "mid", "hi"});
        AddVar("x", DISCRETE, outstates);
    }

    // A record is released in two steps: FreePFuncFcn lets go of what it holds, then freemem_ut
    // frees the record itself. Both run before the base fixture's own teardown.
    void TearDown() override {
        for (pfunc* pf : made_) {
            FreePFuncFcn(pf);
            freemem_ut(pf);
        }
        EqnParseFixture::TearDown();
    }

    struct Result {
        rept* error = nullptr;
        pfunc* pf = nullptr;
        const char* end = nullptr;
    };

    // A record is kept for freeing whenever one comes back, whether or not an error came with it.
    Result Parse(const char* text) {
        Result r;
        r.error = ParseProbEquation_pz(text, context, &r.pf, &r.end);
        if (r.pf) made_.push_back(r.pf);
        return r;
    }

    // The string is built from the returned length, not from a terminator. A negative result fails
    // the expectation and yields "<short>", so a comparison by the caller fails plainly as well.
    std::string Print(const pfunc* pf) {
        char buf[2000];
        int64_t n = PrintProbEquation_pz(pf, context, buf, sizeof buf);
        EXPECT_GE(n, 0);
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
        // In the probability form the arguments count outputs and inputs together: "P (x | a, b)"
        // has 1 + 2 = 3. The function form counts inputs only, so "x (a, b)" has 2 although
        // numoutvars is still 1.
        int32_t numargs;
    };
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
        // The end pointer must reach the terminator, which shows that the whole text was read.
        EXPECT_EQ(*r.end, '\0') << k.text;
        // Parsing must leave these two globals at null and true, or one case would affect the
        // next.
        EXPECT_EQ(varnames_mt, nullptr);
        EXPECT_TRUE(outputallowed_mt);
    }
}

}  // namespace
