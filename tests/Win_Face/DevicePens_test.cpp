// Pens: counts and system pens, the colour-and-width switch, and freeing a selected pen.
#include "Win_Face/DevicePens.h"

#include "Basic/Types.h"
#include "Face/Colors.h"
#include "support/DrawingFixture.h"

using namespace platform;

namespace {

// Follows pens from making to freeing, with DefaultPen__fc as the one in force whenever no other
// is selected. Selecting a pen moves the count from the old pen to the new one, and a pen still
// selected cannot be freed, so a test returns to the default before it frees its own.
class DevicePensTest : public DrawingFixture {};

TEST_F(DevicePensTest, TheDefaultPenIsPermanentAndSelected) {
    ASSERT_NE(DefaultPen__fc, nullptr);
    EXPECT_TRUE(DefaultPen__fc->type & PERMANENT_TYPE_BIT);
    EXPECT_EQ(GetPen_fc(), DefaultPen__fc);
    EXPECT_EQ(currentPen(dc()), DefaultPen__fc->system);
    FreePen_fc(DefaultPen__fc);
    EXPECT_EQ(GetPen_fc(), DefaultPen__fc) << "a permanent pen stays";
    EXPECT_EQ(SetPen_fc(nullptr), DefaultPen__fc) << "NULL selects the default pen";
}

TEST_F(DevicePensTest, NewPensTakeWhatTheyLackFromTheTemplate) {
    pen* wide = NewPen_fc(RedColor_fc, 4, nullptr);
    // A null colour and a width of -1 both mean "take it from the template pen".
    pen* like = NewPen_fc(nullptr, -1, wide);
    EXPECT_EQ(like->width, 4);
    EXPECT_EQ(like->color->red, 255);
    EXPECT_NE(like->color, wide->color) << "its own copy";
    pen* erase = NewPen_fc(EraseColor_fc, 2, nullptr);
    EXPECT_EQ(erase->color->blue, 255) << "the background colour becomes white";
    std::optional<PenSpec> spec = penSpec(wide->system);
    ASSERT_TRUE(spec);
    EXPECT_TRUE(spec->geometric);
    EXPECT_EQ(spec->cap, PenCap::Flat);
    EXPECT_EQ(spec->join, PenJoin::Miter);
    EXPECT_EQ(spec->width, 4);
    for (pen* p : {wide, like, erase}) FreePen_fc(p);
}

TEST_F(DevicePensTest, SwitchingColourOrWidthMakesAPenOnlyWhenItDiffers) {
    // A null result says that no switch took place, so there is no new pen to free.
    EXPECT_EQ(SetPenColorWidth_fc(nullptr, -1), nullptr);
    EXPECT_EQ(SetPenColorWidth_fc(BlackColor_fc, 1), nullptr) << "the same bytes and width";
    EXPECT_EQ(GetPen_fc(), DefaultPen__fc);
    pen* red = SetPenColorWidth_fc(RedColor_fc, -1);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(GetPen_fc(), red);
    // The width of -1 keeps the current one, here the default pen's 1.
    EXPECT_EQ(red->width, 1);
    EXPECT_EQ(red->refcount, 1);
    EXPECT_EQ(DefaultPen__fc->refcount, 0);
    ExpectInternalErrors(1);
    FreePen_fc(red);
    EXPECT_EQ(GetPen_fc(), red) << "a selected pen is not freed";
    // Selecting the default releases red, so the free that follows is accepted.
    EXPECT_EQ(SetPen_fc(nullptr), red);
    FreePen_fc(red);
}

} // namespace
