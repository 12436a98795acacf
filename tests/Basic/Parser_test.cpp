// Sources, class tables and the character level of both parser kinds: comment skipping by
// syntax, raw reading at the end, positions and line numbers, failed streams and files.

#include "Basic/Parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Basic/Strings.h"
#include "support/ParserReading.h"

namespace {

// Tests the layers under the tokens: growing arrays, character class tables, reading by character
// with comments skipped, line numbers, and the sources that parsers are made from. Int64Array
// supplies the items, count and capacity members that setcapacity works on. A parser classes bytes
// by the table in its syntax, so a table has to outlive the parsers that use it. The end of input
// differs by kind, and loops compare with endchar() instead of a fixed value.
struct Int64Array {
    int64_t* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

TEST(SetCapacity, KeepsContentsAndCutsToTheNewSize) {
    Int64Array array;
    setcapacity(array, 4);
    ASSERT_NE(array.items, nullptr);
    EXPECT_EQ(array.capacity, 4);
    for (int64_t i = 0; i < 4; ++i) array.items[array.count++] = 10 * i;
    setcapacity(array, 40);
    EXPECT_EQ(array.capacity, 40);
    // The block may be larger than asked for, so its size is only bounded from below, while
    // capacity is the exact number requested.
    EXPECT_GE(blocksize_ut(array.items), 40 * sizeof(int64_t));
    EXPECT_EQ(array.items[3], 30);
    // Shrinking below the number of items in use lowers count too, from 4 to 2, so count stays
    // within capacity.
    setcapacity(array, 2);
    EXPECT_EQ(array.count, 2);
    EXPECT_EQ(array.items[1], 10);
    // Capacity 0 releases the block and leaves a null pointer, so nothing is left to free here.
    setcapacity(array, 0);
    EXPECT_EQ(array.items, nullptr);
}

TEST(CharClass, FreshTableAndSharedTables) {
    charclass_sy* table = newcharclass_sy();
    EXPECT_EQ(table[0], END_CLASS);
    EXPECT_EQ(table[int('"')], QUOTE_CLASS);
    for (unsigned char c : {' ', '\t', '\r', '\n', '\v', '\f'}) EXPECT_EQ(table[c], SPACE_CLASS) << int(c);
    // 0x85 and 0xA0 are a line end and a space in Latin-1, but a new table gives them no class; a
    // syntax that wants them as white space has to set them.
    for (int c : {int('a'), int('/'), int('('), 0x85, 0xA0, 0xFF}) EXPECT_EQ(table[c], 0) << c;
    setcharclass_sy("\"\xFF", PUNCT_CLASS, table);
    EXPECT_EQ(table[int('"')], QUOTE_CLASS | PUNCT_CLASS);  // ORed, not replaced
    EXPECT_EQ(table[0xFF], PUNCT_CLASS);               // by the unsigned byte
    freemem_ut(table);

    // The shared tables exist only between these two calls. The second call also resets the
    // pointers to null.
    initparser_sy(true);
    ASSERT_NE(defaultcharclass_sy, nullptr);
    EXPECT_EQ(defaultcharclass_sy[int('(')], 0);
    for (unsigned char c : {'(', ')', ','}) EXPECT_EQ(listcharclass_sy[c], PUNCT_CLASS);
    initparser_sy(false);
    EXPECT_EQ(defaultcharclass_sy, nullptr);
    EXPECT_EQ(listcharclass_sy, nullptr);
}

// ---- Both kinds over the same bytes ----

class ParserChars : public ParserKindTest {
  protected:
    // Every significant character up to the end, as text.
    std::string Significant(parser& p) {
        std::string out;
        for (int c = p.nextchar(); c != p.endchar(); c = p.nextchar()) {
            out += static_cast<char>(c);
            if (out.size() > 1000) break;  // a reader that never ends
        }
        return out;
    }
};

INSTANTIATE_TEST_SUITE_P(Kinds, ParserChars, ::testing::Values(ParserKind::Mem, ParserKind::File),
                         ParserKindName);

enum class Syn { Control, Hugin, Plain };

struct SkipCase {
    Syn syntax;
    const char* text;
    const char* significant;
    int32_t memerr;   // error made, 0 for none
    int64_t errposn;  // its position
};

TEST_P(ParserChars, SkipsWhiteSpaceAndCommentsBySyntax) {
    const SkipCase cases[] = {
        {Syn::Control, "a * b / c", "a*b/c", 0, 0},
        {Syn::Control, "a// line\nb//x\rc//y\r\nd//z", "abcd", 0, 0},
        {Syn::Control, "a /* x\n y */ b", "ab", 0, 0},
        {Syn::Control, "a/**/b /*/ still */c", "abc", 0, 0},
        {Syn::Control, "a /* open", "a", -4091, 4},
        {Syn::Control, "x /# a /# b #/ \"#/\" /* #/ */ c #/ y", "xy", 0, 0},
        {Syn::Control, "a /# b", "a", -4092, 4},
        {Syn::Control, "a/", "a/", 0, 0},
        {Syn::Control, "a /", "a/", 0, 0},
        {Syn::Hugin, "a % all ( of \"this\nb%\nc", "abc", 0, 0},
        {Syn::Hugin, "a /* b */ // c", "a/*b*///c", 0, 0},
        {Syn::Plain, "a /* b */ c", "a/*b*/c", 0, 0},
        {Syn::Plain, "a // b", "a//b", 0, 0},
        // Bytes above 127 are classified by their own entries: none is white space here.
        {Syn::Control, "\xA0\x85 \xFF", "\xA0\x85\xFF", 0, 0},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.text);
        const parsersyntax& syn = c.syntax == Syn::Control ? control : c.syntax == Syn::Hugin ? hugin : plain;
        // Reports pile up over the cases of one test, so only those behind this count belong to
        // the current case.
        size_t before = Reports().size();
        parser& p = Open(c.text, syn);
        EXPECT_EQ(Significant(p), c.significant);
        EXPECT_TRUE(p.atend());
        std::vector<rept*> all = Reports();
        std::vector<rept*> made(all.begin() + static_cast<ptrdiff_t>(before), all.end());
        if (c.memerr == 0) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->number, c.memerr == -4091 ? ByKind(-4091, -4093) : ByKind(-4092, -4094));
        EXPECT_EQ(made[0]->severity, ERROR_SEV);
        EXPECT_EQ(made[0]->posn, c.errposn);
        EXPECT_EQ(p.worst, made[0]);
    }
}

TEST_P(ParserChars, HighBytesAreWhiteSpaceOnlyWhenTheTableSaysSo) {
    charclass_sy* table = newcharclass_sy();
    setcharclass_sy("\xA0", SPACE_CLASS, table);
    setcharclass_sy("\xFF", PUNCT_CLASS, table);
    parsersyntax syn = {table, nullptr, 0, 0, 1, 0};
    parser& p = Open("a\xA0\xA0" "b\xFF", syn);
    EXPECT_EQ(p.nextchar(), 'a');
    EXPECT_EQ(p.nextchar(), 'b');
    EXPECT_EQ(p.getpunct(), 0xFF);  // 255, never mistaken for the end
    EXPECT_TRUE(p.atend());
    // The parser still classes characters by this table, so it is closed before the table is
    // freed.
    Close();
    freemem_ut(table);
}

TEST_P(ParserChars, RawReadingStaysAtTheEnd) {
    parser& p = Open("ab", plain);
    int end = p.endchar();
    // A file can hold any byte, 0 included, so its end needs a value outside 0 to 255; a text in
    // memory ends at its NUL.
    EXPECT_EQ(end, IsFile() ? -1 : 0);
    EXPECT_EQ(p.getrawchar(), 'a');
    p.unget('a');
    EXPECT_EQ(p.peekrawchar(), 'a');
    p.advancechar();
    EXPECT_EQ(p.getrawchar(), 'b');
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.getrawchar(), end);
        p.advancechar();
        p.unget(end);  // the end is not put back
    }
    // Advancing at the end did not count on past the length, and putting back the end value did
    // not step back.
    EXPECT_EQ(p.getposn(), 2);
    EXPECT_TRUE(p.atend());
    EXPECT_EQ(p.nextchar(), end);
    EXPECT_EQ(p.peekchar(), end);
    p.backup(2);
    EXPECT_EQ(p.getrawchar(), 'a');
    p.setposn(1);
    EXPECT_EQ(p.peekrawchar(), 'b');
}

TEST_P(ParserChars, LinesAndColumnsWithMixedLineEnds) {
    // Lines: "ab" LF, "cd" CR LF, "ef" CR, "gh" with no line end.
    const std::string text = "ab\ncd\r\nef\rgh";
    // Positions count from 0, lines and columns from 1.
    struct Where {
        int64_t posn, line, column;
    };
    const Where where[] = {{0, 1, 1},  {1, 1, 2}, {2, 1, 3}, {3, 2, 1},  {5, 2, 3},  {6, 2, 4},
                           {7, 3, 1},  {9, 3, 3}, {10, 4, 1}, {11, 4, 2}, {12, 4, 3}};
    // Asked in order, backwards, and from the far end first: the answers never change.
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                                                  {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
                                                  {9, 0, 5, 10, 3, 8, 1}};
    for (const std::vector<int>& order : orders) {
        // A new parser for each order, so that line starts found while answering one order can't
        // help the next.
        parser& p = Open(text, plain);
        for (int i : order) {
            SCOPED_TRACE(where[i].posn);
            int64_t column = 0;
            EXPECT_EQ(p.linenum(where[i].posn, &column), where[i].line);
            EXPECT_EQ(column, where[i].column);
            EXPECT_EQ(p.getposn(), 0);  // the reading position is put back
        }
    }
    parser& p = Open(text, plain);
    p.skippast("cd");
    int64_t column = 0;
    EXPECT_EQ(p.linenum(-1, &column), 2);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(p.nextchar(), 'e');
}

TEST_P(ParserChars, LineNumbersOfAnEmptyTextAndATrailingLineEnd) {
    parser& p = Open("", plain);
    EXPECT_EQ(p.linenum(0, nullptr), 1);
    parser& q = Open("a\n", plain);
    int64_t column = 0;
    EXPECT_EQ(q.linenum(2, &column), 2);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(q.linenum(1, &column), 1);
    EXPECT_EQ(column, 2);
}

TEST_P(ParserChars, NulBytes) {
    if (IsFile()) {
        // A NUL byte in a file is not the end: it is passed between tokens, never stalled on.
        parser& p = Open(std::string("a\0b", 3), plain);
        char word[8];
        // The NUL ends the word like white space does, and the next read passes over it to 'b'.
        EXPECT_EQ(p.getword(word, 7), 1);
        EXPECT_STREQ(word, "a");
        EXPECT_EQ(p.nextchar(), 'b');
        EXPECT_TRUE(p.atend());
    } else {
        // A memparser stays on its NUL.
        parser& p = Open("a", plain);
        p.advancechar();
        EXPECT_EQ(p.getrawchar(), 0);
        p.advancechar();
        EXPECT_EQ(p.getposn(), 1);
        EXPECT_TRUE(p.atend());
    }
}

// ---- Sources ----

class ParserSources : public ParserKindTest {};

TEST_F(ParserSources, SizeAndPosition) {
    std::string path = dir_.file("sized");
    WriteWholeFile(path, "hello");
    filesource file(path.c_str(), "r");
    memsource mem("hello", "m");
    insource* sources[] = {&file, &mem};
    for (insource* s : sources) {
        EXPECT_FALSE(s->failed());
        EXPECT_EQ(s->size(), 5);
        // Finding the size of a file must not move the reading position, so it is asked for after
        // size().
        EXPECT_EQ(s->tell(), 0);
    }
    EXPECT_STREQ(mem.getname(), "m");
    EXPECT_EQ(file.close(), 0);
    EXPECT_TRUE(file.failed());
    EXPECT_EQ(file.close(), 0);  // nothing left to close
}

TEST_F(ParserSources, MissingFileShowsItAndFails) {
    std::string path = dir_.file("missing.txt");
    filesource source(path.c_str(), "rb");
    // The constructor reports a missing file but does not throw, so a caller has to ask failed()
    // before using the source.
    EXPECT_TRUE(source.failed());
    rept* err = lasterror_sy(env);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->number, -1096);
    EXPECT_EQ(std::string(err->text), "file '" + path + "' does not exist");

    filesource created(path.c_str(), "w+");  // writing makes it
    EXPECT_FALSE(created.failed());
    // The last error is still the one from the first attempt: creating the file made no new
    // report.
    EXPECT_EQ(lasterror_sy(env), err);
}

TEST_F(ParserSources, FailedStreamThrowsFromLineNumbersAndCheck) {
    std::string path = dir_.file("writeonly.txt");
    WriteWholeFile(path, "abc");
    // Opening succeeds and empties the file; the failure comes only with the first read.
    filesource source(path.c_str(), "w");  // reading a write-only stream fails
    ASSERT_FALSE(source.failed());
    parser* p = source.newparser(&plain);
    // A failed read returns the same -1 as the end of the file. Only checkerror, or a call that
    // checks as linenum does, tells the two apart.
    EXPECT_EQ(p->getrawchar(), -1);
    // Two separate calls, each with its own try: the stream's failure is not used up by the first
    // throw.
    for (int call = 0; call < 2; ++call) {
        try {
            if (call == 0)
                p->checkerror();
            else
                p->linenum(0, nullptr);
            ADD_FAILURE() << "nothing thrown";
        } catch (rept* err) {
            EXPECT_EQ(err->number, -4035);
            EXPECT_EQ(std::string(err->text), "disk error trying to read file '" + path + "'");
        }
    }
    delete p;
}

TEST_F(ParserSources, MemparserChecksNothingAndANullTextIsEmpty) {
    memparser p(&plain, nullptr);
    EXPECT_NO_THROW(p.checkerror());
    EXPECT_TRUE(p.atend());
    // A missing name reads as an empty string, not as null, so it can be compared and printed
    // directly.
    EXPECT_STREQ(p.srcname(), "");
    memsource none(nullptr);
    EXPECT_FALSE(none.failed());
    EXPECT_EQ(none.size(), 0);
}

TEST_F(ParserSources, LongNamesAndDeletingThroughTheBase) {
    std::string name(1000, 'n');
    memsource source("word rest", name.c_str());
    EXPECT_EQ(source.getname(), name);
    memsource copy = source;
    EXPECT_EQ(copy.getname(), name);
    // The caller owns the parser made here and deletes it through the base pointer, while the
    // source is still there.
    parser* p = source.newparser(&plain);
    EXPECT_EQ(p->srcname(), name);
    char* word = p->getnewstring();  // grows the scratch buffer
    EXPECT_STREQ(word, "word");
    freemem_ut(word);
    p->linenum(5, nullptr);  // grows the line starts
    delete p;  // frees both (the leak checker watches)
}

}  // namespace
