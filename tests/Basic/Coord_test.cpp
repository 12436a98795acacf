/*
 * Checks integer point, line and rectangle helpers against small tables of worked values. Results
 * come back through an out parameter, a return value or the rectangle itself, and are compared and
 * printed by the operators defined below. The point helpers let a point rest on a rectangle's
 * right and bottom, while the rectangle methods for overlap and offset treat those sides as just
 * past the end, so expected numbers can differ by one between the two groups. Inputs that break a
 * precondition run under a fixture that records the internal error they raise.
 */
#include "Basic/Coord.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>

#include "support/EnvFixture.h"

// Comparison and printing for the expectations; the records are plain data.
static bool operator==(const coord& a, const coord& b) { return a.x == b.x && a.y == b.y; }
// These operators must stay in the global namespace beside the types: gtest's templates find them
// through argument-dependent lookup, which would not look into the unnamed namespace below.
static bool operator==(const rect& a, const rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& os, const coord& c) {
    return os << "(" << c.x << ", " << c.y << ")";
}
static std::ostream& operator<<(std::ostream& os, const rect& r) {
    return os << "[" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "]";
}

namespace {

// ---- Points ----

TEST(CoordTest, ScaleCoordRoundsHalvesAwayFromZero) {
    // 5 / 4 = 1.25 gives 1, while 6 / 4 = 1.5 gives 2. The sign of the quotient decides the
    // direction, so 3 / -2 gives -2. In the last row the product is near 2^62, so it needs a
    // 64-bit intermediate even though the result fits in 32 bits.
    struct Case {
        int32_t v, num, den, expected;
    } const cases[] = {
        {3, 1, 2, 2},   {-3, 1, 2, -2}, {3, 1, -2, -2}, {-3, -1, -2, -2}, {5, 1, 4, 1},
        {6, 1, 4, 2},   {7, 1, 4, 2},   {10, 1, 3, 3},  {11, 1, 3, 4},    {0, 5, 7, 0},
        {16383, 400, 100, 65532},       {INT32_MAX, INT32_MAX, 1, INT32_MAX},
    };
    for (const Case& c : cases) {
        coord out;
        scalecoord(&out, c.v, c.v, c.num, c.num, c.den, c.den);
        EXPECT_EQ(out, (coord{c.expected, c.expected})) << c.v << " * " << c.num << " / " << c.den;
    }
    coord out;
    // Both numerators come before both denominators: x is 10 * 1 / 2 = 5 and y is 10 * 3 / 4 =
    // 7.5, rounded to 8.
    scalecoord(&out, 10, 10, 1, 3, 2, 4);  // each axis by its own ratio
    EXPECT_EQ(out, (coord{5, 8}));
}

TEST(CoordTest, ClampingAndMovingInsideIncludeRightAndBottom) {
    coord out;
    clampcoord(&out, 5, 50, 10, 0, 0, 20);  // an upside-down x range: the minimum wins
    EXPECT_EQ(out, (coord{10, 20}));
    clampcoordrect(&out, 25, -3, rect{0, 0, 20, 20});
    EXPECT_EQ(out, (coord{20, 0}));

    coord point{-4, 7};
    clampinrect(&point, rect{0, 0, 20, 20});
    EXPECT_EQ(point, (coord{0, 7}));

    coord move;
    point = coord{5, 5};
    // The requested move is replaced by the one that was possible: (5, 5) would go to (25, -5), is
    // held at (10, 0), and so moved by (5, -5). The next call starts from that new position.
    moveinrect(&move, &point, 20, -10, rect{0, 0, 10, 10});
    EXPECT_EQ(point, (coord{10, 0}));
    EXPECT_EQ(move, (coord{5, -5}));
    moveinrect(&move, &point, -3, 4, rect{0, 0, 10, 10});
    EXPECT_EQ(point, (coord{7, 4}));
    EXPECT_EQ(move, (coord{-3, 4}));
}

TEST(CoordTest, PointAndRectangleDistances) {
    // The first distance is the larger of the two axis differences, max(3, 7); the second is their
    // sum, 3 + 7.
    EXPECT_EQ(coorddist(0, 0, 3, -7), 7);
    EXPECT_EQ(manhattandist(0, 0, 3, -7), 10);
    EXPECT_EQ(coorddist(INT32_MIN, 0, INT32_MAX, 0), INT32_MAX);  // held, not wrapped

    // Right and bottom still count as touching, so (20, 20) is at distance 0. Off a corner the
    // larger axis gap counts: (4, 28) is 6 to the left and 8 below, which gives 8.
    const rect r{10, 10, 20, 20};
    struct Case {
        int32_t x, y, expected;
    } const cases[] = {
        {15, 15, 0}, {20, 20, 0}, {23, 15, 3}, {5, 12, 5}, {4, 28, 8}, {25, 2, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(rectdist(c.x, c.y, r), c.expected) << c.x << "," << c.y;
}

TEST(CoordTest, LineDistanceAlongTheAxisAcrossTheLine) {
    // The line is taken as endless. In the first row it has y = 5 * 2 / 10 = 1 at x = 5, and 4 - 1
    // = 3; a steep line is solved for x at the point's y instead. Truncation makes 5 * 3 / 10 =
    // 1.5 count as 1, so the distance is 1.
    struct Case {
        const char* what;
        int32_t x, y, x1, y1, x2, y2, expected;
    } const cases[] = {
        {"flat: vertical distance", 5, 4, 0, 0, 10, 2, 3},
        {"steep: horizontal distance", 4, 5, 0, 0, 2, 10, 3},
        {"flat, quotient truncated", 5, 0, 0, 0, 10, 3, 1},
        {"flat, negative quotient truncated toward zero", 5, 0, 0, 0, 10, -3, 1},
        {"45 degrees counts as steep", 0, 3, 0, 0, 4, 4, 3},
        {"vertical line", 7, 100, 2, 0, 2, 5, 5},
        {"horizontal line, point beyond the ends", 50, -6, 0, 0, 10, 0, 6},
        {"on the line", 6, 3, 0, 0, 10, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linedist(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.expected) << c.what;
}

TEST(CoordTest, SegmentDistanceAddsTheWayOutsideTheBox) {
    // The expected values are the way into the segment's bounding box, both axes added, plus the
    // line distance from where that way ends. (12, 0) takes 2 steps to (10, 0), which is 10 from
    // the diagonal, so 12. A single point leaves just the way to it: 3 + 4 = 7.
    struct Case {
        const char* what;
        int32_t x, y, x1, y1, x2, y2, expected;
    } const cases[] = {
        {"above the middle", 5, 3, 0, 0, 10, 0, 3},
        {"beyond the end", 13, 4, 0, 0, 10, 0, 7},
        {"single point", 5, 6, 2, 2, 2, 2, 7},
        {"inside the box of a diagonal", 2, 8, 0, 0, 10, 10, 6},
        {"outside the box of a diagonal", 12, 0, 0, 0, 10, 10, 2 + 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmentdist(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.expected) << c.what;
}

TEST(CoordTest, NearSegmentWithinTolerance) {
    // The tolerance is inclusive: a distance of 3 passes with 3 and fails with 2.
    EXPECT_TRUE(nearsegment(5, 3, 0, 0, 10, 0, 3));
    EXPECT_FALSE(nearsegment(5, 3, 0, 0, 10, 0, 2));
    EXPECT_FALSE(nearsegment(14, 0, 0, 0, 10, 0, 3));
    EXPECT_TRUE(nearsegment(14, 0, 0, 0, 10, 0, 4));
    EXPECT_TRUE(nearsegment(2, 1, 0, 0, 0, 0, 3));  // single point: Manhattan distance
    EXPECT_FALSE(nearsegment(2, 1, 0, 0, 0, 0, 2));
}

TEST(CoordTest, ScaleVectorByTheEstimatedLength) {
    // Each component is multiplied by length over the estimate, so {3, 4} becomes 3 * 10 / 5 = 6
    // and 4 * 10 / 5 = 8. Fractions are dropped here: 1 * 5 / 10 gives 0, where scalecoord would
    // round the half up to 1.
    struct Case {
        int32_t dx, dy, length;
        coord expected;
    } const cases[] = {
        {3, 4, 10, {6, 8}},         // estimate 4 + 1 - 0 = 5
        {-3, -4, 10, {-6, -8}},
        {10, 1, 5, {5, 0}},         // 1 < 10 / 4: estimate 10
        {8, 8, 11, {8, 8}},         // estimate 8 + 4 - 1 = 11
        {0, -7, 14, {0, -14}},
    };
    for (const Case& c : cases) {
        coord out;
        scalevector(&out, c.dx, c.dy, c.length);
        EXPECT_EQ(out, c.expected) << c.dx << "," << c.dy;
    }
}

class CoordEnvTest : public EnvFixture {
  protected:
    // Gives an empty string when nothing was recorded, so a search in it ends in a failed
    // expectation and not in a read past the end of an empty list.
    std::string InternalErrorText() const {
        auto calls = CallsOf(DisplayKind_fc::InternalError);
        return calls.empty() ? std::string() : calls.back().text;
    }
};

TEST_F(CoordEnvTest, DegenerateLineIsAnAssertionAndGivesZero) {
    ExpectInternalErrors(1);
    EXPECT_EQ(linedist(5, 5, 1, 1, 1, 1), 0);
    EXPECT_NE(InternalErrorText().find("Coord-"), std::string::npos);
    EXPECT_NE(InternalErrorText().find("(dx != 0 || dy != 0)"), std::string::npos);
}

TEST_F(CoordEnvTest, ZeroVectorIsAnAssertionAndGivesTheLengthAlongX) {
    ExpectInternalErrors(1);
    coord out;
    scalevector(&out, 0, 0, 9);
    EXPECT_EQ(out, (coord{9, 0}));
    EXPECT_NE(InternalErrorText().find("(vec.x!=0 || vec.y!=0)"), std::string::npos);
}

TEST_F(CoordEnvTest, ZeroDenominatorIsAnAssertionAndLeavesThePoint) {
    ExpectInternalErrors(1);
    coord out;
    // Only the y denominator is zero, yet x stays 4 and is not scaled to 2: one bad ratio leaves
    // the whole point unscaled.
    scalecoord(&out, 4, 6, 1, 1, 2, 0);
    EXPECT_EQ(out, (coord{4, 6}));
}

// ---- Rectangles ----

TEST(RectTest, ConstantsAndMakers) {
    EXPECT_EQ(emptyrect, (rect{0, 0, 0, 0}));
    EXPECT_EQ(fullrect, (rect{0, 0, 16383, 16383}));

    rect r;
    // The corners may come in any order and both belong to the result, so right is 5 + 1 and
    // bottom is 8 + 1. fromsorted orders the sides too but adds nothing. In fromcenter the odd
    // width 5 puts 2 columns before the center and ends at 13.
    r.fromcorners(5, 5, 2, 8);
    EXPECT_EQ(r, (rect{2, 5, 6, 9}));
    r.fromsorted(5, 5, 2, 8);
    EXPECT_EQ(r, (rect{2, 5, 5, 8}));
    r.fromcenter(10, 10, 5, 4);
    EXPECT_EQ(r, (rect{8, 8, 13, 12}));
}

TEST(RectTest, OutsideCountsFromTheLastColumnInside) {
    const rect r{0, 0, 10, 10};
    // With right at 10 the last column inside is 9, so x = 10 is 1 outside and y = 15 is 6
    // outside. Offsets before left or top are negative.
    struct Case {
        int32_t x, y;
        coord expected;
    } const cases[] = {
        {10, 0, {1, 0}}, {9, 9, {0, 0}}, {-3, 15, {-3, 6}}, {4, -1, {0, -1}},
    };
    for (const Case& c : cases) {
        coord offset;
        r.outside(&offset, c.x, c.y);
        EXPECT_EQ(offset, c.expected) << c.x << "," << c.y;
    }
}

TEST(RectTest, WithinAndIntersects) {
    const rect r{10, 10, 20, 20};
    EXPECT_TRUE(r.within(r));
    EXPECT_TRUE((rect{12, 12, 18, 20}).within(r));
    EXPECT_FALSE((rect{12, 12, 18, 21}).within(r));
    EXPECT_FALSE(r.within(rect{12, 12, 18, 18}));

    EXPECT_FALSE(r.intersects(rect{20, 10, 30, 20}));  // touching along an edge
    EXPECT_FALSE(r.intersects(rect{10, 0, 20, 10}));
    EXPECT_TRUE(r.intersects(rect{19, 19, 30, 30}));
    EXPECT_TRUE(r.intersects(rect{0, 0, 100, 100}));
}

TEST(RectTest, ClipToTheIntersectionOrAnEmptyRectangle) {
    rect r{10, 10, 20, 20};
    rect out;
    r.clipinto(&out, rect{15, 0, 30, 12});
    EXPECT_EQ(out, (rect{15, 10, 20, 12}));
    EXPECT_EQ(r, (rect{10, 10, 20, 20}));
    // The y ranges do overlap, from 12 to 15, but an empty x range collapses both axes onto the
    // corner (30, 12).
    r.clip(rect{30, 12, 40, 15});  // disjoint in x
    EXPECT_EQ(r, (rect{30, 12, 30, 12}));
}

TEST(RectTest, InflateStaysOnThePlaneAndCrossingSidesMeet) {
    rect r{5, 5, 20, 20};
    r.inflate(10, 10);
    EXPECT_EQ(r, (rect{0, 0, 30, 30}));
    r = rect{0, 0, 10, 10};
    // Shrinking by 10 would put left at 10 and right at 0; the crossed sides meet halfway at 5.
    // Growth is held at 0 and at 16383, the limits fullrect has.
    r.inflate(-10, -10);
    EXPECT_EQ(r, (rect{5, 5, 5, 5}));
    r = rect{16000, 100, 16380, 200};
    r.inflate(10, -20);
    EXPECT_EQ(r, (rect{15990, 120, 16383, 180}));
}

TEST(RectTest, ExtendAndUnite) {
    rect r{2, 2, 5, 5};
    // The point becomes the new right side itself, 8 and not 9, unlike in fromcorners.
    r.extend(8, 1);
    EXPECT_EQ(r, (rect{2, 1, 8, 5}));
    r.unite(rect{0, 3, 4, 9});
    EXPECT_EQ(r, (rect{0, 1, 8, 9}));
}

TEST(RectTest, ClampMoveKeepsTheRectangleInTheBound) {
    const rect r{10, 10, 20, 20};
    const rect bound{0, 0, 100, 100};
    coord move;
    // The rectangle is const and stays put; just the move is limited. Left 10 allows at most -10,
    // and right 20 leaves room for 80 up to 100.
    r.clampmove(&move, -15, 30, bound);
    EXPECT_EQ(move, (coord{-10, 30}));
    r.clampmove(&move, 200, -5, bound);
    EXPECT_EQ(move, (coord{80, -5}));
    r.clampmove(&move, 0, 0, bound);
    EXPECT_EQ(move, (coord{0, 0}));
}

TEST(RectTest, MoveInsideKeepsTheSize) {
    const rect bound{0, 0, 100, 100};
    struct Case {
        const char* what;
        rect start, expected;
        coord shift;
    } const cases[] = {
        {"already inside", {10, 10, 20, 20}, {10, 10, 20, 20}, {0, 0}},
        {"past right", {90, 0, 110, 10}, {80, 0, 100, 10}, {-10, 0}},
        {"before left and top", {-5, -7, 5, 3}, {0, 0, 10, 10}, {5, 7}},
        {"wider than the bound: on its left", {10, 10, 130, 20}, {0, 10, 120, 20}, {20, 0}},
        {"taller than the bound: on its top", {0, -50, 10, 250}, {0, 0, 10, 300}, {0, 200}},
    };
    for (const Case& c : cases) {
        rect r = c.start;
        coord shift;
        r.moveinside(&shift, bound);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_EQ(shift, c.shift) << c.what;
    }
}

TEST(RectTest, FitInsideShrinksWhatMovingCannotPlace) {
    rect r{10, 10, 130, 20};
    // Moving comes before cutting: 10..130 slides to 0..120 and then loses its end at 100. Cutting
    // first would leave 10..100. The second rectangle fits after sliding, so it keeps its width of
    // 20.
    r.fitinside(rect{0, 0, 100, 100});
    EXPECT_EQ(r, (rect{0, 10, 100, 20}));
    r = rect{90, 95, 110, 99};
    r.fitinside(rect{0, 0, 100, 100});
    EXPECT_EQ(r, (rect{80, 95, 100, 99}));
}

}  // namespace
