// Selection and the mark states. Selecting a node empties the link selection and the
// reverse; every change keeps the order of what stays selected.

#include "ViewModel/VNSelect.h"
#include "ViewModel/ViewScreen.h"

#include "Basic/Error.h"
#include "ViewModel/VNUtils.h"

namespace {

// A view keeps its selected nodes and links in two lists, and its `hilited` state says whether
// their marks are on screen, off, or waiting for the next paint. Marks are drawn by inversion, so
// screen and lists agree only if each change inverts exactly the marks it adds or takes away.
// Items leaving a list are therefore inverted before they are dropped, and items joining it are
// inverted once. While marks are not shown, only the lists change.
bool marksshown(const vnet* view) { return view->hilited == HILITED; }

// Each inverts marks only while they show: drawn once they appear, drawn again they go.
void invertnodemarks(vnet* view, const vnodelist& list) {
    if (!marksshown(view)) return;
    for (int32_t i = 0; i < list.count; ++i)
        TheViewScreen_vn().InvertNodeMark(list.items[i]);
}

void invertlinkmarks(vnet* view, const vlinklist& list) {
    if (!marksshown(view)) return;
    for (int32_t i = 0; i < list.count; ++i)
        TheViewScreen_vn().InvertLinkMark(list.items[i].vnd, list.items[i].parent);
}

}  // namespace

// ---- Nodes ----

void vnode::Select() {
    // Selecting a node twice would invert its mark a second time and so wipe it out, besides
    // listing the node twice.
    if (IsSelected()) return;
    ClearLinkSelection_vn(net);
    net->selectnodes.add(this);
    if (marksshown(net)) TheViewScreen_vn().InvertNodeMark(this);
}

void vnode::Unselect() {
    if (!IsSelected()) return;
    if (marksshown(net)) TheViewScreen_vn().InvertNodeMark(this);
    net->selectnodes.remove(this);
}

bool vnode::IsSelected() const { return net && net->selectnodes.has_member(this); }

void SelectVNodes_vn(const vnodelist* list) {
    if (!list || list->empty()) return;
    vnet* view = list->items[0]->net;
    // With no node selected the list is copied in one go; otherwise nodes are appended singly and
    // those already selected are passed over. All nodes are taken to be in the first one's view.
    if (view->selectnodes.empty()) {
        ClearLinkSelection_vn(view);
        view->selectnodes.copy(*list);
        invertnodemarks(view, view->selectnodes);
        return;
    }
    for (int32_t i = 0; i < list->count; ++i)
        list->items[i]->Select();
}

// Takes over the list's array and leaves the caller's list empty. An empty list changes no
// selection, not even that of links. If nodes are still selected the call is refused and the array
// stays with the caller.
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
    ClearLinkSelection_vn(view);
    // An emptied list may still own its array, which would be lost when the fields are
    // overwritten.
    view->selectnodes.freearray();
    view->selectnodes = *list;
    *list = vnodelist();
    invertnodemarks(view, view->selectnodes);
}

void ClearNodeSelection_vn(vnet* view) {
    invertnodemarks(view, view->selectnodes);
    view->selectnodes.clear();
}

void ClearLinkSelection_vn(vnet* view) {
    invertlinkmarks(view, view->selectlinks);
    view->selectlinks.clear();
}

void vnet::ClearSelection() {
    ClearNodeSelection_vn(this);
    ClearLinkSelection_vn(this);
}

void vnet::SelectAll() {
    ClearSelection();
    selectnodes.copy(nodes);
    invertnodemarks(this, selectnodes);
}

void vnet::InvertSelection() {
    // Labelling the selected nodes first makes the test below one comparison per node instead of a
    // search of the selection. The new selection follows the view's own node order.
    const int32_t label = MarkVNodes_vn(&selectnodes, NewVNLabel_vn());
    vnodelist others;
    for (int32_t i = 0; i < nodes.count; ++i)
        if (nodes.items[i]->mark != label) others.add(nodes.items[i]);
    ClearSelection();
    SetNodeSelection_vn(&others);
}

// ---- Links ----

void SelectLink_vn(vnode* vnd, int32_t index) {
    vnet* view = vnd->net;
    if (view->selectlinks.find(vnd, index) >= 0) return;
    ClearNodeSelection_vn(view);
    view->selectlinks.add(vnd, index);
    if (marksshown(view)) TheViewScreen_vn().InvertLinkMark(vnd, index);
}

void UnselectLink_vn(vnode* vnd, int32_t index) {
    vnet* view = vnd->net;
    const int32_t at = view->selectlinks.find(vnd, index);
    if (at < 0) return;
    if (marksshown(view)) TheViewScreen_vn().InvertLinkMark(vnd, index);
    view->selectlinks.remove_nth(at);
}

bool vnode::IsLinkSelected(int32_t i) const { return net && net->selectlinks.find(this, i) >= 0; }

// Unlike SetNodeSelection_vn, this clears whatever was selected before. The list must not be the
// view's own `selectlinks`, which is emptied before it is read.
void SetLinkSelection_vn(vlinklist* list) {
    if (list->empty()) {
        list->freearray();
        return;
    }
    vnet* view = list->items[0].vnd->net;
    ClearNodeSelection_vn(view);
    ClearLinkSelection_vn(view);
    view->selectlinks.freearray();
    view->selectlinks = *list;
    *list = vlinklist();
    invertlinkmarks(view, view->selectlinks);
}

// No marks are inverted here, so marks on screen are the caller's concern.
void DropFromSelection_vn(vnode* vnd) {
    vnet* view = vnd->net;
    view->selectnodes.remove(vnd);
    // Going backwards, a removal shifts only entries that have been looked at already.
    for (int32_t i = view->selectlinks.count - 1; i >= 0; --i)
        if (view->selectlinks.items[i].vnd == vnd) view->selectlinks.remove_nth(i);
}

// ---- Marks: inverted, so drawing them twice takes them away ----

bool vnet::HideMarks() {
    const int32_t was = hilited;
    if (was == HILITED) TheViewScreen_vn().DrawSelectionMarks(this, true);
    hilited = NOT_HILITED;
    // True also when the marks were merely waiting to be shown; that wait is cancelled, though
    // nothing had to be inverted.
    return was != NOT_HILITED;
}

bool vnet::ShowMarksLater() {
    if (hilited == HILITED) return false;
    // A paint is asked for only on leaving the hidden state; if the marks are already waiting, one
    // has been requested.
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
    // Unlike HideMarks, this leaves marks that are waiting for the next paint in that state.
    if (hilited != HILITED) return false;
    TheViewScreen_vn().DrawSelectionMarks(this, false);
    hilited = NOT_HILITED;
    return true;
}
