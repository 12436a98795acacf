// Notices from the net model to the views of a node.

#include "ViewModel/VNNotices.h"

#include "Basic/Memory.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewScreen.h"

namespace {
template <typename F> void eachvnode(bnode* node, F f) {
    if (!node || !node->vns) return;
    for (int32_t i = 0; i < node->vns->count; ++i)
        f(node->vns->items[i]);
}
}  // namespace

// Node dialogs and table editors are windows: the view screen reaches them.
bool NotifyNodeDialogs_vn(int32_t kind, vnode* vnd, bool begin, bool ask) {
    return TheViewScreen_vn().NotifyNodeDialogs(kind, vnd, begin, ask);
}

void CloseNodeDialogs_vn(vnode* vnd) {
    if (vnd) TheViewScreen_vn().CloseNodeDialogs(vnd);
}

void ReshapeVNodes_vn(bnode* node, bool renewwidths) {
    eachvnode(node, [&](vnode* vnd) { ReshapeVNode_vn(vnd, renewwidths ? 1 : 0, ALL_VNODE_CHANGES); });
}

void RefreshVNodes_vn(bnode* node) {
    eachvnode(node, [](vnode* vnd) { vnd->Refresh(); });
}

void ReshapeVNodesLinks_vn(bnode* node) {
    eachvnode(node, [](vnode* vnd) { ReshapeVNode_vn(vnd, 1, 0); });
}

// Every visual node recomputes its rows now, so that one coming into view later is drawn
// right; those that show are only marked, and the window's next paint draws them once, after
// the engine's call has returned. The paint takes the selection marks down and puts them
// back itself.
void RedrawNodeValues_vn(const bndlist* nodes) {
    if (!nodes || nodes->count <= 0) return;
    const bnet* net = nodes->items[0]->innet;
    if (!net || !net->visnet) return;
    for (int32_t i = 0; i < nodes->count; ++i)
        eachvnode(nodes->items[i], [](vnode* vnd) { vnd->NoteValuesChanged(nullptr); });
}

bool FreeNetIfNoViews_vn(bnet* net) {
    if (!net || (net->visnet && net->visnet->count > 0)) return false;
    FreeBNet_bn(net);
    freemem_ut(net);
    return true;
}
