// Reports made through both parser kinds: the reading context in its four forms, added
// once; the worst report; limited notices; rewriting; the user's abort; and the standard
// reports handed back past the message caps, which must come back untouched.

#include <gtest/gtest.h>

#include <string>

#include "Basic/Parser.h"
#include "Face/Display.h"
#include "support/ParserReading.h"

namespace {

// Makes reports through a parser and compares their finished text, which is put together as
// message, then reading context, then line and file. The tests write `what`, `objname` and
// `fieldname` straight into the parser and move it to a known place, so a report's position
// follows from what was read before. The abort state, the message limit in `env` and the standard
// reports are shared with the code under test, and some tests change them.
class ParserReports : public ParserKindTest {
  protected:
    // The file part a report positioned in the source gets.
    std::string OfFile(parser& p) { return std::string(" of file '") + p.srcname() + "'"; }
};

INSTANTIATE_TEST_SUITE_P(Kinds, ParserReports, ::testing::Values(ParserKind::Mem, ParserKind::File),
                         ParserKindName);

// The memparser is built directly, without a source name, so its position adds a line but no file
// part. The second report has no position either, and with no context set its text stays as it
// was.
TEST_F(ParserReports, NoContextAndNoNameGiveJustTheText) {
    memparser p(&control, "x y");
    rept* err = parsererr_sy(&p, -4000, "illegal punctuation %s", "'?'");
    EXPECT_STREQ(err->text, "illegal punctuation '?', on line 1");
    rept* made = makeerror_sy(-4001, "plain");
    p.addcontext(made);
    EXPECT_STREQ(made->text, "plain");  // no position, no name: nothing to add
}

TEST_P(ParserReports, ContextFormsWithLineAndFile) {
    parser& p = Open("1\n2\n3\n4\n5\n6\nbad line seven\n8", control, "net.txt");
    p.skippast("bad");
    ASSERT_EQ(p.linenum(-1, nullptr), 7);
    // Null pointers pick the form: a name needs `what`, and a field needs both. For "net" with a
    // field but no name the field is dropped; without `what` nothing is added, although name and
    // field are set.
    struct Case {
        const char *what, *objname, *fieldname;
        std::string context;
    } cases[] = {
        {"node", "A", "states", ", while reading field `states` of node 'A'"},
        {"node", "A", nullptr, ", while reading node 'A'"},
        {"net", nullptr, "states", ", while reading a net"},
        {nullptr, "A", "states", ""},
    };
    for (const Case& c : cases) {
        p.what = c.what;
        p.objname = c.objname;
        p.fieldname = c.fieldname;
        rept* err = parsererr_sy(&p, -4000, "no good");
        EXPECT_EQ(std::string(err->text), "no good" + c.context + ", on line 7" + OfFile(p));
        EXPECT_EQ(err->severity, ERROR_SEV);
        EXPECT_EQ(err->posn, p.getposn());
    }
    // Without a position the file is named on its own.
    p.what = "net";
    // The loop's last round left "A" and "states" here; with them set the context would name both
    // instead of `a net`.
    p.objname = p.fieldname = nullptr;
    rept* unplaced = makeerror_sy(-4002, "unplaced");
    p.addcontext(unplaced);
    EXPECT_EQ(std::string(unplaced->text),
              std::string("unplaced, while reading a net, in file '") + p.srcname() + "'");
}

TEST_P(ParserReports, ContextIsAddedOnceAndAgainAfterARewrite) {
    parser& p = Open("a\nb", control);
    p.what = "node";
    p.objname = "B";
    rept* err = parsererrat_sy(&p, 2, -4003, "first");
    const std::string once = "first, while reading node 'B', on line 2" + OfFile(p);
    EXPECT_EQ(std::string(err->text), once);
    p.addcontext(err);
    EXPECT_EQ(parserlasterr_sy(&p), err);
    EXPECT_EQ(std::string(err->text), once);  // never twice

    ShowMessages(true);
    rept* shown = parserwarn_sy(&p, -4004, "warned");
    EXPECT_EQ(shown->displayed, DIALOG_BOX);
    ASSERT_EQ(CallsOf(DisplayKind_fc::MessageBox).size(), 1u);
    EXPECT_NE(CallsOf(DisplayKind_fc::MessageBox)[0].text.find("Warned, while reading node 'B'"),
              std::string::npos);
    // The old text is an argument of the new one, so it has to be formatted before it is given up.
    // The context is then added anew, which is why the result holds it twice: inside the old text
    // and at the end.
    parserrewrite_sy(&p, shown, "list's first element %s", shown->text);
    EXPECT_EQ(shown->displayed, DIALOG_BOX);  // shown anew with the new text
    EXPECT_EQ(std::string(shown->text),
              "list's first element warned, while reading node 'B', on line 1" + OfFile(p) +
                  ", while reading node 'B', on line 1" + OfFile(p));
}

TEST_P(ParserReports, NoticesAreShownPrintedAndErrorsInABox) {
    ShowMessages(true);
    parser& p = Open("x", control);
    parsernotice_sy(&p, -4005, "note");
    EXPECT_TRUE(CallsOf(DisplayKind_fc::MessageBox).empty());
    parsererr_sy(&p, -4006, "error");
    EXPECT_EQ(CallsOf(DisplayKind_fc::MessageBox).size(), 1u);
}

TEST_P(ParserReports, WorstReport) {
    parser& p = Open("abc", control);
    EXPECT_EQ(p.worst, nullptr);
    rept* warning = parserwarn_sy(&p, -4007, "w");
    EXPECT_EQ(p.worst, warning);
    rept* error = parsererr_sy(&p, -4008, "e");
    EXPECT_EQ(p.worst, error);
    parserwarn_sy(&p, -4009, "later warning");
    parsernotice_sy(&p, -4010, "later notice");
    EXPECT_EQ(p.worst, error);

    parser& q = Open("abc", control);
    q.advancechar();
    rept* unplaced = makeerror_sy(-4011, "unplaced");
    q.keepworst(unplaced);
    EXPECT_EQ(q.worst, unplaced);
    EXPECT_EQ(unplaced->posn, 1);  // a worst report without a position gets the current one
    q.keepworst(message_sy(false, NOT_SHOWN, WARNING_SEV, env, -4012, "later"));
    EXPECT_EQ(q.worst, unplaced);  // a warning after an error keeps the error
}

TEST_P(ParserReports, LimitedNotices) {
    parser& p = Open("abc", control);
    rept* made[4];
    // The four calls share field and number and so one count: the second still has its plain text,
    // the third announces that there are more, and the fourth is null. A caller must be ready for
    // a null report.
    for (rept*& r : made) r = parsernoticelimited_sy(&p, "states", -4012, "odd state %s", "s");
    ASSERT_NE(made[0], nullptr);
    ASSERT_NE(made[2], nullptr);
    EXPECT_EQ(std::string(made[1]->text), "odd state s, on line 1" + OfFile(p));
    EXPECT_EQ(std::string(made[2]->text),
              "More notices of the form: odd state s, on line 1" + OfFile(p));
    EXPECT_EQ(made[3], nullptr);
    EXPECT_STREQ(made[0]->fieldname, "states");
    EXPECT_EQ(made[0]->severity, NOTICE_SEV);
    // Another field, or another number, is counted on its own.
    EXPECT_NE(parsernoticelimited_sy(&p, "levels", -4012, "odd"), nullptr);
    EXPECT_NE(parsernoticelimited_sy(&p, nullptr, -4012, "odd"), nullptr);
    EXPECT_NE(parsernoticelimited_sy(&p, "states", -4013, "odd"), nullptr);
}

TEST_P(ParserReports, UserAbortIsThrownAtTheNextReport) {
    parser& p = Open("abc", control);
    // Set by hand in place of a real abort. The report call then throws the shared aborted_sy, not
    // a report numbered -4014, so the handler compares pointers.
    abortstate_ut = USER_ABORT;
    try {
        parsererr_sy(&p, -4014, "after the abort");
        ADD_FAILURE() << "nothing thrown";
    } catch (rept* err) {
        EXPECT_EQ(err, aborted_sy);
        EXPECT_STREQ(err->text, "Action aborted by user");
    }
    abortstate_ut = 0;
}

TEST_P(ParserReports, StandardReportsPastTheCapsComeBackUntouched) {
    parser& p = Open("abc", control);
    // Gives the report functions a context and a position of 1 to add. Written into a standard
    // report, they would show up below as a posn of 1 or as text about a net.
    p.what = "net";
    p.advancechar();
    env->maxmessages = 0;  // every report is past its cap
    rept* err = parsererr_sy(&p, -4015, "too many");
    EXPECT_EQ(err, genfailure_sy);
    rept* notice = parsernoticelimited_sy(&p, "field", -4016, "too many");
    EXPECT_EQ(notice, gennotice_sy);
    rept* rewritten = parserrewrite_sy(&p, genfailure_sy, "new text");
    EXPECT_EQ(rewritten, genfailure_sy);
    for (rept* standard : {genfailure_sy, gennotice_sy}) {
        EXPECT_EQ(standard->posn, -1);
        EXPECT_EQ(standard->fieldname, nullptr);
        EXPECT_EQ(standard->displayed, NOT_SHOWN);
    }
    EXPECT_STREQ(genfailure_sy->text, "General failure");
    EXPECT_STREQ(gennotice_sy->text, "Just some unspecified notice");
    EXPECT_EQ(p.worst, genfailure_sy);  // still tells the reader the text had an error
}

TEST_P(ParserReports, ReportsOfCommentsCarryTheirLine) {
    parser& p = Open("a\nb /* never closed\n", control);
    p.what = "net";
    p.objname = "N";
    EXPECT_EQ(p.nextchar(), 'a');
    EXPECT_EQ(p.nextchar(), 'b');
    EXPECT_TRUE(p.atend());
    ASSERT_EQ(ReportNumbers(), std::vector<int32_t>{ByKind(-4091, -4093)});
    EXPECT_EQ(std::string(Reports()[0]->text),
              "unterminated comment, starting with '/*', while reading net 'N', on line 2" + OfFile(p));
}

}  // namespace
