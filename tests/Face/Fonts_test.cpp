/*
 * Tests how fonts are made, copied, freed, compared, written and chosen, all by way of the
 * description (fontspec_fc) that each font holds. NewFont_fc starts from a given description, or
 * from a default one, and replaces the family and size when they are passed. Two ownership rules
 * run through the tests: a font keeps its own colour unless that colour is permanent, and a
 * permanent font is shared and survives FreeFont_fc. The fixture must have started the graphics,
 * since the standard colours and the default font come from there.
 */
#include "Face/Fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Basic/Memory.h"
#include "Basic/OutChan.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "GraphicsFixture.h"

namespace {

class FontsTest : public GraphicsFixture {};

fontspec_fc Times() {
    // In order: family, size, style, mode, colour and the permanent flag.
    return fontspec_fc{"Times New Roman", 10, UNDERLINE_STYLE | ITALIC_STYLE, 1, nullptr, false};
}

TEST_F(FontsTest, OldFamilyNamesAreMappedExactlyAsWritten) {
    struct Case {
        const char* asked;
        const char* made;
    };
    // The match is on the whole name and its case, so "geneva" and "Geneva " with a space pass
    // through unchanged.
    const Case cases[] = {
        {"Times", "Times New Roman"}, {"Geneva", "Arial"},     {"Courier", "Courier New"},
        {"Monaco", "Courier New"},    {"geneva", "geneva"},    {"Geneva ", "Geneva "},
        {"Helvetica", "Helvetica"},
    };
    for (const Case& c : cases) {
        font* fo = NewFont_fc(c.asked, 10, nullptr);
        EXPECT_STREQ(fo->spec.family, c.made) << c.asked;
        FreeFont_fc(fo);
    }
}

TEST_F(FontsTest, NoFamilyAndNoSizeKeepTheDescription) {
    fontspec_fc spec = Times();
    spec.size = 14;
    // A null family and a size of -1 leave the description's values in place; below, a size of 0
    // does the same.
    font* fo = NewFont_fc(nullptr, -1, &spec);
    EXPECT_STREQ(fo->spec.family, "Times New Roman");
    EXPECT_EQ(fo->spec.size, 14);
    EXPECT_EQ(fo->spec.style, UNDERLINE_STYLE | ITALIC_STYLE);
    EXPECT_EQ(fo->refcount, 0);
    EXPECT_EQ(fo->type, FONT_TYPE);
    FreeFont_fc(fo);

    fo = NewFont_fc(nullptr, 0, nullptr); // the default description
    EXPECT_STREQ(fo->spec.family, "Times New Roman");
    EXPECT_EQ(fo->spec.size, 10);
    EXPECT_EQ(fo->spec.mode, 1);
    FreeFont_fc(fo);
}

TEST_F(FontsTest, LongFamilyIsCutBeforeTheCharacterThatWouldNotFit) {
    struct Case {
        std::string asked;
        std::string made;
    };
    const std::string e = "\xC3\xA9";        // two bytes
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    // The family has room for 31 bytes. 29 letters and é make exactly 31, so only the G is lost;
    // 29 letters and the euro sign would make 32, so the sign goes as a whole and no partial
    // character is left.
    const Case cases[] = {
        {std::string(40, 'F'), std::string(31, 'F')},
        {std::string(31, 'F'), std::string(31, 'F')},
        {std::string(30, 'F') + e, std::string(30, 'F')},     // é would take bytes 31 and 32
        {std::string(29, 'F') + e + "G", std::string(29, 'F') + e},
        {std::string(29, 'F') + euro, std::string(29, 'F')},
    };
    for (const Case& c : cases) {
        font* fo = NewFont_fc(c.asked.c_str(), 10, nullptr);
        EXPECT_EQ(std::string(fo->spec.family), c.made) << c.asked;
        FreeFont_fc(fo);
    }
}

TEST_F(FontsTest, FontOwnsItsColourUnlessPermanent) {
    fontspec_fc spec = Times();
    spec.color = RedColor_fc;
    font* shared = NewFont_fc(nullptr, -1, &spec);
    EXPECT_EQ(shared->spec.color, RedColor_fc);

    brush* plain = NewColor_fc(0.1, 0.2, 0.3);
    // This colour is not permanent, so the font takes a copy of it and the original can be freed
    // while the font lives on.
    spec.color = plain;
    font* owning = NewFont_fc(nullptr, -1, &spec);
    EXPECT_NE(owning->spec.color, plain);
    FreeColor_fc(plain); // the font's colour stays its own

    font* copy = CopyFont_fc(shared); // a copy has its own colour even of a permanent one
    EXPECT_NE(copy, shared);
    EXPECT_NE(copy->spec.color, RedColor_fc);
    EXPECT_EQ(copy->spec.color->red, 255);
    EXPECT_EQ(copy->refcount, 0);
    for (font* fo : {shared, owning, copy}) FreeFont_fc(fo);
    // Freeing the font that shared the permanent colour must leave that colour intact.
    EXPECT_EQ(RedColor_fc->red, 255);
}

TEST_F(FontsTest, PermanentFontIsSharedAndNeverFreed) {
    ASSERT_NE(DefaultFont__fc, nullptr);
    EXPECT_STREQ(DefaultFont__fc->spec.family, "Courier New");
    EXPECT_EQ(FontSize_fc(DefaultFont__fc), 9);
    EXPECT_EQ(CopyFont_fc(DefaultFont__fc), DefaultFont__fc);
    // Has no effect on a permanent font, which is why it can still be read on the next line.
    FreeFont_fc(DefaultFont__fc);
    EXPECT_STREQ(DefaultFont__fc->spec.family, "Courier New");
    EXPECT_FALSE(DefaultFont__fc->spec.permanent); // the flag lives in the type word
    EXPECT_EQ(CopyFont_fc(nullptr), nullptr);
    FreeFont_fc(nullptr);
}

TEST_F(FontsTest, FreeingASelectedFontIsRefused) {
    ExpectInternalErrors();
    ScriptAnswers({DisplayAnswer_fc::Proceed});
    font* fo = NewFont_fc("Arial", 10, nullptr);
    fo->refcount = 1;
    FreeFont_fc(fo);
    EXPECT_STREQ(fo->spec.family, "Arial"); // still there, though the user said Proceed
    // With the count back at 0 the same font can be freed, so the test leaks nothing.
    fo->refcount = 0;
    FreeFont_fc(fo);
}

TEST_F(FontsTest, SameSpecComparesFamilyCaseSizeStyleAndModeButNotColour) {
    const fontspec_fc base = Times();
    struct Case {
        void (*change)(fontspec_fc*);
        bool same;
    };
    const Case cases[] = {
        {[](fontspec_fc*) {}, true},
        {[](fontspec_fc* s) { s->color = BlackColor_fc; }, true},
        {[](fontspec_fc* s) { s->permanent = true; }, true},
        {[](fontspec_fc* s) { std::strcpy(s->family, "times new roman"); }, false},
        {[](fontspec_fc* s) { s->size = 11; }, false},
        {[](fontspec_fc* s) { s->style = 0; }, false},
        {[](fontspec_fc* s) { s->mode = 2; }, false},
    };
    for (const Case& c : cases) {
        // Each case alters its own copy, so one change does not carry over into the next.
        fontspec_fc other = base;
        c.change(&other);
        EXPECT_EQ(SameFontSpec_fc(&base, &other), c.same);
    }
}

TEST_F(FontsTest, WrittenAsTheNetFileFontValue) {
    initprint_sy(true, env);
    // Output is gathered in a growing string, which closeoutchan_sy hands over through its second
    // argument for the caller to free.
    outchanrec_sy* chan = openoutchan_sy(TO_GROWSTRING);
    ASSERT_NE(chan, nullptr);
    font* fo = NewFont_fc("Geneva", 9, nullptr);
    WriteFontSpec_fc(fo);
    // Quotes inside a family are written with a backslash before them, as the second half of the
    // expected text shows.
    SetFontFamily_fc(&fo->spec, "My \"Font\"");
    outstr_sy(" ");
    WriteFontSpec_fc(fo);
    FreeFont_fc(fo);
    char* text = nullptr;
    closeoutchan_sy(&chan, &text);
    // The channel that was current is closed by now, so output is pointed back at the initial one.
    outchan_sy = initialchan_sy;
    EXPECT_STREQ(text, "font {shape= \"Arial\"; size= 9;} font {shape= \"My \\\"Font\\\"\"; size= 9;}");
    freemem_ut(text);
    initprint_sy(false, env);
}

TEST_F(FontsTest, NoDisplayCancelsUnlessScripted) {
    fontspec_fc spec = Times();
    EXPECT_FALSE(ChooseFont_fc(&spec));
    EXPECT_STREQ(spec.family, "Times New Roman");
    // The cancelled question is still recorded, so the display was asked.
    EXPECT_EQ(display.CountOf(DisplayKind_fc::Font), 1);
}

TEST_F(FontsTest, ChosenFontReplacesFamilySizeAndStyle) {
    fontspec_fc spec = Times();
    // The family is 32 bytes long, one too many; the size is in tenths, and the two flags are bold
    // and italic.
    display.ScriptFont({std::string(30, 'F') + "\xC3\xA9", 125, true, false});
    EXPECT_TRUE(ChooseFont_fc(&spec));
    EXPECT_EQ(std::string(spec.family), std::string(30, 'F')); // cut before the é
    // 125 / 10 in whole numbers is 12: the half point is dropped.
    EXPECT_EQ(spec.size, 12);                                   // tenths divided by 10
    // Bold comes from the answer and the old italic is cleared by it, while the old underline is
    // carried over.
    EXPECT_EQ(spec.style, BOLD_STYLE | UNDERLINE_STYLE);        // the dialog shows no underline
    EXPECT_EQ(spec.mode, 1);
}

} // namespace
