// What the net model's operations do to views: a time expansion lays out a view of shifted
// slices, a node added to a net with views gets a visual node in each, a decomposed
// Noisy-Or chain stands in a row above its node.

#include "Basic/Error.h"
#include "Bn/api/NodeViewsApi.h"
#include "Bn/edit/TimeExpand.h"
#include "NetModel/NodeCheck.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ViewServices.h"
#include "ViewModel/VNetCheck.h"
#include "ViewModel/VNBNFace.h"
#include "ViewFixture.h"
#include "support/DynamicNets.h"

namespace {

class NetViewsTest : public ViewFixture {};

TEST_F(NetViewsTest, ATimeExpansionGetsAViewOfShiftedSlices) {
    DynamicNet dyn(env);
    bnode* a = dyn.SelfLooped("A", 1);
    DynamicNet::Persistence(a, 1);
    SetNodeCenter_bn(a, nullptr, 100, 100);
    ASSERT_NE(dyn.net->visnet, nullptr);
    vnet* view = dyn.net->visnet->items[0];
    view->usegrid = false;
    const vnode* va = VNodeInView_vn(a, view);
    const int32_t width = va->bounds.right - va->bounds.left;

    bnet* expanded = ExpandTime_bn(dyn.net, 3, view, 40, 0, false);
    ASSERT_NE(expanded, nullptr);
    ASSERT_NE(expanded->visnet, nullptr);
    ASSERT_EQ(expanded->visnet->count, 1);
    vnet* slices = expanded->visnet->items[0];
    EXPECT_EQ(slices->nodelabeling, TITLENAME_LABELING);
    EXPECT_STREQ(slices->name, view->name);
    ASSERT_EQ(slices->nodes.count, 4);
    for (int32_t t = 0; t < 4; ++t) {
        const vnode* copy = nullptr;
        for (int32_t i = 0; i < expanded->nodes.count; ++i)
            if (expanded->nodes.items[i]->position[0] == t) copy = VNodeInView_vn(expanded->nodes.items[i], slices);
        ASSERT_NE(copy, nullptr) << t;
        EXPECT_EQ(copy->center.x, 100 + t * (width + 40)) << t;
        EXPECT_EQ(copy->center.y, 100);
        EXPECT_EQ(copy->numlinks, copy->real->preds.count);
    }
    EXPECT_GE(slices->drawingbnds.right, va->bounds.left + 4 * (width + 40));
    FreeBNet_bn(expanded);
    freemem_ut(expanded);
}

TEST_F(NetViewsTest, AnExpansionWithoutAViewMakesNone) {
    DynamicNet dyn(env);
    bnode* a = dyn.SelfLooped("A", 1);
    DynamicNet::Persistence(a, 1);
    bnet* expanded = ExpandTime_bn(dyn.net, 2, nullptr, 40, 0, false);
    ASSERT_NE(expanded, nullptr);
    EXPECT_EQ(expanded->visnet, nullptr);
    FreeBNet_bn(expanded);
    freemem_ut(expanded);
}

TEST_F(NetViewsTest, ANodeAddedToANetWithTwoViewsGetsAVisualNodeInEach) {
    vnet* view = NewView();
    vnet* second = AddView(view, "second");
    bnode* a = Node(view, "a", 300, 200);
    const vnode* first = VNodeInView_vn(a, view);
    const vnode* other = VNodeInView_vn(a, second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(first->center.x, 300);
    EXPECT_EQ(other->center.y, 200);
    EXPECT_EQ(view->nodes.last(), first);
    EXPECT_NE(view->curstamp, view->savedstamp);
}

// A view the engine makes for a net of its own (a foreign file's, a net without one) has
// the full colours of a new net's view, so that the view check finds nothing to report.
TEST_F(NetViewsTest, AViewMadeForANetPassesTheViewCheck) {
    vnet* view = NewView();
    vnet* made = ViewServices_bn().NewNetView_vn(view->rlnet, nullptr, "made");
    EXPECT_EQ(made->numnodecolors, view->numnodecolors);
    EXPECT_EQ(made->numlinkcolors, view->numlinkcolors);
    EXPECT_TRUE(CheckVNet_vn(made, false, false, false, true));
}

TEST_F(NetViewsTest, TheNodeCheckFindsTwoVisualNodesOfOneViewAndDropsTheSecond) {
    vnet* view = NewView();
    bnode* a = Node(view, "a", 100, 100);
    vnode* original = VNodeInView_vn(a, view);
    EXPECT_TRUE(CheckNodeFields_bn(a, false, false, false, false, true));
    // A second, sound visual node of the same view: only the pair is at fault.
    vnode* extra = NewVNode_vn(view, a);
    AttachVNode_vn(extra);
    extra->center = coord{200, 100};
    extra->Resize();
    EXPECT_FALSE(CheckNodeFields_bn(a, false, false, false, false, true));
    EXPECT_EQ(lasterror_sy(env)->number, -1438);
    EXPECT_EQ(a->vns->count, 2);
    EXPECT_FALSE(CheckNodeFields_bn(a, false, true, false, false, true));
    ASSERT_EQ(a->vns->count, 1);
    EXPECT_TRUE(CheckNodeFields_bn(a, false, false, false, false, true));
    // The first of the two left the list; it is not freed, as a bad entry may be anything.
    EXPECT_EQ(a->vns->items[0], extra);
    view->nodes.remove(original);
    FreeVNode_vn(original, true, false);
}

}  // namespace
