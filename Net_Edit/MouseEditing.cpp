// Presses in a net window: the Go Back ring, the tool modes, and the order in which a
// press finds what it acts on (selected node, selected link, any node, any link, else a
// rubber band); a press on a node and the adding of a node. A tool used once ends in every
// view after its press, however the press ended.

#include <cstdint>

#include "Net_Edit/EditModes.h"
#include "Net_Edit/MousePresses.h"
#include "Net_Edit/MouseTracking.h"
#include "Net_Edit/NodeDialogs.h"
#include "Net_Edit/NodeMenu.h"
#include "ViewModel/GridAndHits.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/ViewRecords.h"

namespace {

// The node menu appears this far left of and above the press.
constexpr int32_t MENU_SHIFT_X = 3;
constexpr int32_t MENU_SHIFT_Y = 8;

bool nodetool(int32_t mode) { return mode >= 1 && mode < NUM_VNODE_KINDS; }

// A tool that does not repeat ends after its press, even one that threw.
class endsonetimetool {
  public:
    endsonetimetool(vnet* view, bool right) : view_(view), ends_(!right && view->editmode != 0 && !view->editrepeat) {}
    ~endsonetimetool() {
        if (ends_) SetEditMode_vn(view_, 0, false, 0);
    }
    endsonetimetool(const endsonetimetool&) = delete;
    endsonetimetool& operator=(const endsonetimetool&) = delete;

  private:
    vnet* view_;
    bool ends_;
};

void addnode(vnet* view, int32_t kind, coord at) {
    MarksDown_vn marks(view, true);
    const coord snapped = view->SnapToGrid(at);
    view->AddNodeAt(kind, snapped.x, snapped.y);
}

// True when the tool of the view's mode took the press.
bool usetool(vnet* view, coord at) {
    const int32_t mode = view->editmode;
    if (nodetool(mode)) {
        addnode(view, mode, at);
        return true;
    }
    switch (mode) {
    case LINK_TOOL_vn: LinkTool_vn(view, at); return true;
    case DISCONNECT_TOOL_vn: DisconnectTool_vn(view, at); return true;
    case REVERSE_TOOL_vn: ReverseTool_vn(view, at); return true;
    case ABSORB_TOOL_vn: AbsorbTool_vn(view, at); return true;
    default: return false;
    }
}

// The press goes to the first found of: a selected node, a selected link, any node, any
// link; on nothing it starts a rubber band.
void pressunder(vnet* view, coord at, bool dbl, bool right) {
    vnode* vnd = nullptr;
    linkhit_vn hit;
    if (VNodeAt_vn(at.x, at.y, &view->selectnodes, &vnd) ||
        (!view->selectlinks.empty() && LinkAt_vn(at.x, at.y, &view->selectlinks, nullptr, view, &hit)) ||
        VNodeAt_vn(at.x, at.y, &view->nodes, &vnd) || LinkAt_vn(at.x, at.y, nullptr, &view->nodes, view, &hit)) {
        if (vnd)
            vnd->Click(at.x, at.y, dbl, right);
        else
            hit.vnd->ClickLink(hit.index, hit.joint, hit.onjoint, at.x, at.y, right);
        return;
    }
    RubberBand_vn(view, at, right);
}

}  // namespace

void vnet::MouseDown(int32_t x, int32_t y, bool dbl, bool right) {
    if (!right) NoteGoBackPoint(x, y);
    endsonetimetool ending(this, right);
    const coord at{x, y};
    if (!right && usetool(this, at)) return;
    pressunder(this, at, dbl, right);
}

void vnet::AddNodeAt(int32_t kind, int32_t x, int32_t y) {
    if (kind < 0 || kind >= NUM_VNODE_KINDS) return;
    ClearSelection();
    vnode* made = NewNodeAt_vn(x, y, this, newnodemodel[kind]);
    // A new node is selected (the module's setting, always on).
    if (made) made->Select();
}

void vnode::Click(int32_t x, int32_t y, bool dbl, bool right) {
    const coord p0 = net->SnapToGrid(coord{x, y});
    if (!right && BeliefPress_vn(this, x, y)) return;
    if (dbl) {
        OpenNodeDialogFor_vn(this);
        return;
    }
    if (right) {
        MarksDown_vn marks(net);
        NodeFindingMenu_vn(real, x - MENU_SHIFT_X, y - MENU_SHIFT_Y);
        return;
    }
    if (AltHeld_vn()) {
        OpenTableEditorFor_vn(this);
        return;
    }
    PressNode_vn(this, coord{x, y}, p0);
}
