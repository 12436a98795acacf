/*
 * Tests the frame that interface functions run in, and the function that sets how strictly
 * arguments are checked. FullCall_bn and LightCall_bn play such functions: they hand ApiCall_bn a
 * name, a frame kind, a failure value, a check and an operation. The frame puts the name in
 * apiname_pz, runs the check and then the operation, and takes the name away again, which a test
 * observes from inside the operation it passes. A failed check or an exception gives the caller
 * FAILED instead of the operation's answer.
 */
#include "Bn/env/ApiFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "support/ApiFixture.h"

namespace {

using Operation = std::function<int32_t()>;

// No operation in these tests returns -1, so this answer can come only from the frame.
constexpr int32_t FAILED = -1;

// Programming-interface functions of each frame, as later functions are written.
int32_t FullCall_bn(const Operation& operation, bool checkspass = true) {
    return ApiCall_bn<int32_t>("FullCall_bn", FULL_FRAME, FAILED, [&] { return checkspass; },
                               operation);
}

int32_t LightCall_bn(const Operation& operation) {
    return ApiCall_bn<int32_t>("LightCall_bn", LIGHT_FRAME, FAILED, [] { return true; },
                               operation);
}

class ApiFrameTest : public ApiFixture {
  protected:
    // Gives up the memory reserve so that freeing blocks cannot take it back.
    void SpendReserve() {
        // Only a request of exactly the reserve's size is made to fail; this hook lets other sizes
        // through.
        memsystemfails_ut = [](size_t size) { return size == MEMRESERVE_SIZE_UT; };
        initmemory_ut(false);
        ASSERT_EQ(memreserve_ut, nullptr);
    }
};

// ---- Checking level

TEST_F(ApiFrameTest, ArgumentCheckingQueriesSetsAndRefuses) {
    struct Case {
        int32_t setting;
        int32_t answer;
        int32_t levelafter;
    };
    // The rows build on each other, as the answer is the level before the call. From RegularCheck,
    // 26 answers RegularCheck and moves to CompleteCheck; 22, 27 and -2 answer -1 and change
    // nothing; 23, 24 and 25 then climb from NoCheck back to RegularCheck. Moving a row changes
    // the answers expected.
    const Case cases[] = {
        {-1, RegularCheck, RegularCheck},  {26, RegularCheck, CompleteCheck},
        {-1, CompleteCheck, CompleteCheck}, {22, -1, CompleteCheck},
        {27, -1, CompleteCheck},           {-2, -1, CompleteCheck},
        {23, CompleteCheck, NoCheck},      {24, NoCheck, QuickCheck},
        {25, QuickCheck, RegularCheck},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArgumentChecking_pz(c.setting, env), c.answer) << c.setting;
        EXPECT_EQ(CheckingLevel_pz(), c.levelafter) << c.setting;
    }
}

TEST_F(ApiFrameTest, ArgumentCheckingReportsABadSetting) {
    ShowMessages(true);
    EXPECT_EQ(ArgumentChecking_pz(22, env), -1);
    rept* report = lasterror_sy(env);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -5529);
    EXPECT_STREQ(report->text,
                 "ArgumentChecking_pz: Argument 'setting' is 22, but it should be -1 or between "
                 "23 and 26 inclusive");
    EXPECT_EQ(report->displayed, DIALOG_BOX);
}

TEST_F(ApiFrameTest, ArgumentCheckingLogsABadEnvironment) {
    ArgumentChecking_pz(CompleteCheck, env);
    environ_pz damaged = *env;
    damaged.type = DELETED_TYPE;
    // The cast gives both list elements one type; a bare nullptr beside &damaged would not compile
    // here.
    for (environ_pz* bad : {static_cast<environ_pz*>(nullptr), &damaged}) {
        std::string logged = LoggedBy([&] { EXPECT_EQ(ArgumentChecking_pz(NoCheck, bad), -1); });
        EXPECT_NE(logged.find("(error 5527)"), std::string::npos) << logged;
        // The refused call asked for NoCheck, so an unchanged level shows that a bad environment
        // keeps the setting from taking effect.
        EXPECT_EQ(CheckingLevel_pz(), CompleteCheck);
    }
    EXPECT_EQ(lasterror_sy(env), nullptr);
}

// ---- The frame

TEST_F(ApiFrameTest, ReportsDuringACallCarryItsName) {
    const char* seen = nullptr;
    rept* made = nullptr;
    int32_t result = FullCall_bn([&] {
        seen = apiname_pz;
        // A report takes its apiname from the call running when it is made, so the one made after
        // the call has none.
        made = makeerror_sy(-2000, "inside");
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_STREQ(seen, "FullCall_bn");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->apiname, "FullCall_bn");
    EXPECT_EQ(apiname_pz, nullptr);
    EXPECT_EQ(makeerror_sy(-2001, "between calls")->apiname, nullptr);
}

// The nested call is reported, naming the new function then the running one, and runs to
// its end; the outer call keeps its name for the rest of its work.
TEST_F(ApiFrameTest, NestedCallIsReportedAndCompletes) {
    ShowMessages(true);
    const char* innername = nullptr;
    const char* outerafter = nullptr;
    int32_t inner = 0;
    int32_t outer = FullCall_bn([&] {
        inner = LightCall_bn([&] {
            innername = apiname_pz;
            return 5;
        });
        // Read after the inner call has ended: the frame must bring back the outer name, not clear
        // it, or later reports of the outer call would carry none.
        outerafter = apiname_pz;
        return 6;
    });
    EXPECT_EQ(inner, 5);
    EXPECT_EQ(outer, 6);
    EXPECT_STREQ(innername, "LightCall_bn");
    EXPECT_STREQ(outerafter, "FullCall_bn");
    EXPECT_EQ(apiname_pz, nullptr);

    rept* report = lasterror_sy(env);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -5114);
    EXPECT_STREQ(report->text,
                 "Calling a Tarvek API function LightCall_bn before the previous one FullCall_bn "
                 "is finished.  If multi-threading, must wait before calling");
    EXPECT_EQ(report->apiname, nullptr);
    EXPECT_EQ(report->displayed, DIALOG_BOX);
}

// The full frame needs the reserve before it runs the operation, while the light frame does
// without it. The name is already set when the refusal is reported, and is gone once the caller
// has FAILED.
TEST_F(ApiFrameTest, SpentReserveRefusesOnlyTheFullFrame) {
    SpendReserve();
    bool ran = false;
    EXPECT_EQ(FullCall_bn([&] {
                  ran = true;
                  return 1;
              }),
              FAILED);
    EXPECT_FALSE(ran);
    EXPECT_EQ(apiname_pz, nullptr);
    rept* report = lasterror_sy(env);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -5134);
    EXPECT_STREQ(report->text, "not enough memory ");
    EXPECT_STREQ(report->apiname, "FullCall_bn");

    EXPECT_EQ(LightCall_bn([] { return 3; }), 3);
    EXPECT_EQ(apiname_pz, nullptr);
}

TEST_F(ApiFrameTest, FailedCheckSkipsTheOperation) {
    bool ran = false;
    EXPECT_EQ(FullCall_bn(
                  [&] {
                      ran = true;
                      return 1;
                  },
                  false),
              FAILED);
    EXPECT_FALSE(ran);
    EXPECT_EQ(apiname_pz, nullptr);
}

// Whatever is thrown, from the checks or the operation, the caller gets the failure
// value and one report -5580 under the call's name.
TEST_F(ApiFrameTest, CatchAllTurnsEveryExceptionIntoAReport) {
    // The int shares no base class with the others, so a handler for std::exception would not be
    // enough to pass.
    const std::function<void()> throwers[] = {
        [] { throwrept_sy(makeerror_sy(-2002, "deep failure")); },
        [] { throw genfailure_sy; },
        [] { throw std::bad_alloc(); },
        [] { throw std::runtime_error("library"); },
        [] { throw 42; },
    };
    for (const std::function<void()>& thrower : throwers) {
        for (bool fromchecks : {false, true}) {
            auto throwing = [&] {
                thrower();
                return true;
            };
            // FullCall_bn takes its check as a plain bool, so a check that throws has to go to
            // ApiCall_bn directly.
            int32_t result = fromchecks ? ApiCall_bn<int32_t>("FullCall_bn", FULL_FRAME, FAILED,
                                                              throwing, [] { return 1; })
                                        : FullCall_bn([&] { return throwing() ? 1 : 0; });
            EXPECT_EQ(result, FAILED);
            EXPECT_EQ(apiname_pz, nullptr);
            rept* report = lasterror_sy(env);
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->number, -5580);
            EXPECT_STREQ(report->text, "uncaught exception");
            EXPECT_STREQ(report->apiname, "FullCall_bn");
            // Removed so that the next of the ten rounds has to make a report of its own.
            deleterept_sy(report);
        }
    }
}

TEST_F(ApiFrameTest, FunctionsWithoutAResultRunInTheSameFrame) {
    const char* seen = nullptr;
    ApiCallVoid_bn("VoidCall_bn", LIGHT_FRAME, [] { return true; }, [&] { seen = apiname_pz; });
    EXPECT_STREQ(seen, "VoidCall_bn");
    // With no result to return, the report is what tells the caller that the work was cut short.
    ApiCallVoid_bn("VoidCall_bn", FULL_FRAME, [] { return true; }, [] { throw 1; });
    ASSERT_NE(lasterror_sy(env), nullptr);
    EXPECT_EQ(lasterror_sy(env)->number, -5580);
    EXPECT_EQ(apiname_pz, nullptr);
}

}  // namespace
