// User fields: order under replacement and removal, values with zero bytes through copy,
// comparison, writing and reading, the exact text of the block, reading errors with the
// skip to the block's end, and the refusal of lengths that cannot be counted.
#include "NetModel/UserFields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/OutChan.h"
#include "Basic/Words.h"
#include "support/EnvFixture.h"
#include "support/TempDir.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Writing and reading go through global channels (outchan_sy, inchan_sy), so the helpers open,
// switch and restore them around each call. Reading errors are collected in the root group of
// `env`.
class UserFieldsTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        initprint_sy(true, env);
        initparse_sy(true);
        fields.InitUserFields_bn();
    }
    // Undoes SetUp in reverse. Read leaves its input channel open, so it is closed here before the
    // parser is shut down.
    void TearDown() override {
        fields.FreeUserFields_bn();
        closeinchan_sy(&inchan_sy);
        initparse_sy(false);
        initprint_sy(false, env);
        EnvFixture::TearDown();
    }

    // The length goes along explicitly, since a value may contain zero bytes and cannot be
    // measured as a C string.
    static void Set(userfields& list, const std::string& name, const std::string& value) {
        list.SetUserField_bn(name.c_str(), value.data(), static_cast<int32_t>(value.size()));
    }
    static Fields Contents(const userfields& list) {
        Fields out;
        for (int32_t i = 0; i < list.count; ++i) {
            const userfield& f = list.entries[i];
            // A stored length counts the value and the two zero bytes behind it. Both are checked
            // here for every field and cut off from the answer.
            EXPECT_EQ(f.data[f.length - 2], '\0');
            EXPECT_EQ(f.data[f.length - 1], '\0');
            out.emplace_back(list.names[i], std::string(f.data, static_cast<size_t>(f.length - 2)));
        }
        return out;
    }

    std::string Written(const userfields& list, int32_t depth, int32_t width = 100) {
        outchanrec_sy* chan = openoutchan_sy(TO_GROWSTRING);
        EXPECT_NE(chan, nullptr);
        // The writer takes no channel argument and uses the one just opened, so the open has to
        // come first.
        WriteUserFields_bn(list, depth, width);
        char* text = nullptr;
        closeoutchan_sy(&chan, &text);
        // The channel written to is closed, so later output must go back to the initial one.
        outchan_sy = initialchan_sy;
        std::string result = text ? text : "";
        // Closing handed the text over to this function, which frees it once it is copied. A null
        // text counts as empty.
        freemem_ut(text);
        return result;
    }

    // Reads a block (the text after the `user` keyword) into `into`; answers the rest of
    // the input (string channels) or "" (file channels).
    std::string Read(userfields& into, const std::string& text, bool fromfile = false) {
        // The string channel reads straight from this buffer and stays open after the return, so
        // the text is held in a member rather than a local copy.
        kept = text;
        // Ends the channel that an earlier Read left open.
        closeinchan_sy(&inchan_sy);
        if (fromfile) {
            WriteWholeFile(dir.file("user.txt"), text);
            EXPECT_NE(openinchan_sy(dir.file("user.txt").c_str(), "rb", FROM_FILE), nullptr);
        } else {
            EXPECT_NE(openinchan_sy(kept.c_str(), nullptr, FROM_STRING), nullptr);
        }
        // Room for 40 characters and the closing zero; the reader is told 40.
        char word[41];
        // The last two arguments come back in the error texts as "in node 'A'".
        ReadUserFields_bn(into, word, 40, "node", "A");
        return fromfile ? "" : inchan_sy->cursor;
    }

    std::vector<int32_t> Reports() const {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }
    // Needs at least one report, as the index would otherwise be -1.
    const char* LastText() const {
        return env->rootgroup->members[env->rootgroup->nummembers - 1]->text;
    }

    userfields fields;
    std::string kept;
    TempDir dir;
};

TEST_F(UserFieldsTest, ReplacingKeepsThePlaceAndRemovingMovesTheLastFieldIn) {
    Set(fields, "a", "1");
    Set(fields, "b", "2");
    Set(fields, "c", "3");
    Set(fields, "a", "one");
    EXPECT_EQ(Contents(fields), (Fields{{"a", "one"}, {"b", "2"}, {"c", "3"}}));
    fields.RemoveUserField_bn("A");  // names are case-sensitive
    EXPECT_EQ(fields.count, 3);
    fields.RemoveUserField_bn("a");
    // The last field, c, fills the gap at the front, so removal does not keep the order.
    EXPECT_EQ(Contents(fields), (Fields{{"c", "3"}, {"b", "2"}}));
    // A null value with length 0 removes the field rather than storing an empty value.
    fields.SetUserField_bn("b", nullptr, 0);
    EXPECT_EQ(Contents(fields), (Fields{{"c", "3"}}));
    // A value set from the field's own block survives the replacement.
    const userfield* c = fields.UserFieldNamed_bn("c");
    // The source bytes lie in the very block being replaced, so they must be copied before it is
    // freed. The 2 takes off the closing zero bytes, which are added anew.
    fields.SetUserField_bn("c", c->data, c->length - 2);
    EXPECT_EQ(Contents(fields), (Fields{{"c", "3"}}));
    for (int i = 0; i < 40; ++i)
        Set(fields, "f" + std::to_string(i), std::string(static_cast<size_t>(i), 'x'));
    EXPECT_EQ(fields.count, 41);
    // The field c still holds place 0, so f39 is at place 40. The forty additions also make the
    // list grow several times.
    EXPECT_EQ(Contents(fields)[40], (std::pair<std::string, std::string>{"f39", std::string(39, 'x')}));
}

TEST_F(UserFieldsTest, EqualityNeedsSameOrderLengthsAndBytes) {
    userfields other;
    other.InitUserFields_bn();
    // The explicit counts are needed because a string built from the bare literal would end at the
    // zero byte.
    const std::string zeros("a\0b", 3), shorter("a\0c", 3);
    Set(fields, "x", zeros);
    Set(fields, "y", "");
    Set(other, "y", "");
    Set(other, "x", zeros);
    EXPECT_FALSE(fields.EqualUserFields_bn(other));  // same fields, other order
    other.AssignUserFields_bn(fields);
    EXPECT_TRUE(fields.EqualUserFields_bn(other));
    Set(other, "x", shorter);  // differs after the zero byte
    EXPECT_FALSE(fields.EqualUserFields_bn(other));
    // A true prefix of the stored value, so only the lengths tell the two apart.
    Set(other, "x", std::string("a\0", 2));
    EXPECT_FALSE(fields.EqualUserFields_bn(other));
    other.FreeUserFields_bn();
    EXPECT_FALSE(fields.EqualUserFields_bn(other));
    // Freeing leaves the list in the same empty state as a new one.
    EXPECT_TRUE(other.EqualUserFields_bn(userfields{}));
}

TEST_F(UserFieldsTest, CopyAndMoveKeepZeroBytes) {
    // With zero bytes at both ends, only the stored length can tell the value from the two closing
    // zeros.
    const std::string value("\0\0x\0", 4);
    Set(fields, "z", value);
    userfields copy;
    // The copy starts from a fresh object without InitUserFields_bn and gets room for exactly the
    // fields and bytes it holds.
    copy.CopyUserFields_bn(fields);
    EXPECT_EQ(copy.capacity, 1);
    EXPECT_EQ(copy.entries[0].alloclen, copy.entries[0].length);
    EXPECT_NE(copy.entries[0].data, fields.entries[0].data);
    EXPECT_EQ(Contents(copy), (Fields{{"z", value}}));
    EXPECT_TRUE(copy.EqualUserFields_bn(fields));
    userfields moved;
    moved.InitUserFields_bn();
    Set(moved, "old", "freed by the move");
    moved.MoveUserFields_bn(copy);
    // The move takes the blocks away and leaves the source empty, so only `moved` has to be freed.
    EXPECT_EQ(copy.count, 0);
    EXPECT_EQ(copy.entries, nullptr);
    EXPECT_EQ(Contents(moved), (Fields{{"z", value}}));
    moved.FreeUserFields_bn();
}

TEST_F(UserFieldsTest, SwapHandsBackTheOldValue) {
    Set(fields, "u", std::string("old\0", 4));
    // The list keeps this block after the swap, so it must come from the same allocator. It has no
    // closing zeros; Contents checks that the swapped-in value has them.
    char* data = static_cast<char*>(newmem_ut(3));
    std::memcpy(data, "n\0w", 3);
    int32_t length = 3;
    ASSERT_TRUE(fields.SwapUserFieldData_bn(&data, &length, "u"));
    // The length handed back is that of the bare value, 4, without the two closing zeros.
    EXPECT_EQ(std::string(data, static_cast<size_t>(length)), std::string("old\0", 4));
    EXPECT_EQ(Contents(fields), (Fields{{"u", std::string("n\0w", 3)}}));
    ASSERT_TRUE(fields.SwapUserFieldData_bn(&data, &length, "u"));  // and back, as undo does
    EXPECT_EQ(Contents(fields), (Fields{{"u", std::string("old\0", 4)}}));
    // After two swaps the caller holds the block with the new value and has to free it.
    freemem_ut(data);
}

// A caller's length that is negative, or that cannot be counted with the two zero bytes in
// 32 bits, would size a block wrongly: it is an internal error and the list stays.
TEST_F(UserFieldsTest, LengthsThatCannotBeCountedAreRefused) {
    Set(fields, "k", "kept");
    ExpectInternalErrors(3);
    const char data[] = "abc";
    // INT32_MAX - 1 is the smallest length that is too large: with the two zero bytes it comes to
    // 2^31.
    for (int32_t length : {-1, INT32_MAX, INT32_MAX - 1})
        fields.SetUserField_bn("k", data, length);
    EXPECT_EQ(Contents(fields), (Fields{{"k", "kept"}}));
}

TEST_F(UserFieldsTest, BlockTextIsExact) {
    EXPECT_EQ(Written(fields, 1), "");  // an empty list writes nothing at all
    Set(fields, "who", "Ann \"A\"");
    Set(fields, "raw", std::string("a\0\n", 3));
    EXPECT_EQ(Written(fields, 1),
              "\tuser U1 {\n"
              "\t\twho = \"Ann \\\"A\\\"\";\n"
              "\t\traw = \"a\\00\\n\";\n"
              "\t\t};\n");
}

TEST_F(UserFieldsTest, ValuesWithAnyBytesReadBackAsWritten) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (size_t size : {0, 1, 2, 37, 300}) {
        std::string value;
        for (size_t i = 0; i < size; ++i)
            value += static_cast<char>(rng() % 256);
        // Random bytes may lack a zero, so each longer value gets one in the middle.
        if (size > 1) value[size / 2] = '\0';
        Set(fields, "v" + std::to_string(size), value);
    }
    const char* before = indent_sy;
    const std::string text = Written(fields, 2, 40);  // narrow: long values continue
    // Writing changes the indentation for its depth and has to put the global back.
    EXPECT_EQ(indent_sy, before);
    // A long value is broken by a backslash at the line end and goes on four tabs deep, which the
    // reader has to join again without adding those tabs.
    EXPECT_NE(text.find("\\\n\t\t\t\t"), std::string::npos) << text;
    for (bool fromfile : {false, true}) {
        userfields back;
        back.InitUserFields_bn();
        // The reader starts after the keyword; the statement's ";" is left for its caller.
        const std::string rest = Read(back, text.substr(text.find("user") + 4) + "next", fromfile);
        if (!fromfile) {
            EXPECT_EQ(rest, ";\nnext");
        }
        EXPECT_EQ(Contents(back), Contents(fields));
        EXPECT_TRUE(back.EqualUserFields_bn(fields));
        back.FreeUserFields_bn();
    }
    // Neither the string nor the file pass may leave a report, even though the values hold quotes,
    // newlines or backslashes by chance.
    EXPECT_TRUE(Reports().empty());
}

TEST_F(UserFieldsTest, MissingSemicolonSkipsTheRestOfTheBlock) {
    const std::string rest = Read(fields, " U1 {\n a = \"1\";\n b = \"2\"\n c = \"3\"; d = {\"}\"};\n};\nafter");
    EXPECT_EQ(Reports(), std::vector<int32_t>{-4039});
    EXPECT_STREQ(LastText(), "expected ';', but found punctuation 'c' in node 'A', line 4");
    // The value of b was already read, but a field is stored only once its semicolon has been
    // seen.
    EXPECT_EQ(Contents(fields), (Fields{{"a", "1"}}));
    EXPECT_EQ(rest, ";\nafter");
}

TEST_F(UserFieldsTest, EachMalformedStatementHasItsReport) {
    struct Case {
        const char* text;
        int32_t number;
        const char* message;
        const char* rest;
    } cases[] = {
        {"U1 ( a = \"1\"; };x", -4036, "expected '{', but found punctuation '(' in node 'A', line 1",
         " a = \"1\"; };x"},
        {"U1 { k = \"1\"; a ; };x", -4037, "expected '=', but found punctuation ';' in node 'A', line 1",
         ";x"},
        {"U1 { k = \"1\"; a = b; };x", -4038,
         "expected '\"', but found punctuation 'b' in node 'A', line 1", ";x"},
        {"U1 { k = \"1\"; a = \"2\"", -4039,
         "expected ';', but found punctuation '\\00' in node 'A', line 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        userfields read;
        read.InitUserFields_bn();
        // Reports pile up in the environment from case to case, so each case counts from where the
        // last one ended.
        const size_t before = Reports().size();
        // Without the opening brace there is no block to skip, and reading stops right after the
        // wrong character. The other cases skip to the closing brace and leave the ";", or run to
        // the end of the input.
        EXPECT_EQ(Read(read, c.text), c.rest);
        ASSERT_EQ(Reports().size(), before + 1);
        EXPECT_EQ(Reports().back(), c.number);
        EXPECT_STREQ(LastText(), c.message);
        // Fields completed before the error stay, so k is there in each case that got past the
        // opening brace.
        EXPECT_EQ(read.count, c.number == -4036 ? 0 : 1);
        read.FreeUserFields_bn();
    }
}

}  // namespace
