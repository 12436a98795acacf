// Joint merging, dropped parent ends and the arrow-key nudge. A path never loses its last
// segment here: a joint merges into a neighbour only while two segments or more remain.

#include "ViewModel/LinkJointMoves.h"

#include <algorithm>

#include "Basic/Error.h"
#include "ViewModel/GridAndHits.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewModelReports.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewScrolls.h"

namespace {

// One value serves every view and link. nudgejoint clamps it to the selected link's joints and
// stores the index left after merging, so repeated key presses go on moving the same joint.
int32_t lastdraggedjoint = 0;

bool merges(coord a, coord b) { return coorddist(a.x, a.y, b.x, b.y) <= JOINT_MERGE_REACH_vn; }

}  // namespace

// ---- Joints ----

int32_t MergeDraggedJoint_vn(vnlink* link, int32_t joint) {
    // A path has numsegs + 1 joints, so `joint` equal to numsegs is valid and means the child end.
    if (!link || !link->path || joint < 0 || joint > link->numsegs || link->numsegs <= 1) return joint;
    const coord at = link->path[joint];
    // Removing the joint moves the next one down into its index: with joints 0 to 3, dragging 1
    // onto 2 leaves the former 2 at index 1.
    if (joint < link->numsegs && merges(at, link->path[joint + 1])) {
        RemoveVLinkJoint_vn(link, joint);
        return joint;
    }
    if (joint > 0 && merges(at, link->path[joint - 1])) {
        RemoveVLinkJoint_vn(link, joint);
        return joint - 1;
    }
    return joint;
}

bool EvaluateLinkEndDrop_vn(const vnlink* link, vnode* vnd, int32_t index, bool* detached,
                            bool* ontarget, vnode** target) {
    *detached = false;
    *ontarget = false;
    *target = nullptr;
    if (!link || !link->path || !vnd || !vnd->net) return false;
    vnode* parent = vnd->Pred(index);
    const bool disconnected = vnd->IsDisconn(index);
    const coord end = link->path[0];
    // With a line width of 4 the end must lie more than 12 units from the parent's bounds.
    if (!disconnected && parent)
        *detached = rectdist(end.x, end.y, parent->bounds) > link->linewidth * 0.5 + 10;
    vnode* found = nullptr;
    if (*detached || disconnected) {
        vnet* view = vnd->net;
        linkhit_vn hit;
        // A node takes precedence over a link, and `hit` is read only after LinkAt_vn has
        // succeeded.
        if (!VNodeAt_vn(end.x, end.y, &view->nodes, &found) &&
            LinkAt_vn(end.x, end.y, nullptr, &view->nodes, view, &hit) &&
            !(hit.vnd == vnd && hit.index == index) && !hit.vnd->IsDisconn(hit.index)) {
            vnode* theirs = hit.vnd->Pred(hit.index);
            if (theirs != vnd) found = theirs;
        }
    }
    *ontarget = found != nullptr;
    *target = found ? found : (*detached ? nullptr : parent);
    return *detached || found;
}

void InstallMovedLink_vn(vnlink* moved, vnode* vnd, int32_t index, bool parentend) {
    bool detached = false, ontarget = false;
    vnode* target = nullptr;
    if (parentend && EvaluateLinkEndDrop_vn(moved, vnd, index, &detached, &ontarget, &target)) {
        if (ontarget) {
            // Only a found target marks the end with -1; a one-segment path has its child end
            // marked too. An end dropped on nothing keeps its coordinates.
            moved->path[0].x = -1;
            if (moved->numsegs == 1) moved->path[1].x = -1;
        }
        SwitchVParent_vn(vnd, index, target, moved);
        return;
    }
    ReplaceVLinkUndoable_vn(moved, vnd, index);
}

// The upper limit is applied on use, since the link nudged later may have fewer joints.
void SetLastDraggedJoint_vn(int32_t joint) { lastdraggedjoint = std::max(0, joint); }

// ---- Nudges ----

coord NudgeStep_vn(const vnet* view, coord from, int32_t dx, int32_t dy) {
    if (!view->usegrid) return coord{dx, dy};
    const coord step{truncint_vn(dx * view->gridspace[0]), truncint_vn(dy * view->gridspace[1])};
    const coord snapped = view->SnapToGrid(coord{from.x + step.x, from.y + step.y});
    // An axis that does not move gives 0, so a sideways nudge never pulls an off-grid y onto the
    // grid. If x 13 plus a step of 8 snaps to 24, the step becomes 11.
    return coord{dx ? snapped.x - from.x : 0, dy ? snapped.y - from.y : 0};
}

namespace {

// The area around a point that the window keeps in view.
rect around(coord point) {
    constexpr int32_t MARGIN = 5;
    return rect{point.x - MARGIN, point.y - MARGIN, point.x + MARGIN, point.y + MARGIN};
}

void nudgejoint(vnet* view, const vlinkref& ref, int32_t dx, int32_t dy, bool keepends) {
    vnode* vnd = ref.vnd;
    const vnlink* link = vnd->Link(ref.parent);
    if (!link || !link->path) return;
    int32_t joint = std::clamp(lastdraggedjoint, 0, link->numsegs);
    const coord from = link->path[joint];
    const coord step = NudgeStep_vn(view, from, dx, dy);
    const rect& drawing = view->drawingbnds;
    // The right and bottom edges are exclusive. The inner max keeps the upper limit from falling
    // below the lower one, which std::clamp requires.
    coord to{std::clamp(from.x + step.x, drawing.left, std::max(drawing.left, drawing.right - 1)),
             std::clamp(from.y + step.y, drawing.top, std::max(drawing.top, drawing.bottom - 1))};
    const bool childend = joint == link->numsegs;
    // Refused before the path is copied, so nothing needs freeing and the remembered joint stays.
    if (childend && rectdist(to.x, to.y, vnd->bounds) > CHILD_END_REACH_vn) {
        noteerror_sy(ERROR_SY(viewmodelreport::LinkEndTooFar));
        return;
    }
    const bool parentend = joint == 0;
    vnlink* moved = DupVLink_vn(link);
    moved->path[joint] = to;
    // `parentend` and `childend` describe the joint before merging: joint 1 merged into joint 0
    // still counts as an inner move and cannot switch the parent.
    joint = MergeDraggedJoint_vn(moved, joint);
    // The moved end stays where it was put; the other ends follow the node outlines.
    if (!keepends) FitVLinkEnds_vn(moved, vnd, ref.parent, !parentend, !childend);
    VLinkBounds_vn(moved);
    lastdraggedjoint = joint;
    // Ownership of `moved` passes on here and the old path may be freed, so neither may be read
    // afterwards.
    InstallMovedLink_vn(moved, vnd, ref.parent, parentend);
    ShowViewRect_vn(view, around(to));
}

}  // namespace

void vnet::NudgeSelection(int32_t dx, int32_t dy, bool keepends) {
    if (dx == 0 && dy == 0) return;
    MarksDown_vn marks(this);
    if (!selectnodes.empty()) {
        // The first node alone sets the step; the whole selection moves by it and keeps its shape.
        const coord step = NudgeStep_vn(this, selectnodes.items[0]->center, dx, dy);
        MoveVNodesUndoable_vn(&selectnodes, step.x, step.y);
        ShowViewRect_vn(this, VNodesBounds_vn(&selectnodes, false));
    } else if (selectlinks.count == 1) {
        nudgejoint(this, selectlinks.items[0], dx, dy, keepends);
    }
}
