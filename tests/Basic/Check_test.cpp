/*
 * Verifies the checks that test a field or name, describe what is wrong and optionally repair it.
 * A check takes its context, meaning the field names, the kind and name of the object and whether
 * to repair, from globals that a checkscope_sy sets and later restores; the fixture keeps one such
 * scope open around each of its tests. Field checks return a report, or NULL when the value is
 * legal, and the tests compare its text, its fix state and the field afterwards. Name checks
 * instead return bits for the problems found and write one message into the caller's buffer.
 */
#include "Basic/Check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "support/EnvFixture.h"

namespace {

const char* const FIELDS[] = {"name", "numstates", "autoupdate", "center", "belief"};
// Each value is the index of its name in FIELDS, so the two lists must change together.
enum { NUMSTATES_FIELD = 1, AUTOUPDATE_FIELD = 2, CENTER_FIELD = 3, BELIEF_FIELD = 4 };

constexpr int32_t ERRNUM = -1437;

// Checks a node named "A" with the small field table, repair as the test sets it.
class CheckTest : public EnvFixture {
  protected:
    void SetRepair(bool repair) {
        // The old scope must close before the new one opens. make_unique alone would build the new
        // scope first, and the old one, destroyed afterwards by the assignment, would then restore
        // its saved context over the new settings.
        scope_.reset();
        scope_ = std::make_unique<checkscope_sy>(FIELDS, "node", "A", repair);
    }
    void SetUp() override {
        EnvFixture::SetUp();
        SetRepair(true);
    }
    void TearDown() override {
        // Closes the scope while the environment still exists, the reverse of the order in SetUp.
        scope_.reset();
        EnvFixture::TearDown();
    }
    // Counts top-level reports only; a report nested under another is not included.
    int32_t ReportsMade() const { return env->rootgroup->nummembers; }
    std::string InternalErrorText() const {
        auto calls = CallsOf(DisplayKind_fc::InternalError);
        // Gives the latest error, or an empty text when there was none, as back() on an empty
        // vector is undefined.
        return calls.empty() ? std::string() : calls.back().text;
    }

  private:
    std::unique_ptr<checkscope_sy> scope_;
};

// ---- Context ----

TEST(CheckContextTest, RepairIsOnAtStartAndScopesNestAndRestore) {
    EXPECT_TRUE(checkrepair_sy);
    {
        checkscope_sy net(FIELDS, "bnet", "Net1", false);
        {
            checkscope_sy node(nullptr, "node", "A", true);
            EXPECT_STREQ(checkkind_sy, "node");
            EXPECT_TRUE(checkrepair_sy);
        }
        // Closing the inner scope brings back the outer one's values, including the field table
        // that the inner scope had set to NULL.
        EXPECT_EQ(checkfields_sy, FIELDS);
        EXPECT_STREQ(checkkind_sy, "bnet");
        EXPECT_STREQ(checkobject_sy, "Net1");
        EXPECT_FALSE(checkrepair_sy);
    }
    EXPECT_EQ(checkfields_sy, nullptr);
    EXPECT_TRUE(checkrepair_sy);
}

// ---- Field checks ----

TEST_F(CheckTest, CheckIntMessagesByCase) {
    struct Case {
        int32_t min, max, value;
        // Both limits are legal values. When min equals max the message names the single value
        // wanted instead of speaking of a minimum or maximum.
        const char* text;  // NULL: legal
    } const cases[] = {
        {0, 0, 3, "`numstates` of node 'A' is 3, but it should be 0"},
        {1, 10, 0, "`numstates` of node 'A' is too small (= 0, but minimum is 1)"},
        {1, 10, 11, "`numstates` of node 'A' is too large (= 11, but maximum is 10)"},
        {-5, -5, -5, nullptr},
        {1, 10, 1, nullptr},
        {1, 10, 10, nullptr},
    };
    for (const Case& c : cases) {
        int32_t field = c.value;
        rept* report = checkint(&field, c.min, c.max, 4, ERRNUM, NUMSTATES_FIELD);
        if (!c.text) {
            EXPECT_EQ(report, nullptr) << c.value;
            EXPECT_EQ(field, c.value);
            continue;
        }
        ASSERT_NE(report, nullptr) << c.text;
        EXPECT_STREQ(report->text, c.text);
        EXPECT_EQ(report->number, ERRNUM);
        EXPECT_EQ(report->severity, ERROR_SEV);
        EXPECT_EQ(report->fixstate, WAS_PATCHED);
        // The fourth argument is stored as given: the first case ends with 4 although its range is
        // 0 to 0.
        EXPECT_EQ(field, 4);
    }
}

TEST_F(CheckTest, WithoutRepairTheFieldStaysAndTheReportRemains) {
    SetRepair(false);
    int32_t field = 12;
    rept* report = checkint(&field, 1, 10, 4, ERRNUM, NUMSTATES_FIELD);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(field, 12);
    // The fix state follows the repair setting, so a report about an untouched field says that the
    // problem remains.
    EXPECT_EQ(report->fixstate, STILL_REMAINS);
}

TEST_F(CheckTest, CallersFormatReplacesTheStandardMessage) {
    int32_t field = 12;
    // Only the wording changes: the error number, the repair and the fix state are the same as
    // with the standard message.
    rept* report = checkint(&field, 1, 10, 4, ERRNUM, NUMSTATES_FIELD, "node %s has %d states",
                            "A", 12);
    ASSERT_NE(report, nullptr);
    EXPECT_STREQ(report->text, "node A has 12 states");
    EXPECT_EQ(report->number, ERRNUM);
    EXPECT_EQ(report->fixstate, WAS_PATCHED);
    EXPECT_EQ(field, 4);
}

// Every ordered comparison with NaN is false, so a plain test against the two limits would let it
// pass as legal. The numbers used are exact in binary, which makes the printed texts and the
// equality test reliable.
TEST_F(CheckTest, CheckRealTreatsNanAsTooSmall) {
    struct Case {
        double min, max, value;
        const char* text;
    } const cases[] = {
        {0, 1, std::nan(""), "`belief` of node 'A' is too small (= nan, but minimum is 0)"},
        {0, 0.25, 0.5, "`belief` of node 'A' is too large (= 0.5, but maximum is 0.25)"},
        {0, 1, -0.125, "`belief` of node 'A' is too small (= -0.125, but minimum is 0)"},
        {1, 1, 2, "`belief` of node 'A' is 2, but it should be 1"},
        {0, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        double field = c.value;
        rept* report = checkreal(&field, c.min, c.max, 0.5, ERRNUM, BELIEF_FIELD);
        if (!c.text) {
            EXPECT_EQ(report, nullptr);
            continue;
        }
        ASSERT_NE(report, nullptr) << c.text;
        EXPECT_STREQ(report->text, c.text);
        EXPECT_EQ(field, 0.5);
    }
}

TEST_F(CheckTest, CheckEnumReadsAndRepairsOnlyItsSignedSize) {
    for (int size : {1, 2, 4}) {
        // The field sits between guard bytes that no size may touch.
        unsigned char bytes[8];
        std::memset(bytes, 0x5A, sizeof bytes);
        // A negative value shows that the field is read as signed: in one byte -3 is 0xFD, which
        // read as unsigned would be 253 and be reported as too large.
        int32_t wide = -3;
        std::memcpy(bytes + 2, &wide, static_cast<size_t>(size));  // little-endian low bytes
        rept* report = checkenum(bytes + 2, size, 0, 5, 2, ERRNUM, NUMSTATES_FIELD);
        ASSERT_NE(report, nullptr) << size;
        EXPECT_STREQ(report->text, "`numstates` of node 'A' is too small (= -3, but minimum is 0)")
            << size;
        // Starts from zero because only size bytes are copied in, and the rest must not disturb
        // the comparison with 2.
        int32_t stored = 0;
        std::memcpy(&stored, bytes + 2, static_cast<size_t>(size));
        EXPECT_EQ(stored, 2) << size;
        EXPECT_EQ(bytes[1], 0x5A);
        EXPECT_EQ(bytes[2 + size], 0x5A) << size;

        // The upper argument is a count, so 5 allows 0 to 4 and the message gives 4 as the
        // maximum. The check after it returns NULL because the repair has stored 2.
        int32_t five = 5;
        std::memcpy(bytes + 2, &five, static_cast<size_t>(size));
        report = checkenum(bytes + 2, size, 0, 5, 2, ERRNUM, NUMSTATES_FIELD);
        ASSERT_NE(report, nullptr) << size;
        EXPECT_STREQ(report->text, "`numstates` of node 'A' is too large (= 5, but maximum is 4)");
        EXPECT_EQ(checkenum(bytes + 2, size, 0, 5, 2, ERRNUM, NUMSTATES_FIELD), nullptr);
    }
}

TEST_F(CheckTest, CheckEnumOfAnotherSizeIsInternalError721) {
    ExpectInternalErrors(1);
    unsigned char bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // An unsupported size returns the shared intfailure_sy report and leaves the bytes alone,
    // since the width of the field is not known.
    EXPECT_EQ(checkenum(bytes, 3, 0, 5, 2, ERRNUM, NUMSTATES_FIELD), intfailure_sy);
    EXPECT_NE(InternalErrorText().find("Unsupported checkenum size 3"), std::string::npos);
    EXPECT_EQ(bytes[0], 9);
}

TEST_F(CheckTest, CheckBool) {
    // A byte is used because a C++ bool cannot validly hold 2.
    uint8_t flag = 2;
    rept* report = checkbool(&flag, 1, ERRNUM, AUTOUPDATE_FIELD);
    ASSERT_NE(report, nullptr);
    EXPECT_STREQ(report->text, "node 'A' has illegal `autoupdate` (= 2)");
    EXPECT_EQ(report->fixstate, WAS_PATCHED);
    EXPECT_EQ(flag, 1);
    for (uint8_t legal : {0, 1}) {
        flag = legal;
        EXPECT_EQ(checkbool(&flag, 1, ERRNUM, AUTOUPDATE_FIELD), nullptr);
        EXPECT_EQ(flag, legal);
    }
}

TEST_F(CheckTest, CheckCoordNestsTheYReportUnderTheXReport) {
    // Both components are wrong, in opposite directions: -4 is below 0 and 20000 is above 16383.
    coord centre{-4, 20000};
    const int32_t before = ReportsMade();
    rept* report = checkcoord(&centre, 0, 0, 16383, 16383, 10, 11, ERRNUM, CENTER_FIELD);
    ASSERT_NE(report, nullptr);
    EXPECT_STREQ(report->text,
                 "X component of `center` in node 'A' is too small (= -4, but minimum is 0)");
    ASSERT_EQ(report->nummembers, 1);
    rept* y = report->members[0];
    EXPECT_STREQ(y->text,
                 "Y component of `center` in node 'A' is too large (= 20000, but maximum is 16383)");
    EXPECT_EQ(y->group, report);
    // Two problems add only one top-level report, because the one for y hangs under the one for x.
    EXPECT_EQ(ReportsMade(), before + 1);
    EXPECT_EQ(env->rootgroup->members[before], report);
    EXPECT_EQ(report->fixstate, WAS_PATCHED);
    EXPECT_EQ(y->fixstate, WAS_PATCHED);
    EXPECT_EQ(centre.x, 10);
    EXPECT_EQ(centre.y, 11);
}

TEST_F(CheckTest, CheckCoordRepairsOnlyTheWrongComponent) {
    // x is legal, so the report for y has no parent and is returned itself.
    coord centre{5, 3};
    rept* report = checkcoord(&centre, 0, 0, 100, 0, 10, 0, ERRNUM, CENTER_FIELD);
    ASSERT_NE(report, nullptr);
    EXPECT_STREQ(report->text, "Y component of `center` in node 'A' is 3, but it should be 0");
    EXPECT_EQ(report->nummembers, 0);
    EXPECT_EQ(centre.x, 5);
    EXPECT_EQ(centre.y, 0);
}

TEST_F(CheckTest, CheckCoordStopsAfterXWhenTheUserAborted) {
    // The x component is still reported and repaired, but the abort state ends the check before y,
    // which keeps its -1.
    abortstate_ut = USER_ABORT;
    coord centre{-1, -1};
    rept* report = checkcoord(&centre, 0, 0, 100, 100, 0, 0, ERRNUM, CENTER_FIELD);
    // Reset before the assertions, as a failing ASSERT leaves the test at once and would carry the
    // abort state onwards.
    abortstate_ut = 0;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->nummembers, 0);
    EXPECT_EQ(centre.x, 0);
    EXPECT_EQ(centre.y, -1);
}

TEST_F(CheckTest, PastTheMessageCapTheSharedReportIsNeverChanged) {
    // With no messages allowed, a check returns a permanent report shared by all callers. The
    // field is still repaired, but the fix state stays as it was and no y report is nested, since
    // either would alter what others see.
    env->maxmessages = 0;
    int32_t field = 12;
    rept* report = checkint(&field, 1, 10, 4, ERRNUM, NUMSTATES_FIELD);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->IsPermanent());
    EXPECT_EQ(report->fixstate, STILL_REMAINS);
    EXPECT_EQ(field, 4);

    coord centre{-1, -1};
    EXPECT_EQ(checkcoord(&centre, 0, 0, 100, 100, 0, 0, ERRNUM, CENTER_FIELD), report);
    EXPECT_EQ(report->nummembers, 0);
    EXPECT_EQ(centre.x, 0);
    EXPECT_EQ(centre.y, 0);
}

TEST_F(CheckTest, UpsideDownRangesAreAssertions) {
    ExpectInternalErrors(3);
    int32_t field = 3;
    EXPECT_EQ(checkint(&field, 5, 1, 0, ERRNUM, NUMSTATES_FIELD), nullptr);
    EXPECT_NE(InternalErrorText().find("Check-"), std::string::npos);
    EXPECT_NE(InternalErrorText().find("(max >= min)"), std::string::npos);
    // The range is compared after the count is turned into a maximum: 5 - 1 = 4 lies below the
    // minimum of 5. As with the other reversed ranges, the result is NULL and the field keeps its
    // value.
    EXPECT_EQ(checkenum(&field, 4, 5, 5, 0, ERRNUM, NUMSTATES_FIELD), nullptr);
    EXPECT_NE(InternalErrorText().find("(num-1 >= min)"), std::string::npos);
    coord centre{1, 1};
    EXPECT_EQ(checkcoord(&centre, 0, 5, 10, 4, 0, 0, ERRNUM, CENTER_FIELD), nullptr);
    EXPECT_NE(InternalErrorText().find("(max.y >= min.y)"), std::string::npos);
    EXPECT_EQ(field, 3);
}

// ---- Name checks ----

struct NameCase {
    const char* what;
    std::string name;
    // Selects the problems to look for, with the same bits as the result: 0x01 missing, 0x02
    // undefined, 0x04 empty, 0x08 too long, 0x10 illegal character, 0x20 non-alphabetic start. A
    // problem whose bit is not set is passed over.
    int32_t flags;
    bool repair;
    int32_t bits;
    const char* message;
    // NULL when the name afterwards is not compared.
    const char* after;
};

TEST(CheckNameTest, ProblemsMessagesAndRepairs) {
    const std::string letters31 = "abcdefghijklmnopqrstuvwxyzabcde";
    // Without repair the first illegal character is described. With repair the scan goes on and
    // the last one is, quoted with the earlier ones already replaced: "a b\tc" is shown as
    // 'a_b\tc'. A bad first character becomes 'x', so " x" first turns into "_x" and then "xx",
    // yet keeps its message about the space. Too long a name is cut to 30 characters.
    const NameCase cases[] = {
        {"legal", "Node_1", 0x3F, true, 0, "", "Node_1"},
        {"31 letters", letters31, 0x08, true, 0x08,
         "'abcdefghijklmnopqrstuvwxyzabcde...' is too long (31 characters, maximum is 30)",
         "abcdefghijklmnopqrstuvwxyzabcd"},
        {"too long, not asked", letters31, 0x37, true, 0, "", letters31.c_str()},
        {"space then tab, repaired", "a b\tc", 0x10, true, 0x10, "'a_b\tc' contains a tab",
         "a_b_c"},
        {"space then tab, first only", "a b\tc", 0x10, false, 0x10, "'a b\tc' contains a space",
         "a b\tc"},
        {"illegal printable", "a#b", 0x10, false, 0x10,
         "'a#b' contains the illegal character '#'", "a#b"},
        {"return", "a\rb", 0x10, false, 0x10, "'a\rb' contains a 'return' character", "a\rb"},
        {"new-line", "a\nb", 0x10, false, 0x10, "'a\nb' contains a 'new-line' character", "a\nb"},
        {"control", "a\x01" "b", 0x10, false, 0x10,
         "'a\x01" "b' contains an illegal character (ascii code 1)", "a\x01" "b"},
        {"UTF-8 first byte", "caf\xC3\xA9", 0x10, false, 0x10,
         "'caf\xC3\xA9' contains an illegal character (ascii code 195)", "caf\xC3\xA9"},
        {"UTF-8, each byte repaired", "caf\xC3\xA9", 0x10, true, 0x10,
         "'caf_\xA9' contains an illegal character (ascii code 169)", "caf__"},
        {"digit start", "9lives", 0x30, true, 0x20,
         "'9lives' starts with non-alphabetic character '9'", "xlives"},
        {"underscore start, no other problem", "_x", 0x3F, false, 0x20,
         "'_x' starts with non-alphabetic character '_'", "_x"},
        {"space start keeps the space message", " x", 0x30, true, 0x30,
         "' x' contains a space", "xx"},
        {"long and illegal: the length message wins", "a b" + letters31, 0x18, false, 0x18,
         "'a babcdefghijklmnopqrstuvwxyzab...' is too long (34 characters, maximum is 30)",
         nullptr},
        {"empty", "", 0x3F, true, 0x04, "is empty (contains no characters)", ""},
        {"empty without flag 4 has no first character to fix", "", 0x20, true, 0, "", ""},
    };
    for (const NameCase& c : cases) {
        // checkname repairs in place, so it needs a writable copy, and the terminator has to be
        // added because the string's range leaves it out.
        std::vector<char> name(c.name.begin(), c.name.end());
        name.push_back('\0');
        char buffer[NAME_MSG_LEN_SY];
        // Filling the buffer first proves that a legal name gets an empty message written, not
        // that the buffer happened to start with a zero.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(checkname(name.data(), c.flags, buffer, c.repair), c.bits) << c.what;
        EXPECT_STREQ(buffer, c.message) << c.what;
        if (c.after) {
            EXPECT_STREQ(name.data(), c.after) << c.what;
        }
    }
}

TEST(CheckNameTest, MissingAndUndefinedNamesOnlyWhenAsked) {
    char buffer[NAME_MSG_LEN_SY];
    char* undef = static_cast<char*>(UNDEF_PTR);
    EXPECT_EQ(checkname(nullptr, 0x01, buffer, true), 0x01);
    EXPECT_STREQ(buffer, "is missing");
    // A NULL name that was not asked about gives no bits and an empty message, and the other
    // checks do not read it.
    EXPECT_EQ(checkname(nullptr, 0x3E, buffer, true), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(checkname(undef, 0x02, buffer, true), 0x02);
    EXPECT_STREQ(buffer, "is undefined");
    EXPECT_EQ(checkname(undef, 0x3D, buffer, true), 0);
    // NADDR counts as missing, like NULL, and not as undefined.
    EXPECT_EQ(checkname(static_cast<char*>(NADDR), 0x3F, buffer, true), 0x01);
}

// Owned name arrays, as the name checks' callers hold them.
class Names {
  public:
    explicit Names(std::vector<const char*> names) {
        for (const char* name : names) names_.push_back(name ? newstr_ut(name) : nullptr);
    }
    ~Names() {
        // Frees the pointers as they stand at the end, since a repair may have replaced a name or
        // set its slot to NULL.
        for (char* name : names_) freemem_ut(name);
    }
    // Gives the slots themselves, so that checknames can change which text an entry points to.
    char** data() { return names_.data(); }
    int count() const { return static_cast<int>(names_.size()); }
    const char* operator[](size_t i) const { return names_[i]; }

  private:
    std::vector<char*> names_;
};

TEST(CheckNamesTest, RepeatsAreRenamedFromTheEntriesBefore) {
    Names names({"a", "b", "a"});
    char buffer[80];
    EXPECT_EQ(checknames(names.data(), names.count(), 0x40, buffer, sizeof buffer, false), 0x40);
    EXPECT_STREQ(buffer, "name 'a' is repeated");
    EXPECT_STREQ(names[2], "a");
    EXPECT_EQ(checknames(names.data(), names.count(), 0x40, buffer, sizeof buffer, true), 0x40);
    EXPECT_STREQ(names[2], "a1");

    // A new name must differ from the entries before it as they now stand. The second "a" becomes
    // "a1", which makes the third entry a repeat, and that one becomes "a2".
    Names chain({"a", "a", "a1"});
    // A NULL buffer with capacity 0 is allowed when the message is not wanted.
    checknames(chain.data(), chain.count(), 0x40, nullptr, 0, true);
    EXPECT_STREQ(chain[1], "a1");
    EXPECT_STREQ(chain[2], "a2");
    EXPECT_EQ(checknames(chain.data(), chain.count(), 0x40, nullptr, 0, false), 0);

    // Empty and missing names repeat nothing.
    Names blanks({"", "", nullptr, nullptr, "a", "", "a"});
    EXPECT_EQ(checknames(blanks.data(), blanks.count(), 0x40, buffer, sizeof buffer, false), 0x40);
    EXPECT_STREQ(buffer, "name 'a' is repeated");
}

TEST(CheckNamesTest, TheFirstProblemNamesTheEntryByItsOrdinal) {
    struct Case {
        std::vector<const char*> names;
        int32_t flags;
        // Collects the problems of all entries, while the message describes just the first one
        // met. For "a", "a", "b c" the result 0x50 joins the repeat and the space, but the text
        // speaks only of the repeat at the second entry.
        int32_t bits;
        const char* message;
    } const cases[] = {
        {{"ok", "b c"}, 0x10, 0x10, "the second name 'b c' contains a space"},
        {{nullptr, "b"}, 0x01, 0x01, "the first name is missing"},
        {{"1a", "a", "a"}, 0x60, 0x60, "the first name '1a' starts with non-alphabetic character '1'"},
        {{"a", "a", "b c"}, 0x50, 0x50, "name 'a' is repeated"},
        {{"x", "y"}, 0x1FF, 0, ""},
    };
    for (const Case& c : cases) {
        Names names(c.names);
        char buffer[100];
        EXPECT_EQ(checknames(names.data(), names.count(), c.flags, buffer, sizeof buffer, false),
                  c.bits);
        EXPECT_STREQ(buffer, c.message);
    }
}

TEST(CheckNamesTest, RepairFreesEmptyNames) {
    Names names({"a", "", "b"});
    EXPECT_EQ(checknames(names.data(), names.count(), 0x04, nullptr, 0, true), 0x04);
    // The slot becomes NULL and the entries after it keep their places.
    EXPECT_EQ(names[1], nullptr);
    EXPECT_STREQ(names[2], "b");
}

TEST(CheckNamesTest, MissingAndUndefinedArrays) {
    char buffer[40];
    EXPECT_EQ(checknames(nullptr, 0, 0x80, buffer, sizeof buffer, true), 0x80);
    EXPECT_STREQ(buffer, "names are missing");
    EXPECT_EQ(checknames(static_cast<char**>(UNDEF_PTR), 3, 0x100, buffer, sizeof buffer, true),
              0x100);
    EXPECT_STREQ(buffer, "names are undefined");
    // The flags 0x7F leave out both bits about the array itself, so an undefined array gives 0 and
    // its entries are not examined.
    EXPECT_EQ(checknames(static_cast<char**>(UNDEF_PTR), 3, 0x7F, buffer, sizeof buffer, true), 0);
}

TEST(CheckNamesTest, TheMessageNeverPassesTheCallersCapacity) {
    const std::string longname(200, 'n');
    Names names({longname.c_str(), longname.c_str()});
    // Exactly 16 bytes on the heap, so that the address sanitizer sees any overrun.
    auto buffer = std::make_unique<char[]>(16);
    EXPECT_EQ(checknames(names.data(), names.count(), 0x40, buffer.get(), 16, false), 0x40);
    // The capacity includes the terminator: 6 characters for the opening and 9 letters make 15,
    // and the sixteenth byte is the zero.
    EXPECT_STREQ(buffer.get(), "name 'nnnnnnnnn");
}

}  // namespace
