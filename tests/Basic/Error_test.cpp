/*
 * Checks how error reports are made, counted, grouped, shown, logged and released. A maker formats
 * its text, then either adds a new report to the environment's current group, hands back a shared
 * standard report when a cap or a memory shortage stops it, or just logs when messages are not up.
 * The tests steer this through the environment's start stage and counters and through globals such
 * as abortstate_ut, so that state has to be set before the maker is called. Results are read from
 * the returned report, the group's members, the recorded display calls and the captured stderr.
 */
#include "Basic/Error.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "support/CommaLocale.h"
#include "support/EnvFixture.h"

namespace {

using Kind = DisplayKind_fc;
using Answer = DisplayAnswer_fc;

class ErrorTest : public EnvFixture {};

// The number is passed as it appears in the log, without its sign: a report numbered -9 with the
// text "late" is framed as "late (error 9)".
std::string framed(const char* text, const char* number) {
    return std::string("\n*********\n") + text + " (error " + number + ")\n*********\n";
}

// ---- Making reports

TEST_F(ErrorTest, MadeReportStartsCleanAndJoinsTheCurrentGroup) {
    rept* first = makeerror_sy(-1234, "node '%s' missing", "A");
    rept* second = notice_sy(-77, "kept");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, REPT_TYPE);
    EXPECT_EQ(first->group, env->rootgroup);
    EXPECT_EQ(first->env, env);
    EXPECT_EQ(first->number, -1234);
    EXPECT_STREQ(first->text, "node 'A' missing");
    EXPECT_EQ(first->severity, ERROR_SEV);
    EXPECT_EQ(first->displayed, NOT_SHOWN);
    EXPECT_EQ(first->fixstate, STILL_REMAINS);
    EXPECT_EQ(first->posn, -1);
    EXPECT_EQ(first->fieldname, nullptr);
    EXPECT_EQ(first->apiname, nullptr);
    EXPECT_EQ(second->serial, first->serial + 1);
    ASSERT_EQ(env->rootgroup->nummembers, 2);
    EXPECT_EQ(env->rootgroup->members[0], first);
    EXPECT_EQ(env->rootgroup->members[1], second);
    // The group keeps the worst severity among its members, so the notice made after the error
    // does not lower it.
    EXPECT_EQ(env->rootgroup->severity, ERROR_SEV);

    // newrept_sy puts the report in no group, so no group will release it and the test has to free
    // it itself.
    rept* alone = newrept_sy(-5, "alone");
    EXPECT_EQ(alone->group, nullptr);
    EXPECT_EQ(env->rootgroup->nummembers, 2);
    freerept_sy(alone);
}

// The makers share one variadic signature, which lets a single table hold them as function
// pointers. The level is what the report's displayed field should hold after the call.
struct MakerCase {
    const char* name;
    rept* (*maker)(int32_t, const char*, ...);
    int32_t severity;
    int32_t level;
};

TEST_F(ErrorTest, MakersGiveTheirSeverityAndLevel) {
    const MakerCase cases[] = {
        {"showerror_sy", showerror_sy, ERROR_SEV, DIALOG_BOX},
        {"showwarning_sy", showwarning_sy, WARNING_SEV, DIALOG_BOX},
        {"notice_sy", notice_sy, NOTICE_SEV, WARNING_SOUND},
        {"noteerror_sy", noteerror_sy, ERROR_SEV, WARNING_SOUND},
        {"notewarning_sy", notewarning_sy, WARNING_SEV, WARNING_SOUND},
        {"makeerror_sy", makeerror_sy, ERROR_SEV, NOT_SHOWN},
    };
    ShowMessages(true);
    env->repeatmode = 3;
    for (const MakerCase& c : cases) {
        rept* report = c.maker(-10, "%s", c.name);
        EXPECT_EQ(report->severity, c.severity) << c.name;
        EXPECT_EQ(report->displayed, c.level) << c.name;
        EXPECT_EQ(report->group, env->rootgroup) << c.name;
    }
    EXPECT_EQ(display.CountOf(Kind::MessageBox), 2); // the two at level 3
}

TEST_F(ErrorTest, CapsRefuseByKindAndCountEveryRequest) {
    // The less severe a report is, the sooner it is refused: notices and plain reports from 500
    // on, warnings from 750, errors from 1000, internal errors not even at 5000. Each limit is
    // tried at its last accepted and first refused count where it has one.
    struct CapCase {
        int32_t considered;
        int32_t severity;
        rept* const* refusedas; // the standard report returned, or NULL when made
    };
    const CapCase cases[] = {
        {499, NOTICE_SEV, nullptr},         {500, NOTICE_SEV, &gennotice_sy},
        {500, REPORT_SEV, &gennotice_sy},   {749, WARNING_SEV, nullptr},
        {750, WARNING_SEV, &genwarning_sy}, {999, ERROR_SEV, nullptr},
        {1000, ERROR_SEV, &genfailure_sy},  {5000, INTERNAL_ERROR_SEV, nullptr},
    };
    for (const CapCase& c : cases) {
        env->numconsidered = c.considered;
        env->numgenerated = 7;
        // The rows share one root group that grows with each accepted report, so membership is
        // compared with the count just before the call.
        int32_t members = env->rootgroup->nummembers;
        rept* report = message_sy(false, NOT_SHOWN, c.severity, env, -1, "request");
        SCOPED_TRACE(testing::Message() << c.considered << " considered, severity " << c.severity);
        // numgenerated counts requests, refused ones included, while numconsidered rises just for
        // reports that are really made.
        EXPECT_EQ(env->numgenerated, 8);
        if (c.refusedas) {
            EXPECT_EQ(report, *c.refusedas);
            EXPECT_EQ(env->numconsidered, c.considered);
            EXPECT_EQ(env->rootgroup->nummembers, members);
        } else {
            EXPECT_FALSE(report->IsPermanent());
            EXPECT_EQ(env->numconsidered, c.considered + 1);
            EXPECT_EQ(env->rootgroup->nummembers, members + 1);
        }
    }
}

TEST_F(ErrorTest, FiveHundredNoticesThenOnlyGenericNotices) {
    for (int i = 0; i < 500; ++i)
        ASSERT_FALSE(notice_sy(-1, "notice %d", i)->IsPermanent());
    EXPECT_EQ(notice_sy(-1, "one too many"), gennotice_sy);
    // A warning still gets through at 500, which makes 501 reports made and 501 members. The
    // refused notice counts as a request too, hence 502 generated.
    EXPECT_FALSE(showwarning_sy(-2, "warning")->IsPermanent());
    EXPECT_EQ(env->numconsidered, 501);
    EXPECT_EQ(env->numgenerated, 502);
    EXPECT_EQ(env->rootgroup->nummembers, 501);
}

TEST_F(ErrorTest, LongTextIsCutQuietlyOnACharacterBoundary) {
    const std::string e_acute = "\xC3\xA9";
    struct CutCase {
        std::string text;
        std::string kept;
    };
    // The text holds at most 511 bytes. 509 letters and a two-byte character fill it exactly, but
    // after 510 letters the character would end at byte 512, so it is dropped whole and 510 bytes
    // remain. The three-byte character works the same way after 508 and 509 letters.
    const CutCase cases[] = {
        {std::string(511, 'a'), std::string(511, 'a')},
        {std::string(600, 'a'), std::string(511, 'a')},
        {std::string(509, 'a') + e_acute + "b", std::string(509, 'a') + e_acute},
        {std::string(510, 'a') + e_acute, std::string(510, 'a')},
        {std::string(508, 'a') + "\xE2\x82\xAC" + "x", std::string(508, 'a') + "\xE2\x82\xAC"},
        {std::string(509, 'a') + "\xE2\x82\xAC", std::string(509, 'a')},
    };
    for (const CutCase& c : cases) {
        rept* report = makeerror_sy(-1, "%s", c.text.c_str());
        EXPECT_EQ(std::string(report->text), c.kept) << c.text.size() << " bytes";
        // Replacing the text of an existing report has to obey the same limit and the same
        // character boundary as making one.
        rept* retexted = remessage_sy(report, NOT_SHOWN, "%s", c.text.c_str());
        EXPECT_EQ(std::string(retexted->text), c.kept) << c.text.size() << " bytes";
    }
}

// ---- Before and after messages are up

TEST_F(ErrorTest, BeforeStageTwentyFiveMakersOnlyLog) {
    env->startstage = MESSAGES_UP_STAGE - 1;
    testing::internal::CaptureStderr();
    // The argument itself contains percent signs. They have to come out unchanged, so the finished
    // text must not be used as a format string a second time on its way to the log.
    rept* report = showerror_sy(-1234, "can't read '%s'", "100%s%n.dne");
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, genfailure_sy);
    EXPECT_EQ(logged, framed("can't read '100%s%n.dne'", "1234"));
    EXPECT_EQ(env->rootgroup->nummembers, 0);
    EXPECT_EQ(env->numgenerated, 0);
    ASSERT_EQ(display.calls.size(), 1u); // the log line comes with the default sound
    EXPECT_EQ(display.calls[0].kind, Kind::Beep);
}

TEST_F(ErrorTest, AfterMessagesEndMakersLogAndGiveNull) {
    // Ending messages clears the groups and the standard reports, so a maker called afterwards has
    // nothing to hand back but null. Its text still reaches the log.
    initmessages_sy(false, env);
    EXPECT_EQ(env->rootgroup, nullptr);
    EXPECT_EQ(env->curgroup, nullptr);
    EXPECT_EQ(genfailure_sy, nullptr);
    EXPECT_EQ(noaction_sy, nullptr);
    testing::internal::CaptureStderr();
    rept* report = makeerror_sy(-9, "late");
    std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, nullptr);
    EXPECT_EQ(logged, framed("late", "9"));
    // Starts messages again so that the environment is not left without its groups and standard
    // reports when the test ends.
    initmessages_sy(true, env);
}

TEST_F(ErrorTest, StartMakesTheRootGroupAndStandardReports) {
    rept* root = env->rootgroup;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(env->curgroup, root);
    // The root group is its own group, so code that follows group links upwards must stop there
    // and not wait for null. The standard reports below belong to no group.
    EXPECT_EQ(root->group, root);
    EXPECT_TRUE(root->IsPermanent());
    EXPECT_EQ(root->severity, XXX_SEV);
    struct StandardCase {
        rept* report;
        const char* text;
        int32_t severity;
        int32_t flags;
    };
    const StandardCase cases[] = {
        {noaction_sy, "No action required", REPORT_SEV, 0},
        {aborted_sy, "Action aborted by user", ERROR_SEV, ABORTED_FLAG},
        {outofmem_sy, "Out of memory", ERROR_SEV, OUT_OF_MEMORY_FLAG},
        {genfailure_sy, "General failure", ERROR_SEV, 0},
        {intfailure_sy, "Internal failure", INTERNAL_ERROR_SEV, 0},
        {genwarning_sy, "General warning", WARNING_SEV, 0},
        {gennotice_sy, "Just some unspecified notice", NOTICE_SEV, 0},
    };
    for (const StandardCase& c : cases) {
        ASSERT_NE(c.report, nullptr) << c.text;
        EXPECT_STREQ(c.report->text, c.text);
        EXPECT_EQ(c.report->severity, c.severity) << c.text;
        EXPECT_EQ(c.report->flags, c.flags) << c.text;
        EXPECT_TRUE(c.report->IsPermanent()) << c.text;
        EXPECT_EQ(c.report->group, nullptr) << c.text;
    }
    // The root group and the standard reports are made without touching the counters, so they use
    // up none of the caps.
    EXPECT_EQ(env->numconsidered, 0);
    EXPECT_EQ(env->numgenerated, 0);
}

// ---- Release

TEST_F(ErrorTest, FreeingPermanentReportsFreesOnlyTheirMembers) {
    freerept_sy(nullptr);
    freerept_sy(genfailure_sy);
    EXPECT_EQ(TYPEOF(genfailure_sy), REPT_TYPE);
    EXPECT_STREQ(genfailure_sy->text, "General failure");

    makeerror_sy(-1, "one");
    makeerror_sy(-2, "two");
    rept* root = env->rootgroup;
    // Freeing the root group empties it but keeps the report itself, so pointers to it held in the
    // environment stay valid.
    freerept_sy(root);
    EXPECT_EQ(env->rootgroup, root);
    EXPECT_EQ(root->nummembers, 0);
    EXPECT_EQ(TYPEOF(root), REPT_TYPE);
}

TEST_F(ErrorTest, FreeingLowersTheCountersButNeverBelowZero) {
    rept* first = newrept_sy(-1, "first");
    rept* second = newrept_sy(-2, "second");
    EXPECT_EQ(env->numconsidered, 2);
    freerept_sy(first);
    EXPECT_EQ(env->numconsidered, 1);
    EXPECT_EQ(env->numgenerated, 1);
    // One report is still alive while the counters already stand at zero. Freeing it would take
    // them to -1 if they were not held.
    env->numconsidered = 0; // as after a flush
    env->numgenerated = 0;
    freerept_sy(second);
    EXPECT_EQ(env->numconsidered, 0);
    EXPECT_EQ(env->numgenerated, 0);
}

TEST_F(ErrorTest, FreeingTheCurrentGroupPutsTheRootBack) {
    rept* temporary = newrept_sy(0, "collecting");
    // makeerror_sy adds to curgroup, not to the root group. When that group is freed curgroup has
    // to go back to the root, or the next maker would add its report to released memory.
    env->curgroup = temporary;
    makeerror_sy(-1, "inside");
    EXPECT_EQ(temporary->nummembers, 1);
    freerept_sy(temporary);
    EXPECT_EQ(env->curgroup, env->rootgroup);
    EXPECT_EQ(makeerror_sy(-2, "after")->group, env->rootgroup);
}

// ---- Internal errors and assertions

TEST_F(ErrorTest, FailedAssertionIsAnInternalErrorNamedBySourceBaseName) {
    struct AssertCase {
        const char* file;
        const char* shown;
    };
    // The shown name loses everything up to the last slash, backslash or drive colon, and then
    // just the last extension: "d:Sort.old.cpp" becomes "Sort.old". The line number and the
    // condition follow it.
    const AssertCase cases[] = {
        {"Basic/Sort", "Sort-12 (x > 0)."},
        {"/work/src/Basic/Sort.cpp", "Sort-12 (x > 0)."},
        {"C:\\src\\Basic\\Sort.cpp", "Sort-12 (x > 0)."},
        {"d:Sort.old.cpp", "Sort.old-12 (x > 0)."},
        {"Sort", "Sort-12 (x > 0)."},
    };
    ExpectInternalErrors(static_cast<int>(std::size(cases)));
    for (const AssertCase& c : cases) {
        // The row before left USER_ABORT here, so it is cleared to prove that this call sets it
        // again.
        abortstate_ut = 0;
        EXPECT_EQ(assertfail_sy("x > 0", c.file, 12), 1) << c.file; // default answer Skip
        EXPECT_EQ(abortstate_ut, USER_ABORT);
        // New reports are appended, so the last member is the one this assertion made. Its number
        // is 0; the text alone tells the place.
        rept* report = env->rootgroup->members[env->rootgroup->nummembers - 1];
        EXPECT_STREQ(report->text, c.shown);
        EXPECT_EQ(report->number, 0);
        EXPECT_EQ(report->severity, INTERNAL_ERROR_SEV);
        EXPECT_EQ(display.calls.back().text, std::string("Tarvek internal error: ") + c.shown);
    }
}

TEST_F(ErrorTest, AssertionFormsNameTheFileAndLineOfTheCheck) {
    ExpectInternalErrors(2);
    // The check must stay on the very next line, because its expected line number is worked out
    // here as __LINE__ + 1.
    const int checkline = __LINE__ + 1;
    ASSERT_SY(1 + 1 == 3);
    const std::string expected = "Error_test-" + std::to_string(checkline) + " (1 + 1 == 3).";
    EXPECT_STREQ(env->rootgroup->members[env->rootgroup->nummembers - 1]->text, expected.c_str());

    // guardline below finds the guard by counting three lines back from its own, so no line may be
    // added or removed between the two.
    const auto guarded = [] {
        ASSERT_OR_RETURN_SY(false, -7);
        return 0;
    };
    const int guardline = __LINE__ - 3;
    ScriptAnswers({Answer::Proceed});
    EXPECT_EQ(guarded(), -7) << "the guard returns even when the user proceeds";
    const std::string guardtext = "Error_test-" + std::to_string(guardline) + " (false).";
    EXPECT_STREQ(env->rootgroup->members[env->rootgroup->nummembers - 1]->text, guardtext.c_str());
}

TEST_F(ErrorTest, ProceedLetsTheAssertingCodeGoOn) {
    ExpectInternalErrors(1);
    ScriptAnswers({Answer::Proceed});
    // The return value tells the asserting code what to do: 0 to go on, 1 to give up. Going on
    // leaves abortstate_ut alone, but the report is still made and raises the group's severity.
    EXPECT_EQ(assertfail_sy("p != NULL", "Basic/Error", 40), 0);
    EXPECT_EQ(abortstate_ut, 0);
    EXPECT_EQ(env->rootgroup->severity, INTERNAL_ERROR_SEV);
}

TEST_F(ErrorTest, InternalErrorsIgnoreTheCapAndShowAfterTheDialog) {
    ExpectInternalErrors(1);
    ShowMessages(true);
    // Far beyond the count at which errors are refused, yet the report is made and joins the
    // group. The display is called twice, first for the internal error and then for the message
    // box, where the first letter is a capital.
    env->numconsidered = 100000;
    ScriptAnswers({Answer::Proceed});
    EXPECT_EQ(internalerror_sy(-2103, "bad %s", "state"), 0);
    ASSERT_EQ(env->rootgroup->nummembers, 1);
    rept* report = env->rootgroup->members[0];
    EXPECT_EQ(report->number, -2103);
    EXPECT_EQ(report->displayed, DIALOG_BOX);
    ASSERT_EQ(display.calls.size(), 2u);
    EXPECT_EQ(display.calls[0].kind, Kind::InternalError);
    EXPECT_EQ(display.calls[1].kind, Kind::MessageBox);
    EXPECT_EQ(display.calls[1].text, "Bad state");
}

// While the dialog is up, an internal error raised by the dialog itself gives up at once.
class NestingDisplay : public NoDisplay_fc {
  public:
    // Raises a second internal error while the first is being shown, then passes the first on to
    // the shared display so that it still gets an answer.
    DisplayAnswer_fc InternalError(int32_t number, const char* text, bool textmode) override {
        nestedanswer = internalerror_sy(-1, "inner");
        return TheNoDisplay_fc().InternalError(number, text, textmode);
    }
    // Starts at -1, a value different from both 0 and 1, so the test can tell that the nested call
    // really ran.
    int nestedanswer = -1;
};

TEST_F(ErrorTest, NestedInternalErrorGivesUpWithoutASecondDialog) {
    ExpectInternalErrors(1);
    NestingDisplay nesting;
    SetDisplay_fc(&nesting);
    ScriptAnswers({Answer::Proceed});
    EXPECT_EQ(internalerror_sy(-2, "outer"), 0);
    // The display is a local object, so it is taken out before the assertions, one of which can
    // leave the test early. The nested error gave 1 and left no report behind; only the outer one
    // is in the group.
    SetDisplay_fc(nullptr);
    EXPECT_EQ(nesting.nestedanswer, 1);
    ASSERT_EQ(env->rootgroup->nummembers, 1);
    EXPECT_STREQ(env->rootgroup->members[0]->text, "outer");
}

// ---- Special makers

TEST_F(ErrorTest, NomemoryTellsTheBytesNeededInKilobytes) {
    struct NomemCase {
        double bytes;
        const char* text;
    };
    // Bytes are divided by 1024, so 1536 reads 1.5 K. With 0 bytes the part in parentheses is left
    // out.
    const NomemCase cases[] = {
        {2048, "not enough memory to compile (2 K bytes needed)"},
        {1536, "not enough memory to compile (1.5 K bytes needed)"},
        {0, "not enough memory to compile"},
    };
    ShowMessages(true);
    env->repeatmode = 3;
    for (const NomemCase& c : cases) {
        rept* report = nomemory_sy(-2100, c.bytes, "to %s", "compile");
        EXPECT_STREQ(report->text, c.text);
        EXPECT_TRUE(rept::hasflags(report, OUT_OF_MEMORY_FLAG));
        EXPECT_EQ(report->displayed, DIALOG_BOX);
        // The shown text differs from the report's own in its first letter, which becomes a
        // capital, so the comparison puts an N before the rest of the expected text.
        EXPECT_EQ(display.calls.back().text, std::string("N") + (c.text + 1));
    }
}

// A table's shortage names its cells and bytes, and what the system can give when known.
TEST_F(ErrorTest, NomemoryForATableTellsItsSizeAndTheMemoryAvailable) {
    struct TableCase {
        double cells, available;
        const char* text;
    };
    // A cell takes 4 bytes: 2147483648 cells are 8589934592 bytes or 8388608 K, printed with six
    // digits as 8.38861e+06. 6e9 bytes available give 5859375 K. A negative amount means it is
    // unknown, and that part is left out.
    const TableCase cases[] = {
        {2147483648.0, 6e9,
         "not enough memory for a table over nodes: A,B (2147483648 cells, 8.38861e+06 K bytes needed; "
         "5.85938e+06 K bytes available)"},
        {256, -1, "not enough memory for a table over nodes: A,B (256 cells, 1 K bytes needed)"},
    };
    ShowMessages(true);
    env->repeatmode = 3;
    for (const TableCase& c : cases) {
        rept* report = nomemoryfortable_sy(-2009, c.cells, c.available, "for a table over nodes: %s", "A,B");
        EXPECT_STREQ(report->text, c.text);
        EXPECT_EQ(report->number, -2009);
        EXPECT_TRUE(rept::hasflags(report, OUT_OF_MEMORY_FLAG));
        EXPECT_EQ(report->displayed, DIALOG_BOX);
    }
}

TEST_F(ErrorTest, NomemoryPastTheCapGivesTheStandardReportUnchanged) {
    // At the cap the maker gets the shared genfailure_sy back. Adding the byte count or the memory
    // flag to it would change what later callers see, so its text and flags must stay as they
    // were.
    env->numconsidered = env->maxmessages;
    EXPECT_EQ(nomemory_sy(-2100, 2048, "to compile"), genfailure_sy);
    EXPECT_STREQ(genfailure_sy->text, "General failure");
    EXPECT_EQ(genfailure_sy->flags, 0);
}

TEST_F(ErrorTest, ReportCarriesTheProgrammingInterfaceFunctionInProgress) {
    ShowMessages(true);
    // The function name is stored in the report's own field and put before the text when it is
    // shown. The message log gives the number without its sign.
    apiname_pz = "GetNodeNamed_bn";
    rept* report = showerror_sy(-5100, "no node named '%s'", "x");
    EXPECT_STREQ(report->apiname, "GetNodeNamed_bn");
    ASSERT_EQ(display.CountOf(Kind::MessageBox), 1);
    EXPECT_EQ(display.calls[0].text, "GetNodeNamed_bn: No node named 'x'");
    EXPECT_EQ(display.messages, "\n**5100** GetNodeNamed_bn: No node named 'x'.\n");
}

TEST_F(ErrorTest, LogmessageWritesTheFramedText) {
    testing::internal::CaptureStderr();
    logmessage_sy(-2103, "Out of memory (%ld bytes needed)", 104L);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              framed("Out of memory (104 bytes needed)", "2103"));
}

// ---- Memory short while reporting

TEST_F(ErrorTest, ReportThatCannotGetMemoryIsLoggedAndStoodInFor) {
    memsystemfails_ut = [](size_t) { return true; };
    testing::internal::CaptureStderr();
    rept* error = makeerror_sy(-300, "lost in memory");
    rept* warning = showwarning_sy(-301, "also lost");
    std::string logged = testing::internal::GetCapturedStderr();
    // The hook is a global, so it is removed as soon as both reports have been tried.
    memsystemfails_ut = nullptr;
    EXPECT_EQ(error, outofmem_sy);
    EXPECT_EQ(warning, genwarning_sy);
    EXPECT_NE(logged.find(framed("lost in memory", "300")), std::string::npos);
    EXPECT_NE(logged.find(framed("also lost", "301")), std::string::npos);
    EXPECT_EQ(memreserve_ut, nullptr); // spent on the first try
    EXPECT_EQ(abortstate_ut, -2);
    EXPECT_EQ(env->rootgroup->nummembers, 0);
}

// ---- Queries and throwing

TEST_F(ErrorTest, LastErrorIsTheNewestErrorOfTheRootGroup) {
    EXPECT_EQ(lasterror_sy(env), nullptr);
    notice_sy(-1, "notice");
    showwarning_sy(-2, "warning");
    EXPECT_EQ(lasterror_sy(env), nullptr);
    rept* older = makeerror_sy(-3, "older");
    rept* newer = makeerror_sy(-4, "newer");
    // The notice is now the newest member, yet the search passes over it to the newest error. Once
    // that error is deleted the older one is found.
    notice_sy(-5, "notice after");
    EXPECT_EQ(lasterror_sy(env), newer);
    deleterept_sy(newer);
    EXPECT_EQ(lasterror_sy(env), older);
    EXPECT_EQ(lasterror_sy(nullptr), nullptr);
}

TEST_F(ErrorTest, ThrownReportIsTheAbortReportWhileStopping) {
    rept* report = makeerror_sy(-1, "cannot go on");
    try {
        throwrept_sy(report);
    } catch (rept* caught) {
        EXPECT_EQ(caught, report);
    }
    // With a stop requested, the same call throws the shared abort report in place of the one it
    // was given.
    abortstate_ut = USER_ABORT;
    try {
        throwrept_sy(report);
    } catch (rept* caught) {
        EXPECT_EQ(caught, aborted_sy);
    }
}

TEST_F(ErrorTest, NumbersInTextsIgnoreTheProcessLocale) {
    CommaLocaleScope comma;
    if (!comma.active) GTEST_SKIP() << "no locale with a decimal comma is available";
    // Both formats would print a comma under this locale if the process setting were used; the
    // report needs a point in each.
    rept* report = makeerror_sy(-1, "value %g of %.2f", 2.5, 0.25);
    ASSERT_NE(report, nullptr);
    EXPECT_STREQ(report->text, "value 2.5 of 0.25");
}

} // namespace
