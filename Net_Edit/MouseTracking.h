// Following the mouse inside one call: points of the window in drawing units, the button
// and modifier keys as held now, one polling step that delivers nothing, scrolling toward
// a point that left the window, and the drawing target with its clip kept for a drag.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"
#include "Platform/Basics.h"

struct region_fc;
struct vnet;

// A press becomes a drag once the mouse is more than this many units from it.
constexpr int32_t DRAG_START_vn = 2;
// Milliseconds between two looks at the mouse while it is followed.
constexpr int64_t DRAG_STEP_MS_vn = 17;

// A point of the view's window client in drawing units (the window's zoom and scroll).
coord DrawingPointOf_vn(const vnet* view, platform::Point client);
// The mouse now, in drawing units of the view.
coord MouseNow_vn(const vnet* view);
// Waits one polling step, then tells whether the left button is still down.
bool ButtonStillDown_vn();

bool ShiftHeld_vn();
bool CtrlHeld_vn();
bool AltHeld_vn();

// Whether the point lies outside the visible area of the view's window (none: never).
bool OutsideWindow_vn(const vnet* view, coord point);
// Scrolls the view's window toward a point outside its visible area; true when it did.
// XOR feedback is to be taken down first: the window repaints what the scroll uncovers.
bool AutoScrollView_vn(vnet* view, coord point);

// For the length of a drag: the view's window is the drawing target and its clip is kept,
// both given back on every way out.
class DragScope_vn {
  public:
    explicit DragScope_vn(vnet* view);
    ~DragScope_vn();
    DragScope_vn(const DragScope_vn&) = delete;
    DragScope_vn& operator=(const DragScope_vn&) = delete;

  private:
    vnet* view_;
    region_fc* clip_;
};
