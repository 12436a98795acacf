/*
 * Tests the checks that guard arguments of the programming interface: environments, file specs and
 * names. The table tests hand a record or name to Run, which sets the checking level, performs the
 * check and boils its traces down to an Outcome for ExpectOutcome to compare. A fault shows in one
 * of two ways, as a report on the environment, with a negative number, or as text in the log, with
 * a positive one. The remaining tests call a check directly and compare the text it left.
 */
#include "Bn/env/ApiChecks.h"

#include <gtest/gtest.h>

#include <string>

#include "Basic/Check.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Types.h"
#include "support/ApiFixture.h"

namespace {

// What a check left behind: the number of the error it showed, or of the line it logged
// (as the log prints it, without the sign), or nothing.
struct Outcome {
    // False can come with both numbers 0: at NoCheck a NULL or damaged record is refused in
    // silence.
    bool passed;
    int32_t shown;   // 0 for none
    int32_t logged;  // 0 for none
};

class ApiChecksTest : public ApiFixture {
  protected:
    // A report counts only if the environment's last one is a different record than before the
    // check, so one left by an earlier case isn't taken for this one's. Leaves the level at
    // RegularCheck, whatever it was before.
    template <typename Check> Outcome Run(CheckingLevel level, Check&& check) {
        ArgumentChecking_pz(level, env);
        rept* before = lasterror_sy(env);
        bool passed = false;
        std::string log = LoggedBy([&] { passed = check(); });
        rept* after = lasterror_sy(env);
        int32_t shown = after != before && after ? after->number : 0;
        int32_t logged = 0;
        size_t at = log.find("(error ");
        // The 7 skips "(error ", and stoi stops at the closing bracket: "(error 5100)" gives 5100.
        if (at != std::string::npos) logged = std::stoi(log.substr(at + 7));
        ArgumentChecking_pz(RegularCheck, env);
        return {passed, shown, logged};
    }
};

void ExpectOutcome(const Outcome& got, const Outcome& want, const std::string& what) {
    EXPECT_EQ(got.passed, want.passed) << what;
    EXPECT_EQ(got.shown, want.shown) << what;
    EXPECT_EQ(got.logged, want.logged) << what;
}

// ---- Environment

TEST_F(ApiChecksTest, EnvironmentByLevel) {
    // Each bad record is a copy of the started environment with one field changed, so env itself
    // stays usable.
    environ_pz damaged = *env;
    damaged.type = DELETED_TYPE;
    environ_pz link = *env;
    link.isappl = true;
    environ_pz unstarted = *env;
    unstarted.startstage = MESSAGES_UP_STAGE;

    struct Case {
        const char* what;
        const environ_pz* record;
        LinkUse_pz use;
        CheckingLevel level;
        Outcome want;
    };
    // The level can decide the answer or just the message. The link record is refused at
    // QuickCheck but passes at NoCheck, whereas NULL, damaged and unstarted records fail at
    // NoCheck too, without a message.
    const Case cases[] = {
        {"started", env, LOCAL_USE_ONLY, CompleteCheck, {true, 0, 0}},
        {"NULL", nullptr, LOCAL_USE_ONLY, QuickCheck, {false, 0, 5100}},
        {"NULL unchecked", nullptr, LOCAL_USE_ONLY, NoCheck, {false, 0, 0}},
        {"damaged", &damaged, LOCAL_USE_ONLY, RegularCheck, {false, 0, 5139}},
        {"damaged unchecked", &damaged, LOCAL_USE_ONLY, NoCheck, {false, 0, 0}},
        {"link", &link, LOCAL_USE_ONLY, QuickCheck, {false, -5146, 0}},
        {"link accepted", &link, LINK_USE_ACCEPTED, QuickCheck, {true, 0, 0}},
        {"link unchecked", &link, LOCAL_USE_ONLY, NoCheck, {true, 0, 0}},
        {"unstarted", &unstarted, LOCAL_USE_ONLY, QuickCheck, {false, 0, 5101}},
        {"unstarted unchecked", &unstarted, LOCAL_USE_ONLY, NoCheck, {false, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectOutcome(Run(c.level, [&] { return CheckEnvironPassed_pz(c.record, c.use); }),
                      c.want, c.what);
}

TEST_F(ApiChecksTest, EnvironmentFaultsAreLoggedWithTheirTexts) {
    std::string logged = LoggedBy([] { CheckEnvironPassed_pz(nullptr); });
    EXPECT_EQ(logged, "\n*********\nNULL passed for >-enviro (error 5100)\n*********\n");
    const int32_t started = env->startstage;
    env->startstage = 30;
    logged = LoggedBy([&] { CheckEnvironPassed_pz(env); });
    env->startstage = started;  // else the close would leave the later stages running
    EXPECT_NE(logged.find("this function called before InitTarvek_bn (error 5101)"),
              std::string::npos);
    EXPECT_EQ(lasterror_sy(env), nullptr);
}

TEST_F(ApiChecksTest, LinkEnvironmentReportIsShown) {
    ShowMessages(true);
    env->isappl = true;
    EXPECT_FALSE(CheckEnvironPassed_pz(env));
    // Put back at once, since env is the fixture's own record here and not a copy.
    env->isappl = false;
    rept* report = lasterror_sy(env);
    ASSERT_NE(report, nullptr);
    EXPECT_STREQ(report->text,
                 "this function doesn't support remote use, but the >-enviro passed is for "
                 "Tarvek Application (see NewEnvironTarvekAppl_pz)");
    EXPECT_EQ(report->displayed, DIALOG_BOX);
}

// ---- File spec

TEST_F(ApiChecksTest, FileSpecByLevel) {
    environ_pz link = *env;
    link.isappl = true;
    filespec good{};
    good.type = FILESPEC_TYPE;
    good.env = env;
    filespec damaged = good;
    damaged.type = DELETED_TYPE;
    filespec remote = good;
    // The fault lies in the environment that the file spec points to, not in the file spec.
    remote.env = &link;

    struct Case {
        const char* what;
        const filespec* record;
        CheckingLevel level;
        Outcome want;
    };
    const Case cases[] = {
        {"good", &good, CompleteCheck, {true, 0, 0}},
        {"NULL", nullptr, QuickCheck, {false, -5103, 0}},
        {"NULL unchecked", nullptr, NoCheck, {false, 0, 0}},
        {"damaged", &damaged, RegularCheck, {false, -5141, 0}},
        {"damaged unchecked", &damaged, NoCheck, {false, 0, 0}},
        {"remote", &remote, QuickCheck, {false, -5148, 0}},
        {"remote unchecked", &remote, NoCheck, {true, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectOutcome(Run(c.level, [&] { return CheckFileSpecPassed_pz(c.record); }), c.want,
                      c.what);
}

// ---- Name

TEST_F(ApiChecksTest, NameByLevel) {
    struct Case {
        const char* name;
        CheckingLevel level;
        Outcome want;
    };
    // The two alphabet names have 31 and 30 characters, so 30 is the longest accepted. Spelling is
    // judged at RegularCheck but not at QuickCheck, as "2nd" shows, while an empty name is refused
    // at QuickCheck already.
    const Case cases[] = {
        {"Visit_Asia", CompleteCheck, {true, 0, 0}},
        {nullptr, QuickCheck, {false, -5114, 0}},
        {nullptr, NoCheck, {false, 0, 0}},
        {"", QuickCheck, {false, -5142, 0}},
        {"", NoCheck, {true, 0, 0}},
        {"2nd", RegularCheck, {false, -5118, 0}},
        {"2nd", QuickCheck, {true, 0, 0}},
        {"has space", RegularCheck, {false, -5118, 0}},
        {"abcdefghijklmnopqrstuvwxyz01234", RegularCheck, {false, -5118, 0}},
        {"abcdefghijklmnopqrstuvwxyz0123", RegularCheck, {true, 0, 0}},
    };
    for (const Case& c : cases)
        ExpectOutcome(Run(c.level, [&] { return CheckNamePassed_pz(c.name); }), c.want,
                      c.name ? c.name : "(NULL)");
}

TEST_F(ApiChecksTest, BadNameReportGivesTheReason) {
    ShowMessages(true);
    char name[] = "has space";
    char reason[NAME_MSG_LEN_SY];
    // checkname supplies the reason, so the expected report is built from its wording and not from
    // a second copy here.
    ASSERT_NE(checkname(name, 255, reason, false), 0);

    EXPECT_FALSE(CheckNameArg_bn(name));
    rept* report = lasterror_sy(env);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -5118);
    EXPECT_EQ(std::string(report->text), std::string("name string passed is bad because ") + reason);
    EXPECT_EQ(report->displayed, DIALOG_BOX);
    EXPECT_STREQ(name, "has space");
}

// -5114 also numbers the report of a call started before the previous one ended, so the text has
// to tell the two apart.
TEST_F(ApiChecksTest, NullNameSharesTheReentryNumber) {
    EXPECT_FALSE(CheckNamePassed_pz(nullptr));
    ASSERT_NE(lasterror_sy(env), nullptr);
    EXPECT_STREQ(lasterror_sy(env)->text, "NULL passed for name");
    EXPECT_EQ(lasterror_sy(env)->number, -5114);
}

}  // namespace
