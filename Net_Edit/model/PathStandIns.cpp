// Straight links between centres, new nodes where asked, no grid snap, checks that pass.

#include "Net_Edit/model/PathStandIns.h"

#include "Bn/model/Net.h"
#include "Net_Edit/model/VNBNFace.h"
#include "Net_Edit/model/VNUtils.h"
#include "Net_Edit/model/ViewRecords.h"

// A path has numsegs + 1 points: path[0] is the parent's end and path[numsegs] the child's, here
// vnd's. Only the ends asked for move, and points between them stay. When Pred gives no parent,
// path[0] is left as it was, so a caller with a fresh link must set it.
void FitVLinkEnds_vn(vnlink* link, const vnode* vnd, int32_t index, bool parentend, bool childend) {
    if (!link) return;
    const vnode* parent = vnd->Pred(index);
    if (parentend && parent) link->path[0] = parent->center;
    if (childend) link->path[link->numsegs] = vnd->center;
}

void PlaceVLinkLabel_vn(vnode*, int32_t) {}

void RefitVNodesLinks_vn(const vnodelist* list, bool renewwidths) {
    for (int32_t i = 0; list && i < list->count; ++i)
        list->items[i]->RefitLinks(renewwidths);
}

void RouteVNodesLinks_vn(const vnodelist* list) {
    for (int32_t i = 0; list && i < list->count; ++i)
        list->items[i]->RouteLinks();
}

coord NewNodePosition_vn(vnet*, int32_t mode, int32_t x, int32_t y, int32_t index, int32_t count) {
    switch (mode) {
    case 0: return coord{-1, -1};
    case 3: return coord{0, 0};
    case 4:
    // Modes 4 to 6 spread count nodes in a row 80 apart, centred on x: with x = 200 and count = 3,
    // the indexes 0, 1 and 2 land at 120, 200 and 280.
    case 5:
    case 6: return coord{x + 80 * index - 40 * (count - 1), y};
    default: return coord{x, y};
    }
}

// With repair, every node of the net without a visual node in the view gets one, not
// placed yet; nothing is reported.
bool CheckVNet_vn(vnet* view, bool, bool repair, bool, bool) {
    const bnet* net = view->GetRealNet();
    if (!repair || !net) return true;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        if (VNodeInView_vn(node, view)) continue;
        vnode* vnd = NewVNode_vn(view, node);
        AttachVNode_vn(vnd);
        vnd->ComputeSize();
    }
    // Routing waits until the loop above has given every node its visual node, so a child listed
    // before its parent can still be joined to it. Links that exist already are kept, since
    // RouteLink passes over them.
    for (int32_t i = 0; i < view->nodes.count; ++i)
        view->nodes.items[i]->RouteLinks();
    return true;
}
bool CheckVNode_vn(vnode*, bool, bool, bool, bool) { return true; }

coord vnode::OutlinePoint(int32_t, int32_t) const { return center; }

void vnode::RefitLink(int32_t i, bool parentend, bool childend) {
    vnlink* link = Link(i);
    if (!link) return;
    FitVLinkEnds_vn(link, this, i, parentend, childend);
    // The bounds follow from the path, so they are renewed after each change of its points.
    VLinkBounds_vn(link);
}

// Brings the links at both sides of this node to its present centre: the child ends of its own
// links, then the parent ends of its children's links. The far end of each link isn't touched.
void vnode::RefitLinks(bool renewwidths) {
    for (int32_t i = 0; i < numlinks; ++i) {
        if (links[i] && renewwidths) links[i]->linewidth = 1;
        RefitLink(i, false, true);
    }
    for (int32_t k = 0; k < NumSuccs(); ++k) {
        vnode* child = Succ(k);
        if (!child) continue;
        // The links of a child that come from other parents are passed over. The search goes on
        // after a match, so a child holding this node as parent at several indexes has each of
        // those links refitted.
        for (int32_t i = 0; i < child->numlinks; ++i)
            if (child->Pred(i) == this) child->RefitLink(i, true, false);
    }
}

void vnode::RefitStubLink(int32_t i) { RefitLink(i, false, true); }

void vnode::StraightenLink(int32_t i) { RefitLink(i, true, true); }

void vnode::StraightenLinks() {
    for (int32_t i = 0; i < numlinks; ++i)
        StraightenLink(i);
}

void vnode::ShiftLink(int32_t i, int32_t dx, int32_t dy) {
    vnlink* link = Link(i);
    if (!link) return;
    // The bound is inclusive because the last point has the index numsegs.
    for (int32_t j = 0; j <= link->numsegs; ++j)
        link->path[j] = coord{link->path[j].x + dx, link->path[j].y + dy};
    VLinkBounds_vn(link);
}

void vnode::RouteLink(int32_t i) {
    // A slot that holds a link is left alone, so routing again adds links only where there are
    // none.
    if (!links || i >= numlinks || links[i]) return;
    if (IsDisconn(i)) {
        RouteStubLink(i, false);
        return;
    }
    vnlink* link = NewVLink_vn(1);
    links[i] = link;
    FitVLinkEnds_vn(link, this, i, true, true);
    // Without a parent FitVLinkEnds_vn set only the child end, so the other is put 40 above the
    // centre: a node at (100, 200) gets a link from (100, 160).
    if (!Pred(i)) link->path[0] = coord{center.x, center.y - 40};
    VLinkBounds_vn(link);
}

void vnode::RouteLinks() {
    if (!links && NumPreds() > 0) NewVNodeLinkArray_vn(this, NumPreds());
    for (int32_t i = 0; i < numlinks; ++i)
        RouteLink(i);
}

// With freeold false the slot is simply overwritten, so it must be empty, as it is when RouteLink
// calls, or its old record must be held elsewhere.
void vnode::RouteStubLink(int32_t i, bool freeold) {
    if (!links || i >= numlinks) return;
    if (freeold) FreeVLink_vn(links[i]);
    vnlink* link = NewVLink_vn(1);
    links[i] = link;
    link->path[0] = coord{center.x, center.y - 40};
    link->path[1] = center;
    VLinkBounds_vn(link);
}

// A missing link isn't plain, nor is a disconnected one, though its stub also has a single
// segment.
bool vnode::LinkIsPlain(int32_t i) const {
    const vnlink* link = Link(i);
    return link && link->numsegs == 1 && !IsDisconn(i);
}

coord vnet::SnapToGrid(coord point) const { return point; }
coord vnet::SnapOffsetToGrid(coord offset) const { return offset; }

void UndoReplaceVLink_vn(vnundorec*) {}
