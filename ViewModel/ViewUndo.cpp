// View undo records, the helper steps of net edits and the view's Undo and Redo. A helper
// record made inside a net edit belongs to that edit's undo step and is replayed by it; the
// view's own records stand on its undo list (newest first) or its redo list (undone last
// first). A record owns what it saved: link records, its selection entries, its lists.

#include "ViewModel/ViewUndo.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/edit/Undo.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/CommandNames.h"
#include "Face/Messages.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNNotices.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewModelReports.h"

namespace {

// The shared record of undo off: never freed, never listed.
vnundorec staticrecord;

tik newstamp() {
    tik stamp = 0;
    newtik_ut(&stamp);
    return stamp;
}

vnundorec* newrecord(int32_t kind, vnet* view) {
    vnundorec* record = new (newmem_ut(sizeof(vnundorec))) vnundorec;
    record->kind = kind;
    record->tik = newstamp();
    record->view = view;
    record->viewstamp = view ? view->curstamp : zerotik_ut;
    return record;
}

void swapstamps(vnundorec* record) {
    if (record->view) std::swap(record->viewstamp, record->view->curstamp);
}

// A helper step's record: made on the first call (and the view's stamp renewed), taken
// from the slot on a replay (and the stamps swapped). None without a slot.
vnundorec* helperrecord(int32_t kind, vnode* vnd, vnundorec** slot) {
    if (!slot) {
        if (vnd && vnd->net) RenewViewStamp_vn(vnd->net);
        return nullptr;
    }
    if (*slot) {
        swapstamps(*slot);
        return *slot;
    }
    vnundorec* record = newrecord(kind, vnd->net);
    record->vnd = vnd;
    record->weight = VNUNDO_NODE_STEP_WEIGHT;
    RenewViewStamp_vn(vnd->net);
    *slot = record;
    return record;
}

void freelinkarray(vnlink** links, int32_t count) {
    if (!links) return;
    for (int32_t i = 0; i < count; ++i)
        FreeVLink_vn(links[i]);
    freemem_ut(links);
}

vnundorec* reversechain(vnundorec* record) {
    vnundorec* reversed = nullptr;
    while (record) {
        vnundorec* next = record->next;
        record->next = reversed;
        reversed = record;
        record = next;
    }
    return reversed;
}

void freechain(vnundorec* record) {
    while (record) {
        vnundorec* next = record->next;
        FreeVNUndoRecord_vn(record);
        record = next;
    }
}

// The marks come down before a step and go up again after it when they were shown.
struct marksdown {
    vnet* view;
    bool shown;
    explicit marksdown(vnet* v) : view(v), shown(v && v->HideMarks()) {}
    ~marksdown() {
        if (shown) view->ShowMarks();
    }
    marksdown(const marksdown&) = delete;
    marksdown& operator=(const marksdown&) = delete;
};

// The node's link array passes to the record, which gives back the one it held.
vnlink** takelinks(vnode* vnd, int32_t* count) {
    vnlink** links = vnd->links;
    *count = vnd->numlinks;
    vnd->links = nullptr;
    vnd->numlinks = 0;
    return links;
}

// Entry k of `array` (of `count`), taken out; none past the end.
vnlink* takeentry(vnlink** array, int32_t count, int32_t k) {
    if (!array || k < 0 || k >= count) return nullptr;
    vnlink* link = array[k];
    array[k] = nullptr;
    return link;
}

// The records of the node that the record keeps now: the old array's leftovers replace
// the ones it kept before (which the new array took, or which are freed).
void keepleftovers(vnundorec* record, vnlink** old, int32_t count) {
    freelinkarray(record->links, record->numlinks);
    record->links = old;
    record->numlinks = count;
}

}  // namespace

// ---- Records ----

vnundorec* NewVNUndoRecord_vn(int32_t kind, vnet* view, bool attach) {
    if (attach && NumUndos_bn == 0) {
        if (view) TrimUndoList_bn(view->GetRealNet(), maxtik_ut);
        staticrecord.kind = kind;
        staticrecord.view = view;
        staticrecord.isstatic = true;
        return &staticrecord;
    }
    vnundorec* record = newrecord(kind, view);
    if (!view || !attach) return record;
    // The history keeps records while their weights, each counted at most a full level,
    // stay within the levels; the new record counts as a full level.
    int64_t total = VNUNDO_FULL_WEIGHT;
    tik cut = zerotik_ut;
    for (const vnundorec* older = view->undolist; older; older = older->next) {
        total += std::min(older->weight, VNUNDO_FULL_WEIGHT);
        if (total > static_cast<int64_t>(VNUNDO_LEVELS) * VNUNDO_FULL_WEIGHT) {
            cut = older->tik;
            break;
        }
    }
    if (bnet* net = view->GetRealNet())
        TrimUndoList_bn(net, cut);
    else
        TrimViewUndo_vn(view, cut);
    record->next = view->undolist;
    view->undolist = record;
    return record;
}

void FreeVNUndoRecord_vn(vnundorec* record) {
    if (!record || record->isstatic) return;
    freechain(record->children);
    freelinkarray(record->links, record->numlinks);
    record->droppedlinks.freearray();
    record->list.freearray();
    FreeVLink_vn(record->link);
    record->~vnundorec();
    freemem_ut(record);
}

void ApplyVNUndoRecord_vn(vnundorec* record) {
    // The helper kinds have no own step here: the net layer replays them.
    if (record->kind == REPLACE_VLINK_VNUNDO) UndoReplaceVLink_vn(record);
    if (record->kind == MOVE_VNUNDO) UndoMoveVNodes_vn(record);
    if (record->kind == SPREAD_VNUNDO) UndoSpreadVNodes_vn(record);
    if (IsLayoutMovesKind_vn(record->kind)) UndoLayoutMoves_vn(record);
    for (vnundorec* child = record->children; child; child = child->next)
        ApplyVNUndoRecord_vn(child);
    record->children = reversechain(record->children);
    swapstamps(record);
    if (record->view) record->view->UpdateTitle();
}

void TrimViewUndo_vn(vnet* view, tik stamp) {
    if (!view) return;
    vnundorec** link = &view->undolist;
    while (*link && (*link)->tik > stamp)
        link = &(*link)->next;
    vnundorec* older = *link;
    *link = nullptr;
    freechain(older);
    vnundorec* redos = view->redolist;
    view->redolist = nullptr;
    freechain(redos);
}

void StampStaticVNUndoRecord_vn() { staticrecord.tik = newstamp(); }

void RenewViewStamp_vn(vnet* view) {
    if (!view) return;
    const bool unmodified = view->curstamp == view->savedstamp;
    view->curstamp = newstamp();
    if (unmodified) view->UpdateTitle();
}

namespace {

void forgetsavedstamp(vnundorec* chain, tik saved) {
    for (vnundorec* record = chain; record; record = record->next) {
        if (record->viewstamp == saved) record->viewstamp = newstamp();
        forgetsavedstamp(record->children, saved);
    }
}

}  // namespace

void UnrecordedViewChange_vn(vnet* view) {
    if (!view) return;
    forgetsavedstamp(view->undolist, view->savedstamp);
    forgetsavedstamp(view->redolist, view->savedstamp);
    RenewViewStamp_vn(view);
}

// ---- Reshaping ----

void UndoStepVNodeReshaped_vn(vnode* vnd, vnundorec** slot, int32_t changes) {
    if (!vnd) return;
    marksdown marks(vnd->net);
    if (slot) {
        vnundorec* record = newrecord(RESHAPE_VNUNDO, vnd->net);
        record->vnd = vnd;
        record->flags = changes;
        record->center = vnd->center;
        record->size = vnd->size;
        record->weight = VNUNDO_NODE_STEP_WEIGHT;
        *slot = record;
    }
    ReshapeVNode_vn(vnd, 0, changes);
    RenewViewStamp_vn(vnd->net);
}

void ReplayVNodeReshaped_vn(vnundorec* record) {
    if (!record || !record->vnd) return;
    vnode* vnd = record->vnd;
    marksdown marks(vnd->net);
    // The plain links are noted while the node has the shape they were fitted to: once the
    // saved centre and size are back none looks plain, and each would be refitted by one
    // end, a unit off plain, which the file then writes as a path of its own.
    const PlainLinks_vn plain(vnd);
    std::swap(record->center, vnd->center);
    std::swap(record->size, vnd->size);
    ReshapeVNode_vn(vnd, 0, record->flags);
    plain.Refit();
    swapstamps(record);
}

// ---- Visual nodes put into and taken out of views ----

void UndoStepVNodeMade_vn(bnode* node, vnet* view, vnundorec** slot, int32_t x, int32_t y) {
    if (slot && *slot) {
        swapstamps(*slot);
        return;
    }
    vnode* vnd = NewVNode_vn(view, node);
    if (slot) {
        vnundorec* record = newrecord(VNODE_ADDED_VNUNDO, view);
        record->vnd = vnd;
        record->weight = VNUNDO_NODE_STEP_WEIGHT;
        *slot = record;
    }
    RenewViewStamp_vn(view);
    AttachVNode_vn(vnd);
    vnd->center = coord{x, y};
    vnd->Resize();
    vnd->RouteLinks();
    vnd->Draw(true, true, nullptr);
}

void UndoStepVNodeAdded_vn(vnode* vnd, vnundorec** slot) {
    vnundorec* record = helperrecord(VNODE_ADDED_VNUNDO, vnd, slot);
    if (record) vnd = record->vnd;
    if (!vnd || !vnd->net) return;
    marksdown marks(vnd->net);
    vnd->net->removedvnodes.remove(vnd);
    if (!vnd->net->nodes.has_member(vnd)) InsertVNodeByHeight_vn(vnd);
    vnd->Draw(true, true, nullptr);
}

void UndoStepVNodesRemoved_vn(vnode* vnd, vnundorec** slot) {
    vnundorec* record = helperrecord(VNODE_REMOVED_VNUNDO, vnd, slot);
    if (record) vnd = record->vnd;
    if (!vnd || !vnd->net) return;
    vnet* view = vnd->net;
    marksdown marks(view);
    CloseNodeDialogs_vn(vnd);
    DropFromSelection_vn(vnd);
    vnd->Erase(true, true, true);
    if (view->nodes.remove(vnd) && !view->removedvnodes.has_member(vnd)) view->removedvnodes.add(vnd);
}

// ---- Links changed (5600) ----

void UndoStepLinksBegin_vn(vnode* vnd, const int32_t* reorder, const int32_t* invorder, vnundorec** slot) {
    (void)invorder;
    if (!slot || (!vnd && !*slot)) return;
    const bool first = !*slot;
    if (first && !reorder) {
        ASSERT_FAILED_SY("reorder->num() == vnd->NumPreds()");
        return;
    }
    vnundorec* record = helperrecord(LINKS_VNUNDO, vnd, slot);
    vnd = record->vnd;
    if (first) {
        const vnet* view = vnd->net;
        record->weight = (view->selectlinks.capacity + view->selectlinks.count + 19 * vnd->NumPreds()) * 8 +
                         VNUNDO_NODE_STEP_WEIGHT;
    }
    record->marksshown = vnd->net->HideMarks();
    for (int32_t i = 0; i < vnd->numlinks; ++i)
        if (reorder[i] < 0 && vnd->links[i]) vnd->EraseLink(i);
}

void UndoStepLinksEnd_vn(vnode* vnd, const int32_t* reorder, const int32_t* invorder, vnundorec** slot) {
    if (!slot || !*slot) {
        ASSERT_FAILED_SY("un");
        return;
    }
    vnundorec* record = *slot;
    vnd = record->vnd;
    if (!invorder || !reorder) {
        ASSERT_FAILED_SY("invorder->num() == vnd->NumPreds()");
        return;
    }
    int32_t oldcount = 0;
    vnlink** old = takelinks(vnd, &oldcount);
    const int32_t count = vnd->NumPreds();
    NewVNodeLinkArray_vn(vnd, count);
    for (int32_t i = 0; i < count; ++i)
        vnd->links[i] = invorder[i] < 0 ? takeentry(record->links, record->numlinks, i)
                                        : takeentry(old, oldcount, invorder[i]);
    keepleftovers(record, old, oldcount);
    for (int32_t i = 0; i < count; ++i) {
        if (!vnd->links[i]) {
            vnd->RouteLink(i);
            vnd->DrawLink(i);
        } else if (invorder[i] < 0) {
            // A link given back was kept as it was when it went; its nodes may have changed
            // shape since (compiling draws them as belief bars), so its ends meet them again.
            if (vnd->IsDisconn(i))
                vnd->RefitStubLink(i);
            else
                vnd->RefitLink(i, true, true);
        }
    }
    // The selected links of the node follow their new indexes; the ones that went leave
    // the selection for good.
    vlinklist& selected = vnd->net->selectlinks;
    record->droppedlinks.clear();
    for (int32_t j = selected.count - 1; j >= 0; --j) {
        vlinkref& entry = selected.items[j];
        if (entry.vnd != vnd) continue;
        const int32_t moved = entry.parent >= 0 && entry.parent < oldcount ? reorder[entry.parent] : -1;
        if (moved < 0) {
            record->droppedlinks.add(entry.vnd, entry.parent);
            selected.remove_nth(j);
        } else {
            entry.parent = moved;
        }
    }
    if (record->marksshown) vnd->net->ShowMarks();
}

// ---- Parents replaced (5700) ----

namespace {

// A replaced link's new record, when the switch gave none: a stub for a placeholder, else
// the old path (or a new straight one) refitted at the parent's end.
vnlink* rebuiltlink(vnode* vnd, int32_t i, int32_t change, vnlink* before) {
    if (vnd->IsDisconn(i)) {
        vnd->links[i] = nullptr;
        vnd->RouteStubLink(i, false);
        return vnd->links[i];
    }
    vnlink* link = before ? DupVLink_vn(before) : NewVLink_vn(1);
    vnd->links[i] = link;
    FitVLinkEnds_vn(link, vnd, i, true, link->numsegs == 1);
    if (change >= 4 && link->labelposn) {
        freemem_ut(link->labelposn);
        link->labelposn = nullptr;
    }
    RenewVLink_vn(vnd, i);
    return vnd->links[i];
}

// A new record the switch gave: its label follows the kind of change, its ends are fitted
// where undefined, its label placed and its bounds renewed.
void fitgivenlink(vnode* vnd, int32_t i, int32_t change, vnlink* link) {
    vnd->links[i] = link;
    if (change < 4 || vnd->IsDisconn(i)) {
        if ((change == 2 || change == 3) && vnd->IsDisconn(i) && !link->labelposn)
            link->labelposn = static_cast<labelposn*>(newzeromem_ut(1, sizeof(labelposn)));
    } else if (link->labelposn) {
        freemem_ut(link->labelposn);
        link->labelposn = nullptr;
    }
    FitVLinkEnds_vn(link, vnd, i, link->path[0].x == -1, link->path[link->numsegs].x == -1);
    PlaceVLinkLabel_vn(vnd, i);
    if (vnd->links[i]) VLinkBounds_vn(vnd->links[i]);
}

}  // namespace

void UndoStepParentsBegin_vn(vnode* vnd, const int32_t* changes, vnundorec** slot) {
    if (!slot || (!vnd && !*slot)) return;
    const bool first = !*slot;
    vnundorec* record = helperrecord(PARENTS_VNUNDO, vnd, slot);
    vnd = record->vnd;
    if (first) record->weight = 68 * vnd->NumPreds() + VNUNDO_NODE_STEP_WEIGHT;
    record->marksshown = vnd->net->HideMarks();
    for (int32_t i = 0; changes && i < vnd->numlinks; ++i)
        if (changes[i] && vnd->links[i]) vnd->EraseLink(i);
}

void UndoStepParentsEnd_vn(vnode* vnd, const int32_t* changes, vnundorec** slot, vnlink** paths) {
    if (!slot || !*slot) {
        ASSERT_FAILED_SY("un");
        return;
    }
    vnundorec* record = *slot;
    vnd = record->vnd;
    int32_t oldcount = 0;
    vnlink** old = takelinks(vnd, &oldcount);
    const int32_t count = vnd->NumPreds();
    NewVNodeLinkArray_vn(vnd, count);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t change = changes ? changes[i] : 0;
        if (!change) {
            vnd->links[i] = takeentry(old, oldcount, i);
            continue;
        }
        vnlink* given = paths ? std::exchange(paths[i], nullptr) : nullptr;
        vnlink* kept = takeentry(record->links, record->numlinks, i);
        if (given) {
            FreeVLink_vn(kept);
            fitgivenlink(vnd, i, change, given);
        } else if (kept) {
            vnd->links[i] = kept;  // a replay: the record held this side's path
        } else {
            rebuiltlink(vnd, i, change, i < oldcount ? old[i] : nullptr);
        }
        vnd->DrawLink(i);
    }
    keepleftovers(record, old, oldcount);
    if (record->marksshown) vnd->net->ShowMarks();
}

// ---- Replay for the net layer ----

void UndoViewSince_vn(vnet* view, tik stamp) {
    while (view->undolist && view->undolist->tik >= stamp) {
        vnundorec* record = view->undolist;
        view->undolist = record->next;
        ApplyVNUndoRecord_vn(record);
        record->next = view->redolist;
        view->redolist = record;
    }
}

void RedoViewUntil_vn(vnet* view, tik stamp) {
    while (view->redolist && view->redolist->tik <= stamp) {
        vnundorec* record = view->redolist;
        view->redolist = record->next;
        ApplyVNUndoRecord_vn(record);
        record->next = view->undolist;
        view->undolist = record;
    }
}

// ---- The view's Undo and Redo ----

namespace {

// A step of the net, undone or redone, may change any of its views anywhere (a link's path
// given back from the step, a node's size): each is drawn again whole, as the step left it,
// since what the step drew at once is not all it changed.
void redrawviews(bnet* net) {
    for (int32_t v = 0; net && net->visnet && v < net->visnet->count; ++v) net->visnet->items[v]->Redraw();
}

// The reports name the net the person knows, not the view's own name.
const char* netname(const vnet* view) {
    const bnet* net = view->GetRealNet();
    return net && net->name ? net->name : "";
}

}  // namespace

void vnet::Undo() {
    marksdown marks(this);
    const tik stamp = undolist ? undolist->tik : zerotik_ut;
    if (UndoLast_bn(GetRealNet(), stamp, true)) {
        redrawviews(GetRealNet());
        return;
    }
    if (!undolist) {
        showerror_sy(ERROR_SY(viewmodelreport::NothingToUndo), netname(this));
        return;
    }
    vnundorec* record = undolist;
    undolist = record->next;
    char buf[COMMAND_NAME_BUF_LEN_fc];
    ConsolePrintf_fc("Undoing %s.\n", CommandName_fc(record->kind, buf));
    ApplyVNUndoRecord_vn(record);
    record->next = redolist;
    redolist = record;
}

void vnet::Redo() {
    marksdown marks(this);
    const tik stamp = redolist ? redolist->tik : maxtik_ut;
    if (RedoLast_bn(GetRealNet(), stamp)) {
        redrawviews(GetRealNet());
        return;
    }
    if (!redolist) {
        showerror_sy(ERROR_SY(viewmodelreport::NothingToRedo), netname(this));
        return;
    }
    vnundorec* record = redolist;
    redolist = record->next;
    char buf[COMMAND_NAME_BUF_LEN_fc];
    ConsolePrintf_fc("Redoing %s.\n", CommandName_fc(record->kind, buf));
    ApplyVNUndoRecord_vn(record);
    record->next = undolist;
    undolist = record;
}
