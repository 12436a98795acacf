// Moves of visual nodes and the bounds they use. A displacement is limited before it is
// applied, so no node or attached link leaves the drawing.

#include "ViewModel/VNMove.h"

#include <algorithm>

#include "Basic/Error.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/VNWindow.h"

namespace {

// A requested displacement is cut down to what the drawing allows, snapped to the grid if need be,
// applied to centres and bounds, and followed by a repair of the links. Groups use one box and one
// displacement for all members, and a mark label tells which nodes moved. That label must be on
// every member before RefitLinksAfterMove runs, since it decides whether a link is shifted whole
// or fitted anew. Callers get back the displacement really used, which may differ from the one
// asked for.
void unite(rect* box, const rect& other, bool* any) {
    if (!*any) {
        *box = other;
        *any = true;
        return;
    }
    box->left = std::min(box->left, other.left);
    box->top = std::min(box->top, other.top);
    box->right = std::max(box->right, other.right);
    box->bottom = std::max(box->bottom, other.bottom);
}

coord clampmove(const rect& box, int32_t dx, int32_t dy, const rect& bound) {
    coord move{dx, dy};
    box.clampmove(&move, dx, dy, bound);
    return move;
}

}  // namespace

// Only the centre and bounds change, without a limit check. Links keep their old place until
// RefitLinksAfterMove is called.
void vnode::ShiftBy(int32_t dx, int32_t dy) {
    center = coord{center.x + dx, center.y + dy};
    bounds = rect{bounds.left + dx, bounds.top + dy, bounds.right + dx, bounds.bottom + dy};
}

void ShiftVNodes_vn(const vnodelist* list, int32_t dx, int32_t dy) {
    for (int32_t i = 0; list && i < list->count; ++i)
        list->items[i]->ShiftBy(dx, dy);
}

coord vnet::LimitMove(const rect& box, int32_t dx, int32_t dy) const {
    rect bound = drawingbnds;
    if (usegrid) {
        const int32_t hx = static_cast<int32_t>(gridspace[0] / 2);
        const int32_t hy = static_cast<int32_t>(gridspace[1] / 2);
        // Half a grid step is held back on every side, leaving room for a later snap of up to that
        // much. With a step of 20, a drawing from 0 to 1000 allows 10 to 990.
        bound = rect{bound.left + hx, bound.top + hy, bound.right - hx, bound.bottom - hy};
    }
    return clampmove(box, dx, dy, bound);
}

// Mode 0 only keeps the node inside the drawing. Other modes respect the grid margin as well, and
// with the grid on, mode 2 always snaps while the rest snap only if the limit changed the move.
coord vnode::MoveByLimited(int32_t dx, int32_t dy, int32_t mode) {
    coord move{dx, dy};
    if (mode == 0) {
        move = clampmove(bounds, dx, dy, net->drawingbnds);
    } else {
        move = net->LimitMove(bounds, dx, dy);
        if (net->usegrid && (mode == 2 || move.x != dx || move.y != dy)) {
            // The resulting centre is snapped, not the displacement: if a centre at 43 is to move
            // by 10 and 53 snaps to 50, the move becomes 7.
            const coord snapped = net->SnapToGrid(coord{center.x + move.x, center.y + move.y});
            move = coord{snapped.x - center.x, snapped.y - center.y};
        }
    }
    ShiftBy(move.x, move.y);
    return move;
}

coord vnode::PlaceAt(int32_t dx, int32_t dy, int32_t mode) {
    const coord move = MoveByLimited(dx, dy, mode);
    RefitLinksAfterMove(move.x, move.y, NewVNLabel_vn());
    return move;
}

void vnode::RefitLinksAfterMove(int32_t dx, int32_t dy, int32_t label) {
    mark = label;
    for (int32_t i = 0; i < numlinks; ++i) {
        const vnlink* link = links[i];
        if (!link) continue;
        // A link from a placeholder or from a node with the same label has nothing left behind at
        // its other end, so it shifts unchanged. Other links have one end standing still and are
        // fitted again.
        const vnode* parent = Pred(i);
        if (IsDisconn(i) || (parent && parent->mark == label))
            ShiftLink(i, dx, dy);
        else
            RefitLink(i, link->numsegs == 1, true);
    }
    for (int32_t k = 0; k < NumSuccs(); ++k) {
        vnode* child = Succ(k);
        // Children with the label are skipped because they deal with their incoming links in their
        // own call.
        if (!child || child->mark == label) continue;
        // The scan does not stop at the first match, as a child may have more than one link from
        // this node.
        for (int32_t i = 0; i < child->numlinks; ++i)
            if (child->links[i] && child->Pred(i) == this) child->RefitLink(i, true, child->links[i]->numsegs == 1);
    }
}

coord MoveVNodesBy_vn(const vnodelist* list, int32_t dx, int32_t dy, int32_t mode) {
    if (!list || list->empty()) return coord{dx, dy};
    if (list->count == 1) return list->items[0]->PlaceAt(dx, dy, mode);
    vnet* view = list->items[0]->net;
    const int32_t label = MarkVNodes_vn(list, NewVNLabel_vn());
    rect box = VNodesBounds_vn(list, false);
    // Links that will shift whole count towards the box, so that they too stay inside the drawing.
    AddAttachedLinksBounds_vn(list, &box);
    coord move{dx, dy};
    if (mode == 0) {
        move = clampmove(box, dx, dy, view->drawingbnds);
    } else {
        move = view->LimitMove(box, dx, dy);
        // For a group the offset is snapped rather than each centre, so the members keep their
        // distances from one another.
        if (mode == 2 || move.x != dx || move.y != dy) move = view->SnapOffsetToGrid(move);
    }
    ShiftVNodes_vn(list, move.x, move.y);
    for (int32_t i = 0; i < list->count; ++i)
        list->items[i]->RefitLinksAfterMove(move.x, move.y, label);
    return move;
}

void vnode::MoveToPoint(int32_t x, int32_t y) {
    // The old picture is erased before centre or size change, while its place is still known.
    Erase(false, true, true);
    // A node held to a smaller drawing grows with the drawing grown for it (up to its own
    // size), so it is placed again with its new size until the two agree.
    const int32_t wantx = x, wanty = y;
    for (int32_t round = 0; round < 32; ++round) {
        const coord before = size;
        // Half sizes are rounded up, so a width of 25 needs 13 on each side. A size not yet
        // computed is negative and counts as 0.
        const int32_t halfw = (std::max(size.x, 0) + 1) / 2;
        const int32_t halfh = (std::max(size.y, 0) + 1) / 2;
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // requires.
        x = std::clamp(wantx, halfw, std::max(halfw, MAX_DRAWING_COORD - halfw));
        y = std::clamp(wanty, halfh, std::max(halfh, MAX_DRAWING_COORD - halfh));
        net->EnlargeDrawingSize(x + halfw, y + halfh);
        if (size.x == before.x && size.y == before.y) break;
    }
    const coord from = center;
    if (from.x < 0 || from.y < 0) {
        // Not placed yet: its bounds are made at the point.
        center = coord{x, y};
        if (size.x < 0) ComputeSize();
        ComputeBounds();
    } else {
        ShiftBy(x - from.x, y - from.y);
    }
    RefitLinksAfterMove(x - from.x, y - from.y, NewVNLabel_vn());
    Draw(true, true, nullptr);
}

rect VNodesBounds_vn(const vnodelist* list, bool withlinks) {
    rect box{0, 0, 0, 0};
    bool any = false;
    for (int32_t i = 0; list && i < list->count; ++i) {
        const vnode* vnd = list->items[i];
        unite(&box, vnd->bounds, &any);
        if (!withlinks) continue;
        for (int32_t j = 0; j < vnd->numlinks; ++j)
            if (vnd->links[j]) unite(&box, vnd->links[j]->bounds, &any);
    }
    return box;
}

void AddAttachedLinksBounds_vn(const vnodelist* list, rect* box) {
    // `box` must already hold a real rectangle, because it is only ever enlarged here.
    bool any = true;
    for (int32_t i = 0; i < list->count; ++i) {
        const vnode* vnd = list->items[i];
        for (int32_t j = 0; j < vnd->numlinks; ++j) {
            if (!vnd->links[j]) continue;
            const vnode* parent = vnd->Pred(j);
            if (vnd->IsDisconn(j) || (parent && list->has_member(parent))) unite(box, vnd->links[j]->bounds, &any);
        }
    }
}

// Hits are appended to `result`, which is not emptied first.
void VNodesInRect_vn(const vnodelist* list, const rect& box, vnodelist* result) {
    for (int32_t i = 0; list && i < list->count; ++i)
        if (list->items[i]->bounds.intersects(box)) result->add(list->items[i]);
}

void vnet::NodesBounds(rect* box) const { *box = VNodesBounds_vn(&nodes, true); }
