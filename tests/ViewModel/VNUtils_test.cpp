// Views, visual nodes and link records: defaults, names, heights, joints, bounds, labels,
// copies, and a net freed with its views.

#include <climits>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/edit/NodeGroupOps.h"
#include "ViewModel/VNUtils.h"
#include "ViewFixture.h"

namespace {

class VNUtilsTest : public ViewFixture {};

// A path has one point more than it has segments, so one segment takes path[0] and path[1]. The
// caller frees the link.
vnlink* straight(coord from, coord to) {
    vnlink* link = NewVLink_vn(1);
    link->path[0] = from;
    link->path[1] = to;
    return link;
}

TEST_F(VNUtilsTest, ViewWithoutTemplateTakesThePageOfNoPrinterAndNumberedNames) {
    // The counter outlives a single view, so it is reset first; otherwise names given out earlier
    // would shift V1 and V2.
    ResetViewNameCounter_vn();
    vnet* first = NewVNet_vn(nullptr, nullptr);
    vnet* second = NewVNet_vn(nullptr, nullptr);
    EXPECT_STREQ(first->name, "V1");
    EXPECT_STREQ(second->name, "V2");
    EXPECT_EQ(first->pagesize.x, 540);
    EXPECT_EQ(first->pagesize.y, 720);
    // The drawing is two pages across and one down: 2 x 540 = 1080 by 720.
    EXPECT_EQ(first->drawingbnds.right, 1080);
    EXPECT_EQ(first->drawingbnds.bottom, 720);
    EXPECT_EQ(first->defdispform, LABELBOX_NODEDISP);
    EXPECT_EQ(first->nodelabeling, TITLE_LABELING);
    EXPECT_EQ(first->dupoffset.x, NO_DUPOFFSET);
    FreeVNet_vn(first, false);
    FreeVNet_vn(second, false);
}

TEST_F(VNUtilsTest, CopyOfATemplateSharesNoStorage) {
    vnet* templ = NewVNet_vn(nullptr, newstr_ut("T"));
    templ->dispname = newstr_ut("shown");
    templ->printersetting->printer = newstr_ut("lp");
    vnet* copy = NewVNet_vn(templ, nullptr);
    EXPECT_NE(copy->dispname, templ->dispname);
    EXPECT_STREQ(copy->dispname, "shown");
    EXPECT_NE(copy->printersetting, templ->printersetting);
    EXPECT_STREQ(copy->printersetting->printer, "lp");
    EXPECT_NE(copy->nodecolors, templ->nodecolors);
    FreeVNet_vn(templ, false);
    // The template is already freed here, so a printer name shared with it would be read after its
    // release.
    EXPECT_STREQ(copy->printersetting->printer, "lp");
    FreeVNet_vn(copy, false);
}

TEST_F(VNUtilsTest, NewHeightsStackOnTopAndSumsNeverOverflow) {
    vnet* view = NewView();
    // With no view to stack on, the height is 1, the same as in an empty view.
    vnode* lone = NewVNode_vn(nullptr, nullptr);
    EXPECT_EQ(lone->height, 1);
    FreeVNode_vn(lone, true, false);

    vnode* bottom = NewVNode_vn(view, nullptr);
    EXPECT_EQ(bottom->height, 1);
    // NewVNode_vn does not put the node into the view's list, so a node that is not added
    // afterwards has to be freed by the test.
    FreeVNode_vn(bottom, true, false);
    for (int32_t h : {1, 7}) {
        vnode* vnd = NewVNode_vn(view, nullptr);
        vnd->height = h;
        view->nodes.add(vnd);
    }
    vnode* next = NewVNode_vn(view, nullptr);
    // One above the topmost node, 7 + 1, and not the number of nodes plus one, which would be 3.
    EXPECT_EQ(next->height, 8);
    FreeVNode_vn(next, true, false);

    // A file may give the largest height: the view is renumbered before one is added.
    view->nodes.last()->height = INT32_MAX;
    vnode* above = NewVNode_vn(view, nullptr);
    // Adding 1 to INT32_MAX would overflow. The heights 1 and INT32_MAX first become 1 and 2, and
    // the new node then takes 3.
    EXPECT_EQ(above->height, 3);
    EXPECT_EQ(view->nodes.last()->height, 2);
    view->nodes.add(above);
    vnodelist raised;
    raised.add(view->nodes.items[0]);
    // INT32_MAX - 1 still has room for one more, yet raising a node renumbers here too: the three
    // nodes end at 1, 2 and 3, with the raised one last.
    view->nodes.last()->height = INT32_MAX - 1;
    RaiseVNodes_vn(&raised, false);
    EXPECT_EQ(view->nodes.last(), raised.items[0]);
    EXPECT_EQ(view->nodes.last()->height, 3);
    raised.freearray();
}

TEST_F(VNUtilsTest, InsertByHeightGoesAfterEqualHeights) {
    vnet* view = NewView();
    for (int32_t h : {1, 3, 5}) {
        vnode* vnd = NewVNode_vn(view, nullptr);
        vnd->height = h;
        view->nodes.add(vnd);
    }
    vnode* three = NewVNode_vn(view, nullptr);
    three->height = 3;
    InsertVNodeByHeight_vn(three);
    ASSERT_EQ(view->nodes.count, 4);
    // The heights were 1, 3, 5; the new 3 goes behind the old one at index 1 and so lies above it,
    // before the 5.
    EXPECT_EQ(view->nodes.items[2], three);
    EXPECT_EQ(view->nodes.items[3]->height, 5);

    vnode* top = NewVNode_vn(view, nullptr);
    top->height = 5;
    InsertVNodeByHeight_vn(top);
    EXPECT_EQ(view->nodes.last(), top);
    // Heights 1, 3, 3, 5, 5 become 1 to 5 in list order, so ties are resolved without any node
    // changing its place.
    view->RenumberHeights();
    for (int32_t i = 0; i < view->nodes.count; ++i)
        EXPECT_EQ(view->nodes.items[i]->height, i + 1);
    EXPECT_EQ(view->nodes.items[2], three);
}

TEST_F(VNUtilsTest, LinkBoundsHoldTheJointsGrownByTheMargin) {
    vnlink* link = straight({10, 10}, {50, 30});
    VLinkBounds_vn(link);
    // With the default line width the margin is 5: 10 - 5 on the left and top, 50 + 5 and 30 + 5
    // on the right and bottom.
    EXPECT_EQ(link->bounds.left, 5);
    EXPECT_EQ(link->bounds.top, 5);
    EXPECT_EQ(link->bounds.right, 55);
    EXPECT_EQ(link->bounds.bottom, 35);
    link->linewidth = 10;  // margin max(12, 10)
    link->labelposn = static_cast<labelposn*>(newzeromem_ut(1, sizeof(labelposn)));
    link->labelposn->box = rect{0, 0, 100, 20};
    VLinkBounds_vn(link);
    // The joints give 10 - 12 = -2, which is not cut off at 0. On the right the label box reaches
    // 100, beyond 50 + 12 = 62, and is itself not grown by the margin; at the bottom 30 + 12 = 42
    // passes the label's 20.
    EXPECT_EQ(link->bounds.left, -2);
    EXPECT_EQ(link->bounds.right, 100);
    EXPECT_EQ(link->bounds.bottom, 42);
    FreeVLink_vn(link);
}

TEST_F(VNUtilsTest, JointsMoveTheSharedStartAndTheLabelWithThem) {
    vnlink* one = straight({0, 0}, {100, 0});
    // Inserting a joint returns a new link and leaves the given one as it was, so one still has a
    // single segment at the end and each of the four links is freed separately.
    vnlink* two = InsertVLinkJoint_vn(one, 0, 50, 50);
    ASSERT_EQ(two->numsegs, 2);
    EXPECT_EQ(two->path[1].x, 50);
    EXPECT_EQ(two->path[2].x, 100);

    two->labelposn = static_cast<labelposn*>(newzeromem_ut(1, sizeof(labelposn)));
    two->labelposn->seg = 1;
    two->shareseg = 1;
    // Splitting segment 0 pushes the later segments up by one, so the label and the shared start
    // move from 1 to 2 with them.
    vnlink* split0 = InsertVLinkJoint_vn(two, 0, 20, 20);
    EXPECT_EQ(split0->labelposn->seg, 2);
    EXPECT_EQ(split0->shareseg, 2);
    // Splitting the label's own segment 1 leaves the label and the shared start on its first half,
    // still numbered 1.
    vnlink* split1 = InsertVLinkJoint_vn(two, 1, 70, 20);
    EXPECT_EQ(split1->labelposn->seg, 1);
    EXPECT_EQ(split1->shareseg, 1);

    // Removal works in place. The joints at x 0, 20, 50, 100 lose the one at 20, and the label
    // goes back from segment 2 to 1.
    RemoveVLinkJoint_vn(split0, 1);
    EXPECT_EQ(split0->numsegs, 2);
    EXPECT_EQ(split0->labelposn->seg, 1);
    EXPECT_EQ(split0->path[1].x, 50);

    // A one-segment path keeps its segment.
    ExpectInternalErrors(2);
    RemoveVLinkJoint_vn(one, 0);
    EXPECT_EQ(one->numsegs, 1);
    // Three segments have joints 0 to 3, so 4 lies outside the path.
    RemoveVLinkJoint_vn(split1, 4);
    EXPECT_EQ(split1->numsegs, 3);
    for (vnlink* link : {one, two, split0, split1})
        FreeVLink_vn(link);
}

TEST_F(VNUtilsTest, LabelsCountUpWarnAndRecycle) {
    // The counter holds the next label to give out: the value set is returned first, and the count
    // goes up after it.
    SetVNLabelCounter_vn(100);
    EXPECT_EQ(NewVNLabel_vn(), 100);
    EXPECT_EQ(NewVNLabel_vn(), 101);
    SetVNLabelCounter_vn(2047483647);
    EXPECT_EQ(NewVNLabel_vn(), 2047483647);

    // This start is 100 below the largest 32-bit value. Labels begin again at 100 instead of
    // running on towards overflow.
    SetVNLabelCounter_vn(0x7fffff9b);
    EXPECT_EQ(NewVNLabel_vn(), 100);
    EXPECT_EQ(NewVNLabel_vn(), 101);
}

TEST_F(VNUtilsTest, CopyOfAVisualNodeDuplicatesItsLinksAndSharesNothing) {
    vnet* view = NewView();
    bnode* a = Node(view, "a", 50, 50);
    bnode* b = Node(view, "b", 150, 50);
    bnode* c = Node(view, "c", 250, 50);
    bnode* d = Node(view, "d", 150, 150);
    for (bnode* parent : {a, b, c})
        AddParent_bn(parent, d);
    vnode* vnd = VNodeInView_vn(d, view);
    ASSERT_EQ(vnd->numlinks, 3);
    vnode* copy = CopyVNode_vn(vnd);
    ASSERT_EQ(copy->numlinks, 3);
    // The array, each link in it and each link's path must all be separate storage, since the copy
    // is freed below while the original stays in the view.
    EXPECT_NE(copy->links, vnd->links);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(copy->links[i], nullptr);
        EXPECT_NE(copy->links[i], vnd->links[i]);
        EXPECT_NE(copy->links[i]->path, vnd->links[i]->path);
        EXPECT_EQ(copy->links[i]->path[0].x, vnd->links[i]->path[0].x);
    }
    EXPECT_EQ(copy->fields, nullptr);
    FreeVNode_vn(copy, true, false);
    EXPECT_EQ(CopyVNode_vn(nullptr), nullptr);
}

TEST_F(VNUtilsTest, AFreedNetFreesItsViewsAndTheirVisualNodes) {
    vnet* view = NewView();
    // The net is fetched while the view exists, because freeing the net takes the view with it.
    bnet* net = view->rlnet;
    Node(view, "a", 50, 50);
    AddView(view, "second");
    ASSERT_EQ(net->visnet->count, 2);
    // This test frees the net itself, so nets_ must not keep a pointer to it that could be used
    // later.
    nets_.clear();
    // The net's contents go first and the structure after them; the other way round, FreeBNet_bn
    // would read released memory.
    FreeBNet_bn(net);
    freemem_ut(net);
    // The sanitizer reports whatever was left or freed twice.
}

}  // namespace
