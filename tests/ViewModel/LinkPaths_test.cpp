// Link paths on hand-placed nodes: outline points of boxes and ovals, straight routes,
// loops, placeholder stubs, refits, straightening and the plain-path test, each against
// coordinates computed by hand.

#include "ViewModel/LinkPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewUndo.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewModel.h"
#include "support/CheckFixture.h"
#include "support/PlacedViews.h"

namespace {

class LinkPaths : public CheckFixture {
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

    static std::vector<coord> Joints(const vnode* vnd, int32_t index) {
        const vnlink* link = vnd->Link(index);
        if (!link) return {};
        return std::vector<coord>(link->path, link->path + link->numsegs + 1);
    }

    static double Angle(const vnode* vnd, coord p) {
        return std::atan2(static_cast<double>(vnd->center.y) - p.y, static_cast<double>(p.x) - vnd->center.x);
    }
    static double Length(const vnode* vnd, coord p) {
        return std::hypot(static_cast<double>(p.x) - vnd->center.x, static_cast<double>(p.y) - vnd->center.y);
    }

    PlacedView* placed = nullptr;
    vnet* view = nullptr;
};

MATCHER_P2(At, x, y, "") { return arg.x == x && arg.y == y; }

TEST_F(LinkPaths, OutlinePointsOfBoxesAndOvals) {
    vnode* box = placed->Place(net->Node("B"), 200, 100, 40, 20);  // bounds 180,90 - 220,110
    struct Case {
        int32_t x, y, outx, outy;
    } boxcases[] = {
        {100, 100, 180, 100},  // left, through the side
        {300, 100, 220, 100},  // right
        {200, 0, 200, 90},     // straight up: the top
        {100, 200, 190, 110},  // down-left, through the bottom at x offset -10
        {0, 120, 180, 102},    // flat down-left, through the side
        {200, 100, 200, 100},  // the centre itself
    };
    for (const Case& c : boxcases)
        EXPECT_THAT(box->OutlinePoint(c.x, c.y), At(c.outx, c.outy)) << c.x << "," << c.y;
    box->dispform = SHAPE_NODEDISP;
    // cos and sin of 3 pi / 4 times the half axes 20 and 10, truncated.
    EXPECT_THAT(box->OutlinePoint(100, 200), At(186, 107));
    EXPECT_THAT(box->OutlinePoint(100, 100), At(180, 100));
}

TEST_F(LinkPaths, AStraightLinkRunsBetweenTheFacingEdges) {
    bnode* a = net->Node("A");
    bnode* b = net->Node("B");
    TestNet::Link(a, b);
    placed->Place(a, 100, 100);
    vnode* child = placed->Place(b, 200, 100);
    child->RouteLinks();
    EXPECT_THAT(Joints(child, 0), testing::ElementsAre(At(120, 100), At(180, 100)));
    EXPECT_TRUE(child->LinkIsPlain(0));
    child->links[0]->path[1].y += 1;
    EXPECT_FALSE(child->LinkIsPlain(0));
}

TEST_F(LinkPaths, AnOvalChildTakesTheLinkOnItsEllipse) {
    bnode* a = net->Node("A");
    bnode* b = net->Node("B");
    TestNet::Link(a, b);
    placed->Place(a, 100, 200);
    vnode* child = placed->Place(b, 200, 100);
    child->dispform = SHAPE_NODEDISP;
    child->RouteLinks();
    const std::vector<coord> path = Joints(child, 0);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_THAT(path[1], At(186, 107));  // on the ellipse, inside the box corner (180, 110)
    EXPECT_THAT(path[0], At(110, 190));  // the parent's box: through its top, 10 right
}

TEST_F(LinkPaths, FittingABentLinkAimsEachEndAtTheNextJoint) {
    bnode* a = net->Node("A");
    bnode* b = net->Node("B");
    TestNet::Link(a, b);
    placed->Place(a, 100, 100);
    vnode* child = placed->Place(b, 300, 100);
    NewVNodeLinkArray_vn(child, 1);
    vnlink* link = NewVLink_vn(2);
    link->path[1] = coord{200, 300};
    child->links[0] = link;
    FitVLinkEnds_vn(link, child, 0, true, true);
    // Towards (200, 300): through the bottoms, at x offsets 100 * 10 / 200 = 5.
    EXPECT_THAT(Joints(child, 0), testing::ElementsAre(At(105, 110), At(200, 300), At(295, 110)));
    child->StraightenLink(0);
    EXPECT_THAT(Joints(child, 0), testing::ElementsAre(At(120, 100), At(280, 100)));
}

TEST_F(LinkPaths, ALoopIsADiamondAboveItsNodeRaisedPastAnotherLoop) {
    bnode* a = net->Node("A");
    TestNet::Link(a, a);
    TestNet::Link(a, a);
    vnode* vnd = placed->Place(a, 200, 200);
    vnd->RouteLinks();
    // d = 22, e = 0: joints (178, 178), (200, 156), (222, 178), ends on the box's top.
    EXPECT_THAT(Joints(vnd, 0), testing::ElementsAre(At(190, 190), At(178, 178), At(200, 156), At(222, 178),
                                                     At(210, 190)));
    // The second loop's top would lie on the first: d grows by the grid's 6 once.
    EXPECT_THAT(Joints(vnd, 1), testing::ElementsAre(At(190, 190), At(172, 172), At(200, 144), At(228, 172),
                                                     At(210, 190)));
    // A loop has no straight form: straightening routes it afresh, still above the node.
    vnd->StraightenLinks();
    EXPECT_EQ(vnd->Link(0)->numsegs, 4);
    EXPECT_EQ(vnd->Link(1)->numsegs, 4);
}

TEST_F(LinkPaths, ASingleStubGoesStraightUpAndClearsATallNode) {
    struct Case {
        int32_t height, endy;
    } cases[] = {
        {20, 155},  // 45 up: already 35 above the top
        {60, 145},  // 45 - 30 < 25: grows to 55, 25 above the top
    };
    for (const Case& c : cases) {
        bnode* node = net->Node(c.height == 20 ? "Short" : "Tall");
        TestNet::Link(net->Stub(c.height == 20 ? "S1" : "S2"), node);
        vnode* vnd = placed->Place(node, 200, 200, 40, c.height);
        vnd->RouteLinks();
        EXPECT_THAT(Joints(vnd, 0), testing::ElementsAre(At(200, c.endy), At(200, 200 - c.height / 2)));
    }
}

TEST_F(LinkPaths, TwoStubsTakeTheThirdsOfTheUpperHalf) {
    bnode* node = net->Node("N");
    TestNet::Links({net->Stub("S1"), net->Stub("S2")}, node);
    vnode* vnd = placed->Place(node, 200, 200);
    vnd->RouteLinks();
    const coord first = vnd->Link(0)->path[0], second = vnd->Link(1)->path[0];
    EXPECT_NEAR(Angle(vnd, first), std::numbers::pi / 3, 0.03);
    EXPECT_NEAR(Length(vnd, first), 55, 1);
    EXPECT_THAT(first, At(227, 153));
    EXPECT_NEAR(Angle(vnd, second), 2 * std::numbers::pi / 3, 0.03);
    EXPECT_NEAR(Length(vnd, second), 70, 1.5);
    EXPECT_THAT(second, At(166, 140));
}

TEST_F(LinkPaths, AStubUpFromANodeOfNoWidthStaysInTheDrawing) {
    bnode* node = net->Node("N");
    TestNet::Link(net->Stub("S"), node);
    vnode* vnd = placed->Place(node, 200, 200, 0, 20);
    vnd->RouteLinks();
    // The sideways rule would divide by cos(pi / 2): the length stops at the drawing's size.
    EXPECT_THAT(Joints(vnd, 0), testing::ElementsAre(At(200, 0), At(200, 190)));
}

TEST_F(LinkPaths, RefittingAStubKeepsItsDirectionAndLength) {
    bnode* node = net->Node("N");
    TestNet::Link(net->Stub("S"), node);
    vnode* vnd = placed->Place(node, 200, 200);
    vnd->RouteLinks();
    vnlink* link = vnd->Link(0);
    link->path[0] = coord{150, 150};  // up-left
    link->path[1] = vnd->OutlinePoint(150, 150);
    const coord before{link->path[0].x - link->path[1].x, link->path[0].y - link->path[1].y};
    vnd->center = coord{300, 300};
    vnd->bounds.fromcenter(300, 300, 40, 20);
    vnd->RefitLinks(false);
    const coord after{link->path[0].x - link->path[1].x, link->path[0].y - link->path[1].y};
    EXPECT_THAT(after, At(before.x, before.y));
    EXPECT_THAT(link->path[1], At(290, 290));
}

// A net read without positions routes its stubs before its nodes are placed: straightening
// after the placement routes each stub from where its node now is.
TEST_F(LinkPaths, StraighteningAStubRoutesItFromItsNodesPlace) {
    bnode* node = net->Node("N");
    TestNet::Link(net->Stub("S"), node);
    vnode* vnd = placed->Place(node, 200, 200);
    vnd->RouteLinks();
    const std::vector<coord> routedThere = Joints(vnd, 0);
    vnd->center = coord{300, 250};
    vnd->bounds.fromcenter(300, 250, 40, 20);
    vnd->StraightenLink(0);
    ASSERT_EQ(routedThere.size(), 2u);
    EXPECT_THAT(Joints(vnd, 0), testing::ElementsAre(At(routedThere[0].x + 100, routedThere[0].y + 50),
                                                     At(routedThere[1].x + 100, routedThere[1].y + 50)));
}

TEST_F(LinkPaths, ShiftingMovesJointsBoundsAndStaysInTheIntRange) {
    bnode* a = net->Node("A");
    bnode* b = net->Node("B");
    TestNet::Link(a, b);
    placed->Place(a, 100, 100);
    vnode* child = placed->Place(b, 200, 100);
    child->RouteLinks();
    const rect bounds = child->Link(0)->bounds;
    child->ShiftLink(0, 10, -5);
    EXPECT_THAT(Joints(child, 0), testing::ElementsAre(At(130, 95), At(190, 95)));
    EXPECT_EQ(child->Link(0)->bounds.left, bounds.left + 10);
    EXPECT_EQ(child->Link(0)->bounds.bottom, bounds.bottom - 5);
    child->ShiftLink(0, INT32_MAX, 0);
    EXPECT_EQ(child->Link(0)->path[0].x, INT32_MAX);
}

TEST_F(LinkPaths, AStubsLabelSitsBesideItsSegmentAndGoesWithItsName) {
    bnode* node = net->Node("C");
    TestNet::Link(net->Stub("S"), node);
    node->rel.inputs = static_cast<char**>(newzeromem_ut(1, sizeof(char*)));
    node->rel.inputs[0] = newstr_ut("Name");
    vnode* vnd = placed->Place(node, 200, 200);
    vnd->RouteLinks();
    const vnlink* link = vnd->Link(0);
    ASSERT_NE(link->labelposn, nullptr);
    // Down the steep stub from (200, 155): top at 155, left 2 beyond. At s points a
    // character is 3s div 5 wide and a line s + s div 4 high: "Name" in Geneva 9 is 20 x 11.
    const rect& box = link->labelposn->box;
    EXPECT_EQ(box.left, 202);
    EXPECT_EQ(box.top, 155);
    EXPECT_EQ(box.right, 222);
    EXPECT_EQ(box.bottom, 166);
    EXPECT_EQ(link->bounds.right, 222);
    freemem_ut(node->rel.inputs[0]);
    node->rel.inputs[0] = nullptr;
    PlaceVLinkLabel_vn(vnd, 0);
    EXPECT_EQ(vnd->Link(0)->labelposn, nullptr);
}

TEST_F(LinkPaths, AStubsLabelMovesOffTheNodesBesideItsEnd) {
    // The label "Name" (20 x 11) of a stub ending at (200, 155) goes right of the end, to
    // (202, 155); a node there sends it to the other side, nodes on both sides above the
    // end, and with every place covered it stays where the rule puts it.
    struct Neighbour {
        int32_t x, y, width, height;
    };
    struct Case {
        const char* what;
        std::vector<Neighbour> neighbours;
        rect label;
    } cases[] = {
        {"a node on its right", {{240, 160, 40, 20}}, {178, 155, 198, 166}},
        {"nodes on both sides", {{240, 160, 40, 20}, {160, 160, 40, 20}}, {190, 142, 210, 153}},
        {"a node all round the end", {{200, 150, 200, 60}}, {202, 155, 222, 166}},
    };
    int k = 0;
    for (const Case& c : cases) {
        const std::string child = "C" + std::to_string(++k);
        bnode* node = net->Node(child.c_str());
        TestNet::Link(net->Stub(("S" + child).c_str()), node);
        node->rel.inputs = static_cast<char**>(newzeromem_ut(1, sizeof(char*)));
        node->rel.inputs[0] = newstr_ut("Name");
        int j = 0;
        for (const Neighbour& n : c.neighbours)
            placed->Place(net->Node((child + "N" + std::to_string(++j)).c_str()), n.x, n.y, n.width, n.height);
        vnode* vnd = placed->Place(node, 200, 200);
        vnd->RouteLinks();
        const rect& box = vnd->Link(0)->labelposn->box;
        EXPECT_EQ(std::vector<int32_t>({box.left, box.top, box.right, box.bottom}),
                  std::vector<int32_t>({c.label.left, c.label.top, c.label.right, c.label.bottom}))
            << c.what;
        // Each case's nodes leave the view for the next.
        for (int32_t i = view->nodes.count; i-- > 0;) view->nodes.items[i]->hidden = true;
    }
}

TEST_F(LinkPaths, ReplacingALinkIsUndoneAndRedoneByTheView) {
    bnode* a = net->Node("A");
    bnode* b = net->Node("B");
    TestNet::Link(a, b);
    placed->Place(a, 100, 100);
    vnode* child = placed->Place(b, 200, 100);
    child->RouteLinks();
    const tik stamp = view->curstamp;
    vnlink* bent = InsertVLinkJoint_vn(child->Link(0), 0, 150, 300);
    ReplaceVLinkUndoable_vn(bent, child, 0);
    EXPECT_EQ(child->Link(0), bent);
    ASSERT_NE(view->undolist, nullptr);
    EXPECT_EQ(view->undolist->kind, REPLACE_VLINK_VNUNDO);
    EXPECT_EQ(view->undolist->weight, 244);
    EXPECT_NE(view->curstamp, stamp);
    // The bent path's bounds take in the new joint.
    EXPECT_EQ(bent->bounds.bottom, 305);
    view->Undo();
    EXPECT_THAT(Joints(child, 0), testing::ElementsAre(At(120, 100), At(180, 100)));
    EXPECT_EQ(view->curstamp, stamp);
    view->Redo();
    EXPECT_EQ(child->Link(0), bent);
    EXPECT_THAT(Joints(child, 0), testing::ElementsAre(At(120, 100), At(150, 300), At(180, 100)));
}

}  // namespace
