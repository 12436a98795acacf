#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Face/CommandNames.h"
#include "Face/Display.h"
#include "Face/FaceStart.h"
#include "Bn/env/Environ.h"
#include "Bn/env/EnvironStages.h"
#include "support/StartedEnvFixture.h"

namespace {

const char* const BANNER_START = "Tarvek (CoGB) 2.06 Linux, ";

// What the stand-in routines saw: "what@startstage" for each start and stop, in order.
std::vector<std::string> calls;
const char* failingstep = nullptr;  // this start routine answers -7
const char* erroringstep = nullptr;  // this start routine reports an error
// SetUp doesn't reset this, so a test that changes it has to put it back itself.
std::string errortext = "a module could not start";

// Notes the call first, so a routine told to fail still shows in calls. Reporting an error and
// answering -7 are separate: a start routine can do the first and still answer 0. The stop
// routines drop the answer.
int32_t record(const char* what, environ_pz* env) {
    calls.push_back(std::string(what) + "@" + std::to_string(env->startstage));
    if (erroringstep && std::strcmp(what, erroringstep) == 0)
        makeerror_sy(-1234, "%s", errortext.c_str());
    return failingstep && std::strcmp(what, failingstep) == 0 ? -7 : 0;
}

// #name turns the function's own name into the recorded text, so the expected lists and the step
// names must spell it the same way.
#define STAND_IN_START(name)                                                                 \
    int32_t name(environ_pz* env, MesgPos_pz*) { return record(#name, env); }
#define STAND_IN_STOP(name) \
    void name(environ_pz* env) { record(#name, env); }

STAND_IN_START(types)
STAND_IN_START(commands)
STAND_IN_START(face1)
STAND_IN_START(version)
STAND_IN_START(files)
STAND_IN_START(face2)
STAND_IN_START(views)
STAND_IN_STOP(stopviews)
STAND_IN_STOP(stopface2)
STAND_IN_STOP(stopfiles)
STAND_IN_STOP(stopmemory)
STAND_IN_STOP(stopface1)
STAND_IN_STOP(stopspecialvals1)

// Messages come up at 25 for real, so that routines can report.
int32_t messages(environ_pz* env, MesgPos_pz*) {
    // Comes before record, so that an error armed for this step finds messages already up;
    // stopmessages keeps the mirror order and takes them down after record.
    initmessages_sy(true, env);
    return record("messages", env);
}
void stopmessages(environ_pz* env) {
    record("stopmessages", env);
    initmessages_sy(false, env);
}

// Steps of one stage run in the order listed, and a step without a routine is passed over. A
// routine sees its own stage number in startstage: face1 at stage 10 gives "face1@10".
const StartStep_pz STARTS[] = {
    {0, "types", types},     {0, "commands", commands}, {10, "face1", face1},
    {20, "version", version}, {20, "later module", nullptr}, {25, "messages", messages},
    {25, "files", files},    {30, "face2", face2},       {30, "views", views},
};
// A step runs if the stage reached is at least its number. After a start that ended at 30, the
// routines at 40 are left out and the rest run; after one that ended at 20, stopface1 and
// stopspecialvals1 remain.
const StopStep_pz STOPS[] = {
    {40, "views", stopviews},       {40, "later module", nullptr}, {40, "face2", stopface2},
    {30, "files", stopfiles},       {30, "messages", stopmessages}, {25, "memory", stopmemory},
    {20, "face1", stopface1},       {10, "specialvals1", stopspecialvals1},
};
const EnvironStages_pz STAND_IN_STAGES = {STARTS, std::size(STARTS), STOPS, std::size(STOPS)};

const std::vector<std::string> ALL_STARTS = {"types@0",    "commands@0", "face1@10",
                                             "version@20", "messages@25", "files@25",
                                             "face2@30",   "views@30"};
// The number is 40 throughout, as startstage isn't lowered step by step; it is 0 once the close is
// done.
const std::vector<std::string> ALL_STOPS = {
    "stopviews@40",  "stopface2@40", "stopfiles@40",        "stopmessages@40",
    "stopmemory@40", "stopface1@40", "stopspecialvals1@40"};

// A fresh environment record and the stand-in stages for each test.
class EnvironTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The stand-in stages skip the face's start, which gives the foundation its services.
        ConnectFaceHooks_fc();
        TheNoDisplay_fc().Reset();
        calls.clear();
        failingstep = nullptr;
        erroringstep = nullptr;
        env_sy = nullptr;
        linkenv_pz = nullptr;
        SetEnvironStages_pz(&STAND_IN_STAGES);
        env = NewTarvekEnviron_bn();
    }
    void TearDown() override {
        if (env_sy) CloseTarvek_bn(env_sy, mesg);
        SetEnvironStages_pz(nullptr);
        env_sy = nullptr;
        linkenv_pz = nullptr;
        abortstate_ut = 0;
        TheNoDisplay_fc().Reset();
    }

    int32_t Start() { return InitTarvek_bn(env, mesg); }
    int32_t Close() {
        calls.clear();
        return CloseTarvek_bn(env, mesg);
    }

    environ_pz* env = nullptr;
    char mesg[MESG_LEN_pz];
};

TEST_F(EnvironTest, StartRunsEveryStageInOrderAfterTheBanner) {
    ASSERT_EQ(Start(), 0) << mesg;
    EXPECT_EQ(calls, ALL_STARTS);
    EXPECT_EQ(env->startstage, FULLY_STARTED_STAGE);
    EXPECT_EQ(env_sy, env);
    // rfind from position 0 can match only at the very start, so this asks whether mesg begins
    // with the banner.
    EXPECT_EQ(std::string(mesg).rfind(BANNER_START, 0), 0u) << mesg;
    EXPECT_EQ(mesg[std::strlen(mesg) - 1], '\n');
    // Undecided words are decided as "no".
    EXPECT_EQ(env->HasUserInteraction, 0);
    EXPECT_EQ(env->ConsoleOutput, 0);
    EXPECT_EQ(env->UserInteraction, 0);
}

TEST_F(EnvironTest, SecondStartChangesNothing) {
    ASSERT_EQ(Start(), 0);
    calls.clear();
    env->HasUserInteraction = 1;
    // The answer is 0, since the environment is up; mesg is what tells that the call did nothing.
    EXPECT_EQ(Start(), 0);
    EXPECT_STREQ(mesg, "Unnecessary second call to initialize the Tarvek environment");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(env->startstage, FULLY_STARTED_STAGE);
    EXPECT_EQ(env->HasUserInteraction, 1);
    // Nor does making the record again while it is started.
    EXPECT_EQ(NewTarvekEnviron_bn(), env);
    EXPECT_EQ(env->HasUserInteraction, 1);
    EXPECT_NE(env->rootgroup, nullptr);
}

TEST_F(EnvironTest, BadRecordsAreRefusedWithTheirTexts) {
    EXPECT_EQ(InitTarvek_bn(nullptr, mesg), -1);
    EXPECT_STREQ(mesg, "Attempt to start Tarvek with a NULL environment");
    EXPECT_EQ(CloseTarvek_bn(nullptr, mesg), -1);
    EXPECT_STREQ(mesg, "Attempt to close Tarvek with a NULL environment");

    environ_pz damaged = *env;
    damaged.type = DELETED_TYPE;
    EXPECT_EQ(InitTarvek_bn(&damaged, mesg), -1);
    EXPECT_STREQ(mesg,
                 "Attempt to start Tarvek with the wrong type of environment (or a damaged one)");
    EXPECT_EQ(CloseTarvek_bn(&damaged, mesg), -1);
    EXPECT_STREQ(mesg,
                 "Attempt to close Tarvek with the wrong type of environment (or a damaged one)");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(env_sy, nullptr);
}

TEST_F(EnvironTest, FailingRoutineEndsTheStartAndLeavesItPartial) {
    failingstep = "face2";
    EXPECT_EQ(Start(), -7);
    EXPECT_EQ(calls.back(), "face2@30");
    // Seven of the eight routines: views shares stage 30 with face2 but comes after it.
    EXPECT_EQ(calls.size(), 7u);
    EXPECT_EQ(env->startstage, 30);
    EXPECT_EQ(env_sy, env);

    calls.clear();
    // A partial start cannot be resumed: the second call answers -1 and runs nothing, so a close
    // has to come first.
    EXPECT_EQ(Start(), -1);
    EXPECT_STREQ(mesg, "Attempt to initialize Tarvek environment which is already partially initialized");
    EXPECT_TRUE(calls.empty());

    // The close stops what stage 30 started, and no more.
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"stopfiles@30", "stopmessages@30", "stopmemory@30",
                                               "stopface1@30", "stopspecialvals1@30"}));
}

TEST_F(EnvironTest, ReportedErrorFailsTheStartAfterEveryStage) {
    // files answers 0 here, so the stages go on to the end, and the error it reported turns the
    // final answer to -1. A routine that answers -7 ends the start at once instead.
    erroringstep = "files";
    EXPECT_EQ(Start(), -1);
    EXPECT_EQ(calls, ALL_STARTS);
    EXPECT_EQ(env->startstage, FULLY_STARTED_STAGE);
    std::string text = mesg;
    size_t had = text.find("\nHad Error: a module could not start\n");
    ASSERT_NE(had, std::string::npos) << text;
    EXPECT_EQ(text.rfind(BANNER_START, 0), 0u);
    EXPECT_EQ(had + std::strlen("\nHad Error: a module could not start\n"), text.size());
}

TEST_F(EnvironTest, LongErrorIsCutToTheBufferAndTheCutReported) {
    // The banner and 500 characters of error text together exceed mesg, so it is filled up, with
    // the last place kept for the ending zero.
    erroringstep = "views";
    errortext = std::string(500, 'x');
    EXPECT_EQ(Start(), -1);
    errortext = "a module could not start";
    EXPECT_EQ(std::strlen(mesg), static_cast<size_t>(MESG_LEN_pz - 1));
    EXPECT_EQ(std::string(mesg).rfind(BANNER_START, 0), 0u);
    // The cut isn't silent: the buffer condition that failed is shown once as an internal error,
    // quoted by its expression.
    std::vector<DisplayCall_fc> asserts = TheNoDisplay_fc().CallsOf(DisplayKind_fc::InternalError);
    ASSERT_EQ(asserts.size(), 1u);
    EXPECT_NE(asserts[0].text.find("mesgp - mesg < MESG_LEN_pz"), std::string::npos);
}

TEST_F(EnvironTest, CloseFromFullStartRunsEveryStopAndUnstartsTheRecord) {
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(calls, ALL_STOPS);
    EXPECT_STREQ(mesg, "Leaving Tarvek.\n");
    EXPECT_EQ(env_sy, nullptr);
    EXPECT_EQ(env->startstage, 0);

    // Not started any more: the record starts afresh, stage by stage.
    calls.clear();
    env = NewTarvekEnviron_bn();
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(calls, ALL_STARTS);
}

TEST_F(EnvironTest, CloseAfterStartStoppedAtTwentyRunsOnlyThePartOneStops) {
    failingstep = "version";
    EXPECT_EQ(Start(), -7);
    EXPECT_EQ(env->startstage, 20);
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"stopface1@20", "stopspecialvals1@20"}));
    EXPECT_STREQ(mesg, "Leaving Tarvek.\n");
}

TEST_F(EnvironTest, IllFormedStageIsNotClosed) {
    env_sy = env;
    // 15 is no stage of either table, so the close doesn't guess what was started and refuses
    // without running a stop.
    env->startstage = 15;
    EXPECT_EQ(Close(), -1);
    EXPECT_STREQ(mesg, "Attempt to close Tarvek with an ill formed environ_pz");
    EXPECT_TRUE(calls.empty());
    // env_sy still points to this record and TearDown will close it, so it gets a valid stage
    // again.
    env->startstage = 0;
}

// A link record stands for a running application; there is none to reach.
environ_pz LinkRecord() {
    // Copied by value, so the original keeps its own isappl and the caller owns the link. A caller
    // that puts its address in linkenv_pz has to see that cleared before the copy goes out of
    // scope.
    environ_pz link = *NewTarvekEnviron_bn();
    link.isappl = true;
    return link;
}

TEST_F(EnvironTest, LinkRecordCannotConnect) {
    environ_pz link = LinkRecord();
    testing::internal::CaptureStderr();
    EXPECT_LT(InitTarvek_bn(&link, mesg), 0);
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(mesg, "Couldn't start communication with Tarvek Application");
    EXPECT_NE(logged.find("could not connect with Tarvek Application (error 2343)"),
              std::string::npos);
    EXPECT_EQ(link.startstage, 0);
    EXPECT_EQ(linkenv_pz, nullptr);
    EXPECT_EQ(env_sy, nullptr);
}

TEST_F(EnvironTest, ClosingWithALinkRecordClosesTheLink) {
    environ_pz link = LinkRecord();
    link.startstage = LINK_CONNECTED_STAGE;
    linkenv_pz = &link;
    ASSERT_EQ(Start(), 0);
    calls.clear();

    // The local record stays as it is; the link is closed.
    EXPECT_EQ(CloseTarvek_bn(env, mesg), 0);
    EXPECT_EQ(link.startstage, 0);
    EXPECT_EQ(linkenv_pz, nullptr);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(env->startstage, FULLY_STARTED_STAGE);
    EXPECT_EQ(env_sy, env);

    // Closing a link record itself writes nothing.
    link.startstage = LINK_CONNECTED_STAGE;
    linkenv_pz = &link;
    EXPECT_EQ(CloseTarvek_bn(&link, mesg), 0);
    EXPECT_STREQ(mesg, "");
    EXPECT_EQ(link.startstage, 0);
    EXPECT_EQ(linkenv_pz, nullptr);
}

TEST_F(EnvironTest, UserInteractionSetsAndQueries) {
    struct Case {
        int32_t setting;
        int32_t answer;
        int32_t hasuserinteraction;
    };
    // Starting from undecided (-1) each time.
    const Case cases[] = {{1, 1, 1}, {7, 1, 1}, {0, 0, -1}, {-1, -1, -1}};
    for (const Case& c : cases) {
        env->UserInteraction = -1;
        env->HasUserInteraction = -1;
        EXPECT_EQ(UserInteraction_pz(c.setting, env), c.answer) << c.setting;
        EXPECT_EQ(env->UserInteraction, c.answer) << c.setting;
        EXPECT_EQ(env->HasUserInteraction, c.hasuserinteraction) << c.setting;
    }
    // Turning it off leaves the system's permission to talk as it was.
    UserInteraction_pz(1, env);
    EXPECT_EQ(UserInteraction_pz(0, env), 0);
    EXPECT_EQ(env->HasUserInteraction, 1);
}

TEST_F(EnvironTest, BadRecordsAreLoggedByTheEnvironmentCalls) {
    environ_pz damaged = *env;
    // A real type, but not an environment's, is refused with the same text as NULL.
    damaged.type = BNET_TYPE;
    for (environ_pz* bad : {static_cast<environ_pz*>(nullptr), &damaged}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(UserInteraction_pz(1, bad), -1);
        EXPECT_EQ(GetTarvekVersion_bn(bad, nullptr), 0);
        std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("\n*********\nUserInteraction_pz: NULL or damaged environ_pz "
                              "passed (error 5527)\n*********\n"),
                  std::string::npos)
            << logged;
        EXPECT_NE(logged.find("GetTarvekVersion_bn: NULL or damaged environ_pz passed (error 5527)"),
                  std::string::npos)
            << logged;
    }
    // The refused setting must not have been written to the record.
    EXPECT_EQ(damaged.UserInteraction, env->UserInteraction);
}

TEST_F(EnvironTest, VersionAndBuildInfo) {
    // 206 stands for 2.06, the version times 100.
    EXPECT_EQ(GetTarvekVersion_bn(env, nullptr), 206);
    const char* version = nullptr;
    EXPECT_EQ(GetTarvekVersion_bn(env, &version), 206);
    EXPECT_STREQ(version, "2.06 Linux, Tarvek (CoGB)");

    const char* build = nullptr;
    const char* platform = nullptr;
    GetBuildInfo_pz(&build, &platform);
    EXPECT_STREQ(build, "CoGB");
    EXPECT_STREQ(platform, "Linux");
    // Either text can be declined with NULL; with both declined the call has merely to return.
    GetBuildInfo_pz(nullptr, nullptr);
}

TEST_F(EnvironTest, CaseFileSettingsStartAsTabAndAsterisk) {
    EXPECT_EQ(CaseFileDelimChar_pz, '\t');
    EXPECT_EQ(MissingDataChar_pz, '*');
}

TEST_F(EnvironTest, BannerGoesToTheConsole) {
    ASSERT_EQ(Start(), 0);
    // Set after the start, because the start has turned both undecided words to 0, which means no.
    env->HasUserInteraction = 1;
    env->ConsoleOutput = 1;
    PrintBanner_pz();
    EXPECT_EQ(TheNoDisplay_fc().messages.rfind(BANNER_START, 0), 0u)
        << TheNoDisplay_fc().messages;
}

// The standard stages, with every module built so far, started by the fixture.
class TarvekStagesTest : public StartedEnvFixture {
  protected:
    char mesg[MESG_LEN_pz];
};

TEST_F(TarvekStagesTest, StartAndCloseTheWholeSystem) {
    EXPECT_EQ(env_sy, env);
    EXPECT_EQ(env->startstage, FULLY_STARTED_STAGE);
    EXPECT_NE(env->rootgroup, nullptr);
    EXPECT_NE(memreserve_ut, nullptr);
    EXPECT_STREQ(typename_sy(BNET_TYPE), "bnet");
    EXPECT_STREQ(typename_sy(WINDOW_TYPE), "window");
    EXPECT_STREQ(typename_sy(FILESPEC_TYPE), "filespec");
    // The size table has to agree with the structure, so this fails if environ_pz grows and its
    // entry doesn't follow.
    EXPECT_EQ(typesizes_sy[ENVIRON_TYPE], static_cast<int32_t>(sizeof(environ_pz)));
    char buf[COMMAND_NAME_BUF_LEN_fc];
    EXPECT_STREQ(CommandName_fc(4410, buf), "change node finding");

    EXPECT_EQ(CloseTarvek_bn(env, mesg), 0);
    EXPECT_STREQ(mesg, "Leaving Tarvek.\n");
    EXPECT_EQ(env_sy, nullptr);
    EXPECT_EQ(env->startstage, 0);
    EXPECT_EQ(env->rootgroup, nullptr);

    // A second round works as the first (the fixture closes it).
    env = NewTarvekEnviron_bn();
    ASSERT_EQ(InitTarvek_bn(env, mesg), 0) << mesg;
}

}  // namespace
