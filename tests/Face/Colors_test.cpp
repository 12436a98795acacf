/*
 * Checks how colours are made from components between 0 and 1, and who owns them. The standard and
 * special colours exist while graphics is started, are shared, and outlive FreeColor_fc; those
 * from NewColor_fc or CopyColor_fc are the caller's to free. A bad component gives a shared colour
 * instead of a new one.
 */
#include "Face/Colors.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

#include "GraphicsFixture.h"

namespace {

class ColorsTest : public GraphicsFixture {};

std::array<int, 3> Bytes(const brush* color) { return {color->red, color->green, color->blue}; }

TEST_F(ColorsTest, ComponentsBecomeBytesByFloorTimes256CappedAt255) {
    struct Case {
        double x;
        int byte;
    };
    // 0.981 x 256 is 251.1, giving 251, where a factor of 255 would give 250. 1.0 reaches 256 and
    // is capped. 1.000005 passes as rounding error, but the next test has 1.00001 refused.
    const Case cases[] = {{0, 0}, {0.5, 128}, {0.88, 225}, {0.981, 251}, {1.0, 255}, {1.000005, 255}};
    for (const Case& c : cases) {
        brush* color = NewColor_fc(0, c.x, 0);
        EXPECT_EQ(Bytes(color), (std::array<int, 3>{0, c.byte, 0})) << c.x;
        EXPECT_FALSE(IsPermanentColor_fc(color));
        FreeColor_fc(color);
    }
}

TEST_F(ColorsTest, OutOfRangeComponentIsAnInternalErrorGivingBlueGray) {
    ExpectInternalErrors(3);
    EXPECT_EQ(NewColor_fc(1.00001, 0, 0), BlueGrayColor_fc);
    EXPECT_EQ(NewColor_fc(0, -0.1, 0), BlueGrayColor_fc);
    // Not-a-number compares false with everything, so a range check asking only whether x is below
    // 0 or above 1 would let it through.
    EXPECT_EQ(NewColor_fc(0, 0, 0.0 / 0.0), BlueGrayColor_fc);
}

TEST_F(ColorsTest, StandardColorsArePermanentWithTheirBytes) {
    struct Case {
        brush* color;
        std::array<int, 3> bytes;
    };
    const Case cases[] = {
        {WhiteColor_fc, {255, 255, 255}},   {PaleGrayColor_fc, {225, 225, 225}},
        {BlueGrayColor_fc, {160, 160, 163}}, {BlackColor_fc, {0, 0, 0}},
        {DarkRedColor_fc, {128, 0, 0}},     {IvoryColor_fc, {255, 251, 240}},
        {PaleGreenColor_fc, {192, 220, 192}}, {PaleBlueColor_fc, {166, 202, 240}},
        {DarkGrayColor_fc, {64, 64, 64}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(c.color), c.bytes);
        EXPECT_TRUE(IsPermanentColor_fc(c.color));
        FreeColor_fc(c.color); // kept
    }
    // White was passed to FreeColor_fc in the loop, so reading it again shows that the call left
    // it intact.
    EXPECT_EQ(Bytes(WhiteColor_fc), (std::array<int, 3>{255, 255, 255}));
    EXPECT_TRUE(UseColor__fc);
}

TEST_F(ColorsTest, SpecialColorsAreDistinctPermanentMarkers) {
    // A set of addresses keeps equal pointers once, so a size of 3 proves that no two markers are
    // the same object.
    const std::set<brush*> specials = {EraseColor_fc, Transparent_fc, DefaultColor_fc};
    EXPECT_EQ(specials.size(), 3u);
    for (brush* special : specials) {
        EXPECT_TRUE(IsPermanentColor_fc(special));
        EXPECT_NE(special, BlackColor_fc);
    }
}

TEST_F(ColorsTest, CopyIsNeverPermanent) {
    brush* copy = CopyColor_fc(IvoryColor_fc);
    EXPECT_NE(copy, IvoryColor_fc);
    EXPECT_EQ(Bytes(copy), Bytes(IvoryColor_fc));
    EXPECT_FALSE(IsPermanentColor_fc(copy));
    FreeColor_fc(copy);
    EXPECT_EQ(CopyColor_fc(nullptr), nullptr);
}

TEST_F(ColorsTest, StopClearsEveryColourAndAStartMakesThemAgain) {
    // Stopping nulls the shared pointers, so an address saved before a stop must not be used after
    // it; read the variable again.
    InitGraphics_fc(false);
    EXPECT_EQ(WhiteColor_fc, nullptr);
    EXPECT_EQ(EraseColor_fc, nullptr);
    EXPECT_FALSE(UseColor__fc);
    InitGraphics_fc(true);
    InitGraphics_fc(true); // a second start makes nothing twice
    ASSERT_NE(DarkCyanColor_fc, nullptr);
    EXPECT_EQ(Bytes(DarkCyanColor_fc), (std::array<int, 3>{0, 128, 128}));
}

} // namespace
