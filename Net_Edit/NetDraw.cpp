// Drawing a view into its window: erasing and repainting areas. Nodes, links, marks and
// drawers draw through the face's primitives.

#include "Net_Edit/NetDraw.h"

#include "Face/Colors.h"
#include "Net_Edit/model/ViewRecords.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/RepaintMarks.h"

namespace {

// The view's window becomes the target of drawing; false without one.
bool drawinwindow(const vnet* view) {
    if (!view || !view->Window) return false;
    SetDrawWindow_fc(view->Window);
    return true;
}

rect grown(rect box, int32_t by) { return rect{box.left - by, box.top - by, box.right + by, box.bottom + by}; }

}  // namespace

bool DrawingOutput_vn() { return ggrcon && (ggrcon->NowPrinting || ggrcon->drawingPicture); }

void DrawViewIn_vn(vnet* view, const rect& area) {
    if (!drawinwindow(view)) return;
    const rect box = grown(area, 1);
    PaintRect_fc(&box, EraseColor_fc);
    for (int32_t i = 0; i < view->nodes.count; ++i)
        view->nodes.items[i]->Draw(true, false, &box);
}

void DrawVNode_vn(vnode*, bool, bool, const rect*) {}

void EraseVNode_vn(vnode* vnd, bool asbox, bool linksin, bool linksout) {
    vnet* view = vnd->net;
    if (!drawinwindow(view)) return;
    const int32_t form = vnd->DispForm();
    if (asbox || form != ABSENT_NODEDISP) {
        const rect box = view->magnification != 1 ? grown(vnd->bounds, 1) : vnd->bounds;
        PaintRect_fc(&box, EraseColor_fc);
        InvalWindowRect_fc(&box, view->Window);
    }
    if (linksin) vnd->EraseLinksIn();
    if (linksout) vnd->EraseLinksOut();
}

void DrawVLink_vn(vnode*, int32_t, bool) {}
bool DrawWithDrawer_vn(vnode*, int32_t) { return false; }
void DrawNodeMarks_vn(const vnodelist*, const brush*) {}
void DrawLinkMarks_vn(const vlinklist*, const brush*) {}
void DrawVNodeMark_vn(vnode*, const brush*) {}
void DrawVLinkMark_vn(vnode*, int32_t, const brush*) {}
bool DrawVNodeOutline_vn(vnode*, const brush*) { return true; }
void DragVNodeOutline_vn(vnode*, int32_t, int32_t, bool, bool, const vnodelist*) {}
void DrawVLinkEndXor_vn(vnode*, int32_t, bool) {}
void DrawPartInWindow_vn(vnpart*) {}
void DrawPartOutlineInWindow_vn(vnpart*, const brush*) {}
void RedrawPartValuesInWindow_vn(vnpart*) {}

void vnet::Draw(const region_fc*) {}
void vnet::DrawPageBreaks(bool) {}
