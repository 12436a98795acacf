/*
 * Checks how reports gather in nested groups, how those groups are searched, pruned and emptied,
 * and how the flush at the end of a main loop shows what is still pending. A test makes reports
 * while env->curgroup names the group they should join, then reads the group's members and
 * severity, or the calls the fake display recorded. Reports and display calls hang on shared state
 * such as env, abortstate_ut and apiname_pz, so tests that move curgroup put it back to the root
 * group. Groups made standalone do not hang below the root and are freed by the test itself.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "support/EnvFixture.h"

namespace {

using Kind = DisplayKind_fc;
using Answer = DisplayAnswer_fc;

// Reads results in two ways: through the message boxes the display recorded, and straight from a
// group's member array.
class GroupsTest : public EnvFixture {
  protected:
    // A group that joins the current group (standalone when asked) with no text of its own.
    rept* newgroup(bool standalone = false) {
        // The group carries number 0 and XXX_SEV, so joining it leaves the severity of the
        // enclosing groups as it was. A standalone group has no owner and must be released by
        // whoever made it.
        return new (newmem_ut(sizeof(rept))) rept(0, XXX_SEV, env, standalone);
    }

    // Lists the boxes in the order they were shown, so a comparison checks order and count as well
    // as wording. Text that went out without a dialog is in display.messages instead.
    std::vector<std::string> boxtexts() const {
        std::vector<std::string> texts;
        for (const DisplayCall_fc& call : CallsOf(Kind::MessageBox))
            texts.push_back(call.text);
        return texts;
    }

    std::vector<int32_t> boxnumbers() const {
        std::vector<int32_t> numbers;
        for (const DisplayCall_fc& call : CallsOf(Kind::MessageBox))
            numbers.push_back(call.number);
        return numbers;
    }

    // Copies the array, so the result stays usable for comparison after the group grows or loses
    // members. The pointers still refer to the live reports.
    std::vector<rept*> membersof(const rept* group) const {
        return std::vector<rept*>(group->members, group->members + group->nummembers);
    }
};

// ---- Showing with repeats

TEST_F(GroupsTest, RepeatModeDecidesHowEqualErrorsAreShown) {
    using Texts = std::vector<std::string>;
    // One repeat mode with the boxes expected after the same error is raised three times. A
    // non-null apiname is expected as a prefix in front of each text.
    struct RepeatCase {
        int32_t mode;
        const char* apiname;
        Texts shown;
    };
    // With three equal errors, mode 0 shows none, mode 1 the first, mode 2 the first and then a
    // single notice that more follow, and mode 3 all three. In mode 2 the third error adds no
    // further box.
    const RepeatCase cases[] = {
        {0, nullptr, {}},
        {1, nullptr, {"Same problem"}},
        {2, nullptr, {"Same problem", "More errors of the form: Same problem"}},
        {2,
         "SetNodeKind_bn",
         {"SetNodeKind_bn: Same problem", "SetNodeKind_bn: More errors of the form: Same problem"}},
        {3, nullptr, {"Same problem", "Same problem", "Same problem"}},
    };
    ShowMessages(true);
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "repeat mode " << c.mode);
        // Equal errors left from the previous case would count as earlier occurrences and suppress
        // the first box of this one, so the root is emptied before each round.
        deleterept_sy(env->rootgroup);
        display.Reset();
        env->repeatmode = c.mode;
        apiname_pz = c.apiname;
        for (int i = 0; i < 3; ++i)
            showerror_sy(-2150, "same problem");
        EXPECT_EQ(boxtexts(), c.shown);
    }
}

// The same mode 1 that cuts three dialogs down to one leaves all three texts here, because text
// written to the message stream does not count as a dialog already shown.
TEST_F(GroupsTest, RepeatsShownWithoutADialogNeverSuppress) {
    ShowMessages(false);
    env->repeatmode = 1;
    for (int i = 0; i < 3; ++i)
        noteerror_sy(-2150, "same problem");
    EXPECT_EQ(display.messages, "\n**2150** Same problem.\n"
                                "\n**2150** Same problem.\n"
                                "\n**2150** Same problem.\n");
}

TEST_F(GroupsTest, OtherNumbersAndReportsOutsideTheRootShowInFull) {
    ShowMessages(true);
    env->repeatmode = 1;
    showerror_sy(-1, "first");
    showerror_sy(-2, "other number");
    // The sub-group joins the root, yet the error raised inside it repeats number -1 from the root
    // and is still shown in full: the repeat check does not apply to reports joining another
    // group.
    rept* outside = newgroup();
    env->curgroup = outside;
    showerror_sy(-1, "in a sub-group");
    env->curgroup = env->rootgroup;
    EXPECT_EQ(boxtexts(), (std::vector<std::string>{"First", "Other number", "In a sub-group"}));
}

// Follows one report through show: without user interaction it stays NOT_SHOWN, and afterwards its
// display state can climb but not fall.
TEST_F(GroupsTest, ShowingNeedsUserInteractionAndALevel) {
    env->HasUserInteraction = 0;
    rept* report = showerror_sy(-1, "quiet");
    EXPECT_EQ(report->displayed, NOT_SHOWN);
    ShowMessages(true);
    // Interaction is on by now, so it is the level NOT_SHOWN alone that keeps the report unshown.
    report->show(NOT_SHOWN);
    EXPECT_EQ(report->displayed, NOT_SHOWN);
    report->show(PRINTED);
    report->show(WARNING_SOUND);
    EXPECT_EQ(report->displayed, WARNING_SOUND);
    report->show(PRINTED); // display state only rises
    EXPECT_EQ(report->displayed, WARNING_SOUND);
    // Neither PRINTED nor WARNING_SOUND opens a dialog, even in dialog mode.
    EXPECT_EQ(display.CountOf(Kind::MessageBox), 0);
}

// ---- New text

TEST_F(GroupsTest, RemessageQuotesTheOldTextAndShowsAgain) {
    ShowMessages(true);
    rept* report = showerror_sy(-3000, "no such state");
    // The report's own old text is an argument of the new one, so the new text has to be complete
    // before the old is given up. The argument 'A%d' must also come through literally: it is data
    // for %s, and its percent sign is not expanded a second time.
    rept* same = remessage_sy(report, DIALOG_BOX, "can't enter finding for node '%s', because %s",
                              "A%d", report->text);
    EXPECT_EQ(same, report);
    EXPECT_STREQ(report->text, "can't enter finding for node 'A%d', because no such state");
    // Both texts appear, since giving a report new text shows it again although it had already
    // been shown.
    EXPECT_EQ(boxtexts(),
              (std::vector<std::string>{
                  "No such state", "Can't enter finding for node 'A%d', because no such state"}));
}

TEST_F(GroupsTest, RemessageLeavesStandardTextsAndAssertsOnNull) {
    // The single internal error expected comes from the null report further down; the call on the
    // standard report is not an error.
    ExpectInternalErrors(1);
    ShowMessages(true);
    // noaction_sy is a shared standard report. It is shown with its own wording and returned,
    // while the new format is ignored, so that other users of it still find the text they expect.
    EXPECT_EQ(remessage_sy(noaction_sy, DIALOG_BOX, "changed %s", "text"), noaction_sy);
    EXPECT_STREQ(noaction_sy->text, "No action required");
    EXPECT_EQ(display.calls.back().text, "No action required");
    EXPECT_EQ(remessage_sy(nullptr, DIALOG_BOX, "x"), nullptr);
    std::vector<DisplayCall_fc> internal = CallsOf(Kind::InternalError);
    ASSERT_EQ(internal.size(), 1u);
    EXPECT_NE(internal[0].text.find(": Groups-"), std::string::npos);
    EXPECT_NE(internal[0].text.find(" (this)."), std::string::npos);
}

// ---- Joining and severities

TEST_F(GroupsTest, JoiningRaisesEveryEnclosingGroupToTheRoot) {
    // Builds root, outer and inner, each group joining the one before, because a group joins
    // whatever curgroup is at the moment it is made.
    rept* outer = newgroup();
    env->curgroup = outer;
    rept* inner = newgroup();
    env->curgroup = inner;
    // The maker to call and the severity expected afterwards at each of the three levels.
    struct JoinCase {
        rept* (*maker)(int32_t, const char*, ...);
        int32_t inner, outer, root;
    };
    // The cases build on each other: the notice lifts the chain to NOTICE_SEV, the error to
    // ERROR_SEV, and the warning that follows changes nothing.
    const JoinCase cases[] = {
        {notice_sy, NOTICE_SEV, NOTICE_SEV, NOTICE_SEV},
        {makeerror_sy, ERROR_SEV, ERROR_SEV, ERROR_SEV},
        {notewarning_sy, ERROR_SEV, ERROR_SEV, ERROR_SEV}, // never lowered by joining
    };
    for (const JoinCase& c : cases) {
        c.maker(-1, "joins");
        EXPECT_EQ(inner->severity, c.inner);
        EXPECT_EQ(outer->severity, c.outer);
        EXPECT_EQ(env->rootgroup->severity, c.root);
    }
    EXPECT_EQ(inner->nummembers, 3);
    // Severity travels up the chain but membership does not: outer holds just the inner group, not
    // its three reports.
    EXPECT_EQ(outer->nummembers, 1);
    env->curgroup = env->rootgroup;
}

TEST_F(GroupsTest, JoiningWithoutACurrentGroupIsAnAssertion) {
    ExpectInternalErrors(1);
    env->curgroup = nullptr;
    // A group that is not standalone needs a current group to join. With none, an internal error
    // is raised, but the object is still made and belongs to nobody.
    rept* loose = newgroup();
    env->curgroup = env->rootgroup;
    EXPECT_EQ(loose->group, nullptr);
    EXPECT_EQ(env->rootgroup->nummembers, 0);
    // No group owns this report, so emptying the root would not release it.
    freerept_sy(loose);
}

// Moves the twenty members of a standalone group behind the one member the summary already has.
TEST_F(GroupsTest, AdoptedReportsMoveInOrderAndRaiseTheChain) {
    rept* summary = newgroup();
    rept* temporary = newgroup(true);
    env->curgroup = temporary;
    std::vector<rept*> collected;
    // Report 7 is the one error among notices, so any ERROR_SEV seen later must have come from it.
    for (int i = 0; i < 20; ++i)
        collected.push_back(i == 7 ? makeerror_sy(-i, "bad") : notice_sy(-i, "ok"));
    env->curgroup = env->rootgroup;
    // The error sits in a standalone group, which has no enclosing group to raise, so the root is
    // still at XXX_SEV.
    EXPECT_EQ(env->rootgroup->severity, XXX_SEV);

    env->curgroup = summary;
    notice_sy(-100, "already there");
    env->curgroup = env->rootgroup;
    summary->adoptmembers(temporary->members, temporary->nummembers);
    // The reports now belong to summary. The count is cleared before the old group is freed, so
    // that freeing it does not release them as its own members.
    temporary->nummembers = 0;
    freerept_sy(temporary);

    ASSERT_EQ(summary->nummembers, 21);
    // Entry 0 is the notice that was there first; entries 1 to 20 are the adopted reports in the
    // order they were made.
    EXPECT_EQ(std::vector<rept*>(summary->members + 1, summary->members + 21), collected);
    for (rept* report : collected)
        EXPECT_EQ(report->group, summary);
    EXPECT_EQ(summary->severity, ERROR_SEV);
    // Adoption raises the enclosing groups just as joining does: the error lifts summary and,
    // through it, the root.
    EXPECT_EQ(env->rootgroup->severity, ERROR_SEV);
}

// Growing from 16 to 48 entries is refused by the system. With the reserve still there,
// spending it warns of low memory while the array is growing; that warning cannot join the
// group either, and is only logged.
TEST_F(GroupsTest, MemberArrayThatCannotGrowLeavesTheGroupEmpty) {
    for (bool reservespent : {true, false}) {
        SCOPED_TRACE(reservespent ? "reserve spent before" : "reserve spent while growing");
        if (reservespent) givereserve_ut(1);
        rept* group = newgroup(true);
        env->curgroup = group;
        std::vector<rept*> made;
        // Sixteen reports fill the first array exactly, so the next one to join has to make it
        // grow.
        for (int i = 0; i < 16; ++i)
            made.push_back(makeerror_sy(-i, "fits"));
        ASSERT_EQ(group->capacity, 16);
        // Refuses the one request the growth makes, 48 pointers, and lets allocations of other
        // sizes through, so the joining report itself can still be made.
        memsystemfails_ut = [](size_t size) { return size == 48 * sizeof(rept*); };
        // With the group unable to take members, the texts go to stderr, which is why it is
        // captured around this one call.
        testing::internal::CaptureStderr();
        rept* joining = makeerror_sy(-99, "one too many");
        std::string logged = testing::internal::GetCapturedStderr();
        memsystemfails_ut = nullptr;
        env->curgroup = env->rootgroup;

        // The caller gets the standard out-of-memory report in place of its own, whose text and
        // number survive in the log alone.
        EXPECT_EQ(joining, outofmem_sy);
        EXPECT_NE(logged.find("one too many (error 99)"), std::string::npos);
        EXPECT_EQ(logged.find("dangerously low") != std::string::npos, !reservespent);
        EXPECT_EQ(group->nummembers, 0);
        EXPECT_EQ(group->members, nullptr);
        // The group let go of its members without freeing them. Each now has no group, so pointers
        // held by callers remain valid and the test has to free the reports.
        for (rept* report : made)
            EXPECT_EQ(report->group, nullptr);
        for (rept* report : made)
            freerept_sy(report);

        // The emptied group takes members again.
        env->curgroup = group;
        rept* later = makeerror_sy(-100, "later");
        env->curgroup = env->rootgroup;
        EXPECT_EQ(membersof(group), std::vector<rept*>{later});
        freerept_sy(group);
        // Puts the abort state back to zero, so the next round and later tests do not start from
        // this failure.
        abortstate_ut = 0;
    }
}

// ---- Searching

class GroupSearch : public GroupsTest {
  protected:
    // Fills the root with four reports of known number and severity. b and d share number -20 so
    // that searches must tell them apart by display state or position.
    void SetUp() override {
        GroupsTest::SetUp();
        a = notice_sy(-10, "a");      // severity 3
        b = makeerror_sy(-20, "b");   // severity 5
        c = notewarning_sy(-30, "c"); // severity 4
        d = makeerror_sy(-20, "d");   // severity 5
        b->displayed = DIALOG_BOX;
        // Standalone, so it is not a member of the root and can serve as a starting point the
        // search will not find.
        outsider = newgroup(true);
    }
    void TearDown() override {
        freerept_sy(outsider);
        GroupsTest::TearDown();
    }

  public:
    // Public because the search table forms member pointers such as &G::a, and a test class
    // derived from the fixture may not name a protected base member that way.
    rept *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *outsider = nullptr;
};

TEST_F(GroupSearch, FindnextAndFindprevFilterByNumberSeverityAndDisplay) {
    // Holds member pointers rather than reports, so a row reads by name. They are resolved against
    // the fixture, whose reports exist once SetUp has run.
    struct SearchCase {
        const char* what;
        bool forward;
        rept* GroupSearch::*from; // nullptr member for a search from the end
        int32_t low, high, minseverity, lowdisplayed, highdisplayed;
        rept* GroupSearch::*found; // nullptr member for none
    };
    using G = GroupSearch;
    // A bound of -1 leaves that side open. Low -1 with high -25 finds c at -30; read as a plain
    // range from -25 to -1 it would have found a at -10. Two real bounds may come in either order,
    // as -20 and -30 do. From a non-member, the forward search starts at the first member while
    // the backward one finds nothing.
    const SearchCase cases[] = {
        {"first of all", true, nullptr, -1, -1, 0, 0, 3, &G::a},
        {"first error", true, nullptr, -1, -1, 5, 0, 3, &G::b},
        {"next error after b", true, &G::b, -1, -1, 5, 0, 3, &G::d},
        {"nothing after d", true, &G::d, -1, -1, 0, 0, 3, nullptr},
        {"from a non-member: first", true, &G::outsider, -1, -1, 0, 0, 3, &G::a},
        {"number -20 undisplayed", true, nullptr, -20, -20, 0, 0, 0, &G::d},
        {"numbers -30..-20 either order", true, nullptr, -20, -30, 0, 0, 3, &G::b},
        {"only a lower bound", true, nullptr, -25, -1, 0, 0, 3, &G::a},
        {"only an upper bound", true, nullptr, -1, -25, 0, 0, 3, &G::c},
        {"dialog shown", true, nullptr, -1, -1, 1, 3, 4, &G::b},
        {"group below minimum", true, nullptr, -1, -1, 6, 0, 3, nullptr},
        {"last of all", false, nullptr, -1, -1, 0, 0, 3, &G::d},
        {"warning or worse before d", false, &G::d, -1, -1, 4, 0, 3, &G::c},
        {"nothing before a", false, &G::a, -1, -1, 0, 0, 3, nullptr},
        {"from a non-member: none", false, &G::outsider, -1, -1, 0, 0, 3, nullptr},
        {"last notice-level", false, nullptr, -10, -10, 1, 0, 3, &G::a},
    };
    const rept* root = env->rootgroup;
    for (const SearchCase& s : cases) {
        const rept* from = s.from ? this->*s.from : nullptr;
        rept* expected = s.found ? this->*s.found : nullptr;
        rept* got = s.forward ? root->findnext(from, s.low, s.high, s.minseverity, s.lowdisplayed,
                                               s.highdisplayed)
                              : root->findprev(from, s.low, s.high, s.minseverity, s.lowdisplayed,
                                               s.highdisplayed);
        EXPECT_EQ(got, expected) << s.what;
    }
}

// ---- Removal and release

TEST_F(GroupsTest, RemovalLowersTheSeverityOnlyWhenTheMemberCarriedIt) {
    struct RemoveCase {
        int removed; // index among notice, error, warning
        int32_t after;
    };
    // Taking out the error leaves a notice and a warning, so the group falls to WARNING_SEV.
    // Taking out either of the others leaves the error, and the severity stays.
    const RemoveCase cases[] = {{0, ERROR_SEV}, {1, WARNING_SEV}, {2, ERROR_SEV}};
    for (const RemoveCase& c : cases) {
        rept* outer = newgroup(true);
        env->curgroup = outer;
        rept* group = newgroup();
        env->curgroup = group;
        rept* made[] = {notice_sy(-1, "n"), makeerror_sy(-2, "e"), notewarning_sy(-3, "w")};
        env->curgroup = env->rootgroup;
        EXPECT_TRUE(made[c.removed]->removefromgroup());
        EXPECT_EQ(made[c.removed]->group, nullptr);
        EXPECT_EQ(group->nummembers, 2);
        EXPECT_EQ(group->severity, c.after) << "removed " << c.removed;
        EXPECT_EQ(outer->severity, ERROR_SEV); // enclosing groups keep theirs
        // A report that is already in no group has nothing to leave, so the second call returns
        // false.
        EXPECT_FALSE(made[c.removed]->removefromgroup());
        // The removed report must be freed by itself; freeing outer takes the group and its two
        // remaining members.
        freerept_sy(made[c.removed]);
        freerept_sy(outer);
    }
}

TEST_F(GroupsTest, RemovingTheLastMemberLeavesSeverityZeroAndTheOthersInOrder) {
    rept* group = newgroup(true);
    env->curgroup = group;
    rept* first = makeerror_sy(-1, "first");
    rept* middle = notice_sy(-2, "middle");
    rept* last = notice_sy(-3, "last");
    env->curgroup = env->rootgroup;
    // Deleting a member also takes it out of its group. The one in the middle goes first, to show
    // that the gap closes without reordering its neighbours.
    deleterept_sy(middle);
    EXPECT_EQ(membersof(group), (std::vector<rept*>{first, last}));
    deleterept_sy(first);
    deleterept_sy(last);
    EXPECT_EQ(group->severity, XXX_SEV);
    deleterept_sy(group);
    deleterept_sy(nullptr);
}

// The root is its own group, which is how it differs from other reports, and it outlives its
// deletion: the call empties it and leaves the same object in place.
TEST_F(GroupsTest, RootGroupIsEmptiedNeverRemoved) {
    ExpectInternalErrors(1);
    rept* root = env->rootgroup;
    makeerror_sy(-1, "one");
    EXPECT_FALSE(root->removefromgroup());
    EXPECT_EQ(root->group, root);
    deleterept_sy(root);
    EXPECT_EQ(env->rootgroup, root);
    EXPECT_EQ(root->group, root);
    EXPECT_EQ(root->number, 0);
    // The internal error of the refused removal was recorded and went with the rest.
    EXPECT_EQ(root->nummembers, 0);
    EXPECT_EQ(root->severity, XXX_SEV);
}

// Builds a group with an error and an internal error inside a sub-group, and a notice, an internal
// error and an error beside it.
TEST_F(GroupsTest, DiscardPrunesBelowTheSeverityOrDeletesTheGroup) {
    rept* group = newgroup();
    env->curgroup = group;
    rept* sub = newgroup();
    env->curgroup = sub;
    makeerror_sy(-1, "sub error");
    rept* subinternal = message_sy(false, NOT_SHOWN, INTERNAL_ERROR_SEV, env, -2, "sub internal");
    env->curgroup = group;
    notice_sy(-3, "notice");
    rept* internal = message_sy(false, NOT_SHOWN, INTERNAL_ERROR_SEV, env, -4, "internal");
    makeerror_sy(-5, "error");
    env->curgroup = env->rootgroup;

    // Drops what is at or below ERROR_SEV, at both levels. The sub-group stays because its
    // internal error lifts its own severity above the limit.
    group->discard(ERROR_SEV);
    EXPECT_EQ(membersof(group), (std::vector<rept*>{sub, internal}));
    EXPECT_EQ(membersof(sub), std::vector<rept*>{subinternal});
    EXPECT_EQ(group->severity, INTERNAL_ERROR_SEV);

    group->discard(INTERNAL_ERROR_SEV); // not above: the whole group goes
    EXPECT_EQ(env->rootgroup->nummembers, 0);
}

TEST_F(GroupsTest, DiscardingTheRootAtErrorsResetsTheCounters) {
    struct CounterCase {
        int32_t severity;
        int32_t counters;
    };
    // Both limits lie below the internal error kept in the root, so the root is pruned rather than
    // emptied. At WARNING_SEV the counters just lose the discarded notice, from 5 to 4; from
    // ERROR_SEV on they go back to 0.
    const CounterCase cases[] = {{WARNING_SEV, 4}, {ERROR_SEV, 0}};
    for (const CounterCase& c : cases) {
        // Made before the counters are set, so its own counting does not disturb the numbers
        // expected below.
        message_sy(false, NOT_SHOWN, INTERNAL_ERROR_SEV, env, -1, "kept");
        env->numconsidered = env->numgenerated = 4;
        notice_sy(-2, "goes"); // 5 and 5, then its release lowers them to 4
        env->rootgroup->discard(c.severity);
        EXPECT_EQ(env->numconsidered, c.counters) << c.severity;
        EXPECT_EQ(env->numgenerated, c.counters) << c.severity;
        deleterept_sy(env->rootgroup);
    }
}

// ---- Codes and flags

TEST_F(GroupsTest, ReptcodeTurnsReportsIntoCodes) {
    rept* nomem = makeerror_sy(-1, "short");
    // Both flags are set to show which one wins: the code is the out-of-memory one, -2, not
    // USER_ABORT.
    nomem->setflags(OUT_OF_MEMORY_FLAG | ABORTED_FLAG);
    struct CodeCase {
        const rept* report;
        int32_t code;
    };
    // No report gives 0 and so do warnings and notices, errors give -1, and noaction_sy has the
    // positive code 1.
    const CodeCase cases[] = {
        {nullptr, 0},        {noaction_sy, 1},         {outofmem_sy, -2},
        {nomem, -2},         {aborted_sy, USER_ABORT}, {genfailure_sy, -1},
        {intfailure_sy, -1}, {genwarning_sy, 0},       {gennotice_sy, 0},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(reptcode_sy(c.report), c.code) << (c.report ? c.report->text : "NULL");
}

TEST_F(GroupsTest, HasflagsAsksFlagsOrTheInconsistentFindingsNumbers) {
    struct FlagCase {
        int32_t number;
        int32_t flags;
        int32_t mask;
        bool has;
    };
    // Inconsistent findings are recognised by report number, with no flag set: -2378, -2078 and
    // -3315 qualify, -3304 does not. The other masks look at the flags, and where a mask combines
    // several conditions one match is enough.
    const FlagCase cases[] = {
        {-2378, 0, INCONSISTENT_FINDINGS_MASK, true},
        {-2078, 0, INCONSISTENT_FINDINGS_MASK, true},
        {-3315, 0, INCONSISTENT_FINDINGS_MASK, true},
        {-3304, 0, INCONSISTENT_FINDINGS_MASK, false},
        {-2378, 0, OUT_OF_MEMORY_FLAG, false},
        {-1, OUT_OF_MEMORY_FLAG, OUT_OF_MEMORY_FLAG, true},
        {-1, OUT_OF_MEMORY_FLAG, ABORTED_FLAG, false},
        {-1, ABORTED_FLAG, ABORTED_FLAG | INCONSISTENT_FINDINGS_MASK, true},
        {-1, ABORTED_FLAG | OUT_OF_MEMORY_FLAG, INCONSISTENT_FINDINGS_MASK, false},
    };
    for (const FlagCase& c : cases) {
        rept* report = makeerror_sy(c.number, "flagged");
        EXPECT_EQ(report->setflags(c.flags), c.flags);
        EXPECT_EQ(rept::hasflags(report, c.mask), c.has) << c.number << " mask " << c.mask;
    }
    // A null report has none of the conditions, so callers may ask without checking first.
    EXPECT_FALSE(
        rept::hasflags(nullptr, OUT_OF_MEMORY_FLAG | ABORTED_FLAG | INCONSISTENT_FINDINGS_MASK));
}

// ---- The main loop's flush

TEST_F(GroupsTest, FlushShowsFourPendingErrorsThenSaysThereAreMore) {
    struct FlushCase {
        std::vector<int32_t> fixstates; // one pending-looking error each, numbers -1, -2, ...
        std::vector<int32_t> shown;
    };
    // After four boxes a fifth pending error brings the closing message -2202 instead of its own
    // box, and a sixth adds nothing. In the last row -1 and -6 do not count as pending, so exactly
    // four are shown and no closing message follows.
    const FlushCase cases[] = {
        {{4, 4, 4, 4, 4, 4}, {-1, -2, -3, -4, -2202}},
        {{4, 4, 4, 4, 4}, {-1, -2, -3, -4, -2202}},
        {{4, 4, 4, 4}, {-1, -2, -3, -4}},
        {{4, 4, 4, 4, WAS_FIXED, NOT_NEEDED_FIX}, {-1, -2, -3, -4}}, // nothing further to show
        {{WAS_FIXED, 2, 3, 5, 4, 0}, {-2, -3, -4, -5}},
    };
    for (const FlushCase& c : cases) {
        // Interaction is off while the errors are made, so none is shown early; ShowMessages turns
        // it on again just before the flush.
        env->HasUserInteraction = 0;
        int32_t number = 0;
        for (int32_t fixstate : c.fixstates)
            makeerror_sy(--number, "pending")->fixstate = fixstate;
        ShowMessages(true);
        display.Reset();
        flushmessages_sy(env);
        EXPECT_EQ(boxnumbers(), c.shown) << c.fixstates.size() << " errors";
        EXPECT_EQ(env->rootgroup->nummembers, 0);
    }
}

TEST_F(GroupsTest, FlushSkipsWhatWasShownOrIsNotAnError) {
    env->HasUserInteraction = 0;
    showwarning_sy(-1, "warning");
    // Display states are set by hand to place the limit: a report that got as far as WARNING_SOUND
    // counts as shown, while one merely PRINTED still gets its box. The warning is left out for
    // its severity.
    noteerror_sy(-2, "sounded")->displayed = WARNING_SOUND;
    makeerror_sy(-3, "printed only")->displayed = PRINTED;
    ShowMessages(true);
    flushmessages_sy(env);
    EXPECT_EQ(boxnumbers(), std::vector<int32_t>{-3});
}

TEST_F(GroupsTest, FlushStopsWhenTheUserAborts) {
    env->HasUserInteraction = 0;
    for (int i = 1; i <= 3; ++i)
        makeerror_sy(-i, "pending");
    ShowMessages(false); // text mode: each box asks "Abort?"
    // The first answer goes on to the second error, the second one stops the flush before the
    // third.
    ScriptKeys("ny");
    flushmessages_sy(env);
    EXPECT_EQ(CallsOf(Kind::MessageBox).size(), 0u);
    EXPECT_NE(display.messages.find("**1**"), std::string::npos);
    EXPECT_NE(display.messages.find("**2**"), std::string::npos);
    EXPECT_EQ(display.messages.find("**3**"), std::string::npos);
    // The user's abort ends the flush but does not outlast it: the state is back at 0 for the next
    // loop.
    EXPECT_EQ(abortstate_ut, 0);
}

TEST_F(GroupsTest, FlushKeepsOnlyInternalErrorsAndResetsTheState) {
    ExpectInternalErrors(1);
    makeerror_sy(-1, "error");
    showwarning_sy(-2, "warning");
    ScriptAnswers({Answer::Proceed});
    internalerror_sy(-3, "internal");
    notice_sy(-4, "notice");
    // Given a nonzero value beforehand, so that the reset by the flush can be seen.
    abortstate_ut = -2;
    flushmessages_sy(env);
    ASSERT_EQ(env->rootgroup->nummembers, 1);
    EXPECT_EQ(env->rootgroup->members[0]->number, -3);
    EXPECT_EQ(env->rootgroup->severity, INTERNAL_ERROR_SEV);
    EXPECT_EQ(env->numconsidered, 0);
    EXPECT_EQ(env->numgenerated, 0);
    EXPECT_EQ(abortstate_ut, 0);

    // With the internal error gone, nothing left in the root outranks an ordinary error, so this
    // second flush empties it and its severity returns to XXX_SEV.
    deleterept_sy(env->rootgroup);
    makeerror_sy(-5, "error");
    flushmessages_sy(env);
    EXPECT_EQ(env->rootgroup->nummembers, 0);
    EXPECT_EQ(env->rootgroup->severity, XXX_SEV);
}

TEST_F(GroupsTest, FlushTellsHowManyRequestsWereRefused) {
    env->maxmessages = 4; // notices stop at 2 considered
    // The third notice exceeds the limit: three are generated and two considered, the figures the
    // message quotes.
    for (int i = 0; i < 3; ++i)
        notice_sy(-1, "notice");
    ShowMessages(true);
    flushmessages_sy(env);
    ASSERT_EQ(boxnumbers(), std::vector<int32_t>{-2457});
    EXPECT_EQ(display.calls[0].text,
              "There were 3 messages (errors, warnings or notices) generated internally, but to "
              "save time only 2 were considered for display");
    EXPECT_EQ(display.calls[0].severity, WARNING_SEV);

    display.Reset();
    // The first flush reset the counters, so one more notice is again within the limit and no
    // message about refused requests appears.
    notice_sy(-1, "notice");
    flushmessages_sy(env);
    EXPECT_TRUE(boxnumbers().empty());
}

} // namespace
