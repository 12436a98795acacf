/*
 * Opens small nets in the viewer's window and checks where pictures, titles and arrows land, and
 * what the window does at its limits. A node's picture is 735 wide and high, so its centre lies
 * 367.5 from its left and top edges, and arrows run between the rims of the circles around those
 * centres. The arrow-head functions are also tried on a bare line, for directions an opened net
 * does not easily give. Coordinates follow the screen: a greater Y is further down.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ViewerFixture.h"
#include "viewer/NetDrawing.h"

namespace {

using pf::Control;

// Accurate to about 3e-15, well inside the tightest tolerance used below, 1e-12.
constexpr double kPi = 3.14159265358979;

double Length(double dx, double dy) { return std::hypot(dx, dy); }

class NetDrawingTest : public ViewerTest {};

TEST_F(NetDrawingTest, TwoNodesSideBySideGiveAHorizontalArrowFromRimToRim) {
    frmDisplayNet& w = openNet({{"A", {}, 100, 100}, {"B", {"A"}, 300, 100}});
    // The places fit a scale that puts the largest centre at 8100 across and 6100 down: A is at
    // 100 / 300 × 8100 = 2700. Both nodes share the largest Y, so both are at 6100.
    EXPECT_EQ(w.imgNode(1).Left, 2700);
    EXPECT_EQ(w.imgNode(2).Left, 8100);
    EXPECT_EQ(w.imgNode(1).Top, 6100);
    EXPECT_EQ(w.imgNode(2).Top, 6100);
    EXPECT_EQ(w.lblNodeTitle(1).Left, 2700 + 367.5);
    EXPECT_EQ(w.lblNodeTitle(1).Caption(), "A");
    ASSERT_EQ(w.window.NumOfArcs, 1);
    const Control& arc = w.lneArc(1);
    // An arrow pointing right has the angle pi, not 0.
    EXPECT_NEAR(ArcAngle(2700 + 367.5f, 6467.5f, 8467.5f, 6467.5f), kPi, 1e-12);
    // The tail is at A's centre plus the radius, 2700 + 367.5 + 367.5 = 3435; the tip is at B's
    // centre less the radius, 8100.
    EXPECT_EQ(arc.X1, 2700 + 367.5f + 367.5f);
    EXPECT_EQ(arc.X2, 8100 + 367.5f - 367.5f);
    EXPECT_EQ(arc.Y1, 6467.5f);
    EXPECT_EQ(arc.Y2, 6467.5f);
    // Both ends of the link hold the same arrow index: the parent in its child entry and the child
    // in its parent entry.
    EXPECT_EQ(w.nodes()[1].child(1).Arc, 1);
    EXPECT_EQ(w.nodes()[2].parent(1).Arc, 1);
    const Control* heads[] = {&w.lneArcHead1(1), &w.lneArcHead2(1)};
    for (const Control* head : heads) {
        EXPECT_EQ(head->X1, arc.X2);
        EXPECT_EQ(head->Y1, arc.Y2);
        EXPECT_NEAR(Length(head->X2 - arc.X2, head->Y2 - arc.Y2), 200, 0.01);
        EXPECT_LT(head->X2, arc.X2); // on the tail side
        // Each stroke leaves the tip at 20 degrees to the arrow, so it ends 200 × sin 20° = 68.4
        // above or below the line.
        EXPECT_NEAR(std::fabs(head->Y2 - arc.Y2), 200 * std::sin(20 * kPi / 180), 0.01);
    }
    // Which stroke lies above is left open, so the pair is compared by its smaller and larger Y.
    EXPECT_LT(std::min(heads[0]->Y2, heads[1]->Y2), arc.Y2); // one above the line
    EXPECT_GT(std::max(heads[0]->Y2, heads[1]->Y2), arc.Y2); // one below
}

TEST_F(NetDrawingTest, AVerticalArrowDownHasBothStrokesAboveItsTip) {
    frmDisplayNet& w = openNet({{"A", {}, 100, 100}, {"B", {"A"}, 100, 300}});
    const Control& arc = w.lneArc(1);
    ASSERT_EQ(arc.X1, arc.X2);
    ASSERT_LT(arc.Y1, arc.Y2);
    // The centres are 6100 - 2033.33 = 4066.67 apart; a radius off at each end, 735 together,
    // leaves 3331.67.
    EXPECT_NEAR(arc.Y2 - arc.Y1, 6100 - 6100.0f / 3 - 735, 0.01);
    double m = 0;
    bool defined = false;
    // The arrow itself has no slope, since both its X are equal, yet its strokes do: 20 degrees
    // either side of vertical gives tan(-70°) = -2.75 and tan(-110°) = 2.75.
    EXPECT_NEAR(HeadSlope1(arc, m, defined), std::tan(-70 * kPi / 180), 1e-9);
    EXPECT_TRUE(defined);
    EXPECT_NEAR(HeadSlope2(arc, m, defined), std::tan(-110 * kPi / 180), 1e-9);
    for (const Control* head : {&w.lneArcHead1(1), &w.lneArcHead2(1)}) {
        EXPECT_LT(head->Y2, arc.Y2);
        EXPECT_NEAR(Length(head->X2 - arc.X2, head->Y2 - arc.Y2), 200, 0.01);
    }
    // The product of the two offsets is negative only when they have opposite signs.
    EXPECT_LT((w.lneArcHead1(1).X2 - arc.X2) * (w.lneArcHead2(1).X2 - arc.X2), 0.0f); // one each side
}

TEST(ArrowGeometryTest, AStrokeWithNoSlopeEndsStraightAboveOrBelowTheTipOnTheTailSide) {
    pf::Form form;
    Control& line = form.add(pf::Kind::Line, "line");
    // An arrow up and to the right whose first stroke would be vertical.
    line.X1 = 1000;
    line.Y1 = 3000;
    line.X2 = 2000;
    line.Y2 = 1000;
    // With the slope passed as undefined, both candidates keep the tip's X of 2000 and lie 200
    // from its Y: 800 and 1200. The tail's Y is 3000, so the pick must be 1200.
    HeadCandidates p = HeadPoints(line, false, 0);
    EXPECT_EQ(p.xa, 2000);
    EXPECT_EQ(p.xb, 2000);
    EXPECT_EQ(p.ya, 800);
    EXPECT_EQ(p.yb, 1200);
    double x = 0, y = 0;
    PickHeadPoint1(line, p, x, y);
    EXPECT_EQ(x, 2000);
    EXPECT_EQ(y, 1200); // below the tip, where the tail is
    // The slope test itself: m × t + 1 = 0 leaves the stroke undefined.
    double t = std::tan(62.8318530717958 / 180);
    // t is the tangent of 20 degrees (20 pi / 180 radians), about 0.364. Y1 becomes about 3747.5,
    // which gives the line the slope -1 / t, about -2.75.
    line.Y1 = static_cast<float>(line.Y2 - (-1 / t) * (line.X2 - line.X1));
    double m = 0;
    bool defined = true;
    HeadSlope1(line, m, defined);
    // Y1 is stored as a float, so rounding can keep the sum off zero; the stroke is expected to be
    // undefined only when it is exactly 0.
    if (m * t + 1 == 0) {
        EXPECT_FALSE(defined);
    }
}

TEST(ArrowGeometryTest, QuadrantsFollowTheScreensAxes) {
    struct Case {
        float x1, y1, x2, y2;
        int quadrant;
    };
    // Up is negative Y, so (5, -5) is quadrant 1. Directions along an axis go to a fixed
    // neighbour, as (0, 5) to 3, and a line without length counts as 1. NaN compares false with
    // everything and yields 0.
    const Case cases[] = {
        {0, 0, 5, -5, 1}, {0, 0, -5, -5, 2}, {0, 0, -5, 5, 3}, {0, 0, 5, 5, 4}, {0, 0, 5, 0, 1}, {0, 0, -5, 0, 2},
        {0, 0, 0, 5, 3},  {0, 0, 0, -5, 1},  {0, 0, 0, 0, 1},  {0, 0, NAN, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Quadrant(c.x1, c.y1, c.x2, c.y2), c.quadrant) << c.x2 << "," << c.y2;
}

TEST_F(NetDrawingTest, ARedrawKeepsTheArrowsIndexAndMovesItWithItsNode) {
    frmDisplayNet& w = openNet(Diamond());
    ASSERT_EQ(w.window.NumOfArcs, 4);
    int arcOfBD = w.nodes()[2].child(1).Arc;
    float oldX2 = w.lneArc(arcOfBD).X2;
    // The count must be the same after the drop: a redraw moves the lines already loaded instead
    // of adding new ones.
    size_t controls = w.controls().size();
    w.dragDrop(w.imgNode(4), w.Picture2, 12000, 9000);
    EXPECT_EQ(w.imgNode(4).Left, 12000);
    EXPECT_EQ(w.lblNodeTitle(4).Left, 12000 + 367.5f);
    EXPECT_EQ(w.window.NumOfArcs, 4);
    EXPECT_EQ(w.nodes()[2].child(1).Arc, arcOfBD);
    EXPECT_EQ(w.controls().size(), controls);
    EXPECT_NE(w.lneArc(arcOfBD).X2, oldX2);
    // The tip sits on the rim of D's picture, the tail on B's.
    const Control& arc = w.lneArc(arcOfBD);
    // D's centre is its new corner plus 367.5 each way, (12367.5, 9367.5).
    EXPECT_NEAR(Length(arc.X2 - 12367.5, arc.Y2 - 9367.5), 367.5, 0.05);
    EXPECT_NEAR(Length(arc.X1 - (w.imgNode(2).Left + 367.5), arc.Y1 - (w.imgNode(2).Top + 367.5)), 367.5, 0.05);
}

TEST_F(NetDrawingTest, The256thArrowIsRefusedAndUnloadsTheWindow) {
    frmDisplayNet& w = openNet(Diamond());
    // The count is set by hand, so the limit is reached without drawing 255 arrows.
    w.window.NumOfArcs = 255;
    int k = 0;
    EXPECT_THROW(DrawArc(w, 1, 1, k, w.window.NumOfArcs, true, true, 0), WindowUnloading);
    EXPECT_EQ(kit.texts().back(), "Too Many Arcs in this net");
    // The refusal leaves no trace: the count is not raised and no line with index 256 is loaded.
    EXPECT_EQ(w.window.NumOfArcs, 255);
    EXPECT_FALSE(w.lneArc.isLoaded(256));
}

TEST_F(NetDrawingTest, ANetWithoutCentresGoesOnAGridInNodeOrder) {
    frmDisplayNet& w = openNet({{"A"}, {"B", {"A"}}, {"C"}, {"D"}, {"E"}}, "plain.dne", false);
    ASSERT_EQ(w.window.NumOfNodes, 5);
    std::vector<std::pair<float, float>> places;
    for (int i = 1; i <= 5; ++i)
        places.emplace_back(w.imgNode(i).Left, w.imgNode(i).Top);
    // Three nodes to a row, 4050 apart, with rows 6100 apart: the fourth node starts the second
    // row at (0, 6100).
    EXPECT_EQ(places, (std::vector<std::pair<float, float>>{{0, 0}, {4050, 0}, {8100, 0}, {0, 6100}, {4050, 6100}}));
    EXPECT_EQ(w.window.NumOfArcs, 1);
}

TEST_F(NetDrawingTest, ChosenNodeChecksNameWhatIsWrong) {
    frmDisplayNet& w = openNet(Diamond());
    struct Case {
        std::vector<int> chosen;
        bool two, one;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {{}, false, false, {"Please choose two nodes ", "Please choose a node "}},
        {{3}, false, true, {"Please choose two nodes "}},
        {{2, 4}, true, false, {"More than One node have been chosen "}},
        {{1, 2, 5}, false, false, {"More than Two nodes have been chosen ", "More than One node have been chosen "}},
    };
    for (const Case& c : cases) {
        // Every mark is rewritten for each case, so no choice is carried over from the one before.
        for (int i = 1; i <= 5; ++i)
            w.mark(i) = std::find(c.chosen.begin(), c.chosen.end(), i) != c.chosen.end() ? MarkChosen : MarkPlain;
        kit.boxes.clear();
        int first = 0, second = 0, node = 0;
        // Both checks run on the same marks and each reports for itself, the two-node check first.
        // With only node 3 marked, the first complains and the second answers 3, so a single
        // message is expected.
        EXPECT_EQ(TwoChosenNodes(w, first, second), c.two);
        EXPECT_EQ(OneChosenNode(w, node), c.one);
        EXPECT_EQ(kit.texts(), c.messages);
        if (c.two) {
            // The pair comes back in node order, here 2 then 4.
            EXPECT_EQ(std::vector<int>({first, second}), c.chosen);
        }
        if (c.one) {
            EXPECT_EQ(node, c.chosen[0]);
        }
    }
}

} // namespace
