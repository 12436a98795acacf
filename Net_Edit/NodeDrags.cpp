// A plain press on a node and the drag of the selected nodes. While dragging only XOR
// outlines are drawn, through one picture recorded at each new offset and taken away by
// playing it again; the nodes move (or are copied) once, on release.

#include <cstdint>

#include "Net_Edit/MousePresses.h"
#include "Net_Edit/MouseTracking.h"
#include "Net_Edit/XorFeedback.h"
#include "ViewModel/SelectionOps.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewRecords.h"

namespace {

// Above this many selected nodes only the pressed node's outline follows the mouse.
constexpr int32_t MAX_OUTLINED_NODES = 100;

struct nodedrag {
    vnode* pressed;
    vnet* view;
    coord p0;  // the snapped press
    rect box;  // what must stay inside the drawing
    coord offset{0, 0};
    XorFeedback_vn feedback;  // the outlines at `offset` while shown

    nodedrag(vnode* node, coord press) : pressed(node), view(node->net), p0(press), box(node->bounds), feedback(view) {}

    // The outlines at the offset, drawn in XOR.
    void outlines() const {
        const vnodelist& moving = view->selectnodes;
        if (moving.count > MAX_OUTLINED_NODES) {
            pressed->DragOutline(offset.x, offset.y, false, false, nullptr);
            return;
        }
        for (int32_t i = 0; i < moving.count; ++i)
            moving.items[i]->DragOutline(offset.x, offset.y, true, true, &moving);
    }
    void hide() { feedback.Hide(); }
    void showat(coord to) {
        if (feedback.Shown() && to.x == offset.x && to.y == offset.y) return;
        offset = to;
        feedback.Show([this] { outlines(); });
    }
    // The offset from the press to the snapped mouse, kept inside the drawing and on the grid.
    coord offsetto(coord mouse) const {
        const coord snapped = view->SnapToGrid(mouse);
        coord move = view->LimitMove(box, snapped.x - p0.x, snapped.y - p0.y);
        if (view->selectnodes.count > 1) return view->SnapOffsetToGrid(move);
        if (!view->usegrid) return move;
        const coord centre = pressed->center;
        const coord at = view->SnapToGrid(coord{centre.x + move.x, centre.y + move.y});
        return coord{at.x - centre.x, at.y - centre.y};
    }
};

rect draggedbox(const vnode* pressed, const vnet* view) {
    if (view->selectnodes.count <= 1) return pressed->bounds;
    rect box = VNodesBounds_vn(&view->selectnodes, false);
    AddAttachedLinksBounds_vn(&view->selectnodes, &box);
    return box;
}

bool leftpress(coord mouse, coord press, coord p0, const vnet* view) {
    if (coorddist(mouse.x, mouse.y, press.x, press.y) <= DRAG_START_vn) return false;
    const coord snapped = view->SnapToGrid(mouse);
    return coorddist(snapped.x, snapped.y, p0.x, p0.y) > DRAG_START_vn;
}

// Follows the mouse until release; true when it became a drag (`offset` then holds it).
bool follow(nodedrag& drag, coord press) {
    bool dragging = false;
    auto start = [&] {
        dragging = true;
        drag.view->HideMarks();
        drag.box = draggedbox(drag.pressed, drag.view);
    };
    while (ButtonStillDown_vn()) {
        const coord mouse = MouseNow_vn(drag.view);
        if (!dragging) {
            if (!leftpress(mouse, press, drag.p0, drag.view)) continue;
            start();
        }
        const coord to = drag.offsetto(mouse);
        if (OutsideWindow_vn(drag.view, mouse)) {
            drag.hide();
            AutoScrollView_vn(drag.view, mouse);
        }
        drag.showat(to);
    }
    // A busy program can find the moves and the release in one look at the input: a release
    // far enough from the press ends a drag all the same.
    const coord mouse = MouseNow_vn(drag.view);
    if (!dragging && leftpress(mouse, press, drag.p0, drag.view)) start();
    if (dragging) {
        drag.showat(drag.offsetto(mouse));
        drag.hide();
    }
    return dragging;
}

// A Ctrl-drag duplicates wherever it ends, on the originals too; a move that ends where it
// began records no step to undo.
void dropped(vnet* view, coord offset) {
    if (CtrlHeld_vn())
        DuplicateSelectionBy_vn(view, offset.x, offset.y);
    else if (offset.x != 0 || offset.y != 0)
        MoveVNodesUndoable_vn(&view->selectnodes, offset.x, offset.y);
}

}  // namespace

void PressNode_vn(vnode* vnd, coord press, coord p0) {
    vnet* view = vnd->net;
    const bool wasselected = vnd->IsSelected();
    const bool adding = ShiftHeld_vn() || CtrlHeld_vn();
    if (!wasselected) {
        if (!adding) view->ClearSelection();
        vnd->Select();
    }
    DragScope_vn scope(view);
    nodedrag drag(vnd, p0);
    if (follow(drag, press)) {
        MarksDown_vn marks(view, true);
        dropped(view, drag.offset);
        return;
    }
    if (!wasselected) return;
    if (ShiftHeld_vn() || CtrlHeld_vn()) {
        vnd->Unselect();
        return;
    }
    view->ClearSelection();
    vnd->Select();
}
