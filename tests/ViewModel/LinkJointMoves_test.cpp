// Joint merging never leaves a path without a segment; the arrow-key nudge steps by one
// unit or one grid step, snaps, moves the selection undoably and asks the window to show
// it; a link's joint moves, merges, and its child end stays near the child (-2220).

#include <vector>

#include "Basic/Error.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/Undo.h"
#include "ViewModel/LinkJointMoves.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewScrolls.h"
#include "ViewModel/ViewUndo.h"
#include "ViewFixture.h"

namespace {

// Builds a link from its joints in order, parent end first. A path of n segments has n + 1 joints,
// hence the minus one. The caller frees the link with FreeVLink_vn.
vnlink* Path(std::initializer_list<coord> joints) {
    vnlink* link = NewVLink_vn(static_cast<int32_t>(joints.size()) - 1);
    int32_t k = 0;
    for (coord joint : joints)
        link->path[k++] = joint;
    return link;
}

// Flattens the path to x, y, x, y so that a whole path compares in one expectation; the loop
// includes numsegs because the last joint has that index.
std::vector<int32_t> Joints(const vnlink* link) {
    std::vector<int32_t> out;
    for (int32_t k = 0; k <= link->numsegs; ++k) {
        out.push_back(link->path[k].x);
        out.push_back(link->path[k].y);
    }
    return out;
}

struct MergeCase {
    const char* name;
    std::initializer_list<coord> path;
    int32_t dragged;
    int32_t after;                // the joint dragged from now on
    std::vector<int32_t> joints;  // the path after
};

TEST(JointMergeTest, AJointMergesIntoANeighbourOnlyWhileTwoSegmentsRemain) {
    // (4, 3) and (45, 0) both lie 5 from a neighbour in a straight line, yet only the first
    // merges: its offsets, 4 and 3, are each under 5. The neighbour's place survives, not the
    // dragged joint's, so (32, 31) gives way to (30, 30). Merging onto the next joint keeps the
    // index, while merging onto the previous one lowers it by one.
    const MergeCase cases[] = {
        {"onto the next", {{0, 0}, {46, 0}, {50, 0}}, 1, 1, {0, 0, 50, 0}},
        {"onto the previous", {{0, 0}, {4, 3}, {50, 0}}, 1, 0, {0, 0, 50, 0}},
        {"five away stays", {{0, 0}, {45, 0}, {50, 0}}, 1, 1, {0, 0, 45, 0, 50, 0}},
        {"child end onto the parent end", {{10, 10}, {12, 12}}, 1, 1, {10, 10, 12, 12}},
        {"parent end onto the child end", {{12, 12}, {10, 10}}, 0, 0, {12, 12, 10, 10}},
        {"child end onto its joint", {{0, 0}, {30, 30}, {32, 31}}, 2, 1, {0, 0, 30, 30}},
    };
    for (const MergeCase& test : cases) {
        SCOPED_TRACE(test.name);
        vnlink* link = Path(test.path);
        EXPECT_EQ(MergeDraggedJoint_vn(link, test.dragged), test.after);
        EXPECT_EQ(Joints(link), test.joints);
        EXPECT_GE(link->numsegs, 1);
        FreeVLink_vn(link);
    }
}

// At namespace scope because recordshow is a plain function with no fixture to reach; SetUp
// empties it for each test.
std::vector<rect> shown;
bool recordshow(vnet*, const rect& box) {
    shown.push_back(box);
    return true;
}
const viewscrolls_vn recorder{recordshow, nullptr};

class NudgeTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        view = NewView();
        view->SetDrawingSize(1000, 800);
        a = Node(view, "a", 100, 100);
        b = Node(view, "b", 100, 300);
        AddParent_bn(a, b);
        // Drops the undo records of building the net, so that the record a test finds comes from
        // its nudge.
        ClearUndoHistory_bn(0, view->rlnet);
        shown.clear();
        SetViewScrolls_vn(&recorder);
        // The remembered joint is not held by the fixture, so a value set by an earlier test has
        // to be reset here.
        SetLastDraggedJoint_vn(0);
    }
    void TearDown() override {
        SetViewScrolls_vn(nullptr);
        ViewFixture::TearDown();
    }
    vnode* V(bnode* node) const { return VNodeInView_vn(node, view); }
    int lasterror() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }

    vnet* view = nullptr;
    bnode *a = nullptr, *b = nullptr;
};

TEST_F(NudgeTest, TheStepIsOneUnitOrOneGridStepSnappedOnTheMovingAxis) {
    struct Case {
        bool grid;
        coord from;
        int32_t dx, dy;
        coord step;
    };
    const Case cases[] = {
        {false, {101, 97}, 1, 0, {1, 0}},
        {false, {101, 97}, 0, -1, {0, -1}},
        {true, {100, 100}, 1, 0, {10, 0}},   // on the grid: one step
        {true, {103, 97}, 1, 0, {7, 0}},     // off it: to the next grid line; y stays
        {true, {103, 97}, 0, -1, {0, -7}},
    };
    // The spacing is set for the cases without the grid too: they still step by 1, so usegrid
    // alone decides.
    view->gridspace[0] = view->gridspace[1] = 10;
    for (const Case& test : cases) {
        view->usegrid = test.grid;
        const coord step = NudgeStep_vn(view, test.from, test.dx, test.dy);
        EXPECT_EQ(step.x, test.step.x);
        EXPECT_EQ(step.y, test.step.y);
    }
}

TEST_F(NudgeTest, NudgingNodesMovesTheSelectionUndoablyAndShowsIt) {
    view->usegrid = false;
    V(a)->Select();
    // Starts from HILITED so that the change to HILITE_LATER can be seen.
    view->hilited = HILITED;
    view->NudgeSelection(1, 0);
    EXPECT_EQ(V(a)->center.x, 101);
    EXPECT_EQ(V(b)->center.x, 100);
    EXPECT_EQ(view->hilited, HILITE_LATER);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_NE(view->undolist, nullptr);
    EXPECT_EQ(view->undolist->kind, MOVE_VNUNDO);
    view->Undo();
    EXPECT_EQ(V(a)->center.x, 100);
}

TEST_F(NudgeTest, NudgingALinkMovesItsRememberedJointAndKeepsTheChildEndNearTheChild) {
    view->usegrid = false;
    vnlink* link = V(b)->Link(0);
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->numsegs, 1);
    view->ClearSelection();
    SelectLink_vn(V(b), 0);
    SetLastDraggedJoint_vn(1);  // the child end
    // Copied by value, since a nudge replaces the link; for the same reason the link is fetched
    // again after the loop.
    const coord end = link->path[1];
    const rect bounds = V(b)->bounds;
    // Far enough to leave the child's bounds by more than 10: refused.
    for (int32_t i = 0; i < 40 && lasterror() == 0; ++i)
        view->NudgeSelection(0, -1);
    EXPECT_EQ(lasterror(), -2220);
    const vnlink* now = V(b)->Link(0);
    // y grows downwards, so this limit shows that the refused step was not applied.
    EXPECT_GE(now->path[now->numsegs].y, bounds.top - 10);
    // Shows that some nudges succeeded before the refusal.
    EXPECT_NE(now->path[now->numsegs].y, end.y);
    EXPECT_EQ(now->numsegs, 1);  // one segment: no merge
    ASSERT_NE(view->undolist, nullptr);
    EXPECT_EQ(view->undolist->kind, REPLACE_VLINK_VNUNDO);
}

}  // namespace
