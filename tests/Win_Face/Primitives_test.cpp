// The face's primitives on recorded operations: arrow heads and cross bars, hexagon corners,
// arc radial points, the one-pixel corrections, page breaks, clipping records, text cut to a
// width, and the context's tools as they were after every primitive.
#include "Win_Face/Primitives.h"

#include "Basic/Memory.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Win_Face/Clipping.h"
#include "Win_Face/DeviceFonts.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/FaceState.h"
#include "support/DrawingFixture.h"

#include <functional>
#include <numbers>

using namespace platform;

namespace {

// Draws with the face's primitives and compares the recorded operations, point by point, with
// values worked out by hand. Tests share the current context ggrcon, and a pen chosen with
// penWidth stays selected until it is replaced or the test ends. Each call of penWidth overwrites
// testpen, so a test that calls it repeatedly deselects and frees the previous pen first. Most
// tests clear the operation list just before the call under test, because indexes such as ops()[0]
// count from the last clearing.
class PrimitivesTest : public DrawingFixture {
  protected:
    // Selects a pen of the width (and a plain font of the size) for the test.
    void penWidth(int32_t width) {
        testpen = NewPen_fc(BlackColor_fc, width, nullptr);
        SetPen_fc(testpen);
    }
    void TearDown() override {
        // The pen is deselected before it is freed, so the context never holds a dead pen. Tests
        // that chose no pen come here with a null testpen.
        SetPen_fc(nullptr);
        FreePen_fc(testpen);
        DrawingFixture::TearDown();
    }
    pen* testpen = nullptr;
};

TEST_F(PrimitivesTest, ArrowHeadsFollowThePenWidthAndTheExtras) {
    struct Row {
        const char* name;
        int32_t x1, y1, x2, y2, extralength, extrawidth, width;
        std::vector<Point> shaft;    // empty: nothing drawn
        // The head is 4 pen widths plus the extra length long, but at most half the arrow, and
        // reaches one pen width plus the extra width to either side. In the last row the length is
        // 4 * 3 + 2 = 14, so the shaft stops at 86. The half width is 3 + 1 = 4 around x = 1, the
        // shift of 3 / 2, which gives -3 and 5.
        std::vector<Point> triangle; // empty: a plain line
    } rows[] = {
        {"coincident ends draw nothing", 5, 5, 5, 5, 0, 0, 1, {}, {}},
        {"shorter than 4 is a plain line", 0, 0, 3, 0, 0, 0, 1, {{0, 0}, {3, 0}}, {}},
        {"width 1, head length 4", 0, 0, 40, 0, 0, 0, 1, {{0, 0}, {36, 0}}, {{36, 1}, {36, -1}, {40, 0}}},
        {"width 1, head length L / 2", 0, 0, 6, 0, 0, 0, 1, {{0, 0}, {3, 0}}, {{3, 1}, {3, -1}, {6, 0}}},
        {"width 3 with extras, shifted by half the width", 0, 0, 0, 100, 2, 1, 3, {{0, 0}, {0, 86}},
         {{-3, 86}, {5, 86}, {1, 100}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        penWidth(r.width);
        headless::inspect::clearDrawOps();
        DrawArrow_fc(r.x1, r.y1, r.x2, r.y2, r.extralength, r.extrawidth, RedColor_fc, false);
        std::vector<DrawOp> drawn = ops();
        // Asserted, since the checks below index the list: the shaft comes first and the triangle
        // second.
        ASSERT_EQ(drawn.size(), (r.shaft.empty() ? 0u : 1u) + (r.triangle.empty() ? 0u : 1u));
        if (!r.shaft.empty()) {
            EXPECT_EQ(drawn[0].kind, DrawKind::Line);
            EXPECT_EQ(drawn[0].points, r.shaft);
            EXPECT_EQ(drawn[0].pen.width, r.width);
            EXPECT_EQ(drawn[0].pen.cap, PenCap::Flat);
            EXPECT_EQ(drawn[0].pen.color.red, 255);
        }
        if (!r.triangle.empty()) {
            EXPECT_EQ(drawn[1].kind, DrawKind::Polygon);
            EXPECT_EQ(drawn[1].points, r.triangle);
            ASSERT_TRUE(drawn[1].brush);
            EXPECT_EQ(drawn[1].brush->red, 255);
        }
        SetPen_fc(nullptr);
        FreePen_fc(testpen);
        // Cleared so that TearDown does not free the same pen again.
        testpen = nullptr;
    }
    headless::inspect::clearDrawOps();
    // The last argument asks for a dotted shaft; it is drawn here with no test pen selected.
    DrawArrow_fc(0, 0, 40, 0, 0, 0, BlueColor_fc, true);
    EXPECT_EQ(ops().front().pen.style, PenStyle::Dotted);
}

TEST_F(PrimitivesTest, CrossBarsStandAtTheHeadLengthFromTheStart) {
    DrawCrossBar_fc(0, 0, 40, 0, 0, 0);
    ASSERT_EQ(ops().size(), 1u);
    // The bar uses the arrow head's measures, so at pen width 1 it stands 4 from the start and
    // reaches 1 to either side.
    EXPECT_EQ(ops()[0].points, (std::vector<Point>{{4, 1}, {4, -1}}));
    EXPECT_EQ(ops()[0].pen.width, 1);
    headless::inspect::clearDrawOps();
    DrawCrossBar_fc(0, 0, 2, 0, 0, 0);
    EXPECT_TRUE(ops().empty()) << "too short for a head";
}

TEST_F(PrimitivesTest, HexagonCornersAndArcRadialPoints) {
    rect box{0, 0, 10, 20};
    coord c[6];
    // The corners run from the left end of the top edge, through its right end and the right
    // corner, round to the left corner at index 5. The inset of 8 is held to half the width of 10,
    // so both top corners meet at 5.
    HexagonPoints_fc(c, &box, 8, 0);
    EXPECT_EQ(c[0].x, 5) << "an inset above half the width makes the top edge a point";
    EXPECT_EQ(c[1].x, 5);
    EXPECT_EQ(c[2].x, 10);
    EXPECT_EQ(c[2].y, 10);
    HexagonPoints_fc(c, &box, 2, 2);
    // Right is 10 - 2 = 8 for the pen, and the inset of 2 brings the corner to 6; bottom is 20 - 2
    // = 18.
    EXPECT_EQ(c[1].x, 6) << "the pen width comes off the right and bottom";
    EXPECT_EQ(c[3].y, 18);
    FilledHexagonPoints_fc(c, &box, 2);
    // The filled form takes 1 off the right and bottom in place of the pen width: 10 - 1 - 2 = 7
    // across and 20 - 1 = 19 down.
    EXPECT_EQ(c[1].x, 7);
    EXPECT_EQ(c[3].y, 19);
    EXPECT_EQ(c[5].y, 10);
    rect square{0, 0, 100, 100};
    FrameArc_fc(0, std::numbers::pi / 2, &square, BlackColor_fc);
    ASSERT_EQ(ops().size(), 1u);
    EXPECT_EQ(ops()[0].kind, DrawKind::Arc);
    // Both points lie 1024 from the centre (50, 50). Angle 0 points right, giving 1074, and a
    // quarter turn points up, giving 50 - 1024 = -974, because y grows downwards.
    EXPECT_EQ(ops()[0].points, (std::vector<Point>{{1074, 50}, {50, -974}})) << "radius 1024";
    EXPECT_EQ(ops()[0].box, (Rect{0, 0, 99, 99})) << "less the pen width";
    FrameHexagon_fc(&box, 2, BlackColor_fc);
    EXPECT_EQ(ops().back().kind, DrawKind::Polygon);
    EXPECT_EQ(ops().back().points.size(), 6u);
}

TEST_F(PrimitivesTest, OnePixelCorrectionsOnNT) {
    rect r{0, 0, 10, 10};
    struct Row {
        const char* name;
        bool printing, picture;
        Rect filled;
    } rows[] = {
        {"screen", false, false, {0, 0, 9, 9}},
        {"printing", true, false, {0, 0, 10, 10}},
        {"picture", false, true, {0, 0, 10, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ggrcon->NowPrinting = row.printing;
        ggrcon->drawingPicture = row.picture;
        headless::inspect::clearDrawOps();
        PaintRect_fc(&r, RedColor_fc);
        ASSERT_EQ(ops().size(), 1u);
        // On the screen a fill loses one pixel at the right and bottom; while printing or
        // recording a picture it keeps its full size.
        EXPECT_EQ(ops()[0].region.bounds(), row.filled);
    }
    ggrcon->NowPrinting = false;
    // Lines move one up and left only while a picture is drawn; a relative move never.
    for (bool picture : {false, true}) {
        ggrcon->drawingPicture = picture;
        headless::inspect::clearDrawOps();
        DrawLine_fc(5, 5, 10, 10);
        int32_t d = picture ? 1 : 0;
        EXPECT_EQ(ops()[0].points, (std::vector<Point>{{5 - d, 5 - d}, {10 - d, 10 - d}}));
        MoveTo_fc(5, 5);
        // With a picture, MoveTo_fc puts the pen at (4, 4), and the relative move leads to (5, 5),
        // which is 6 - 1. Shifting the relative move as well would give 4, so the correction would
        // add up with every move.
        Move_fc(1, 1);
        coord at;
        GetPenPosition_fc(&at);
        EXPECT_EQ(at.x, 6 - d);
    }
    // drawingPicture is still true from the last pass, so the line would have moved to (4, 4) if
    // the system were not checked.
    OnWindowsNT__fc = false;
    headless::inspect::clearDrawOps();
    DrawLine_fc(5, 5, 10, 10);
    PaintRect_fc(&r, RedColor_fc);
    EXPECT_EQ(ops()[0].points[0], (Point{5, 5})) << "not on other systems";
    EXPECT_EQ(ops()[1].region.bounds(), (Rect{0, 0, 10, 10}));
}

TEST_F(PrimitivesTest, PageBreaksAndClipping) {
    struct Row {
        int32_t x1;
        double zoom;
        // The erased area begins one before the line, but never below 0, as the row with x1 = 0
        // shows. At the far end it adds 2, or 4 at zoom 0.5, so 20 becomes 22 or 24.
        rect erased;
    } rows[] = {{10, 0.5, {9, 9, 24, 24}}, {10, 1.5, {9, 9, 22, 22}}, {0, 1.0, {0, 9, 22, 22}}};
    for (const Row& row : rows) {
        rect out{};
        ErasePageBreak_fc(row.x1, 10, 20, 20, row.zoom, &out);
        EXPECT_EQ(out.left, row.erased.left);
        EXPECT_EQ(out.right, row.erased.right);
        EXPECT_EQ(out.bottom, row.erased.bottom);
    }
    headless::inspect::clearDrawOps();
    DrawPageBreak_fc(0, 50, 100, 50, nullptr);
    EXPECT_EQ(ops()[0].pen.color.blue, PaleBlueColor_fc->blue) << "pale blue by default";
    ColorBits__fc = 1;
    DrawPageBreak_fc(0, 50, 100, 50, nullptr);
    EXPECT_EQ(ops()[1].pen.style, PenStyle::Dotted) << "dotted on a one-bit device";

    // A region_fc is either a plain rectangle in r, with system empty, or a system region. The
    // steps below move the same record from one form to the other and back.
    region_fc* rgn = NewRegion_fc();
    GetClip_fc(rgn);
    EXPECT_FALSE(rgn->system) << "no clipping: no system region";
    EXPECT_EQ(rgn->r.right, 16383);
    rect part{10, 10, 50, 40};
    ClipRect_fc(&part);
    GetClip_fc(rgn);
    ASSERT_TRUE(rgn->system);
    rect bounds;
    RegionBounds_fc(rgn, &bounds);
    EXPECT_EQ(bounds.right, 50);
    RectRegion_fc(&part, rgn);
    EXPECT_FALSE(rgn->system);
    // A plain rectangle is enough to set the clipping; the oval's recorded clip shows that it took
    // effect.
    SetClip_fc(rgn);
    FrameOval_fc(&part, BlackColor_fc);
    EXPECT_EQ(ops().back().clip, Region::rect({10, 10, 50, 40}));
    UpdateRegionOf_fc(window, rgn);
    EXPECT_EQ(rgn->r.right, 16383) << "not repainting: the drawing space";
    FreeRegion_fc(rgn);
    // Freeing NADDR is reported as an internal error, which has to be announced before the call.
    ExpectInternalErrors(1);
    FreeRegion_fc(static_cast<region_fc*>(static_cast<void*>(NADDR)));
}

TEST_F(PrimitivesTest, TextFitsItsWidthOrEndsInTheEllipsis) {
    font* f = NewFont_fc("Arial", 10, nullptr); // 6 units a character here, "..." 18
    font* before = SetFont_fc(f);
    struct Row {
        const char* name;
        // Alignment is 0 for left, 1 for right and 2 for centred. The result is -1 when the whole
        // text was drawn, otherwise the number of characters kept before the ellipsis.
        int32_t width, align, result;
        std::vector<std::string> drawn;
        int32_t startx;
    } rows[] = {
        {"fits", 36, 0, -1, {"abcdef"}, 0},
        {"fits, centred", 40, 2, -1, {"abcdef"}, 2},
        {"fits, right", 40, 1, -1, {"abcdef"}, 4},
        {"cut", 30, 0, 1, {"a", "..."}, 0},
        {"below the ellipsis", 17, 0, 0, {}, 0},
    };
    fontmetrics_fc metrics;
    GetFontMetrics_fc(&metrics);  // the font's metrics are measured once, here
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        MoveTo_fc(0, 20);
        headless::inspect::clearDrawOps();
        const int64_t measured = platform::drawTally().measures;
        EXPECT_EQ(DrawTextFit_fc("abcdef", r.width, r.align), r.result);
        // A text that fits is measured once, to place it, and drawn with that measure.
        if (r.result == -1) {
            EXPECT_LE(platform::drawTally().measures - measured, 1);
        }
        std::vector<std::string> drawn;
        for (const DrawOp& op : ops()) drawn.push_back(op.text);
        EXPECT_EQ(drawn, r.drawn);
        if (!ops().empty()) {
            EXPECT_EQ(ops()[0].points[0].x, r.startx);
        }
    }
    // Each call returns the ellipsis it replaces, and null brings back the three dots. With the 6
    // wide underscore the room is 30 - 6 = 24, so three characters, 18 wide, are kept. The default
    // has to be restored, because the setting outlives the call.
    EXPECT_EQ(SetTextFitEllipsis_fc("_"), "...");
    EXPECT_EQ(DrawTextFit_fc("abcdef", 30, 0), 3) << "a narrower ellipsis keeps more";
    EXPECT_EQ(SetTextFitEllipsis_fc(nullptr), "_");
    EXPECT_EQ(DrawTextFit_fc("abcdef", 30, 0), 1);
    headless::inspect::clearDrawOps();
    MoveTo_fc(3, 20);
    DrawTextLines_fc("ab\r\ncd");
    std::vector<Point> starts;
    for (const DrawOp& op : ops()) starts.push_back(op.points[0]);
    EXPECT_EQ(starts, (std::vector<Point>{{3, 20}, {3, 44}})) << "CR LF ends two lines of 12";
    // The earlier font is selected again before this one is freed.
    SetFont_fc(before);
    FreeFont_fc(f);
}

TEST_F(PrimitivesTest, EveryPrimitiveLeavesTheContextsToolsAsTheyWere) {
    font* f = NewFont_fc("Arial", 10, nullptr);
    font* before = SetFont_fc(f);
    penWidth(2);
    rect r{10, 10, 60, 40};
    // Each entry pairs a name for the failure trace with a call. A new primitive belongs in this
    // list, or nothing here checks that it restores the tools.
    std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"DrawColorLine", [] { DrawColorLine_fc(0, 0, 10, 10, RedColor_fc); }},
        {"InvertLineTo", [] { InvertLineTo_fc(20, 20, 0, 0); }},
        {"DottedLineTo", [] { DottedLineTo_fc(30, 30); }},
        {"DrawArrow", [] { DrawArrow_fc(0, 0, 50, 50, 1, 1, GreenColor_fc, true); }},
        {"DrawCrossBar", [] { DrawCrossBar_fc(0, 0, 50, 50, 1, 1); }},
        {"FrameRect", [&] { FrameRect_fc(&r, BlueColor_fc); }},
        {"PaintRect", [&] { PaintRect_fc(&r, EraseColor_fc); }},
        {"InvertRect", [&] { InvertRect_fc(&r, nullptr); }},
        {"InvertDottedRect", [&] { InvertDottedRect_fc(&r, nullptr); }},
        {"FrameRoundRect", [&] { FrameRoundRect_fc(&r, 8, 8, RedColor_fc); }},
        {"PaintRoundRect", [&] { PaintRoundRect_fc(&r, 8, 8, RedColor_fc); }},
        {"InvertRoundRect", [&] { InvertRoundRect_fc(&r, 8, 8, nullptr); }},
        {"FrameOval", [&] { FrameOval_fc(&r, RedColor_fc); }},
        {"PaintOval", [&] { PaintOval_fc(&r, RedColor_fc); }},
        {"InvertOval", [&] { InvertOval_fc(&r, nullptr, nullptr); }},
        {"FrameArc", [&] { FrameArc_fc(0, 3, &r, RedColor_fc); }},
        {"PaintPie", [&] { PaintPie_fc(0, 3, &r, RedColor_fc); }},
        {"FrameHexagon", [&] { FrameHexagon_fc(&r, 6, RedColor_fc); }},
        {"PaintHexagon", [&] { PaintHexagon_fc(&r, 6, RedColor_fc); }},
        {"InvertHexagon", [&] { InvertHexagon_fc(&r, 6, nullptr); }},
        {"DrawTextFit", [] { DrawTextFit_fc("some text", 20, 2); }},
        {"DrawPageBreak", [] { DrawPageBreak_fc(0, 5, 90, 5, nullptr); }},
    };
    // A mode other than copying is set, so that a primitive which ends by simply returning to copy
    // mode is caught by the raster operation check below.
    SetDrawMode_fc(MERGE_DRAW_MODE);
    for (auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        PenId pen = currentPen(dc());
        BrushId brush = currentBrush(dc());
        FontId font = currentFont(dc());
        headless::inspect::clearDrawOps();
        call();
        // Without this check, a call that returned early would pass, having changed no tools.
        EXPECT_FALSE(ops().empty()) << "it drew";
        EXPECT_EQ(currentPen(dc()), pen);
        EXPECT_EQ(currentBrush(dc()), brush);
        EXPECT_EQ(currentFont(dc()), font);
        EXPECT_EQ(rasterOp(dc()), RasterOp::Or);
    }
    EXPECT_EQ(SetDrawMode_fc(COPY_DRAW_MODE), MERGE_DRAW_MODE);
    SetFont_fc(before);
    FreeFont_fc(f);
}

} // namespace
