// Picture frames in hundredths of a millimetre from a drawing's rectangle.
#include "Win_Face/Pictures.h"

#include "support/EnvFixture.h"

namespace {

class PicturesTest : public EnvFixture {};

TEST_F(PicturesTest, FramesAreScaledAndRoundedHalfUp) {
    struct Case {
        rect area, frame;
    } cases[] = {
        {{0, 0, 170, 110}, {0, 0, 120, 72}},
        {{17, 55, 34, 110}, {12, 36, 24, 72}},
        {{1, 1, 2, 2}, {1, 1, 1, 1}}, // 0.706 and 0.655 round up, 1.41 and 1.31 down
    };
    for (const Case& c : cases) {
        rect frame{};
        ASSERT_TRUE(PictureFrame_fc(&c.area, &frame));
        EXPECT_EQ(frame.left, c.frame.left);
        EXPECT_EQ(frame.top, c.frame.top);
        EXPECT_EQ(frame.right, c.frame.right);
        EXPECT_EQ(frame.bottom, c.frame.bottom);
    }
    rect frame{};
    ASSERT_TRUE(PictureFrame_fc(nullptr, &frame));
    EXPECT_EQ(frame.right, 600000);
    EXPECT_EQ(frame.bottom, 600000);
    dcoord_fc p = ScalePoint_fc({0.5, 2}, 3, 4);
    EXPECT_DOUBLE_EQ(p.x, 1.5);
    EXPECT_DOUBLE_EQ(p.y, 8);
}

} // namespace
