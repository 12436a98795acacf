// Drawing a view through the face's primitives: the whole view, nodes by their drawers or
// the fallback forms, links with their arrows, delay bars and labels, erasing, selection
// marks and drag feedback. On the screen each operation first makes the view's window the
// target of drawing; on a printer page or in a picture the caller has chosen the target.

#include "Net_Edit/NetDraw.h"

#include <algorithm>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/NodeDrawers.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Draw.h"
#include "Win_Face/Clipping.h"
#include "Win_Face/DeviceFonts.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Primitives.h"
#include "Win_Face/RepaintMarks.h"

namespace {

// Arrowheads and the bar across a delayed link are both drawn with this pair of sizes, so a change
// here alters both.
constexpr int32_t ARROW_EXTRA_LENGTH = 7;
constexpr int32_t ARROW_EXTRA_WIDTH = 3;

// The view's window becomes the target of drawing on the screen; false without a window.
bool target(const vnet* view) {
    // A window is required even on a printer page or in a picture, though it is not made the
    // target there. The last test catches the case where no drawing target is current after all.
    if (!view || !view->Window) return false;
    if (!DrawingOutput_vn()) SetDrawWindow_fc(view->Window);
    return ggrcon != nullptr;
}

rect grown(rect box, int32_t by) { return rect{box.left - by, box.top - by, box.right + by, box.bottom + by}; }

// The comparisons are strict, so boxes that only share an edge do not meet: one with right 10 and
// one with left 10 fail at 10 < 10.
bool meets(const rect& a, const rect& b) { return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom; }

// A pen of the colour and width made current for a drawing; the old one back at the end.
class PenScope {
  public:
    // Members are initialised in the order they are declared, so old_ must stay declared before
    // made_: the current pen has to be read before the new one replaces it.
    PenScope(const brush* color, int32_t width) : old_(GetPen_fc()), made_(SetPenColorWidth_fc(color, width)) {}
    ~PenScope() {
        // Without a made pen there is nothing to put back or free. Otherwise the old pen becomes
        // current first, so the pen being freed is no longer in use.
        if (!made_) return;
        SetPen_fc(old_);
        FreePen_fc(made_);
    }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

  private:
    pen* old_;
    pen* made_;
};

// The current font kept and put back.
class FontScope {
  public:
    explicit FontScope(font* use) : old_(GetFont_fc()) { SetFont_fc(use); }
    ~FontScope() { SetFont_fc(old_); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

  private:
    font* old_;
};

// Font measures are 16.16 fixed point; the shift drops the fraction, so 98304 (1.5 times 65536)
// gives 1.
int32_t wholeunits(int32_t fixed) { return fixed >> 16; }

// Entry 1 of the view's table is for links with a delay and entry 0 for the rest. A table of one
// entry serves both kinds, and without a table links are black.
const brush* linkcolor(const vnode* vnd, int32_t i) {
    const vnet* view = vnd->net;
    const int32_t entry = vnd->LinkHasDelay(i) ? 1 : 0;
    if (!view->linkcolors || view->numlinkcolors <= 0) return BlackColor_fc;
    return view->linkcolors[entry < view->numlinkcolors ? entry : 0];
}

// The visual node of parent i in the same view, or none (a placeholder parent).
vnode* parentvnode(const vnode* vnd, int32_t i) { return vnd->IsDisconn(i) ? nullptr : vnd->Pred(i); }

void drawlinklabel(const vnode* vnd, int32_t i, const vnlink* link, bool erase) {
    if (!link->labelposn) return;
    const rect& box = link->labelposn->box;
    // Erasing paints the whole label box and invalidates it, so that the window repaints whatever
    // else lay under the label.
    if (erase) {
        PaintRect_fc(&box, EraseColor_fc);
        InvalWindowRect_fc(&box, vnd->net->Window);
        return;
    }
    const char* name = vnd->LinkName(i);
    ASSERT_OR_RETURN_SY(name != nullptr, );
    FontScope font(vnd->net->linkfont);
    fontmetrics_fc m{};
    GetFontMetrics_fc(&m);
    MoveTo_fc(box.left, box.top);
    // Text is placed by its baseline, so the pen goes down from the top of the box by half the
    // leading plus the ascent. The sum is made before the fraction is dropped: leading 1.0 and
    // ascent 10.5 give 11, where separate rounding would give 10.
    Move_fc(0, wholeunits(m.leading / 2 + m.ascent));
    DrawTextLines_fc(name);
}

// Steps 5 to 9 of a link's drawing, in the colour given.
void drawlinkpath(const vnode* vnd, int32_t i, const vnlink* link, const brush* color, coord start) {
    const vnet* view = vnd->net;
    MoveTo_fc(start.x, start.y);
    // A nonzero shareseg means the path's first segments are shared with other links. This link
    // draws only from path[shareseg] on, and a ball may mark the place where it branches off.
    if (link->shareseg != 0) {
        if (view->linkjoin == BALL_LINKJOIN) {
            const rect ball{start.x - 2, start.y - 2, start.x + 3, start.y + 3};
            PaintOval_fc(&ball, color);
        } else if (view->linkjoin == MERGE_LINKJOIN) {
            ASSERT_FAILED_SY("0");
            return;
        }
        // The segments below continue from the current pen position, so it is set to the start
        // again after the join.
        MoveTo_fc(start.x, start.y);
    }
    if (color != EraseColor_fc && vnd->LinkDelayBar(i)) {
        const coord next = link->path[link->shareseg + 1];
        DrawCrossBar_fc(start.x, start.y, next.x, next.y, ARROW_EXTRA_LENGTH, ARROW_EXTRA_WIDTH);
        MoveTo_fc(start.x, start.y);
    }
    // The last segment is left to the code below, since it may need an arrowhead. With shareseg 0
    // and numsegs 3 this draws to path[1] and path[2]; with numsegs 1 it draws nothing.
    for (int32_t j = link->shareseg + 1; j <= link->numsegs - 1; ++j)
        LineTo_fc(link->path[j].x, link->path[j].y);
    // When only one segment is left it begins at `start`, not at path[shareseg], because the
    // caller may have moved the start to the parent's centre.
    const coord from = link->numsegs - 1 > link->shareseg ? link->path[link->numsegs - 1] : start;
    coord end = link->path[link->numsegs];
    const int32_t direction = vnd->LinkDirection(i);
    // Directions 1 and 3 put an arrowhead at the child's end; the others end in a plain line.
    if (direction == 1 || direction == 3) {
        // On output, an end left of or above the child's centre moves one unit further out: with
        // the centre at x 140, an end at x 100 becomes 99.
        if (DrawingOutput_vn()) {
            if (end.x < vnd->center.x) end.x -= 1;
            if (end.y < vnd->center.y) end.y -= 1;
        }
        DrawArrow_fc(from.x, from.y, end.x, end.y, ARROW_EXTRA_LENGTH, ARROW_EXTRA_WIDTH, color, false);
    } else {
        LineTo_fc(end.x, end.y);
    }
}

}  // namespace

bool DrawingOutput_vn() { return ggrcon && (ggrcon->NowPrinting || ggrcon->drawingPicture); }

// ---- Whole views ----

void vnet::Draw(const region_fc* clip) {
    if (DrawingOutput_vn()) {
        // On output the box limits only the nodes; links are drawn without a clip test. Nothing is
        // erased, and the caller's clip is left as it is.
        rect box = fullrect;
        if (clip) RegionBounds_fc(clip, &box);
        if (!hidelinks)
            for (int32_t i = 0; i < nodes.count; ++i)
                DrawLinksIn_vn(nodes.items[i], nullptr);
        for (int32_t i = 0; i < nodes.count; ++i)
            nodes.items[i]->Draw(false, false, &box);
        return;
    }
    if (!Window) OpenWindow();
    if (!target(this)) return;
    // The clip in force is copied into a region owned here. Leaving between this point and the
    // restore at the end would leak the region and keep the narrowed clip.
    region_fc* saved = NewRegion_fc();
    GetClip_fc(saved);
    rect box = fullrect;
    if (clip) {
        SetClip_fc(clip);
        // The region's bounds are in device units while nodes and links are in drawing units, so
        // both corners are converted before they are compared with anything.
        rect device{};
        RegionBounds_fc(clip, &device);
        const platform::Point a = platform::toLogical(ggrcon->hdc, {device.left, device.top});
        const platform::Point b = platform::toLogical(ggrcon->hdc, {device.right, device.bottom});
        box = rect{a.x, a.y, b.x, b.y};
    }
    // The box grows by one unit on each side before it is used for clipping, erasing and the tests
    // below, so all of them work on the same area.
    box = grown(box, 1);
    ClipRect_fc(&box);
    PaintRect_fc(&box, EraseColor_fc);
    // Every link first and the nodes over them, as on output: a node's box is never struck
    // through by a link drawn after it that passes under it.
    if (!hidelinks)
        for (int32_t i = 0; i < nodes.count; ++i)
            if (!nodes.items[i]->hidden) DrawLinksIn_vn(nodes.items[i], &box);
    // The nodes are told to draw no links, since those were all drawn in the loop above and would
    // otherwise cover nodes already drawn.
    for (int32_t i = 0; i < nodes.count; ++i)
        nodes.items[i]->Draw(false, false, &box);
    if (showpagebreaks) DrawPageBreaks(true);
    SetClip_fc(saved);
    FreeRegion_fc(saved);
}

void DrawViewIn_vn(vnet* view, const rect&) {
    if (!target(view)) return;
    // The area to redraw is taken from the window's own update region, which must be read before
    // drawing: label drawing validates parts of the window.
    region_fc* update = NewRegion_fc();
    UpdateRegionOf_fc(view->Window, update);
    view->Draw(update);
    FreeRegion_fc(update);
}

// ---- One visual node ----

bool DrawWithDrawer_vn(vnode* vnd, int32_t form) {
    ASSERT_OR_RETURN_SY(form != DEFAULT_NODEDISP, false);
    const int32_t kind = vnd->PartKind(form);
    // False tells the caller that this form has no drawer and the fallback form is needed. The
    // cases below return true even if nothing gets drawn, so that no fallback appears in their
    // place.
    if (kind == -1) return false;
    if (!vnd->net || !vnd->net->Window) return true;
    if (vnpart* part = vnd->GetPart(kind, true)) part->Draw();
    return true;
}

namespace {

void drawlabel(vnode* vnd) {
    // A node's own font takes precedence over the view's node font.
    font* fo = vnd->font ? vnd->font : vnd->net->nodefont;
    FontScope scope(fo);
    fontmetrics_fc m{};
    GetFontMetrics_fc(&m);
    MoveTo_fc(vnd->bounds.left, vnd->bounds.top);
    Move_fc(3, wholeunits(m.leading / 2 + m.ascent) + 2);
    const char* name = vnd->NodeName();
    DrawTextLines_fc(name ? name : "");
    // The label's box has just been drawn, so it is taken out of the area waiting to be repainted.
    ValidWindowRect_fc(&vnd->bounds, vnd->net->Window);
}

void drawfallback(vnode* vnd, int32_t form) {
    // The default form looks like a label box here. Forms without a case, such as the absent one,
    // draw nothing.
    switch (form) {
    case DEFAULT_NODEDISP:
    case LABELBOX_NODEDISP:
        PaintRect_fc(&vnd->bounds, WhiteColor_fc);
        FrameRect_fc(&vnd->bounds, BlackColor_fc);
        drawlabel(vnd);
        break;
    case LABEL_NODEDISP: drawlabel(vnd); break;
    case POINT_NODEDISP: PaintOval_fc(&vnd->bounds, BlackColor_fc); break;
    case SHAPE_NODEDISP:
        PaintOval_fc(&vnd->bounds, WhiteColor_fc);
        FrameOval_fc(&vnd->bounds, BlackColor_fc);
        break;
    default: break;
    }
}

}  // namespace

void DrawVNode_vn(vnode* vnd, bool linksin, bool linksout, const rect* clip) {
    vnet* view = vnd->net;
    if (!view || !view->Window || vnd->hidden || !target(view)) return;
    // Links go first so that the node's own box covers their ends. They are also drawn before the
    // clip test below, because a node outside the clip can have links that cross it.
    if (!view->hidelinks) {
        if (linksin) DrawLinksIn_vn(vnd, clip);
        if (linksout) DrawLinksOut_vn(vnd);
    }
    if (clip && !meets(vnd->bounds, *clip)) return;
    font* kept = GetFont_fc();
    const int32_t form = vnd->DispForm();
    // A node without a real node behind it goes straight to the fallback, as does one whose form
    // has no drawer.
    if (!(vnd->real && DrawWithDrawer_vn(vnd, form))) drawfallback(vnd, form);
    SetFont_fc(kept);
}

void EraseVNode_vn(vnode* vnd, bool asbox, bool linksin, bool linksout) {
    vnet* view = vnd->net;
    if (!target(view)) return;
    const int32_t form = vnd->DispForm();
    if (asbox || (form != SHAPE_NODEDISP && form != ABSENT_NODEDISP)) {
        // At a magnification other than 1 the erased box is one unit larger on each side: {10, 10,
        // 50, 30} becomes {9, 9, 51, 31}.
        const rect box = view->magnification != 1 ? grown(vnd->bounds, 1) : vnd->bounds;
        PaintRect_fc(&box, EraseColor_fc);
        InvalWindowRect_fc(&box, view->Window);
    } else if (form == SHAPE_NODEDISP) {
        // Only the oval is erased, so what shows in the corners of its bounds stays. An absent
        // node erased without `asbox` has no area to clear, but its links can still be erased
        // below.
        PaintOval_fc(&vnd->bounds, EraseColor_fc);
        InvalWindowRect_fc(&vnd->bounds, view->Window);
    }
    if (linksin) vnd->EraseLinksIn();
    if (linksout) vnd->EraseLinksOut();
}

// ---- Links ----

void DrawLinksIn_vn(vnode* vnd, const rect* clip) {
    // A missing link table is accepted only for a node without parents; the loop condition then
    // ends at once.
    ASSERT_OR_RETURN_SY(vnd->links || vnd->NumPreds() == 0, );
    for (int32_t i = 0; vnd->links && i < vnd->numlinks; ++i) {
        const vnlink* link = vnd->Link(i);
        if (link && (!clip || meets(link->bounds, *clip))) DrawVLink_vn(vnd, i, false);
    }
}

void DrawLinksFromMarked_vn(vnode* vnd, int32_t label, const rect* clip) {
    for (int32_t i = 0; vnd->links && i < vnd->numlinks; ++i) {
        const vnlink* link = vnd->Link(i);
        if (!link || (clip && !meets(link->bounds, *clip))) continue;
        const vnode* parent = parentvnode(vnd, i);
        // A disconnected link has no parent to carry a mark, so it is drawn whatever the label.
        if (!parent || parent->mark == label) DrawVLink_vn(vnd, i, false);
    }
}

void DrawLinksOut_vn(vnode* vnd) {
    for (int32_t c = 0; c < vnd->NumSuccs(); ++c) {
        vnode* child = vnd->Succ(c);
        if (!child) continue;
        int32_t buffer[8];
        int32_t count = 8;
        // A child can have this node as parent more than once, so all matching indexes are asked
        // for. Up to eight fit in the local buffer; a different pointer coming back means an
        // allocated array, which is freed after the loop.
        int32_t* indexes = child->PredIndexesOf(vnd, buffer, &count);
        for (int32_t k = 0; k < count; ++k)
            DrawVLink_vn(child, indexes[k], false);
        if (indexes != buffer) freemem_ut(indexes);
    }
}

void DrawVLink_vn(vnode* vnd, int32_t i, bool erase) {
    vnet* view = vnd->net;
    if (erase) {
        // Erasing a link that is not there is quietly ignored, while drawing one is reported as an
        // error.
        if (!view || !view->Window || !vnd->links || !vnd->Link(i) || view->hidelinks) return;
    } else {
        ASSERT_OR_RETURN_SY(vnd->links, );
        ASSERT_OR_RETURN_SY(vnd->Link(i), );
        if (!view || !view->Window || view->hidelinks) return;
    }
    const vnlink* link = vnd->Link(i);
    if (!link->routed()) return;
    const vnode* parent = parentvnode(vnd, i);
    // A straight link between overlapping nodes is not drawn. Erasing skips this test, so a link
    // drawn before the nodes came together can still be removed.
    if (!erase && parent && link->numsegs == 1 && meets(parent->bounds, vnd->bounds)) return;
    if (!target(view)) return;
    coord start = link->path[link->shareseg];
    // On output, a start lying exactly on the parent's outline is moved to its centre. The line
    // then runs under the parent, which is drawn after the links and covers it, leaving no gap at
    // the edge. A start anywhere else is kept.
    if (!erase && DrawingOutput_vn() && link->shareseg == 0 && parent) {
        const coord outline = parent->OutlinePoint(link->path[1].x, link->path[1].y);
        if (outline.x == start.x && outline.y == start.y) start = parent->center;
    }
    const brush* color = erase ? EraseColor_fc : linkcolor(vnd, i);
    font* keptfont = GetFont_fc();
    {
        PenScope pen(color, link->linewidth);
        drawlinkpath(vnd, i, link, color, start);
        drawlinklabel(vnd, i, link, erase);
    }
    SetFont_fc(keptfont);
    if (erase) {
        const int32_t direction = vnd->LinkDirection(i);
        if (direction == 1 || direction == 3) InvalWindowRect_fc(&link->bounds, view->Window);
    }
}

// ---- Marks ----

bool DrawVNodeOutline_vn(vnode* vnd, const brush* color) {
    if (!vnd->net || !vnd->net->Window) return true;
    if (!target(vnd->net)) return true;
    // True means the mark is dealt with; false, for a node without parts, lets DrawVNodeMark_vn
    // try the oval instead.
    if (color == EraseColor_fc) {
        PaintRect_fc(&vnd->bounds, EraseColor_fc);
        return true;
    }
    if (vnd->parts.count <= 0) return false;
    vnd->parts.items[0]->DrawOutline(color, false);
    return true;
}

void DrawVNodeMark_vn(vnode* vnd, const brush* color) {
    if (DrawVNodeOutline_vn(vnd, color)) return;
    if (vnd->DispForm() != SHAPE_NODEDISP) return;
    if (color == EraseColor_fc) {
        PaintOval_fc(&vnd->bounds, EraseColor_fc);
    } else {
        // Inverting is its own undo: a second call with the same bounds takes the mark away. The
        // colour given matters here only in telling erasing from marking.
        InvertOvalArea_fc(&vnd->bounds);
    }
}

void DrawVLinkMark_vn(vnode* vnd, int32_t i, const brush* color) {
    const vnlink* link = vnd->Link(i);
    if (!link || !link->routed() || !target(vnd->net)) return;
    const bool erase = color == EraseColor_fc;
    // The square at each point of the path is centred on it and grows with the link: width 1 gives
    // half 5 and a square of 11 units, width 4 gives half 7 and 15 units.
    const int32_t half = link->linewidth / 2 + 5;
    for (int32_t j = 0; j <= link->numsegs; ++j) {
        const coord p = link->path[j];
        const rect square{p.x - half, p.y - half, p.x + half + 1, p.y + half + 1};
        if (erase) {
            PaintRect_fc(&square, EraseColor_fc);
        } else {
            InvertRectArea_fc(&square);
        }
    }
    PenScope pen(erase ? EraseColor_fc : BlackColor_fc, link->linewidth + 2);
    MoveTo_fc(link->path[0].x, link->path[0].y);
    for (int32_t j = 1; j <= link->numsegs; ++j) {
        if (erase) {
            LineTo_fc(link->path[j].x, link->path[j].y);
        } else {
            InvertLineTo_fc(link->path[j].x, link->path[j].y, 0, 0);
        }
    }
}

void DrawNodeMarks_vn(const vnodelist* list, const brush* color) {
    for (int32_t i = 0; list && i < list->count; ++i)
        DrawVNodeMark_vn(list->items[i], color);
}

void DrawLinkMarks_vn(const vlinklist* list, const brush* color) {
    for (int32_t i = 0; list && i < list->count; ++i)
        DrawVLinkMark_vn(list->items[i].vnd, list->items[i].parent, color);
}

// ---- Drag feedback ----

void DrawVLinkEndXor_vn(vnode* vnd, int32_t i, bool lastseg) {
    const vnlink* link = vnd->Link(i);
    if (!link || !link->routed() || !target(vnd->net)) return;
    // The first segment is computed from the parent's outline, so a disconnected link can only be
    // asked for its last one.
    ASSERT_OR_RETURN_SY(!(!lastseg && vnd->IsDisconn(i)), );
    const vnode* parent = parentvnode(vnd, i);
    coord from{}, to{};
    if (lastseg) {
        // Stored points may be out of date while a node is dragged, so ends that touch a node are
        // computed anew from its current centre and outline. Only inner corners are taken from the
        // path.
        from = link->numsegs > 1 || !parent ? link->path[link->numsegs - 1] : parent->OutlinePoint(vnd->center.x, vnd->center.y);
        to = vnd->OutlinePoint(from.x, from.y);
    } else {
        const coord joint = link->path[1];
        from = parent->OutlinePoint(joint.x, joint.y);
        // With one segment, path[1] is the child's end rather than a corner, so it too is computed
        // anew.
        to = link->numsegs == 1 ? vnd->OutlinePoint(from.x, from.y) : joint;
    }
    // In invert mode a second call with the same positions removes the feedback, so nothing needs
    // repainting. The former mode is put back for later drawing.
    const int32_t oldmode = SetDrawMode_fc(INVERT_DRAW_MODE);
    const int32_t direction = vnd->LinkDirection(i);
    if (lastseg && (direction == 1 || direction == 3)) {
        DrawArrow_fc(from.x, from.y, to.x, to.y, ARROW_EXTRA_LENGTH, ARROW_EXTRA_WIDTH, BlackColor_fc, true);
    } else {
        MoveTo_fc(from.x, from.y);
        DottedLineTo_fc(to.x, to.y);
    }
    SetDrawMode_fc(oldmode);
}

void DragVNodeOutline_vn(vnode* vnd, int32_t dx, int32_t dy, bool linksin, bool linksout, const vnodelist* moving) {
    if (!target(vnd->net)) return;
    const coord centre = vnd->center;
    const rect bounds = vnd->bounds;
    // The node is really moved for the length of this call, because the outline points of its
    // links are computed from its centre and bounds. No return may come before both are restored
    // at the end.
    vnd->center = coord{centre.x + dx, centre.y + dy};
    vnd->bounds = rect{bounds.left + dx, bounds.top + dy, bounds.right + dx, bounds.bottom + dy};
    InvertDottedRect_fc(&vnd->bounds, nullptr);
    if (linksin)
        for (int32_t i = 0; vnd->links && i < vnd->numlinks; ++i) {
            const vnode* parent = parentvnode(vnd, i);
            // Links between two moving nodes are left out, as this call shifts only one of their
            // ends.
            if (parent && !(moving && moving->has_member(parent))) DrawVLinkEndXor_vn(vnd, i, true);
        }
    if (linksout)
        for (int32_t c = 0; c < vnd->NumSuccs(); ++c) {
            vnode* child = vnd->Succ(c);
            if (!child || (moving && moving->has_member(child))) continue;
            int32_t buffer[8];
            int32_t count = 8;
            int32_t* indexes = child->PredIndexesOf(vnd, buffer, &count);
            // For links out the moving node is the parent, so the first segment is the one that
            // follows it.
            for (int32_t k = 0; k < count; ++k)
                DrawVLinkEndXor_vn(child, indexes[k], false);
            if (indexes != buffer) freemem_ut(indexes);
        }
    vnd->center = centre;
    vnd->bounds = bounds;
}

// ---- Page breaks ----

void vnet::DrawPageBreaks(bool draw) {
    if (DrawingOutput_vn() || !target(this)) return;
    int32_t across = 0, down = 0;
    PageCount(drawingbnds, &across, &down);
    // Breaks lie only between pages, so counting starts at 1: three pages across, each 600 wide,
    // give lines at 600 and 1200, and a single page gives none.
    for (int32_t k = 1; k < across; ++k) {
        const int32_t x = k * pagesize.x;
        if (draw) {
            DrawPageBreak_fc(x, 0, x, drawingbnds.bottom, pagebreakcolor);
        } else {
            rect strip{};
            ErasePageBreak_fc(x, 0, x, drawingbnds.bottom, magnification, &strip);
            // Erasing reports the strip it cleared, which is invalidated so that nodes and links
            // crossing the break are repainted.
            InvalWindowRect_fc(&strip, Window);
        }
    }
    for (int32_t k = 1; k < down; ++k) {
        const int32_t y = k * pagesize.y;
        if (draw) {
            DrawPageBreak_fc(0, y, drawingbnds.right, y, pagebreakcolor);
        } else {
            rect strip{};
            ErasePageBreak_fc(0, y, drawingbnds.right, y, magnification, &strip);
            InvalWindowRect_fc(&strip, Window);
        }
    }
}

// ---- The visual node's drawing operations ----

void vnode::DrawLinksFromMarked(int32_t label, const rect* clip) { DrawLinksFromMarked_vn(this, label, clip); }
void vnode::DrawMark(const brush* color) { DrawVNodeMark_vn(this, color); }
bool vnode::DrawOutline(const brush* color) { return DrawVNodeOutline_vn(this, color); }
void vnode::DragOutline(int32_t dx, int32_t dy, bool linksin, bool linksout, const vnodelist* moving) {
    DragVNodeOutline_vn(this, dx, dy, linksin, linksout, moving);
}
