// Automation values: texts that may be null, conversions between kinds, nested array locks
// and the per-thread error record.
#include "Platform/automation/Value.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

namespace {

// Null and empty are two distinct states of a text and compare unequal, so a test for emptiness
// cannot stand in for isNull().
TEST(ValueTest, NullTextIsNotEmptyTextAndUtf8RoundTrips) {
    EXPECT_TRUE(WideText::null().isNull());
    EXPECT_FALSE(WideText(u"").isNull());
    EXPECT_NE(WideText::null(), WideText(u""));
    bool valid = false;
    // The size counts 16-bit units: G, r, ü, ß and the space take one each, the last character a
    // surrogate pair, so 5 + 2 = 7.
    WideText t = fromUtf8("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8C\xB2", &valid); // ü ß and a character beyond 16 bits
    EXPECT_TRUE(valid);
    EXPECT_EQ(t.text().size(), 7u);
    EXPECT_EQ(toUtf8(t), "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8C\xB2");
    // Each sample breaks UTF-8 in its own way: a lead byte without its continuation, an overlong
    // form, an encoded surrogate, and a byte that occurs in no valid sequence.
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xFF"}) {
        EXPECT_TRUE(fromUtf8(bad, &valid).isNull()) << bad;
        EXPECT_FALSE(valid);
    }
    // In this direction bad input still yields a text: the unpaired surrogate turns into U+FFFD,
    // and the flag alone reports the loss.
    EXPECT_EQ(toUtf8(WideText(std::u16string(1, char16_t(0xD800))), &valid), "\xEF\xBF\xBD");
    EXPECT_FALSE(valid);
}

TEST(ValueTest, ConvertsBetweenTheKindsTheMembersUse) {
    struct Case {
        const char* name;
        Value from;
        Kind to;
        ResultCode code;
        double number; // of the result, when it converted to a number
    };
    // Some rows sit at edges: 70000 exceeds the 32767 that 16 bits can hold, 2.5 does not go up to
    // 3, and blanks around a number are skipped. Empty counts as 0 whereas null is refused.
    const Case cases[] = {
        {"int16 to double", Value::int16(-7), Kind::Double, result::Ok, -7},
        {"double rounds to int32", Value::real8(2.5), Kind::Int32, result::Ok, 2},
        {"int32 out of 16 bits", Value::int32(70000), Kind::Int16, result::Overflow, 0},
        {"true reads -1", Value::boolean(true), Kind::Int32, result::Ok, -1},
        {"numeric text", Value::utf8(" 12 "), Kind::Int32, result::Ok, 12},
        {"word text", Value::utf8("twelve"), Kind::Int32, result::TypeMismatch, 0},
        {"empty reads 0", Value(), Kind::Float, result::Ok, 0},
        {"null does not convert", Value::null(), Kind::Int32, result::TypeMismatch, 0},
        {"by reference", Value::reference(Value::real4(1.5f)), Kind::Double, result::Ok, 1.5},
        {"array is no number", Value::arrayOf(Kind::Int32, {Value::int32(1)}), Kind::Int32, result::TypeMismatch, 0},
    };
    for (const Case& c : cases) {
        Value out;
        EXPECT_EQ(convert(c.from, c.to, out), c.code) << c.name;
        // A refused conversion must leave the output Empty, so a caller that overlooks the code
        // does not pick up half a result.
        if (c.code != result::Ok) {
            EXPECT_EQ(out.kind, Kind::Empty) << c.name;
            continue;
        }
        EXPECT_EQ(out.kind, c.to) << c.name;
        // Floating kinds keep their number in `real` and the integer kinds in `integer`; reading
        // the wrong field would compare an unrelated number.
        double got = (c.to == Kind::Double || c.to == Kind::Float) ? out.real : out.integer;
        EXPECT_EQ(got, c.number) << c.name;
    }
    Value text;
    ASSERT_EQ(convert(Value::int32(42), Kind::Text, text), result::Ok);
    EXPECT_EQ(toUtf8(text.text), "42");
    Value none;
    ASSERT_EQ(convert(Value(), Kind::Text, none), result::Ok);
    EXPECT_FALSE(none.text.isNull()); // the system's conversion gives the empty text
}

TEST(ValueTest, AnArrayLockedTwiceStaysLockedUntilUnlockedTwice) {
    Value v = Value::arrayOf(Kind::Double, {Value::real8(1), Value::real8(2)});
    // The reference points into the array that `v` holds, so `v` has to stay alive while the locks
    // are counted.
    ValueArray& a = *v.items;
    EXPECT_EQ(a.dimensions(), 1);
    EXPECT_EQ(a.count(), 2u);
    // An unlock without a lock reports false; the checks that follow show it did not push the
    // count below zero either, as two locks still need exactly two unlocks.
    EXPECT_FALSE(a.unlock()); // nothing to release
    ASSERT_TRUE(a.lock());
    ASSERT_TRUE(a.lock());
    ASSERT_TRUE(a.unlock());
    EXPECT_TRUE(a.locked());
    ASSERT_TRUE(a.unlock());
    EXPECT_FALSE(a.locked());
}

TEST(ValueTest, TheErrorRecordBelongsToItsThread) {
    setErrorRecord({"{iid}", "Tarvek.BNode.1", "BNode.EnterFinding: Bad"});
    // Joining at once makes the other thread look while the record is still set here, so finding
    // none proves the separation between threads.
    std::thread([] { EXPECT_FALSE(takeErrorRecord()); }).join();
    std::optional<ErrorRecord> r = takeErrorRecord();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->source, "Tarvek.BNode.1");
    EXPECT_FALSE(takeErrorRecord()); // taken once
}

} // namespace
