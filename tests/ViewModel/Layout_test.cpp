// Automatic layout: new node positions, circle placement, the layout cost and the grid
// layout, on hand-built nets with coordinates computed by hand. The grid layout's search
// is random, so its tests check what holds for any draw: cells on the lattice, distinct,
// constants unmoved, an end to the search, and a bad arrangement made much cheaper.

#include "ViewModel/Layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewModel.h"
#include "support/CheckFixture.h"
#include "support/PlacedViews.h"

namespace {

class Layout : public CheckFixture {
  protected:
    void SetUp() override {
        RegisterViewModel_vn();
        CheckFixture::SetUp();
        placed = new PlacedView(net->net);
        view = placed->view;
    }
    void TearDown() override {
        delete placed;
        CheckFixture::TearDown();
        UnregisterViewModel_vn();
    }

    // `count` unplaced nature nodes named N0, N1, ..., 40 x 20 each, in a chain when asked.
    std::vector<vnode*> Unplaced(int count, bool chain = false) {
        std::vector<vnode*> made;
        bnode* previous = nullptr;
        for (int i = 0; i < count; ++i) {
            bnode* node = net->Node(("N" + std::to_string(i)).c_str());
            if (chain && previous) TestNet::Link(previous, node);
            previous = node;
            made.push_back(placed->Unplaced(node));
        }
        return made;
    }

    PlacedView* placed = nullptr;
    vnet* view = nullptr;
};

MATCHER_P2(At, x, y, "") { return arg.x == x && arg.y == y; }

TEST_F(Layout, NewNodesGoWhereTheirModeSays) {
    struct Case {
        int32_t mode, x, y, index, count;
        bool grid;
        coord at;
    } cases[] = {
        {0, 200, 100, 0, 1, false, {-1, -1}},
        {1, 5, 7, 0, 1, false, {5, 7}},
        {3, 200, 100, 0, 1, false, {0, 0}},  // no window shows an area
        {4, 200, 100, 0, 3, false, {120, 100}},
        {4, 200, 100, 1, 3, false, {200, 100}},
        {4, 200, 100, 2, 3, false, {280, 100}},
        {5, 200, 100, 0, 1, false, {200, 40}},
        {6, 200, 100, 0, 1, false, {200, 160}},
        {4, 20, 100, 0, 3, false, {23, 100}},   // the band cut to the drawing: 0..140
        {4, 20, 100, 2, 3, false, {116, 100}},
        {4, 200, 100, 1, 3, true, {198, 102}},  // snapped to the grid of 6
        {4, 200, 100, 0, 0, false, {200, 100}}, // no count: one node in the middle
    };
    for (const Case& c : cases) {
        view->usegrid = c.grid;
        EXPECT_THAT(NewNodePosition_vn(view, c.mode, c.x, c.y, c.index, c.count), At(c.at.x, c.at.y))
            << "mode " << c.mode << " index " << c.index;
    }
}

TEST_F(Layout, UnplacedNodesGoClockwiseOnACircleFromThreeOClock) {
    std::vector<vnode*> vnds = Unplaced(4);
    vnds[3]->center.x = 500;  // keeps its x: only the missing y is given
    PlaceVNodesOnCircle_vn(&view->nodes, rect{30, 10, 240, 220}, false, true);
    // r = 40 sqrt(4) = 80 around (135, 115); y grows downwards.
    EXPECT_THAT(vnds[0]->center, At(215, 115));
    EXPECT_THAT(vnds[1]->center, At(135, 195));
    EXPECT_THAT(vnds[2]->center, At(55, 115));
    EXPECT_THAT(vnds[3]->center, At(500, 35));
    EXPECT_EQ(vnds[0]->bounds.left, 195);
    EXPECT_EQ(vnds[0]->bounds.top, 105);
}

TEST_F(Layout, TheRadiusIsLimitedToTheAreaWhenAsked) {
    std::vector<vnode*> vnds = Unplaced(4);
    // Area 100 x 60: rx = 50 - 20 = 30, ry = 30 - 7 = 23 around (50, 30).
    PlaceVNodesOnCircle_vn(&view->nodes, rect{0, 0, 100, 60}, true, false);
    EXPECT_THAT(vnds[0]->center, At(80, 30));
    EXPECT_THAT(vnds[1]->center, At(50, 53));
}

TEST_F(Layout, TheCostWeighsParentsAndChildrenByWhereTheyStand) {
    bnode* x = net->Node("X");
    bnode* left = net->Node("Left");
    bnode* below = net->Node("Below");
    bnode* right = net->Node("Right");
    bnode* under = net->Node("Under");
    bnode* outside = net->Node("Outside");
    TestNet::Links({left, below, outside}, x);
    TestNet::Link(x, right);
    TestNet::Link(x, under);
    layoutgrid_vn grid;
    grid.columns = 5;
    grid.rows = 5;
    auto put = [&](bnode* node, int32_t column, int32_t row) { node->index67 = row * grid.columns + column; };
    put(left, 0, 1);   // same row, 3 to the left: 2 * 3 div 3 = 2
    put(below, 3, 3);  // directly below, 2 away: 4 * 2 = 8
    put(right, 4, 1);  // child in the same row, 1 right: 2 div 3 = 0
    put(under, 4, 4);  // next child, measured from the last: below, 3 away: 3
    const int64_t label = NewUniqueLabel_bn();
    for (bnode* node : {x, left, below, right, under}) node->label = label;
    EXPECT_EQ(LayoutCost_vn(x, 3, 1, grid, label), 2 + 8 + 0 + 3);
    // A parent above costs its distance; one below and to the side 3 / 2 of it.
    put(below, 3, 0);
    EXPECT_EQ(LayoutCost_vn(x, 3, 1, grid, label), 2 + 1 + 0 + 3);
    put(below, 0, 3);
    EXPECT_EQ(LayoutCost_vn(x, 3, 1, grid, label), 2 + 7 + 0 + 3);
}

TEST_F(Layout, AFreshGridFillsTheLatticeOfItsCells) {
    std::vector<vnode*> vnds = Unplaced(10, true);
    GridLayout_vn(&view->nodes, false, 1);
    // Cells 100 x 60 (twice the average size plus 20), 3 columns and 7 rows from (100, 60).
    std::set<std::pair<int32_t, int32_t>> places;
    for (const vnode* vnd : vnds) {
        EXPECT_EQ((vnd->center.x - 100) % 100, 0) << vnd->center.x;
        EXPECT_EQ((vnd->center.y - 60) % 60, 0) << vnd->center.y;
        EXPECT_GE(vnd->center.x, 100);
        EXPECT_LE(vnd->center.x, 300);
        EXPECT_GE(vnd->center.y, 60);
        EXPECT_LE(vnd->center.y, 420);
        places.insert({vnd->center.x, vnd->center.y});
    }
    EXPECT_EQ(places.size(), 10u);
    // Every link was made straight between the new places.
    for (const vnode* vnd : vnds)
        for (int32_t i = 0; i < vnd->numlinks; ++i) EXPECT_EQ(vnd->Link(i)->numsegs, 1);
}

TEST_F(Layout, RowsAndColumnsMakeRoomForTheirLargestNodes) {
    // Cells are sized by the average node: a node of many states drawn as bars is many
    // times taller, and wider ones happen too. Neither may land on a neighbour.
    std::vector<vnode*> vnds = Unplaced(12, true);
    vnds[3]->size = coord{60, 420};
    vnds[7]->size = coord{260, 90};
    vnds[8]->size = coord{40, 250};
    GridLayout_vn(&view->nodes, false, 1);
    for (size_t i = 0; i < vnds.size(); ++i) {
        const rect& b = vnds[i]->bounds;
        EXPECT_EQ(b.bottom - b.top, vnds[i]->size.y);
        EXPECT_LE(b.right, view->drawingbnds.right) << i;
        EXPECT_LE(b.bottom, view->drawingbnds.bottom) << i;
        for (size_t j = i + 1; j < vnds.size(); ++j)
            EXPECT_FALSE(b.intersects(vnds[j]->bounds)) << "N" << i << " and N" << j;
    }
}

TEST_F(Layout, OneNodeOrOnlyConstantsLayOutWithoutASearch) {
    std::vector<vnode*> one = Unplaced(1);
    GridLayout_vn(&view->nodes, false, 1);
    EXPECT_THAT(one[0]->center, At(100, 60));

    TestNet constants(env, "Notes");
    PlacedView notes(constants.net);
    vnode* a = notes.Place(constants.Node("A", 0, CONSTANT_NODE), 10, 10);
    vnode* b = notes.Place(constants.Node("B", 0, CONSTANT_NODE), 300, 200);
    GridLayout_vn(&notes.view->nodes, false, 0);  // would search forever for a node to move
    EXPECT_THAT(a->center, At(10, 10));
    EXPECT_THAT(b->center, At(300, 200));
}

TEST_F(Layout, ConstantNodesKeepTheirPlaces) {
    std::vector<vnode*> vnds = Unplaced(5, true);
    vnode* note = placed->Place(net->Node("Note", 0, CONSTANT_NODE), 777, 555);
    TestNet::Link(net->net->nodes.items[0], net->net->nodes.items[5]);
    GridLayout_vn(&view->nodes, false, 1);
    EXPECT_THAT(note->center, At(777, 555));
    for (const vnode* vnd : vnds) EXPECT_NE(vnd->center.x, -1);
}

TEST_F(Layout, AKeptArrangementOfOneColumnIsSpacedByItsCells) {
    // Two nodes almost above each other: the column formula gives floor(0.62) = 0 columns.
    view->drawingbnds = rect{0, 0, 16383, 16383};
    vnode* top = placed->Place(net->Node("Top"), 100, 100);
    vnode* bottom = placed->Place(net->Node("Bottom"), 101, 16000);
    GridLayout_vn(&view->nodes, false, 1);  // the question's default keeps the arrangement
    // One column at x = 100, 4 rows spaced 15900 div 3 = 5300 apart.
    const std::set<int32_t> rows{100, 5400, 10700, 16000};
    for (const vnode* vnd : {top, bottom}) {
        EXPECT_EQ(vnd->center.x, 100);
        EXPECT_TRUE(rows.count(vnd->center.y)) << vnd->center.y;
    }
    EXPECT_NE(top->center.y, bottom->center.y);
}

TEST_F(Layout, KeepPlacedMovesOnlyUnplacedNodes) {
    vnode* fixed = placed->Place(net->Node("Fixed"), 333, 222);
    std::vector<vnode*> loose = Unplaced(2);
    // All centres but one are (-1, -1): the bounds of the centres span -1..333.
    GridLayout_vn(&view->nodes, true, 1);
    EXPECT_THAT(fixed->center, At(333, 222));
    EXPECT_TRUE(loose[0]->center.x != loose[1]->center.x || loose[0]->center.y != loose[1]->center.y);
}

// The cost of every node of a view standing where it stands, on a grid of 4 x 4 cells of
// 100 x 60 from (100, 100).
int32_t CostOnFourByFour(const std::vector<vnode*>& vnds) {
    layoutgrid_vn grid;
    grid.columns = grid.rows = 4;
    grid.nodes.assign(16, nullptr);
    grid.costs.assign(16, 0);
    const int64_t label = NewUniqueLabel_bn();
    for (vnode* vnd : vnds) {
        bnode* node = vnd->RealNode();
        node->label = label;
        node->index67 = (vnd->center.y - 100) / 60 * grid.columns + (vnd->center.x - 100) / 100;
    }
    int32_t total = 0;
    for (vnode* vnd : vnds) {
        const bnode* node = vnd->RealNode();
        total += LayoutCost_vn(node, grid.column(node->index67), grid.row(node->index67), grid, label);
    }
    return total;
}

TEST_F(Layout, TheSearchImprovesABadArrangementItKeeps) {
    // A chain of 8 scattered over the corners and the diagonal, children above and left of
    // their parents. Kept (the question's default), the grid is 4 x 4 cells at the same
    // places, so the costs before and after compare cell for cell.
    const int cells[8][2] = {{3, 3}, {0, 0}, {3, 0}, {0, 3}, {2, 2}, {1, 1}, {2, 0}, {1, 3}};
    std::vector<vnode*> chain;
    bnode* previous = nullptr;
    for (int i = 0; i < 8; ++i) {
        bnode* node = net->Node(("N" + std::to_string(i)).c_str());
        if (previous) TestNet::Link(previous, node);
        previous = node;
        chain.push_back(placed->Place(node, 100 + 100 * cells[i][0], 100 + 60 * cells[i][1]));
    }
    const int32_t before = CostOnFourByFour(chain);
    ASSERT_EQ(before, 102);
    GridLayout_vn(&view->nodes, false, 1);
    // A search that took every swap ends near where it began (56 or more in trials).
    EXPECT_LE(CostOnFourByFour(chain), before / 3);
}

TEST_F(Layout, ASwapIsCostedWithBothNodesInTheirNewCells) {
    // Parent P above child C in one column. Costed against the partner's old cell, their
    // swap would shorten the link to nothing both ways round, so every such draw would count
    // as improving and a stop factor would never be reached.
    bnode* p = net->Node("P");
    bnode* c = net->Node("C");
    TestNet::Link(p, c);
    layoutgrid_vn grid;
    grid.columns = 1;
    grid.rows = 2;
    grid.nodes = {p, c};
    grid.costs = {0, 0};
    const int64_t label = NewUniqueLabel_bn();
    p->label = c->label = label;
    p->index67 = 0;
    c->index67 = 1;
    const int32_t old = LayoutCost_vn(p, 0, 0, grid, label) + LayoutCost_vn(c, 0, 1, grid, label);
    EXPECT_EQ(old, 2);
    EXPECT_EQ(LayoutCost_vn(p, 0, 1, grid, label) + LayoutCost_vn(c, 0, 0, grid, label), 0)
        << "against the old cells the swap looks free";
    p->index67 = 1;
    c->index67 = 0;
    EXPECT_EQ(LayoutCost_vn(p, 0, 1, grid, label) + LayoutCost_vn(c, 0, 0, grid, label), 8)
        << "with both moved it costs four times the link, each end";

    // Costed so, the layout of the pair ends, the parent above.
    vnode* vp = placed->Unplaced(p);
    vnode* vc = placed->Unplaced(c);
    GridLayout_vn(&view->nodes, false, 1);
    EXPECT_LT(vp->center.y, vc->center.y);
}

}  // namespace
