// Fonts on the device: system font heights from the device's resolution, selection counts,
// freeing a selected font, and measures that equal the no-display face's on a headless
// device (72 dots an inch, one unit a point).
#include "Win_Face/DeviceFonts.h"

#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Win_Face/Primitives.h"
#include "support/DrawingFixture.h"

using namespace platform;

namespace {

// Runs the face's font calls against the fixture's drawing context and checks each result on both
// sides: the face's own record and the device's state. A selection is counted on the font, and
// that count decides whether the font may be freed, so a test puts back the earlier font before it
// frees its own.
class DeviceFontsTest : public DrawingFixture {};

TEST_F(DeviceFontsTest, SystemFontsTakeTheirHeightFromTheDevice) {
    font* f = NewFont_fc("Geneva", 12, nullptr);
    std::optional<FontSpec> spec = fontSpec(SystemFontOf_fc(f));
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->family, "Arial");
    EXPECT_EQ(spec->height, -12) << "72 dpi";
    fontspec_fc bold;
    InitFontSpec_fc(&bold);
    bold.size = 9;
    bold.style = BOLD_STYLE | UNDERLINE_STYLE;
    FontSpec at96 = SystemFontSpec_fc(bold, 96);
    // 9 points at 96 dots an inch are 9 * 96 / 72 = 12 pixels, stored negated.
    EXPECT_EQ(at96.height, -12);
    EXPECT_EQ(at96.weight, 700);
    EXPECT_TRUE(at96.underline);
    EXPECT_FALSE(at96.italic);
    FreeFont_fc(f);
    EXPECT_FALSE(fontSpec(SystemFontOf_fc(nullptr)));
}

TEST_F(DeviceFontsTest, SelectingCountsOnceAndSetsTheDevice) {
    brush* blue = CopyColor_fc(BlueColor_fc);
    fontspec_fc spec;
    InitFontSpec_fc(&spec);
    spec.color = blue;
    font* f = NewFont_fc(nullptr, 10, &spec);
    // The font must not lean on the caller's colour: it is freed here, and the device still gets
    // blue from the font below.
    FreeColor_fc(blue);
    EXPECT_EQ(SetFont_fc(f), nullptr);
    EXPECT_EQ(SetFont_fc(f), f) << "selecting it again changes nothing";
    EXPECT_EQ(f->refcount, 1);
    EXPECT_EQ(GetFont_fc(), f);
    EXPECT_EQ(currentFont(dc()), SystemFontOf_fc(f));
    EXPECT_EQ(textColor(dc()).blue, 255) << "the font's colour";
    // The refused free reports one internal error, which has to be announced before the call.
    ExpectInternalErrors(1);
    FreeFont_fc(f);
    EXPECT_EQ(GetFont_fc(), f) << "a selected font is not freed";
    EXPECT_EQ(f->refcount, 1);
    // Deselecting drops the count to 0, and only then does the last free take effect.
    EXPECT_EQ(SetFont_fc(nullptr), f);
    EXPECT_EQ(f->refcount, 0);
    EXPECT_EQ(currentFont(dc()), SystemFontOf_fc(f)) << "no font leaves the device as it was";
    FreeFont_fc(f);
}

TEST_F(DeviceFontsTest, MeasuresOfTheCurrentFontAndOfAnyFontAgreeWithTheNoDisplay) {
    for (int32_t size : {1, 9, 10, 23}) {
        SCOPED_TRACE(size);
        fontspec_fc spec;
        InitFontSpec_fc(&spec);
        spec.size = size;
        TextMetrics_fc device = DeviceFontMetrics_fc(spec), plain = NoDisplayMetrics_fc(size);
        EXPECT_EQ(device.ascent, plain.ascent);
        EXPECT_EQ(device.descent, plain.descent);
        EXPECT_EQ(device.leading, plain.leading);
        EXPECT_EQ(device.widest, plain.widest);
        const char* text = "ab\xC3\xA9 c";
        // The length is in bytes: 6 bytes here are 5 characters, as the accented letter takes two.
        EXPECT_EQ(DeviceTextWidth_fc(spec, text, 6), NoDisplayTextWidth_fc(size, text, 6));
    }
    font* f = NewFont_fc("Arial", 10, nullptr);
    font* before = SetFont_fc(f);
    fontmetrics_fc m;
    GetFontMetrics_fc(&m);
    // Font metrics are 16.16 fixed point, whereas the widths below are whole units, 6 a character
    // at this size.
    EXPECT_EQ(m.ascent, 10 << 16);
    EXPECT_EQ(m.descent, 2 << 16);
    EXPECT_EQ(m.widmax, 10 << 16);
    EXPECT_EQ(CharsWidth_fc("abcdef", 4), 24);
    EXPECT_EQ(TextWidth_fc("abc"), 18);
    EXPECT_EQ(CharsThatFit_fc("abcdef", 13), 2);
    // The result counts bytes: one two-byte character is 6 wide and fits in 7, a second would need
    // 12.
    EXPECT_EQ(CharsThatFit_fc("\xC3\xA9\xC3\xA9", 7), 2) << "whole characters";
    MoveTo_fc(0, 10);
    DrawChars_fc("abcdef", 3);
    EXPECT_EQ(ops().back().text, "abc");
    EXPECT_EQ(penPosition(dc()).x, 18);
    // A block of lines through the display: its measures are these.
    coord size;
    TextBlockSize_fc(&size, "ab\nabcd", f);
    EXPECT_EQ(size.x, 24) << "the wider second line";
    EXPECT_EQ(size.y, 24) << "two lines of 12";
    TextBlockSize_fc(&size, "", f);
    EXPECT_EQ(size.x + size.y, 0);
    SetFont_fc(before);
    FreeFont_fc(f);
}

} // namespace
