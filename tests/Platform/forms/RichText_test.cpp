/*
 * Exercises a text's marks: setText supplies the characters, a selection start and length pick a
 * range, and setting bold or colour marks whatever range is selected at that moment. spans() then
 * reports runs that together cover the text. A range must be selected before it is marked, and
 * selected anew for the next mark.
 */
#include <gtest/gtest.h>

#include "Platform/forms/RichText.h"

using platform::forms::RichText;
using platform::forms::rgb;

namespace {

// Colour 0 is what unmarked text reports. Red sits in the low byte: rgb(255, 0, 0) is 255 and
// rgb(0, 0, 255) is 0xFF0000.
RichText::Span S(int start, int length, bool bold, int color = 0) { return {start, length, bold, color}; }

TEST(RichTextTest, MarksBecomeSpans) {
    struct Mark {
        int start, length;
        bool bold;
        int color; // -1 leaves the colour
    };
    struct Case {
        const char* name;
        std::vector<Mark> marks;
        std::vector<RichText::Span> spans;
    };
    const Case cases[] = {
        {"none", {}, {S(0, 10, false)}},
        {"head", {{0, 2, true, -1}}, {S(0, 2, true), S(2, 8, false)}},
        {"coloured middle", {{3, 4, true, rgb(255, 0, 0)}}, {S(0, 3, false), S(3, 4, true, 255), S(7, 3, false)}},
        {"overlap", {{0, 5, true, -1}, {3, 7, true, rgb(0, 0, 255)}}, {S(0, 3, true), S(3, 7, true, 0xFF0000)}},
        {"past the end clamps", {{8, 50, true, -1}}, {S(0, 8, false), S(8, 2, true)}},
        {"empty selection", {{4, 0, true, 255}}, {S(0, 10, false)}},
    };
    for (const Case& c : cases) {
        RichText box;
        box.setText("0123456789");
        for (const Mark& m : c.marks) {
            box.setSelStart(m.start);
            box.setSelLength(m.length);
            box.setSelBold(m.bold);
            if (m.color >= 0) box.setSelColor(m.color);
            // Collapsing the selection must not take the mark away, so spans() is read with
            // nothing selected.
            box.setSelStart(0);
            box.setSelLength(0);
        }
        EXPECT_EQ(box.spans(), c.spans) << c.name;
    }
}

TEST(RichTextTest, NewTextClearsMarksAndPositionsCountCharacters) {
    RichText box;
    box.setText("ab");
    box.setSelLength(2);
    box.setSelBold(true);
    // An accented letter takes two bytes but counts as one character, and CR and LF count one
    // each: these 12 bytes are 10 characters, with "<A>" at 4 and "x" at 9.
    box.setText("\xC3\xA9t\xC3\xA9 <A>\r\nx");
    EXPECT_EQ(box.length(), 10);
    EXPECT_EQ(box.spans(), std::vector<RichText::Span>{S(0, 10, false)});
    box.setSelStart(4);
    box.setSelLength(3);
    box.setSelColor(rgb(0, 0, 255));
    EXPECT_EQ(box.textOf(4, 3), "<A>");
    EXPECT_EQ(box.colorAt(5), rgb(0, 0, 255));
    EXPECT_EQ(box.Find("x"), 9);
}

TEST(RichTextTest, FindIgnoresAsciiCaseFromAPosition) {
    RichText box;
    box.setText("IF the value of <Bronchitis> is known, <bronchitis>");
    struct Case {
        const char* what;
        int from, expected;
    };
    // The search does not wrap: from 17 the match at 16 is passed over for the one at 39, and "IF"
    // from 1 finds nothing.
    const Case cases[] = {
        {"<bronchitis>", 0, 16}, {"<BRONCHITIS>", 17, 39}, {"if", 0, 0}, {"IF", 1, -1}, {"", 0, -1}, {"x", 99, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box.Find(c.what, c.from), c.expected) << c.what << " from " << c.from;
}

} // namespace
