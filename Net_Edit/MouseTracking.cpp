// The mouse followed inside one call. Nothing is delivered while it is followed: the step
// waits for input and translates it, so a release that arrives ends the loop even when its
// message stays in the queue.

#include "Net_Edit/MouseTracking.h"

#include "ViewModel/ViewRecords.h"
#include "Platform/Draw.h"
#include "Platform/Queue.h"
#include "Win_Face/Clipping.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceKeys.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Scrolling.h"

namespace {

// The face's codes of the modifier keys.
constexpr int32_t SHIFT_KEY = 4;
constexpr int32_t CTRL_KEY = 5;
constexpr int32_t ALT_KEY = 6;

}  // namespace

coord DrawingPointOf_vn(const vnet* view, platform::Point client) {
    const window_fc* win = view ? view->Window : nullptr;
    if (win && win->grc) client = platform::toLogical(win->grc->hdc, client);
    return coord{client.x, client.y};
}

coord MouseNow_vn(const vnet* view) {
    platform::Point client;
    GetMousePoint_fc(&client, view ? view->Window : nullptr);
    return DrawingPointOf_vn(view, client);
}

bool ButtonStillDown_vn() {
    platform::waitForInput(DRAG_STEP_MS_vn);
    return MouseButtonDown_fc();
}

bool ShiftHeld_vn() { return FaceKeyDown_fc(SHIFT_KEY); }
bool CtrlHeld_vn() { return FaceKeyDown_fc(CTRL_KEY); }
bool AltHeld_vn() { return FaceKeyDown_fc(ALT_KEY); }

bool OutsideWindow_vn(const vnet* view, coord point) {
    if (!view || !view->Window) return false;
    const rect& visible = view->Window->visible;
    return point.x < visible.left || point.x >= visible.right || point.y < visible.top || point.y >= visible.bottom;
}

bool AutoScrollView_vn(vnet* view, coord point) {
    if (!view || !view->Window) return false;
    const bool scrolled = AutoScrollWindow_fc(point.x, point.y, view->Window, true);
    if (scrolled) SetDrawWindow_fc(view->Window);
    return scrolled;
}

DragScope_vn::DragScope_vn(vnet* view) : view_(view), clip_(nullptr) {
    if (!view_ || !view_->Window) return;
    SetDrawWindow_fc(view_->Window);
    clip_ = NewRegion_fc();
    GetClip_fc(clip_);
}

DragScope_vn::~DragScope_vn() {
    if (!clip_) return;
    if (view_->Window) {
        SetDrawWindow_fc(view_->Window);
        SetClip_fc(clip_);
    }
    FreeRegion_fc(clip_);
}
