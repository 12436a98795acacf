// The tools that act on a press: drawing a link from a parent to a child, disconnecting,
// reversing and absorbing. Refusals are error reports at display level 2 and change
// nothing; every change goes through the view's edit operations with the marks down.

#include <cstdint>

#include "Basic/Error.h"
#include "Bn/inference/Absorb.h"
#include "NetModel/NodeList.h"
#include "Face/Colors.h"
#include "Net_Edit/MousePresses.h"
#include "Net_Edit/MouseTracking.h"
#include "Net_Edit/NetEditReports.h"
#include "Net_Edit/XorFeedback.h"
#include "ViewModel/GridAndHits.h"
#include "ViewModel/SelectionOps.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Queue.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Primitives.h"

namespace {

// ---- The link tool ----

// The arrow's head: length and half width beyond the line's.
constexpr int32_t ARROW_HEAD_LENGTH = 7;
constexpr int32_t ARROW_HEAD_WIDTH = 3;

// The node at the press, or the parent of a connected link there.
vnode* parentat(vnet* view, coord at) {
    vnode* vnd = nullptr;
    if (VNodeAt_vn(at.x, at.y, &view->nodes, &vnd)) return vnd;
    linkhit_vn hit;
    if (!LinkAt_vn(at.x, at.y, nullptr, &view->nodes, view, &hit)) {
        noteerror_sy(ERROR_SY(neteditreport::NoParentWhereClicked));
        return nullptr;
    }
    if (hit.vnd->IsDisconn(hit.index)) {
        noteerror_sy(ERROR_SY(neteditreport::LinkNameAsParent));
        return nullptr;
    }
    return hit.vnd->Pred(hit.index);
}

// The XOR arrow from the parent's outline to the mouse, through the drags' feedback.
struct arrow {
    vnode* parent;
    coord to{0, 0};
    XorFeedback_vn feedback;

    explicit arrow(vnode* from) : parent(from), feedback(from->net) {}

    void draw() const {
        const coord from = parent->OutlinePoint(to.x, to.y);
        const int32_t mode = SetDrawMode_fc(INVERT_DRAW_MODE);
        DrawArrow_fc(from.x, from.y, to.x, to.y, ARROW_HEAD_LENGTH, ARROW_HEAD_WIDTH, BlackColor_fc, false);
        SetDrawMode_fc(mode);
    }
    void hide() { feedback.Hide(); }
    void showto(coord point) {
        if (feedback.Shown() && point.x == to.x && point.y == to.y) return;
        to = point;
        feedback.Show([this] { draw(); });
    }
};

// Where the tracking ended: a child node, a link, or nothing.
struct linkend {
    vnode* child = nullptr;
    linkhit_vn link;
    bool onlink = false;
};

// Judges a button event of the window at a point: false when it is ignored (a release
// over the start node, or over a link from it).
bool endsat(vnet* view, vnode* parent, bool released, coord at, linkend* end) {
    vnode* vnd = nullptr;
    if (VNodeAt_vn(at.x, at.y, &view->nodes, &vnd)) {
        if (released && vnd == parent) return false;
        end->child = vnd;
        return true;
    }
    linkhit_vn hit;
    if (LinkAt_vn(at.x, at.y, nullptr, &view->nodes, view, &hit)) {
        if (released && !hit.vnd->IsDisconn(hit.index) && hit.vnd->Pred(hit.index) == parent) return false;
        end->link = hit;
        end->onlink = true;
    }
    return true;
}

// Follows the mouse with the arrow until a press or release of the window ends it.
linkend track(vnet* view, vnode* parent) {
    arrow drawn(parent);
    linkend end;
    for (;;) {
        platform::waitForInput(DRAG_STEP_MS_vn);
        bool released = false;
        platform::Point client;
        if (MouseUpPending_fc(view->Window, &released, &client) &&
            endsat(view, parent, released, DrawingPointOf_vn(view, client), &end))
            break;
        coord mouse = MouseNow_vn(view);
        clampinrect(&mouse, view->drawingbnds);
        if (OutsideWindow_vn(view, mouse)) {
            drawn.hide();
            AutoScrollView_vn(view, mouse);
        }
        drawn.showto(mouse);
    }
    drawn.hide();
    return end;
}

// ---- Disconnect and reverse ----

// What a tool does to one link, to a node's links, and the reports of its refusals.
struct linktool {
    void (*onlinks)(const vlinklist*, vnet*);
    void (*onnodes)(const vnodelist*, vnet*);
    const ReportDef& disconnected;
    const ReportDef& none;
};

const linktool DISCONNECT{DisconnectVLinks_vn, DisconnectVNodesParents_vn,
                          neteditreport::LinkAlreadyDisconnected, neteditreport::NoLinkToDisconnect};
const linktool REVERSE{ReverseVLinks_vn, ReverseLinksLeaving_vn,
                       neteditreport::DisconnectedLinkToReverse, neteditreport::NoLinkToReverse};

void uselinktool(const linktool& tool, vnet* view, coord at) {
    MarksDown_vn marks(view);
    linkhit_vn hit;
    vnode* vnd = nullptr;
    if (LinkAt_vn(at.x, at.y, nullptr, &view->nodes, view, &hit)) {
        if (hit.vnd->IsDisconn(hit.index)) {
            noteerror_sy(tool.disconnected.num, "%s", tool.disconnected.text);
            return;
        }
        vlinklist one;
        one.add(hit.vnd, hit.index);
        try {
            tool.onlinks(&one, view);
        } catch (...) {
            one.freearray();
            throw;
        }
        one.freearray();
    } else if (VNodeAt_vn(at.x, at.y, &view->nodes, &vnd)) {
        vnodelist one;
        one.add(vnd);
        try {
            tool.onnodes(&one, view);
        } catch (...) {
            one.freearray();
            throw;
        }
        one.freearray();
    } else {
        noteerror_sy(tool.none.num, "%s", tool.none.text);
    }
}

}  // namespace

void LinkTool_vn(vnet* view, coord press) {
    vnode* parent = parentat(view, press);
    if (!parent) return;
    DragScope_vn scope(view);
    const linkend end = track(view, parent);
    if (end.child) {
        MarksDown_vn marks(view);
        AddLinkBetween_vn(parent, end.child, true);
        return;
    }
    if (end.onlink && end.link.vnd->IsDisconn(end.link.index)) {
        MarksDown_vn marks(view);
        SwitchVParent_vn(end.link.vnd, end.link.index, parent, nullptr);
        return;
    }
    noteerror_sy(ERROR_SY(neteditreport::NothingToConnectWhereClicked));
}

void DisconnectTool_vn(vnet* view, coord press) { uselinktool(DISCONNECT, view, press); }

void ReverseTool_vn(vnet* view, coord press) { uselinktool(REVERSE, view, press); }

void AbsorbTool_vn(vnet* view, coord press) {
    vnode* vnd = nullptr;
    if (!VNodeAt_vn(press.x, press.y, &view->nodes, &vnd)) {
        noteerror_sy(ERROR_SY(neteditreport::NoNodeToAbsorb));
        return;
    }
    MarksDown_vn marks(view);
    bndlist one;
    one.add(vnd->RealNode());
    try {
        AbsorbNodeList_bn(&one);
    } catch (...) {
        one.freearray();
        throw;
    }
    one.freearray();
}
