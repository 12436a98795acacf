// Shapes, moves and selections of visual nodes: effective forms, fallback sizes and bounds
// kept in the drawing, group moves limited to the drawing with links following, and the
// selection with its mark states.

#include <cstdint>
#include <cstring>
#include <string>

#include "Bn/edit/NodeGroupOps.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNShape.h"
#include "ViewFixture.h"

namespace {

class VNShapeMoveTest : public ViewFixture {};

TEST_F(VNShapeMoveTest, EffectiveFormTakesTheFirstSetLevel) {
    vnet* view = NewView();
    vnode* vnd = VNodeInView_vn(Node(view, "a", 100, 100), view);
    struct Case {
        int32_t forced, own, viewdefault, expected;
    };
    const Case cases[] = {{0, 0, 0, LABELBOX_NODEDISP}, {0, 0, 7, 7}, {0, 3, 7, 3}, {9, 3, 7, 9}};
    for (const Case& k : cases) {
        view->dispform = k.forced;
        vnd->dispform = k.own;
        view->defdispform = k.viewdefault;
        EXPECT_EQ(vnd->DispForm(), k.expected);
    }
}

TEST_F(VNShapeMoveTest, FallbackSizesAndBoundsStayInTheDrawing) {
    vnet* view = NewView();
    vnode* vnd = VNodeInView_vn(Node(view, "a", 100, 100), view);
    struct Case {
        int32_t form, width, height;
    };
    for (const Case& k : {Case{ABSENT_NODEDISP, 2, 2}, Case{POINT_NODEDISP, 2, 2}, Case{SHAPE_NODEDISP, 16, 16},
                          Case{ICON_NODEDISP, 9, 9}}) {
        vnd->SetDispForm(k.form);
        EXPECT_EQ(vnd->size.x, k.width) << k.form;
        EXPECT_EQ(vnd->size.y, k.height) << k.form;
    }
    vnd->size = coord{20, 10};
    vnd->center = coord{2, 2};
    vnd->ComputeBounds();
    EXPECT_EQ(vnd->center.x, 10);
    EXPECT_EQ(vnd->center.y, 5);
    EXPECT_EQ(vnd->bounds.left, 0);
    EXPECT_EQ(vnd->bounds.bottom, 10);

    view->drawingbnds = rect{0, 0, 8, 720};
    vnd->SetDispForm(LABEL_NODEDISP);
    EXPECT_EQ(vnd->size.x, 8);  // a name wider than the drawing takes the drawing's width
}

// Any 32-bit centre or size, from a file or a caller, gives bounds inside the drawing and
// moves the centre with them; a node made at such a point, its undo and its redo, too.
TEST_F(VNShapeMoveTest, ExtremeCentresAndSizesEndInsideTheDrawing) {
    vnet* view = NewView();
    vnode* vnd = VNodeInView_vn(Node(view, "a", 100, 100), view);
    const rect drawing = view->drawingbnds;
    const struct {
        coord center, size;
    } cases[] = {
        {{INT32_MAX, INT32_MAX}, {20, 10}},
        {{INT32_MIN, INT32_MIN}, {20, 10}},
        {{INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}},
        {{100, 100}, {INT32_MAX, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.center.x) + "," + std::to_string(c.center.y) + " " + std::to_string(c.size.x));
        vnd->center = c.center;
        vnd->size = c.size;
        vnd->ComputeBounds();
        EXPECT_EQ(int64_t{vnd->bounds.right} - vnd->bounds.left, c.size.x);
        EXPECT_EQ(int64_t{vnd->bounds.bottom} - vnd->bounds.top, c.size.y);
        EXPECT_EQ(vnd->bounds.left, int64_t{vnd->center.x} - c.size.x / 2);
        EXPECT_EQ(vnd->bounds.top, int64_t{vnd->center.y} - c.size.y / 2);
        // A node wider than the drawing starts at its left; any other lies within it.
        if (c.size.x > drawing.right) {
            EXPECT_EQ(vnd->bounds.left, drawing.left);
        } else {
            EXPECT_GE(vnd->bounds.left, drawing.left);
            EXPECT_LE(vnd->bounds.right, drawing.right);
        }
        if (c.size.y > drawing.bottom) {
            EXPECT_EQ(vnd->bounds.top, drawing.top);
        } else {
            EXPECT_GE(vnd->bounds.top, drawing.top);
            EXPECT_LE(vnd->bounds.bottom, drawing.bottom);
        }
    }

    for (const coord at : {coord{INT32_MAX, INT32_MAX}, coord{INT32_MIN, INT32_MIN}}) {
        const int32_t before = view->nodes.count;
        bnode* node = Node(view, at.x > 0 ? "far" : "near", at.x, at.y);
        ASSERT_NE(node, nullptr);
        const vnode* made = VNodeInView_vn(node, view);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->bounds.within(drawing));
        view->Undo();
        EXPECT_EQ(view->nodes.count, before);
        view->Redo();
        EXPECT_EQ(view->nodes.count, before + 1);
        ASSERT_NE(VNodeInView_vn(node, view), nullptr);
        EXPECT_TRUE(VNodeInView_vn(node, view)->bounds.within(drawing));
    }
}

// At s points a character is 3s div 5 wide, the ascent s, the descent s div 4, no leading
// and the widest character s. A plain label is the text width + 6 wide and ascent + descent
// + leading + 4 high; a label box of a chance node adds 2 x (widest div 4) + 6 to the width
// of its label and leading + 3 to its height.
TEST_F(VNShapeMoveTest, LabelSizesFollowTheTextMetricOfTheViewFont) {
    vnet* view = NewView();
    vnode* vnd = VNodeInView_vn(Node(view, "abcd", 100, 100), view);
    vnd->ComputeSize();
    const int32_t chars = static_cast<int32_t>(std::strlen(vnd->NodeName()));
    EXPECT_EQ(vnd->size.x, chars * 6 + 2 * (10 / 4) + 6);  // "Geneva" 10
    EXPECT_EQ(vnd->size.y, (10 + 2 + 0) + 0 + 3);
    vnd->SetDispForm(LABEL_NODEDISP);
    EXPECT_EQ(vnd->size.x, chars * 6 + 6);
    EXPECT_EQ(vnd->size.y, 10 + 2 + 0 + 4);
}

TEST_F(VNShapeMoveTest, GroupMovesStopAtTheDrawingAndCarryTheirSharedLinks) {
    vnet* view = NewView();
    view->usegrid = false;
    bnode* a = Node(view, "a", 100, 100);
    bnode* b = Node(view, "b", 100, 300);
    bnode* c = Node(view, "c", 400, 300);
    AddParent_bn(a, b);
    AddParent_bn(a, c);
    vnode* va = VNodeInView_vn(a, view);
    vnode* vb = VNodeInView_vn(b, view);
    vnode* vc = VNodeInView_vn(c, view);
    const coord cstart = vc->links[0]->path[1];

    vnodelist group;
    group.add(va);
    group.add(vb);
    const coord moved = MoveVNodesBy_vn(&group, 30, 20, 0);
    EXPECT_EQ(moved.x, 30);
    EXPECT_EQ(va->center.x, 130);
    EXPECT_EQ(vb->center.y, 320);
    // The link between the two moved whole; the link to c kept its end at c.
    EXPECT_EQ(vb->links[0]->path[0].x, 130);
    EXPECT_EQ(vc->links[0]->path[1].x, cstart.x);
    // The link from a to c starts on a's outline towards c: a is a box 16 x 15 at (130, 120)
    // and c lies at (400, 300); 270 x 7 div 180 = 10 passes the half width 8, so the link
    // leaves through a's right side, at x 122 + 16 and y 120 + 180 x 8 div 270.
    EXPECT_EQ(vc->links[0]->path[0].x, 138);
    EXPECT_EQ(vc->links[0]->path[0].y, 125);

    const rect box = VNodesBounds_vn(&group, false);
    const coord cut = MoveVNodesBy_vn(&group, -1000, 0, 0);
    EXPECT_EQ(cut.x, -box.left);
    EXPECT_EQ(VNodesBounds_vn(&group, false).left, 0);
    group.freearray();
}

TEST_F(VNShapeMoveTest, SelectionsExcludeEachOtherAndMarksFollowTheirStates) {
    vnet* view = NewView();
    bnode* a = Node(view, "a", 100, 100);
    bnode* b = Node(view, "b", 100, 300);
    AddParent_bn(a, b);
    vnode* va = VNodeInView_vn(a, view);
    vnode* vb = VNodeInView_vn(b, view);
    va->Select();
    EXPECT_TRUE(va->IsSelected());
    SelectLink_vn(vb, 0);
    EXPECT_FALSE(va->IsSelected());
    EXPECT_TRUE(vb->IsLinkSelected(0));
    vb->Select();
    EXPECT_FALSE(vb->IsLinkSelected(0));
    view->InvertSelection();
    ASSERT_EQ(view->selectnodes.count, 1);
    EXPECT_EQ(view->selectnodes.items[0], va);
    view->SelectAll();
    EXPECT_EQ(view->selectnodes.count, 2);

    // HideMarks, ShowMarksLater, ShowMarks, EraseMarks from states 0, 1, 2.
    struct Case {
        int32_t from;
        bool (vnet::*op)();
        int32_t to;
        bool answer;
    };
    const Case cases[] = {
        {0, &vnet::HideMarks, 0, false},      {1, &vnet::HideMarks, 0, true},     {2, &vnet::HideMarks, 0, true},
        {0, &vnet::ShowMarksLater, 2, true},  {1, &vnet::ShowMarksLater, 1, false}, {2, &vnet::ShowMarksLater, 2, true},
        {0, &vnet::ShowMarks, 1, true},       {1, &vnet::ShowMarks, 1, false},    {2, &vnet::ShowMarks, 1, true},
        {0, &vnet::EraseMarks, 0, false},     {1, &vnet::EraseMarks, 0, true},    {2, &vnet::EraseMarks, 2, false},
    };
    for (const Case& k : cases) {
        view->hilited = k.from;
        EXPECT_EQ((view->*k.op)(), k.answer) << k.from;
        EXPECT_EQ(view->hilited, k.to) << k.from;
    }
}

}  // namespace
