// The grid snap and the node and link hit tests, on hand-placed visual nodes and links of
// a view made without a net.

#include "ViewModel/GridAndHits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Basic/Memory.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewRecords.h"
#include "support/EnvFixture.h"

namespace {

// Fixture for a view that has no net behind it: Box and Path fill in by hand the geometry that the
// snap and hit functions read, so every expected number follows from coordinates in the test
// itself.
class GridAndHits : public EnvFixture {
  protected:
    void SetUp() override {
        // The base is set up first and torn down last, so the view exists only while the
        // environment does.
        EnvFixture::SetUp();
        view = NewVNet_vn(nullptr, nullptr);
    }
    void TearDown() override {
        for (vnode* vnd : made) FreeVNode_vn(vnd, true, false);
        // The list still points at the nodes just freed, so it is cleared before the view itself
        // is freed.
        view->nodes.clear();
        FreeVNet_vn(view, false);
        EnvFixture::TearDown();
    }

    // A visual node of the view with the given bounds, appended on top.
    vnode* Box(rect bounds) {
        vnode* vnd = NewVNode_vn(view, nullptr);
        vnd->bounds = bounds;
        // Centre and size follow from the bounds: {200, 200, 240, 220} gives centre (220, 210) and
        // size 40 x 20.
        vnd->center = coord{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
        vnd->size = coord{bounds.right - bounds.left, bounds.bottom - bounds.top};
        // Order in the list is the stacking order, so a later Box lies above an earlier one.
        view->nodes.add(vnd);
        made.push_back(vnd);
        return vnd;
    }

    // Gives the node a link array of `count` entries and a path through `joints` at `index`.
    static void Path(vnode* vnd, int32_t count, int32_t index, std::initializer_list<coord> joints) {
        // Only the first call for a node makes the array; a later call's count is ignored, so
        // index must stay below the first one.
        if (!vnd->links) NewVNodeLinkArray_vn(vnd, count);
        // A path has one segment fewer than it has joints: three joints make two segments.
        vnlink* link = NewVLink_vn(static_cast<int32_t>(joints.size()) - 1);
        int32_t j = 0;
        for (coord joint : joints) link->path[j++] = joint;
        // The bounds are taken from the path, so every joint must be filled in first.
        VLinkBounds_vn(link);
        vnd->links[index] = link;
    }

    vnet* view = nullptr;
    std::vector<vnode*> made;
};

TEST_F(GridAndHits, SnapRoundsToTheNearestLineWithHalvesUp) {
    // With step 7.5, 5 goes to the line at 7.5, cut to the integer 7, and 12 to 15. The last case
    // shows that snapping may pass the value upwards: 16383 becomes 16386.
    struct Case {
        double step;
        int32_t value, snapped;
    } cases[] = {
        {6, 0, 0},  {6, 2, 0},   {6, 3, 6},   {6, 8, 6},    {6, 9, 12},
        {6, -2, 0}, {7.5, 4, 0}, {7.5, 5, 7}, {7.5, 12, 15}, {6, 16383, 16386},
    };
    for (const Case& c : cases) {
        view->gridspace[0] = view->gridspace[1] = c.step;
        const coord p = view->SnapToGrid(coord{c.value, c.value});
        EXPECT_EQ(p.x, c.snapped) << c.step << " " << c.value;
        EXPECT_EQ(p.y, c.snapped) << c.step << " " << c.value;
    }
}

// Uses the step of 6 a new view starts with. Offsets are symmetric about zero: 9 / 6 = 1.5 goes to
// two steps, 12, and -9 to -12.
TEST_F(GridAndHits, OffsetsRoundToWholeStepsHalvesAwayFromZero) {
    struct Case {
        int32_t offset, snapped;
    } cases[] = {{0, 0}, {2, 0}, {3, 6}, {9, 12}, {-2, 0}, {-3, -6}, {-9, -12}};
    for (const Case& c : cases) {
        const coord d = view->SnapOffsetToGrid(coord{c.offset, c.offset});
        EXPECT_EQ(d.x, c.snapped) << c.offset;
        EXPECT_EQ(d.y, c.snapped) << c.offset;
    }
}

TEST_F(GridAndHits, NoGridOrADamagedStepLeavesPointsAlone) {
    // With the grid on, 4 and 5 would both go to 6, so unchanged values show that the flag was
    // obeyed.
    view->usegrid = false;
    EXPECT_EQ(view->SnapToGrid(coord{4, 5}).x, 4);
    EXPECT_EQ(view->SnapOffsetToGrid(coord{4, 5}).y, 5);
    view->usegrid = true;
    // Each axis gets a different unusable step, zero across and NaN down, as neither can be
    // divided by to find a line.
    view->gridspace[0] = 0;
    view->gridspace[1] = std::numeric_limits<double>::quiet_NaN();
    const coord p = view->SnapToGrid(coord{4, 5});
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 5);
}

// Fractions are cut towards zero. Converting a double outside the int32_t range, or a NaN, is
// undefined in C++, hence the limits and the 0 expected here.
TEST(TruncInt, HoldsRealsToTheIntRange) {
    EXPECT_EQ(truncint_vn(2.9), 2);
    EXPECT_EQ(truncint_vn(-2.9), -2);
    EXPECT_EQ(truncint_vn(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(truncint_vn(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(truncint_vn(std::nan("")), 0);
}

TEST_F(GridAndHits, TheTopmostNodeHoldingThePointIsHit) {
    vnode* low = Box(rect{0, 0, 20, 20});
    vnode* high = Box(rect{10, 10, 30, 30});
    vnode* found = nullptr;
    EXPECT_TRUE(VNodeAt_vn(15, 15, &view->nodes, &found));
    EXPECT_EQ(found, high);
    EXPECT_TRUE(VNodeAt_vn(5, 5, &view->nodes, &found));
    EXPECT_EQ(found, low);
    // Right and bottom lie outside.
    EXPECT_FALSE(VNodeAt_vn(30, 15, &view->nodes, &found));
    // A miss must also reset the result, which still held the node from the hit before.
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(VNodeAt_vn(5, 5, nullptr, &found));
}

// At (101, 100) segment 0 is at distance 0, yet the parent end 1 away is reported: a joint within
// reach beats a closer segment.
TEST_F(GridAndHits, JointsWinOverSegmentsAndTheNearerCandidateWins) {
    vnode* child = Box(rect{200, 200, 240, 220});
    Path(child, 2, 0, {{100, 100}, {150, 100}, {150, 180}});
    Path(child, 2, 1, {{100, 110}, {150, 110}});
    linkhit_vn hit;
    struct Case {
        int32_t x, y;
        bool found;
        int32_t index, joint;
        bool onjoint;
        int32_t distance;
    } cases[] = {
        {101, 100, true, 0, -1, true, 1},   // the parent end
        {150, 102, true, 0, 0, true, 2},    // the bend ends segment 0
        {150, 178, true, 0, 1, true, 2},    // the child end
        {125, 103, true, 0, 0, false, 3},   // on segment 0, nearer than link 1's segment
        {125, 108, true, 1, 0, false, 2},   // link 1's segment is nearer
        {125, 105, false, -1, -1, false, 5},  // 5 from both: a segment counts within 4
        {150, 140, true, 0, 1, false, 0},   // on the vertical segment
        {125, 130, false, -1, -1, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const bool found = LinkAt_vn(c.x, c.y, nullptr, &view->nodes, view, &hit);
        EXPECT_EQ(found, c.found);
        // On a miss only the return value is compared; the other numbers in those rows are not
        // checked.
        if (!c.found) continue;
        EXPECT_EQ(hit.vnd, child);
        EXPECT_EQ(hit.index, c.index);
        EXPECT_EQ(hit.joint, c.joint);
        EXPECT_EQ(hit.onjoint, c.onjoint);
        EXPECT_EQ(hit.distance, c.distance);
    }
}

TEST_F(GridAndHits, SelectedLinksComeFirstAndWinTies) {
    vnode* a = Box(rect{200, 200, 240, 220});
    vnode* b = Box(rect{300, 200, 340, 220});
    Path(a, 1, 0, {{100, 100}, {200, 100}});
    Path(b, 1, 0, {{100, 104}, {200, 104}});
    linkhit_vn hit;
    // 2 from each: the top node's link is met first among the nodes.
    ASSERT_TRUE(LinkAt_vn(150, 102, nullptr, &view->nodes, view, &hit));
    EXPECT_EQ(hit.vnd, b);
    // Selecting the lower node's link turns the tie round, since the selection is searched before
    // the nodes.
    view->selectlinks.add(a, 0);
    ASSERT_TRUE(LinkAt_vn(150, 102, &view->selectlinks, &view->nodes, view, &hit));
    EXPECT_EQ(hit.vnd, a);
    // The selection still refers to a node that TearDown frees, so it is released first.
    view->selectlinks.freearray();
}

TEST_F(GridAndHits, HiddenLinksAreNeverHitButWithoutAViewTheyAre) {
    vnode* a = Box(rect{200, 200, 240, 220});
    Path(a, 1, 0, {{100, 100}, {200, 100}});
    // The point lies exactly on the link, so only this flag can cause the misses. It belongs to
    // the view, so a call given a null view has no flag to obey.
    view->hidelinks = true;
    linkhit_vn hit;
    EXPECT_FALSE(LinkAt_vn(150, 100, nullptr, &view->nodes, view, &hit));
    EXPECT_TRUE(LinkAt_vn(150, 100, nullptr, &view->nodes, nullptr, &hit));
    EXPECT_FALSE(LinkOfVNodeAt_vn(150, 100, a, view, &hit));
    EXPECT_TRUE(LinkOfVNodeAt_vn(150, 100, a, nullptr, &hit));
}

}  // namespace
