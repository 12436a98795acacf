// Operations on the selection. The selection is emptied or replaced before an edit that
// would leave it naming links or nodes that are gone; lists made here are freed on every
// way out.

#include "ViewModel/SelectionOps.h"

#include "Basic/Error.h"
#include "ViewModel/GridAndHits.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewModelReports.h"

namespace {

// A list that frees its array when the scope ends.
struct ownednodes {
    vnodelist list;
    ownednodes() = default;
    // The list gets its own array here, so the operation can go on with the same nodes after the
    // selection has been cleared or replaced.
    explicit ownednodes(const vnodelist& from) { list.copy(from); }
    ~ownednodes() { list.freearray(); }
    // Copying is barred because two owners would free the same array twice.
    ownednodes(const ownednodes&) = delete;
    ownednodes& operator=(const ownednodes&) = delete;
};

struct ownedlinks {
    vlinklist list;
    ownedlinks() = default;
    explicit ownedlinks(const vlinklist& from) { list.copy(from); }
    ~ownedlinks() { list.freearray(); }
    ownedlinks(const ownedlinks&) = delete;
    ownedlinks& operator=(const ownedlinks&) = delete;
};

// Gives false when nodes and links are both selected and the assertion gives up; callers then
// return before the marks go down or anything changes. An empty selection passes, and the callers'
// own tests make it a no-op.
bool onekind(const vnet* view) {
    return !ASSERT_GIVES_UP_SY(view->selectnodes.empty() || view->selectlinks.empty());
}

}  // namespace

void vnet::DeleteSelection() {
    if (!onekind(this)) return;
    MarksDown_vn marks(this, true);
    if (!selectlinks.empty()) {
        ownedlinks links(selectlinks);
        // From here on only the copy names the links, and it must outlive the call below.
        ClearLinkSelection_vn(this);
        DeleteVLinks_vn(&links.list, this);
    }
    if (!selectnodes.empty()) {
        // The links the surviving children keep (disconnected once their parents go)
        // become the selection.
        ownednodes gone(selectnodes);
        ownedlinks leaving;
        // This has to run before the deletion, while the nodes and their links can still be
        // walked.
        LinksLeavingSet_vn(&gone.list, &gone.list, &leaving.list);
        ClearNodeSelection_vn(this);
        if (!leaving.list.empty()) SetLinkSelection_vn(&leaving.list);
        DeleteVNodes_vn(&gone.list, this);
    }
}

void vnet::DisconnectSelection() {
    if (!onekind(this)) return;
    MarksDown_vn marks(this, true);
    // Nodes take precedence, so links are looked at only when no node is selected. The selection
    // is not cleared here, and the edit still works on a copy of it.
    if (!selectnodes.empty()) {
        ownednodes nodes(selectnodes);
        DisconnectVNodesParents_vn(&nodes.list, this);
    } else if (!selectlinks.empty()) {
        ownedlinks links(selectlinks);
        DisconnectVLinks_vn(&links.list, this);
    }
}

void vnet::ReverseSelection() {
    if (!onekind(this)) return;
    MarksDown_vn marks(this, true);
    if (!selectlinks.empty()) {
        ownedlinks links(selectlinks);
        ClearLinkSelection_vn(this);
        ReverseVLinks_vn(&links.list, this);
    }
    if (!selectnodes.empty()) {
        ownednodes nodes(selectnodes);
        ClearNodeSelection_vn(this);
        ReverseLinksLeaving_vn(&nodes.list, this);
    }
}

void vnet::DelaySelection() {
    MarksDown_vn marks(this, true);
    if (selectlinks.empty()) return;
    ownedlinks links(selectlinks);
    // A negative result keeps the links selected; zero or more counts as done and clears them.
    if (SetVLinksDelay_vn(&links.list, this) >= 0) ClearLinkSelection_vn(this);
}

void vnet::CopySelection() {
    if (!selectlinks.empty()) noteerror_sy(ERROR_SY(viewmodelreport::CopyLinksRefused));
    // With no node selected, the view's whole `nodes` list is copied instead.
    CopyVNodesToClipboard_vn(selectnodes.empty() ? &nodes : &selectnodes, this);
}

void vnet::PasteSelection() {
    MarksDown_vn marks(this, true);
    PasteVNodes_vn(this);
}

void DuplicateSelectionBy_vn(vnet* view, int32_t dx, int32_t dy) {
    MarksDown_vn marks(view, true);
    vnodelist originals;
    originals.copy(view->selectnodes);  // DuplicateVNodes_vn frees it
    vnodelist copies;
    try {
        DuplicateVNodes_vn(&copies, &originals, view, dx, dy);
    } catch (...) {
        copies.freearray();
        throw;
    }
    view->dupoffset = coord{dx, dy};
    view->ClearSelection();
    SetNodeSelection_vn(&copies);
}

void vnet::DuplicateSelection() {
    if (!selectlinks.empty()) noteerror_sy(ERROR_SY(viewmodelreport::DuplicateLinksRefused));
    if (selectnodes.empty()) return;
    // Only x is tested for the marker of an unset offset. A kept offset of (30, 10) is used as it
    // is; without one, the copies move by one grid step, cut to whole numbers.
    const coord offset = dupoffset.x != NO_DUPOFFSET
                             ? dupoffset
                             : coord{truncint_vn(gridspace[0]), truncint_vn(gridspace[1])};
    // The call below overwrites `dupoffset`. Putting the old value back, even an unset one, lets
    // the next Duplicate read the grid spacing afresh.
    const coord kept = dupoffset;
    DuplicateSelectionBy_vn(this, offset.x, offset.y);
    dupoffset = kept;  // only a Ctrl-drag sets the offset
}

void AddLinkBetween_vn(vnode* parent, vnode* child, bool extend) {
    if (!parent || !child) return;
    vnet* view = parent->net;
    if (ASSERT_GIVES_UP_SY(view->hilited == NOT_HILITED)) return;
    // When both ends are selected, this branch wins and the selection supplies the parents. Three
    // selected nodes with an unselected child give lists of three parents and one child.
    if (extend && parent->IsSelected()) {
        ownednodes parents(view->selectnodes);
        ownednodes children;
        children.list.add(child);
        AddVLinks_vn(&parents.list, &children.list);
    } else if (extend && child->IsSelected()) {
        ownednodes parents;
        parents.list.add(parent);
        ownednodes children(view->selectnodes);
        AddVLinks_vn(&parents.list, &children.list);
    } else {
        // The argument order flips here: this call takes the child first.
        AddVLink_vn(child, parent);
    }
}
