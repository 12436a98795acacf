// Selection and the mark states. Selecting a node empties the link selection and the
// reverse; every change keeps the order of what stays selected.

#include "Net_Edit/model/VNSelect.h"
#include "Net_Edit/model/ViewScreen.h"

#include "Basic/Error.h"
#include "Net_Edit/model/VNUtils.h"

// ---- Nodes ----

void vnode::Select() {
    net->selectlinks.clear();
    net->selectnodes.add(this);
}

void vnode::Unselect() { net->selectnodes.remove(this); }

bool vnode::IsSelected() const { return net && net->selectnodes.has_member(this); }

// The view is taken from the first node, so the list must hold nodes of one view. The caller keeps
// the list: it is copied whole into an empty selection, or else added node by node.
void SelectVNodes_vn(const vnodelist* list) {
    if (!list || list->empty()) return;
    vnet* view = list->items[0]->net;
    if (view->selectnodes.empty()) {
        view->selectlinks.clear();
        view->selectnodes.copy(*list);
        return;
    }
    // The test keeps a node that is already selected from being entered twice.
    for (int32_t i = 0; i < list->count; ++i)
        if (!list->items[i]->IsSelected()) list->items[i]->Select();
}

// Hands the list's array over to the selection and leaves the caller's list empty. The node
// selection must be empty beforehand; if it isn't, nothing changes and the caller still holds the
// list. An empty list leaves both selections as they are.
void SetNodeSelection_vn(vnodelist* list) {
    if (list->empty()) {
        list->freearray();
        return;
    }
    vnet* view = list->items[0]->net;
    if (!view->selectnodes.empty()) {
        ASSERT_FAILED_SY("vnn->selectnodes.empty()");
        return;
    }
    // A selection without members may still hold an array, which the assignment below would lose.
    view->selectnodes.freearray();
    view->selectlinks.clear();
    view->selectnodes = *list;
    *list = vnodelist();
}

void ClearNodeSelection_vn(vnet* view) { view->selectnodes.clear(); }
void ClearLinkSelection_vn(vnet* view) { view->selectlinks.clear(); }

void vnet::ClearSelection() {
    ClearNodeSelection_vn(this);
    ClearLinkSelection_vn(this);
}

void vnet::SelectAll() {
    selectlinks.clear();
    selectnodes.copy(nodes);
}

void vnet::InvertSelection() {
    // The selected nodes get a new label, so one comparison per node tells whether it was
    // selected. Of nodes A, B and C with B selected, A and C are gathered.
    const int32_t label = MarkVNodes_vn(&selectnodes, NewVNLabel_vn());
    vnodelist others;
    for (int32_t i = 0; i < nodes.count; ++i)
        if (nodes.items[i]->mark != label) others.add(nodes.items[i]);
    // This must come before SetNodeSelection_vn, which refuses to work while nodes are selected.
    // It also leaves nothing selected when every node was.
    ClearSelection();
    SetNodeSelection_vn(&others);
}

// ---- Links ----

void SelectLink_vn(vnode* vnd, int32_t index) {
    vnd->net->selectnodes.clear();
    vnd->net->selectlinks.add(vnd, index);
}

void UnselectLink_vn(vnode* vnd, int32_t index) {
    const int32_t at = vnd->net->selectlinks.find(vnd, index);
    if (at >= 0) vnd->net->selectlinks.remove_nth(at);
}

bool vnode::IsLinkSelected(int32_t i) const { return net && net->selectlinks.find(this, i) >= 0; }

// Takes over the list's array as SetNodeSelection_vn does, but replaces a link selection that has
// members instead of refusing. An empty list changes no selection.
void SetLinkSelection_vn(vlinklist* list) {
    if (list->empty()) {
        list->freearray();
        return;
    }
    vnet* view = list->items[0].vnd->net;
    view->selectlinks.freearray();
    view->selectnodes.clear();
    view->selectlinks = *list;
    *list = vlinklist();
}

void DropFromSelection_vn(vnode* vnd) {
    vnet* view = vnd->net;
    view->selectnodes.remove(vnd);
    // Going backwards, a removal shifts only entries already looked at, so none is skipped.
    for (int32_t i = view->selectlinks.count - 1; i >= 0; --i)
        if (view->selectlinks.items[i].vnd == vnd) view->selectlinks.remove_nth(i);
}

// ---- Marks: inverted, so drawing them twice takes them away ----

bool vnet::HideMarks() {
    const int32_t was = hilited;
    // Marks still waiting in HILITE_LATER aren't drawn yet, and inverting them here would make
    // them appear. Only their state is dropped, and the result is still true.
    if (was == HILITED) TheViewScreen_vn().DrawSelectionMarks(this, true);
    hilited = NOT_HILITED;
    return was != NOT_HILITED;
}

bool vnet::ShowMarksLater() {
    if (hilited == HILITED) return false;
    // A paint is asked for only on leaving NOT_HILITED; in HILITE_LATER one was requested before.
    if (hilited == NOT_HILITED) TheViewScreen_vn().RequestPaint(this);
    hilited = HILITE_LATER;
    return true;
}

bool vnet::ShowMarks() {
    if (hilited == HILITED) return false;
    TheViewScreen_vn().DrawSelectionMarks(this, true);
    hilited = HILITED;
    return true;
}

bool vnet::EraseMarks() {
    // Unlike HideMarks, this leaves a pending HILITE_LATER in force.
    if (hilited != HILITED) return false;
    TheViewScreen_vn().DrawSelectionMarks(this, false);
    hilited = NOT_HILITED;
    return true;
}
