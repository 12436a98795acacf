// The pending parse error: the first error of a read wins, each code reports as its own
// numbered message with the line of the error and the caller's context, and only once; the
// unknown-name warning and its "while" context.
#include "Basic/ParseErr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Words.h"
#include "support/StringChannel.h"

namespace {

// Adds a cleared parse error to the string channel fixture and a look at the reports in env's root
// group, where the tests count messages and compare the newest one.
class ParseErrTest : public StringChannelFixture {
  protected:
    void SetUp() override {
        StringChannelFixture::SetUp();
        // The pending error is global and the first one wins, so one left by an earlier test would
        // hide the error this test records.
        clearparseerr_sy();
    }
    void TearDown() override {
        // The mode is a global too; left on, it would make later tests report at the moment of
        // recording.
        immediateparseerr_sy = false;
        StringChannelFixture::TearDown();
    }

    int32_t NumReports() const { return env->rootgroup->nummembers; }
    const rept* LastReport() const {
        // An empty group gives null, so tests can check for that before reading a number or text.
        // The report stays with the group and is not freed by the caller.
        int32_t n = env->rootgroup->nummembers;
        return n ? env->rootgroup->members[n - 1] : nullptr;
    }
};

// Reads everything significant, so that the channel records what it finds.
void ReadToEnd() {
    // The body is empty because reading is the whole point: the call advances the channel and
    // returns -1 at the end of input.
    while (nextchar_sy() != -1) {
    }
}

TEST_F(ParseErrTest, TheFirstErrorKeepsItsCodePositionAndText) {
    Read("line one\nline two\n");
    int64_t first = 3, second = 12;
    EXPECT_EQ(setparseerrtext_sy(PE_ILLEGAL_NUMBER, "12abc", &first), PE_ILLEGAL_NUMBER);
    // A setter returns the code now in force, not the one it was given, so both later calls get
    // the first code back.
    EXPECT_EQ(setparseerrchar_sy(PE_MISSING_STRUCTURE, '{', &second), PE_ILLEGAL_NUMBER);
    EXPECT_EQ(setparseerrcount_sy(PE_TOO_FEW_ELEMENTS, 1, 2), PE_ILLEGAL_NUMBER);
    EXPECT_EQ(abortstate_ut, PE_ILLEGAL_NUMBER);
    EXPECT_EQ(parseerrposn_sy(), 3);
    EXPECT_STREQ(recordedparseerr_sy().text, "12abc");
    // The losing call had brought '{' along; its details must not mix with those of the error that
    // won.
    EXPECT_EQ(recordedparseerr_sy().character, '\0');

    EXPECT_EQ(reportparseerr_sy(""), PE_ILLEGAL_NUMBER - 4000);
    ASSERT_NE(LastReport(), nullptr);
    EXPECT_EQ(LastReport()->number, -1068);
    EXPECT_STREQ(LastReport()->text, "illegal number '12abc', line 1");
}

TEST_F(ParseErrTest, WithoutAPositionTheChannelPositionIsTaken) {
    Read("a\nbc d");
    char word[8];
    parseword_sy(word, 7);
    parseword_sy(word, 7); // "bc" and the space after it
    setparseerr_sy(PE_MISSING_COMMA, nullptr);
    EXPECT_EQ(parseerrposn_sy(), 5);
    reportparseerr_sy("");
    EXPECT_STREQ(LastReport()->text, "missing comma, line 2");
}

// Cut, the word shows that it is: its first 40 characters would quote another number.
TEST_F(ParseErrTest, AWordLongerThanTheTextFieldIsCutVisibly) {
    Read("");
    // Tries the exact limit, one more and clearly more. With a limit of 40, 40 sevens stay whole,
    // while 41 become 37 sevens and "...", again 40 characters.
    for (const size_t length : {size_t{PARSE_ERR_TEXT_LEN}, size_t{PARSE_ERR_TEXT_LEN} + 1, size_t{60}}) {
        const std::string word(length, '7');
        setparseerrtext_sy(PE_ILLEGAL_NUMBER, word.c_str());
        const std::string want =
            length <= PARSE_ERR_TEXT_LEN ? word : word.substr(0, PARSE_ERR_TEXT_LEN - 3) + "...";
        EXPECT_EQ(std::string(recordedparseerr_sy().text), want) << length;
        // Without this the first word would stay recorded and the longer ones would be ignored.
        clearparseerr_sy();
    }
}

// One row: the code and the values recorded with it, then the message number and text that the
// report must have. Values a message does not use are 0 or empty.
struct ReportCase {
    int32_t code;
    int32_t number;
    int32_t limit;
    char character;
    const char* text;
    int32_t message;
    const char* want;
};

TEST_F(ParseErrTest, EachCodeReportsAsItsRowOnceWithLineAndContext) {
    // The number in the row for -186 counts from zero, so 1 reads as "second number". The last
    // row, -5, has no message of its own and falls back to the general one, which prints the code.
    const ReportCase cases[] = {
        {-200, 0, 0, 0, "};", -1055,
         "missing character (one of '};').  It was expected somewhere on or after line 3 in "
         "node 'A'"},
        {-199, 0, 0, 0, "", -1056,
         "unterminated comment, starting with '/*', on line 3 in node 'A'"},
        {-198, 0, 0, 0, "", -1057,
         "unterminated comment, starting with '/#', on line 3 in node 'A'"},
        {-197, 0, 0, 0, "", -1058, "unterminated quote (\") in node 'A', line 3"},
        {-196, 0, 0, '{', "", -1059,
         "unterminated structure starting with '{' in node 'A', starting on line 3"},
        {-195, 0, 0, '(', "", -1060,
         "missing structure in node 'A', should start with '(' on line 3"},
        {-194, 0, 0, ';', "", -1067, "illegal punctuation ';' in node 'A', line 3"},
        {-193, 0, 0, 0, "", -1061, "missing open parenthesis in node 'A', line 3"},
        {-192, 0, 0, 0, "", -1062, "missing close parenthesis in node 'A', starting line 3"},
        {-191, 3, 2, 0, "", -1063,
         "list has too many elements (has 3, but 2 maximum) in node 'A', line 3"},
        {-190, 1, 2, 0, "", -1064,
         "list has too few elements (has 1, should have 2) in node 'A', line 3"},
        {-189, 0, 0, 0, "", -1065, "missing comma in node 'A', line 3"},
        {-188, 0, 0, 0, "", -1066, "list should not contain empty string in node 'A', line 3"},
        {-187, 0, 0, 0, "12abc", -1068, "illegal number '12abc' in node 'A', line 3"},
        {-186, 1, 0, 0, "abc", -1069,
         "'abc' is not a legal number (second number in node 'A'), line 3"},
        {-185, 40000, 32767, 0, "", -1070,
         "number 40000 too large (must be less than 32767) in node 'A', line 3"},
        {-184, 0, 0, 0, "true", -1071,
         "illegal value 'true' in node 'A' (should be TRUE or FALSE), line 3"},
        {-183, 0, 0, 0, "B", -1072, "undefined node 'B' in node 'A', line 3"},
        {-5, 0, 0, 0, "", -1073, "parsing error -5 in node 'A', line 3"},
    };
    Read("one\r\ntwo\rthree\nfour");
    const int64_t onthree = 11;
    for (const ReportCase& c : cases) {
        clearparseerr_sy();
        // The values are filled in directly because setparseerr_sy takes just the code and the
        // position. This has to come after the clearing, which would wipe them, and before the
        // recording.
        parseerrpending_sy = parseerrvals_sy{c.number, c.limit, c.character, {}};
        std::strcpy(parseerrpending_sy.text, c.text);
        setparseerr_sy(c.code, &onthree);
        int32_t before = NumReports();
        // Reporting moves the code down by 4000, so -200 becomes -4200. This shifted code marks
        // the error as already reported.
        EXPECT_EQ(reportparseerr_sy(" in node 'A'"), c.code - 4000) << c.code;
        ASSERT_EQ(NumReports(), before + 1) << c.code;
        EXPECT_EQ(LastReport()->number, c.message) << c.code;
        EXPECT_EQ(LastReport()->severity, ERROR_SEV) << c.code;
        EXPECT_STREQ(LastReport()->text, c.want) << c.code;

        // Reported: neither a second report nor a later error changes it.
        EXPECT_EQ(reportparseerr_sy(" again"), c.code - 4000) << c.code;
        // The new code is dropped, and the caller gets the shifted code of the error already
        // reported.
        EXPECT_EQ(setparseerr_sy(PE_MISSING_COMMA, nullptr), c.code - 4000) << c.code;
        EXPECT_EQ(reportparseerr_sy(""), c.code - 4000) << c.code;
        EXPECT_EQ(NumReports(), before + 1) << c.code;
    }
}

TEST_F(ParseErrTest, NothingToReportLeavesTheStatus) {
    Read("");
    EXPECT_EQ(reportparseerr_sy(""), 0);
    // An abort by the user is no parse error: recording does not replace it and reporting makes no
    // message of it. The positive 3 below is left alone in the same way.
    abortstate_ut = USER_ABORT;
    EXPECT_EQ(setparseerr_sy(PE_MISSING_COMMA, nullptr), USER_ABORT);
    EXPECT_EQ(reportparseerr_sy(""), USER_ABORT);
    abortstate_ut = 3;
    EXPECT_EQ(reportparseerr_sy(""), 3);
    EXPECT_EQ(NumReports(), 0);
}

TEST_F(ParseErrTest, ImmediateModeReportsOnRecording) {
    Read("a\nb");
    immediateparseerr_sy = true;
    int64_t posn = 2;
    EXPECT_EQ(setparseerrtext_sy(PE_ILLEGAL_NUMBER, "zz", &posn), PE_ILLEGAL_NUMBER - 4000);
    ASSERT_EQ(NumReports(), 1);
    EXPECT_STREQ(LastReport()->text, "illegal number 'zz', line 2");
}

TEST_F(ParseErrTest, RevisingChangesOnlyAnUnreportedError) {
    Read("");
    setparseerrcount_sy(PE_TOO_MANY_ELEMENTS, 3, 2);
    // While the error is still pending its count may be corrected, here from 3 to 7, as when the
    // rest of a list has been counted.
    reviseparseerr_sy(PE_TOO_MANY_ELEMENTS, 7, 2);
    EXPECT_EQ(recordedparseerr_sy().number, 7);
    reportparseerr_sy("");
    // Once reported, a revision has no effect, even with another code: the status stays at the
    // shifted code of the first error.
    reviseparseerr_sy(PE_NOT_LEGAL_NUMBER, 0, 0);
    EXPECT_EQ(abortstate_ut, PE_TOO_MANY_ELEMENTS - 4000);
}

TEST_F(ParseErrTest, UnterminatedCommentsReportTheirOpeningLine) {
    struct Case {
        const char* text;
        int32_t code;
        int32_t message;
        const char* want;
    };
    const Case cases[] = {
        {"x\r\ny /* never\nclosed\n", PE_UNTERMINATED_COMMENT, -1056,
         "unterminated comment, starting with '/*', on line 2"},
        {"a\n\nb /# outer /# inner #/\n \"#/\" /* #/ */\n", PE_UNTERMINATED_NEST_COMMENT, -1057,
         "unterminated comment, starting with '/#', on line 3"},
    };
    for (const Case& c : cases) {
        Read(c.text);
        ReadToEnd();
        EXPECT_EQ(abortstate_ut, c.code) << c.text;
        ReadToEnd(); // the end of input again records nothing new
        EXPECT_EQ(abortstate_ut, c.code) << c.text;
        reportparseerr_sy("");
        ASSERT_NE(LastReport(), nullptr);
        EXPECT_EQ(LastReport()->number, c.message);
        EXPECT_STREQ(LastReport()->text, c.want);
    }
}

TEST_F(ParseErrTest, UnknownFieldsWarnAndSkipTheirStatement) {
    struct Case {
        const char* name;
        bool isobject;
        const char* kind;
        int32_t message;
        const char* want;
    };
    // The kind decides the wording: with "node" the name counts as a node's name, while null makes
    // it a file type, as in "A file". An empty field name is shown as <empty>, so the message does
    // not quote nothing.
    const Case cases[] = {
        {"foo", true, "node", -1033, "unknown object 'foo' in node 'A', line 2"},
        {"foo", true, nullptr, -1002, "unknown object 'foo' in A file, line 2"},
        {"foo", false, "node", -1005, "unknown data field 'foo' in node 'A', line 2"},
        {"", false, "node", -1005, "unknown data field '<empty>' in node 'A', line 2"},
    };
    for (const Case& c : cases) {
        // The semicolons inside the parentheses and braces belong to the skipped statement; the
        // one after the 4 ends it.
        Read("bar\nfoo = (1; 2) {3;} 4; next");
        char word[8];
        parseword_sy(word, 7);
        parseword_sy(word, 7);
        unknownfield_sy(c.name, c.isobject, c.kind, "A");
        ASSERT_NE(LastReport(), nullptr);
        EXPECT_EQ(LastReport()->number, c.message);
        EXPECT_EQ(LastReport()->severity, WARNING_SEV);
        EXPECT_STREQ(LastReport()->text, c.want);
        // Skipping stops in front of the closing semicolon, which the caller still has to read;
        // after it, "next" follows untouched.
        EXPECT_EQ(nextchar_sy(), ';');
        EXPECT_EQ(parseword_sy(word, 7), 4);
        EXPECT_STREQ(word, "next");
    }
}

TEST_F(ParseErrTest, UnknownFieldsReadTheErrorContextAsAWhileClause) {
    ShowMessages(false);
    // An array rather than a literal, so that the text may be altered in place while the message
    // is made.
    char context[] = "error reading file 'a.dne':  ";
    env->mesgcontext = context;
    Read("foo;");
    char word[8];
    parseword_sy(word, 7);
    unknownfield_sy("foo", false, "net", "N");
    // The shown message turns "error reading" into "While reading", since a warning about an
    // unknown name is not an error in reading.
    EXPECT_NE(display.messages.find("While reading file 'a.dne':  Unknown data field 'foo' in net "
                                    "'N', line 1"),
              std::string::npos)
        << display.messages;
    // Both the pointer and the characters must be as before, because the context goes on serving
    // later messages of the same read.
    EXPECT_EQ(env->mesgcontext, context);
    EXPECT_STREQ(context, "error reading file 'a.dne':  ");

    // Other contexts are left as they are.
    char other[] = "reading: ";
    env->mesgcontext = other;
    Read("bar;");
    parseword_sy(word, 7);
    unknownfield_sy("bar", false, "net", "N");
    // Without the leading "error" the context gets no "while"; it just starts with a capital
    // letter in the shown message.
    EXPECT_NE(display.messages.find("**1005** Reading: Unknown data field 'bar'"),
              std::string::npos)
        << display.messages;
    EXPECT_EQ(env->mesgcontext, other);
    // The contexts are local arrays, so env must not keep pointing at one after the test returns.
    env->mesgcontext = nullptr;
}

} // namespace
