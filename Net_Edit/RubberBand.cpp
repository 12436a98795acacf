// The rubber band: a press on empty space clears the selection (unless Shift or Ctrl is
// held), and once the mouse has moved a dotted XOR rectangle follows it; on release every
// node the rectangle meets changes its selection.

#include <algorithm>
#include <cstdint>

#include "Net_Edit/MousePresses.h"
#include "Net_Edit/MouseTracking.h"
#include "Net_Edit/XorFeedback.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/ViewRecords.h"
#include "Win_Face/Primitives.h"

namespace {

// The band starts once the mouse is this far from the press; it is never narrower.
constexpr int32_t BAND_START = 2;

rect bandbetween(coord a, coord b) {
    rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    box.right = std::max(box.right, box.left + BAND_START);
    box.bottom = std::max(box.bottom, box.top + BAND_START);
    return box;
}

struct band {
    rect box{0, 0, 0, 0};
    XorFeedback_vn feedback;  // the dotted rectangle at `box` while shown

    explicit band(vnet* view) : feedback(view) {}
    void hide() { feedback.Hide(); }
    void showas(const rect& to) {
        if (feedback.Shown() && to.left == box.left && to.top == box.top && to.right == box.right &&
            to.bottom == box.bottom)
            return;
        box = to;
        feedback.Show([this] { InvertDottedRect_fc(&box, nullptr); });
    }
};

// Follows the mouse until release; true when the band was drawn (`drawn.box` its last place).
bool follow(vnet* view, coord press, band& drawn) {
    bool started = false;
    while (ButtonStillDown_vn()) {
        const coord mouse = MouseNow_vn(view);
        if (!started && coorddist(mouse.x, mouse.y, press.x, press.y) < BAND_START) continue;
        started = true;
        if (OutsideWindow_vn(view, mouse)) {
            drawn.hide();
            AutoScrollView_vn(view, mouse);
        }
        drawn.showas(bandbetween(press, mouse));
    }
    drawn.hide();
    // The moves and the release can come in one look at the input (see the node drag).
    const coord mouse = MouseNow_vn(view);
    started = started || coorddist(mouse.x, mouse.y, press.x, press.y) >= BAND_START;
    if (started) drawn.box = bandbetween(press, mouse);
    return started;
}

void toggle(vnet* view, const rect& box) {
    vnodelist met;
    VNodesInRect_vn(&view->nodes, box, &met);
    if (!met.empty()) ClearLinkSelection_vn(view);
    for (int32_t i = 0; i < met.count; ++i) {
        vnode* vnd = met.items[i];
        if (vnd->IsSelected())
            vnd->Unselect();
        else
            vnd->Select();
    }
    met.freearray();
}

}  // namespace

void RubberBand_vn(vnet* view, coord press, bool right) {
    if (right) return;
    if (!ShiftHeld_vn() && !CtrlHeld_vn()) view->ClearSelection();
    DragScope_vn scope(view);
    band drawn(view);
    if (follow(view, press, drawn)) toggle(view, drawn.box);
}
