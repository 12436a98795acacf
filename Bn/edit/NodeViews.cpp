// Where a node is drawn in the views the engine drives itself, through the view services.

#include "Bn/edit/NodeViews.h"

#include "NetModel/Net.h"
#include "NetModel/NetCheck.h"
#include "NetModel/Node.h"
#include "NetModel/ViewServices.h"

namespace {

// Display forms that draw a node's beliefs.
constexpr int32_t BELIEFBARS = 7;
constexpr int32_t BELIEFMETER = 9;

// A net gets a view of its own: a view from the new-net template bound to the net without
// a window, and then visual nodes for all its nodes through the record check with repair.
void makedefaultview(bnet* net) {
    ViewServices_bn().NewNetView_vn(net, nullptr, net->name);
    CheckNetRecord_bn(net, false, true, true, true, true, true);
}

}  // namespace

bool NodeShowsBeliefs_vn(const bnode* node) {
    const bnet* net = node->innet;
    if (!net || !net->visnet) return false;
    const viewservices_bn& views = ViewServices_bn();
    for (int32_t i = 0; i < net->visnet->count; ++i) {
        const vnode* vnd = views.VNodeInView_vn(node, net->visnet->items[i]);
        if (!vnd) continue;
        const int32_t form = views.DispForm_vn(vnd);
        if (form >= BELIEFBARS && form <= BELIEFMETER) return true;
    }
    return false;
}

void NodeCenterInView_vn(const bnode* node, const vnet* view, int32_t* x, int32_t* y) {
    const vnode* vnd = ViewServices_bn().VNodeInView_vn(node, view);
    const coord center = vnd ? ViewServices_bn().Center_vn(vnd) : coord{0, 0};
    if (x) *x = center.x;
    if (y) *y = center.y;
}

void SetNodeViewPosition_bn(bnode* node, vnet* view, int32_t x, int32_t y) {
    const viewservices_bn& views = ViewServices_bn();
    if (!view && !views.VNodeInView_vn(node, nullptr) && node->innet) makedefaultview(node->innet);
    vnode* vnd = views.VNodeInView_vn(node, view);
    if (vnd) views.MoveTo_vn(vnd, x, y);
}
