// Marking rounded rectangles and hexagon boxes up to date: corners and insets scale with the
// window's zoom, and a mark the shape covers goes.
#include "Win_Face/RepaintMarks.h"

#include "Platform/Window.h"
#include "support/FaceWindowFixture.h"

using namespace platform;

namespace {

class RepaintMarksTest : public FaceWindowFixture {};

TEST_F(RepaintMarksTest, RoundedAndHexagonShapesTakeOffWhatTheyCover) {
    window_fc* w = open(300, 300, 1000, 1000, 2.0);
    drain();
    markUpToDate(w->hwnd);
    rect box{0, 0, 50, 50}; // 100 pixels a side
    markForRepaint(w->hwnd, Rect{5, 5, 8, 8});
    ValidWindowRoundRect_fc(&box, 20, 20, w);
    EXPECT_TRUE(needsRepaint(w->hwnd)) << "corners of 40 pixels leave the mark near the corner";
    ValidWindowRoundRect_fc(&box, 10, 10, w);
    EXPECT_FALSE(needsRepaint(w->hwnd)) << "corners of 20 pixels cover it";
    markForRepaint(w->hwnd, Rect{0, 30, 3, 70});
    ValidWindowHexagon_fc(&box, 5, w);
    EXPECT_EQ(repaintBounds(w->hwnd), (Rect{0, 30, 3, 70})) << "beside the pointed end (inset 10 pixels)";
    ValidWindowHexagon_fc(&box, 0, w);
    EXPECT_FALSE(needsRepaint(w->hwnd));
}

} // namespace
