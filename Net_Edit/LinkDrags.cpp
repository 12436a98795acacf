// A press on a link: selecting it, and reshaping a selected link by dragging one of its
// joints (or a new joint put where a segment was pressed). The drag works on a copy of the
// path, which replaces the link's path on release or, when the parent end was dragged
// onto a node or link or away from its parent, switches the link's parent.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Net_Edit/MousePresses.h"
#include "Net_Edit/MouseTracking.h"
#include "Net_Edit/XorFeedback.h"
#include "ViewModel/LinkJointMoves.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewRecords.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Primitives.h"

namespace {

struct jointdrag {
    vnode* vnd;
    int32_t index;
    vnlink* moved = nullptr;  // ours until installed
    int32_t joint = 0;
    bool changed = false;
    std::vector<coord> drawn;  // the path the feedback shows
    XorFeedback_vn feedback;

    jointdrag(vnode* child, int32_t parent) : vnd(child), index(parent), feedback(child->net) {}
    ~jointdrag() {
        if (moved) FreeVLink_vn(moved);
    }
    jointdrag(const jointdrag&) = delete;
    jointdrag& operator=(const jointdrag&) = delete;

    vnet* view() const { return vnd->net; }

    // The copy to drag: joint j + 1 of the path when a joint was pressed (-1 the parent
    // end), else a new joint at the press after joint j.
    void begin(int32_t j, bool onjoint, coord p0) {
        const vnlink* link = vnd->Link(index);
        if (onjoint) {
            moved = DupVLink_vn(link);
            joint = j + 1;
        } else {
            moved = InsertVLinkJoint_vn(link, j, p0.x, p0.y);
            joint = j + 1;
        }
    }

    // Where the dragged joint may go: the child end near the child, any other in the drawing.
    coord placed(coord mouse) const {
        const vnet* v = view();
        coord at = v->SnapToGrid(mouse);
        if (joint == moved->numsegs) {
            const rect& b = vnd->bounds;
            const coord low = v->SnapToGrid(coord{b.left - CHILD_END_REACH_vn, b.top - CHILD_END_REACH_vn});
            const coord high = v->SnapToGrid(coord{b.right + CHILD_END_REACH_vn, b.bottom + CHILD_END_REACH_vn});
            clampinrect(&at, rect{low.x, low.y, high.x, high.y});
        }
        const rect& d = v->drawingbnds;
        clampinrect(&at, rect{d.left, d.top, d.right - 1, d.bottom - 1});
        return at;
    }

    // Moves the dragged joint to the mouse, merging it into a neighbour it reaches and
    // fitting the other ends to the nodes unless Alt is held.
    void step(coord mouse) {
        const coord at = placed(mouse);
        const coord was = moved->path[joint];
        if (at.x == was.x && at.y == was.y) return;
        moved->path[joint] = at;
        joint = MergeDraggedJoint_vn(moved, joint);
        if (!AltHeld_vn()) FitVLinkEnds_vn(moved, vnd, index, joint != 0, joint != moved->numsegs);
        changed = true;
    }

    // ---- Feedback: the path dotted in XOR ----
    void hide() { feedback.Hide(); }
    void show() {
        std::vector<coord> now(moved->path, moved->path + moved->numsegs + 1);
        if (feedback.Shown() && now.size() == drawn.size() &&
            std::equal(now.begin(), now.end(), drawn.begin(), [](coord a, coord b) { return a.x == b.x && a.y == b.y; }))
            return;
        drawn = std::move(now);
        feedback.Show([this] {
            if (drawn.size() < 2) return;
            const int32_t mode = SetDrawMode_fc(INVERT_DRAW_MODE);
            MoveTo_fc(drawn[0].x, drawn[0].y);
            for (size_t k = 1; k < drawn.size(); ++k)
                DottedLineTo_fc(drawn[k].x, drawn[k].y);
            SetDrawMode_fc(mode);
        });
    }

    // The new path goes to the link; the index of the joint dragged last is remembered.
    void install() {
        SetLastDraggedJoint_vn(joint);
        if (!changed) return;
        VLinkBounds_vn(moved);
        vnlink* path = moved;
        moved = nullptr;
        InstallMovedLink_vn(path, vnd, index, joint == 0);
    }
};

bool leftpress(coord mouse, coord press, coord p0, const vnet* view) {
    if (coorddist(mouse.x, mouse.y, press.x, press.y) <= DRAG_START_vn) return false;
    const coord snapped = view->SnapToGrid(mouse);
    return coorddist(snapped.x, snapped.y, p0.x, p0.y) > DRAG_START_vn;
}

void dragjoint(vnode* vnd, int32_t index, int32_t joint, bool onjoint, coord press) {
    vnet* view = vnd->net;
    const coord p0 = view->SnapToGrid(press);
    DragScope_vn scope(view);
    jointdrag drag(vnd, index);
    bool dragging = false;
    auto start = [&] {
        dragging = true;
        view->HideMarks();
        drag.begin(joint, onjoint, p0);
        return drag.moved != nullptr;
    };
    while (ButtonStillDown_vn()) {
        const coord mouse = MouseNow_vn(view);
        if (!dragging) {
            if (!leftpress(mouse, press, p0, view)) continue;
            if (!start()) return;
        }
        if (OutsideWindow_vn(view, mouse)) {
            drag.hide();
            AutoScrollView_vn(view, mouse);
        }
        drag.step(mouse);
        drag.show();
    }
    // The moves and the release can come in one look at the input (see the node drag).
    const coord mouse = MouseNow_vn(view);
    if (!dragging && (!leftpress(mouse, press, p0, view) || !start())) return;
    MarksDown_vn marks(view, true);
    drag.step(mouse);
    drag.hide();
    drag.install();
}

}  // namespace

void vnode::ClickLink(int32_t index, int32_t joint, bool onjoint, int32_t x, int32_t y, bool right) {
    if (right || !Link(index)) return;
    const bool adding = ShiftHeld_vn() || CtrlHeld_vn();
    if (!IsLinkSelected(index)) {
        if (!adding) net->ClearSelection();
        SelectLink_vn(this, index);
        return;
    }
    if (adding) {
        UnselectLink_vn(this, index);
        return;
    }
    dragjoint(this, index, joint, onjoint, coord{x, y});
}
