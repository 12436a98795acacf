// Scan conversion of regions at pixel centres and the set operations on bands.
#include "Platform/Region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// The region's pixels within a box as rows of '#' and '.'.
std::vector<std::string> picture(const Region& r, Rect box) {
    std::vector<std::string> rows;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        std::string row;
        for (int32_t x = box.left; x < box.right; ++x) row += r.contains({x, y}) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(RegionTest, ShapesCoverThePixelsWhoseCentresLieInside) {
    EXPECT_TRUE(Region::rect({5, 5, 5, 9}).empty());
    EXPECT_EQ(Region::rect({1, 2, 4, 5}).bounds(), (Rect{1, 2, 4, 5}));
    EXPECT_EQ(picture(Region::ellipse({0, 0, 8, 6}), {0, 0, 8, 6}),
              (std::vector<std::string>{"..####..", ".######.", "########", "########", ".######.", "..####.."}));
    // A rounded rectangle is a rectangle where its corners are square.
    EXPECT_EQ(Region::roundRect({0, 0, 6, 4}, {0, 0}), Region::rect({0, 0, 6, 4}));
    EXPECT_EQ(picture(Region::roundRect({0, 0, 8, 6}, {4, 4}), {0, 0, 8, 6}),
              (std::vector<std::string>{".######.", "########", "########", "########", "########", ".######."}));
    const Point triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    EXPECT_EQ(picture(Region::polygon(triangle), {0, 0, 8, 8}),
              (std::vector<std::string>{"#######.", "######..", "#####...", "####....", "###.....", "##......",
                                        "#.......", "........"}));
}

TEST(RegionTest, PolygonsFillByTheWindingRule) {
    // Two loops round the same square, the second inside the first: the winding rule fills
    // the inner square too, where even-odd would leave a hole.
    const Point loops[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}};
    Region r = Region::polygon(loops);
    EXPECT_TRUE(r.contains({3, 3}));
    EXPECT_EQ(r, Region::rect({0, 0, 6, 6}));
    const Point line[] = {{0, 0}, {5, 5}};
    EXPECT_TRUE(Region::polygon(line).empty());
}

TEST(RegionTest, SetOperationsKeepBandsNormalised) {
    Region a = Region::rect({0, 0, 10, 10}), b = Region::rect({5, 5, 15, 15});
    Region u = a.united(b);
    EXPECT_EQ(u.bounds(), (Rect{0, 0, 15, 15}));
    EXPECT_EQ(u.bands().size(), 3u);
    EXPECT_FALSE(u.contains({12, 2}));
    EXPECT_EQ(a.intersected(b), Region::rect({5, 5, 10, 10}));
    Region hole = a.subtracted(Region::rect({3, 3, 6, 6}));
    EXPECT_FALSE(hole.contains({4, 4}));
    EXPECT_EQ(hole.rects().size(), 4u) << "above, left and right of the hole, below";
    EXPECT_EQ(hole.united(Region::rect({3, 3, 6, 6})), a) << "equal bands are joined again";
    EXPECT_TRUE(a.subtracted(a).empty());
    EXPECT_EQ(a.moved(2, -1).bounds(), (Rect{2, -1, 12, 9}));
}

} // namespace
