// The call frame: result codes of reports, the first error winning, what is discarded and
// what stays, the description and source, and the user-interaction flag restored on every
// exit of nested frames.
#include "Win_Face/COMFace/ComCall.h"

#include "Basic/Error.h"
#include "Win_Face/COMFace/ComIds.h"
#include "support/StartedEnvFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pf = platform;
using pf::Kind;
using pf::ResultCode;
namespace result = platform::result;

namespace {

class ComCallTest : public StartedEnvFixture {
  protected:
    // Runs `body` as the member BNode.EnterFinding would.
    template <class Body>
    ResultCode member(Body body) {
        pf::clearErrorRecord();
        return RunComMember_fc("BNode.EnterFinding", "BNode", comids_fc::IID_IBNode, [&] {
            body();
            return result::Ok;
        });
    }
    int32_t pending(int32_t number) const {
        int32_t n = 0;
        for (int32_t i = 0; i < env->curgroup->nummembers; ++i) n += env->curgroup->members[i]->number == number;
        return n;
    }
};

TEST_F(ComCallTest, ReportNumbersGiveTheirCodes) {
    struct Case {
        int32_t number;
        uint32_t code;
    };
    for (Case c : {Case{-5305, 0x800414B9u}, Case{-512, 0x80042910u}, Case{-513, 0x80040201u}, Case{-3999, 0x80040F9Fu},
                   Case{-5301, 0x800414B5u}})
        EXPECT_EQ(static_cast<uint32_t>(ComResultOfReport_fc(c.number)), c.code) << c.number;
}

TEST_F(ComCallTest, TheFirstErrorWinsWithItsDescriptionAndSource) {
    ResultCode code = member([] {
        showerror_sy(-5305, "BNet '%s' doesn't have a node named '%s'", "N", "A");
        showerror_sy(-5144, "damaged or deleted >-bnode passed");
    });
    EXPECT_EQ(static_cast<uint32_t>(code), 0x800414B9u);
    std::optional<pf::ErrorRecord> r = pf::takeErrorRecord();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->source, "Tarvek.BNode.1");
    EXPECT_EQ(r->iid, comids_fc::IID_IBNode);
    EXPECT_EQ(r->description, "BNode.EnterFinding: BNet 'N' doesn't have a node named 'A'");
    EXPECT_EQ(pending(-5305) + pending(-5144), 0); // both discarded

    code = member([] { showerror_sy(-5308, ">-bnode '%s' isn't in this >-bnodes list", "A"); });
    EXPECT_EQ(pf::takeErrorRecord()->description, "BNode.EnterFinding: BNode 'A' isn't in this bnodes list");
}

TEST_F(ComCallTest, AWarningStaysAfterSuccessAndGoesWithAFailure) {
    EXPECT_EQ(member([] { showwarning_sy(-5400, "only a warning"); }), result::Ok);
    EXPECT_EQ(pending(-5400), 1);
    EXPECT_FALSE(pf::takeErrorRecord());
    env->curgroup->discard(INTERNAL_ERROR_SEV);

    EXPECT_TRUE(pf::failed(member([] {
        showwarning_sy(-5400, "a warning first");
        showerror_sy(-5305, "then an error");
    })));
    EXPECT_EQ(pending(-5400), 0);
}

// Nothing a call raised outlives it: an internal error left pending made every later call
// of every client fail with it.
TEST_F(ComCallTest, AnInternalErrorEndsWithItsCall) {
    ResultCode code = member([this] {
        message_sy(false, NOT_SHOWN, INTERNAL_ERROR_SEV, env, -6001, "inner trouble");
        showerror_sy(-5305, "an error");
    });
    EXPECT_EQ(static_cast<uint32_t>(code), static_cast<uint32_t>(ComResultOfReport_fc(-6001)));
    EXPECT_EQ(pending(-6001) + pending(-5305), 0);
    EXPECT_EQ(member([] {}), result::Ok);
}

// A report pending outside the call (a box the person has not answered, a call further up
// the stack) is not the call's: the call neither answers with it nor frees it.
TEST_F(ComCallTest, AReportPendingOutsideTheCallIsNotItsOwn) {
    rept* boxs = showerror_sy(-2100, "Row sum of probabilities isn't 1 (100%%).");
    EXPECT_EQ(member([] {}), result::Ok);
    EXPECT_FALSE(pf::takeErrorRecord());
    ResultCode code = member([] { showerror_sy(-5305, "the call's own"); });
    EXPECT_EQ(static_cast<uint32_t>(code), 0x800414B9u);
    EXPECT_EQ(pf::takeErrorRecord()->description, "BNode.EnterFinding: The call's own");
    EXPECT_EQ(pending(-2100), 1);
    EXPECT_STREQ(boxs->text, "Row sum of probabilities isn't 1 (100%).");

    // Nested: the inner call answers for its error alone, the outer for its own.
    ResultCode inner = result::Ok;
    code = member([&] {
        showerror_sy(-5144, "outer's");
        inner = member([] {});
    });
    EXPECT_EQ(inner, result::Ok);
    EXPECT_EQ(static_cast<uint32_t>(code), static_cast<uint32_t>(ComResultOfReport_fc(-5144)));
    env->curgroup->discard(INTERNAL_ERROR_SEV);
}

// A call can run inside a modal loop of an operation that counts the errors it raises (a
// save waiting on a question): the call's errors count inside the call, never outside it.
TEST_F(ComCallTest, TheErrorsOfACallCountOnlyInsideIt) {
    const int64_t before = errorsraised_sy();
    int64_t inside = before;
    EXPECT_TRUE(pf::failed(member([&] {
        showerror_sy(-5305, "the call's own");
        inside = errorsraised_sy();
    })));
    EXPECT_EQ(inside, before + 1);
    EXPECT_EQ(errorsraised_sy(), before);
    showerror_sy(-2100, "the operation's own");
    EXPECT_EQ(errorsraised_sy(), before + 1);
    env->curgroup->discard(INTERNAL_ERROR_SEV);
}

TEST_F(ComCallTest, TheFlagIsRestoredAfterAThrownReportAndInNestedFrames) {
    env->HasUserInteraction = 1;
    ResultCode code = member([] { throw showerror_sy(-5305, "thrown"); });
    EXPECT_EQ(static_cast<uint32_t>(code), 0x800414B9u);
    EXPECT_EQ(env->HasUserInteraction, 1);

    int32_t inside = -1, afterinner = -1;
    member([&] {
        member([&] { inside = env->HasUserInteraction; });
        afterinner = env->HasUserInteraction;
    });
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(afterinner, 0);
    EXPECT_EQ(env->HasUserInteraction, 1);

    EXPECT_EQ(member([] { throw std::bad_alloc(); }), result::OutOfMemory);
    EXPECT_EQ(static_cast<uint32_t>(member([] { throw 7; })), static_cast<uint32_t>(ComResultOfReport_fc(-5580)));
    EXPECT_EQ(env->HasUserInteraction, 1);
}

} // namespace
