// Views, visual nodes and link records: making, copying, freeing, the height order, joints,
// bounds and unique labels. Every array is freed by its own count (a damaged record may
// disagree with its node's parent count); heights are summed in 64 bits.

#include "ViewModel/VNUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/edit/Undo.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/ViewColors.h"
#include "ViewModel/ViewFaceRefs.h"
#include "ViewModel/ViewModelReports.h"
#include "ViewModel/ViewUndo.h"

// Made and freed by InitViewUtilsModule_vn, which also takes a non-null value here as the sign
// that the module has already started.
vnet* FileTemplateView_vn = nullptr;
// Belongs to no view and no node, so the constructor gives it no height from a view.
vnode* TemplateVNode_vn = nullptr;
// A view made without a template takes references to these two fonts, so they have to exist before
// the first such view is made.
font* DefaultNodeFont_vn = nullptr;
font* DefaultLinkFont_vn = nullptr;

namespace {

// The number of the next automatic name: V1, V2 and so on. Views that are given a name do not use
// one up.
int64_t viewnamecounter = 1;
int32_t labelcounter = 100;

// Exactly 100,000,000 below the largest int, so the notice comes 99,999,900 labels before the
// counter starts over.
constexpr int32_t LABEL_WARNING = 2047483647;
constexpr int32_t LABEL_RECYCLE = 0x7fffff9b;  // 100 less than the largest int

char* nextviewname() {
    char text[32];
    std::snprintf(text, sizeof text, "V%ld", static_cast<long>(viewnamecounter++));
    return newstr_ut(text);
}

// A colour array of its own: permanent colours shared, the others copied.
brush** copycolors(brush* const* colors, int32_t count) {
    // No array or a count of zero gives null, which freecolors accepts in turn.
    if (!colors || count <= 0) return nullptr;
    brush** copy = static_cast<brush**>(newzeromem_ut(static_cast<size_t>(count), sizeof(brush*)));
    for (int32_t i = 0; i < count; ++i)
        copy[i] = NewColorRef_vn(colors[i]);
    return copy;
}

// `count` must be the count the array was made with, since each entry gives up one reference or
// copy.
void freecolors(brush** colors, int32_t count) {
    if (!colors) return;
    for (int32_t i = 0; i < count; ++i)
        FreeColorRef_vn(colors[i]);
    freemem_ut(colors);
}

// The defaults of a view made without a template: one node colour, one link colour, the
// default fonts and the page of the printer setting.
void setdefaults(vnet* view) {
    view->nodefont = NewFontRef_vn(DefaultNodeFont_vn);
    view->linkfont = NewFontRef_vn(DefaultLinkFont_vn);
    SetDefaultViewColors_vn(view);
    // The drawing is measured from the page, so the page size is set first. At a resolution of 72
    // the upright page is 540 x 720 and the drawing, two pages side by side, 1080 x 720.
    view->pagesize = PrinterPageSize_vn(view->printersetting, view->resolution);
    view->drawingbnds = rect{0, 0, 2 * view->pagesize.x, view->pagesize.y};
}

// The template's settings, with references and copies of their own.
void copysettings(vnet* view, const vnet* templ) {
    // Copies every field at once, the template's pointers included. Each owned pointer must then
    // be replaced below or in the constructor, or both views would free the same memory; a pointer
    // field added to vnet needs the same care.
    std::memcpy(static_cast<void*>(view), static_cast<const void*>(templ), sizeof(vnet));
    // The nodes and selections stay with the template, and the new view starts with none.
    view->nodes = vnodelist();
    view->removedvnodes = vnodelist();
    view->selectnodes = vnodelist();
    view->selectlinks = vlinklist();
    view->nodefont = NewFontRef_vn(templ->nodefont);
    view->linkfont = NewFontRef_vn(templ->linkfont);
    view->nodecolors = copycolors(templ->nodecolors, templ->numnodecolors);
    view->linkcolors = copycolors(templ->linkcolors, templ->numlinkcolors);
    view->backcolor = NewColorRef_vn(templ->backcolor);
    view->pagebreakcolor = NewColorRef_vn(templ->pagebreakcolor);
    view->printersetting = CopyPrinterSetting_vn(templ->printersetting);
    view->dispname = templ->dispname ? newstr_ut(templ->dispname) : nullptr;
    view->name = nullptr;
}

// A free that must not run on a marker address or on a record of another type.
bool freeable(const void* record) { return record != NADDR && record != UNDEF_PTR; }

// Visual nodes of the net's nodes that name the view without standing in its lists (a
// damaged list, or one a check has mended) no longer name it once it is gone.
void orphanstrays(vnet* view, const bnet* net) {
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const vnodelist* vns = net->nodes.items[i]->vns;
        for (int32_t k = 0; vns && k < vns->count; ++k) {
            vnode* vnd = vns->items[k];
            // Nodes that stand in one of the two lists are left out, because FreeVNet_vn frees
            // those itself a little later.
            if (vnd->net == view && !view->nodes.has_member(vnd) && !view->removedvnodes.has_member(vnd))
                vnd->net = nullptr;
        }
    }
}

void freeundochain(vnundorec* record) {
    while (record) {
        // The link to the next record is read before the record is freed.
        vnundorec* next = record->next;
        FreeVNUndoRecord_vn(record);
        record = next;
    }
}

}  // namespace

// ---- Views ----

vnet::vnet(const vnet* templateview, char* viewname) {
    if (templateview) {
        copysettings(this, templateview);
    } else {
        // Has to be set before setdefaults, which works out the page size from it.
        printersetting = NewPrinterSetting_vn();
        setdefaults(this);
    }
    type = VNET_TYPE;
    name = viewname ? viewname : nextviewname();
    if (!printersetting) printersetting = NewPrinterSetting_vn();
    // From here on, the fields that describe an open, edited view are reset. After a template copy
    // they still hold the template's window, dialogs and undo chains, which must not be shared.
    rlnet = nullptr;
    Window = nullptr;
    CommentEditor = nullptr;
    dialogs = nullptr;
    numdialogs = 0;
    findnext = 0;
    dupoffset = coord{NO_DUPOFFSET, 0};
    hilited = NOT_HILITED;
    editmode = 0;
    editrepeat = false;
    std::fill(std::begin(newnodemodel), std::end(newnodemodel), nullptr);
    fields = nullptr;
    undolist = redolist = nullptr;
    std::fill(std::begin(gobackring), std::end(gobackring), coord{0, 0});
    gobacknewest = gobackcursor = 0;
    prevmagnification = 1.0;
    savedstamp = curstamp = 0;
}

vnet* NewVNet_vn(const vnet* templateview, char* name) {
    // The storage comes from newmem_ut and the object is constructed in place, so FreeVNet_vn runs
    // the destructor by hand and returns the storage with freemem_ut.
    vnet* view = new (newmem_ut(sizeof(vnet))) vnet(templateview, name);
    ASSERT_SY((view) != NULL);
    return view;
}

void FreeVNet_vn(vnet* view, bool detach) {
    if (!view) return;
    if (!freeable(view)) {
        ASSERT_FAILED_SY("this!=NADDR && this!=UNDEF_PTR");
        return;
    }
    // A view with an open comment editor, dialogs or window is refused and left whole; the caller
    // must close them first. These tests stand before the first free, so a refusal never leaves a
    // half-freed view.
    if (view->CommentEditor) {
        ASSERT_FAILED_SY("!CommentEditor");
        return;
    }
    if (view->numdialogs != 0) {
        ASSERT_FAILED_SY("dialogs.empty()");
        return;
    }
    if (view->Window) {
        ASSERT_FAILED_SY("!Window");
        return;
    }
    freemem_ut(view->dialogs);
    // The net's history may name this view's visual nodes in its view steps: a view that
    // goes while its net stays takes the history with it.
    if (detach && view->GetRealNet()) {
        // Both steps need the net, so they run before DetachRealNet. The history also has to go
        // while the visual nodes it may name still exist.
        TrimUndoList_bn(view->GetRealNet(), maxtik_ut);
        orphanstrays(view, view->GetRealNet());
    }
    if (detach) view->DetachRealNet();
    freecolors(view->nodecolors, view->numnodecolors);
    freecolors(view->linkcolors, view->numlinkcolors);
    FreeColorRef_vn(view->backcolor);
    FreeColorRef_vn(view->pagebreakcolor);
    ReleaseFontRef_vn(view->nodefont);
    ReleaseFontRef_vn(view->linkfont);
    freeundochain(view->undolist);
    freeundochain(view->redolist);
    // Selections only refer to nodes owned by the lists below, so just their arrays are freed.
    view->selectnodes.freearray();
    view->selectlinks.freearray();
    // `detach` is passed on as `unlink`: with it each visual node is also taken off its real node,
    // without it the real nodes are not touched.
    FreeVNodeList_vn(&view->nodes, detach);
    FreeVNodeList_vn(&view->removedvnodes, detach);
    FreePrinterSetting_vn(view->printersetting);
    freemem_ut(view->fields);
    freemem_ut(view->name);
    freemem_ut(view->dispname);
    view->type = DELETED_TYPE;
    view->~vnet();
    freemem_ut(view);
}

// Reads only the last node, so it is right only while the list is in ascending order of height.
// InsertVNodeByHeight_vn and RenumberHeights keep that order.
int32_t vnet::TopHeight() const { return nodes.count > 0 ? nodes.last()->height : 0; }

void vnet::RenumberHeights() {
    // Stable: nodes of equal height keep their drawing order.
    std::stable_sort(nodes.items, nodes.items + nodes.count,
                     [](const vnode* a, const vnode* b) { return a->height < b->height; });
    // Closes the gaps and ends ties: heights 5, 5, 9 become 1, 2, 3, which makes the top height
    // equal to the node count.
    for (int32_t i = 0; i < nodes.count; ++i)
        nodes.items[i]->height = i + 1;
}

// ---- Visual nodes ----

vnode::vnode(vnet* view, bnode* node) : real(node), net(view) {
    if (!view) return;
    // At the largest int the next height would overflow, so the view's heights are first packed
    // down to 1..count.
    if (view->TopHeight() == INT32_MAX) view->RenumberHeights();
    // The new node lies above all others, but it is not yet in the view's list;
    // InsertVNodeByHeight_vn puts it there.
    height = view->TopHeight() + 1;
}

vnode* NewVNode_vn(vnet* view, bnode* node) {
    vnode* vnd = new (newmem_ut(sizeof(vnode))) vnode(view, node);
    ASSERT_SY((vnd) != NULL);
    return vnd;
}

vnode* CopyVNode_vn(const vnode* vnd) {
    if (!vnd) return nullptr;
    // The copy constructor takes over every field, so view, real node and height are the same as
    // in the original. What the node owns is then replaced piece by piece.
    vnode* copy = new (newmem_ut(sizeof(vnode))) vnode(*vnd);
    copy->font = NewFontRef_vn(vnd->font);
    // Cleared before the new array is made, because NewVNodeLinkArray_vn asserts that the node has
    // no links.
    copy->links = nullptr;
    copy->numlinks = 0;
    if (vnd->links) {
        NewVNodeLinkArray_vn(copy, vnd->numlinks);
        for (int32_t i = 0; i < vnd->numlinks; ++i)
            copy->links[i] = DupVLink_vn(vnd->links[i]);
    }
    copy->parts = vnpartlist();
    CloneVNodeParts_vn(&vnd->parts, &copy->parts, copy);
    // Fields are not copied. Left as it was, the pointer would be freed once with each node.
    copy->fields = nullptr;
    return copy;
}

void FreeVNodeLinks_vn(vnode* vnd) {
    if (!vnd->links) return;
    for (int32_t i = 0; i < vnd->numlinks; ++i)
        FreeVLink_vn(vnd->links[i]);
    freemem_ut(vnd->links);
    // With both reset, a second call does nothing, and loops over the links find none.
    vnd->links = nullptr;
    vnd->numlinks = 0;
}

void NewVNodeLinkArray_vn(vnode* vnd, int32_t count) {
    ASSERT_SY(!vnd->links);
    // A zero or negative count gives a null array and `numlinks` 0, so the two always agree.
    vnd->links = count > 0 ? static_cast<vnlink**>(newzeromem_ut(static_cast<size_t>(count), sizeof(vnlink*))) : nullptr;
    vnd->numlinks = count > 0 ? count : 0;
}

void FreeVNode_vn(vnode* vnd, bool freelinks, bool unlink) {
    if (!vnd) return;
    // The marker addresses are ruled out first, because the type test after this reads the record
    // itself.
    if (!freeable(vnd)) {
        ASSERT_FAILED_SY("this != NADDR && this != UNDEF_PTR");
        return;
    }
    if (TYPEOF(vnd) != VNODE_TYPE) {
        ASSERT_FAILED_SY("TYPEOF (this) == VNODE_TYPE");
        return;
    }
    if (vnd->net && TYPEOF(vnd->net) != VNET_TYPE) {
        ASSERT_FAILED_SY("!net || TYPEOF (net) == VNET_TYPE");
        return;
    }
    // Taken off its real node while the record is still whole. A caller that passes false must see
    // to it that no node's list still names this one.
    if (unlink) RemoveVNodeFromNode_vn(vnd);
    ReleaseFontRef_vn(vnd->font);
    if (freelinks)
        FreeVNodeLinks_vn(vnd);
    freemem_ut(vnd->fields);
    // FreeParts deletes the drawers but keeps their array, which is freed separately on the next
    // line.
    vnd->FreeParts();
    freemem_ut(vnd->parts.items);
    vnd->type = DELETED_TYPE;
    vnd->~vnode();
    freemem_ut(vnd);
}

void InsertVNodeByHeight_vn(vnode* vnd) {
    vnet* view = vnd->net;
    if (ASSERT_GIVES_UP_SY(view)) return;
    vnodelist& nodes = view->nodes;
    // A node at or above the top skips the search and is appended. Otherwise it goes before the
    // first strictly higher one: a new 3 among 1, 3, 5 lands between the old 3 and the 5.
    if (vnd->height < view->TopHeight()) {
        for (int32_t i = 0; i < nodes.count; ++i)
            if (nodes.items[i]->height > vnd->height) {
                nodes.insert(i, vnd);
                return;
            }
    }
    nodes.add(vnd);
}

void RaiseVNodes_vn(vnodelist* vnodes, bool redraw) {
    if (!vnodes || vnodes->empty()) return;
    // The first node's view stands for all, so the nodes in the list must belong to one view.
    vnet* view = vnodes->items[0]->net;
    if (ASSERT_GIVES_UP_SY(view)) return;
    int64_t highest = 0;
    for (int32_t i = 0; i < vnodes->count; ++i)
        highest = std::max<int64_t>(highest, vnodes->items[i]->height);
    // Tested in 64 bits before any height is changed, since the additions below are done in 32.
    if (highest + view->TopHeight() > INT32_MAX) {
        view->RenumberHeights();
        // Nodes outside the view's list were not renumbered and could still be too high, so they
        // start again from 1.
        for (int32_t i = 0; i < vnodes->count; ++i)
            if (!view->nodes.has_member(vnodes->items[i])) vnodes->items[i]->height = 1;
    }
    // Read once, before the loop: raising the last node of the view would change what TopHeight
    // returns for the ones after it.
    const int32_t top = view->TopHeight();
    // Adding the same amount to each keeps the raised nodes in their own order. With heights 1, 2,
    // 3, raising the first two gives 4 and 5, and the renumbering then makes the untouched one 1.
    for (int32_t i = 0; i < vnodes->count; ++i)
        vnodes->items[i]->height += top;
    view->RenumberHeights();
    (void)redraw;  // no window to invalidate
}

void CopyVNodesForNode_vn(const vnodelist* vns, bnode* newnode, vnodelist* out) {
    if (vns)
        for (int32_t i = 0; i < vns->count; ++i) {
            vnode* copy = CopyVNode_vn(vns->items[i]);
            // The copy still names the original's node until this line. It also keeps the
            // original's view, though it is not entered in that view's list.
            copy->real = newnode;
            out->add(copy);
        }
    out->trim(2);
}

void FreeVNodeList_vn(vnodelist* list, bool unlink) {
    if (!list) return;
    // The nodes are freed with their links, then the array; the list structure itself belongs to
    // the caller.
    for (int32_t i = 0; i < list->count; ++i)
        FreeVNode_vn(list->items[i], true, unlink);
    list->freearray();
}

void FreeVNodesLinks_vn(vnodelist* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count; ++i)
        FreeVNodeLinks_vn(list->items[i]);
}

void LinksLeavingSet_vn(const vnodelist* from, const vnodelist* within, vlinklist* out) {
    for (int32_t a = 0; a < from->count; ++a) {
        const vnode* parent = from->items[a];
        for (int32_t k = 0; k < parent->NumSuccs(); ++k) {
            vnode* child = parent->Succ(k);
            // Only links whose child lies outside `within` count as leaving.
            if (!child || within->has_member(child)) continue;
            int32_t buffer[8];
            int32_t count = 8;
            int32_t* indexes = child->PredIndexesOf(parent, buffer, &count);
            // A link is named by its child and the parent's index there. The search keeps a pair
            // from being added twice when a child comes up more than once.
            for (int32_t j = 0; j < count; ++j)
                if (out->find(child, indexes[j]) < 0) out->add(child, indexes[j]);
            if (indexes != buffer) freemem_ut(indexes);
        }
    }
}

// ---- Link records ----

vnlink* NewVLink_vn(int32_t numsegs) {
    if (numsegs < 1) {
        ASSERT_FAILED_SY("nsegs >= 1");
        return nullptr;
    }
    // A larger count is cut to the maximum without a report, so callers should read `numsegs` from
    // the result.
    numsegs = std::min(numsegs, MAX_VLINK_SEGS);
    vnlink* link = static_cast<vnlink*>(newzeromem_ut(1, sizeof(vnlink)));
    link->numsegs = numsegs;
    // A path of n segments has n + 1 joints, both ends included.
    link->path = static_cast<coord*>(newzeromem_ut(static_cast<size_t>(numsegs) + 1, sizeof(coord)));
    InitVLink_vn(link);
    return link;
}

void InitVLink_vn(vnlink* link) {
    link->linewidth = 1;
    link->shareseg = 0;
    // Freed before it is cleared, so a link already in use can be reset too; on a new, zeroed
    // record the pointer is null.
    freemem_ut(link->labelposn);
    link->labelposn = nullptr;
    link->path[0].x = -1;
}

vnlink* DupVLink_vn(const vnlink* link) {
    if (!link) return nullptr;
    // The block copy brings the original's pointers along; the path and label position are then
    // duplicated so that each record can be freed alone.
    vnlink* copy = static_cast<vnlink*>(dupblock_ut(link, sizeof(vnlink)));
    copy->path = static_cast<coord*>(dupblock_ut(link->path, sizeof(coord) * (static_cast<size_t>(link->numsegs) + 1)));
    copy->labelposn = link->labelposn ? static_cast<labelposn*>(dupblock_ut(link->labelposn, sizeof(labelposn))) : nullptr;
    return copy;
}

void FreeVLink_vn(vnlink* link) {
    if (!link) return;
    freemem_ut(link->labelposn);
    freemem_ut(link->path);
    freemem_ut(link);
}

vnlink* InsertVLinkJoint_vn(const vnlink* link, int32_t seg, int32_t x, int32_t y) {
    // The given link is not changed: the result is a new record, and the caller still has to free
    // the old one.
    if (ASSERT_GIVES_UP_SY(link && 0 <= seg && seg < link->numsegs)) return nullptr;
    if (link->numsegs >= MAX_VLINK_SEGS) {
        ASSERT_FAILED_SY("numsegs < 16383");
        return nullptr;
    }
    vnlink* grown = NewVLink_vn(link->numsegs + 1);
    grown->linewidth = link->linewidth;
    // Carried over rather than measured again, so VLinkBounds_vn has to run before the bounds
    // cover the new joint.
    grown->bounds = link->bounds;
    grown->shareseg = link->shareseg > seg ? link->shareseg + 1 : link->shareseg;
    if (link->labelposn) {
        grown->labelposn = static_cast<labelposn*>(dupblock_ut(link->labelposn, sizeof(labelposn)));
        if (grown->labelposn->seg > seg) ++grown->labelposn->seg;
    }
    // With 3 segments and `seg` 1, joints 0 and 1 are copied, the new one becomes joint 2, and the
    // old joints 2 and 3 move to 3 and 4.
    std::memcpy(grown->path, link->path, sizeof(coord) * (static_cast<size_t>(seg) + 1));
    grown->path[seg + 1] = coord{x, y};
    std::memcpy(grown->path + seg + 2, link->path + seg + 1, sizeof(coord) * static_cast<size_t>(link->numsegs - seg));
    return grown;
}

void RemoveVLinkJoint_vn(vnlink* link, int32_t joint) {
    if (!(0 <= joint && joint <= link->numsegs)) {
        ASSERT_FAILED_SY("0 <= rmseg && rmseg <= numsegs");
        return;
    }
    // A path keeps one segment at least: removing a joint of a one-segment link would
    // leave it with none.
    if (link->numsegs <= 1) {
        ASSERT_FAILED_SY("numsegs > 1");
        return;
    }
    // Removing joint 1 of a 3-segment path moves joints 2 and 3 down by one; removing the last
    // joint moves nothing. The array keeps its size and the bounds are not measured again.
    std::memmove(link->path + joint, link->path + joint + 1, sizeof(coord) * static_cast<size_t>(link->numsegs - joint));
    --link->numsegs;
    // Indexes above the removed joint follow it down, while an index equal to it stays.
    if (link->shareseg > joint) --link->shareseg;
    if (link->labelposn && link->labelposn->seg > joint) --link->labelposn->seg;
}

void VLinkBounds_vn(vnlink* link) {
    const int32_t width = link->linewidth;
    // Thin lines take width / 2 + 5 and wide ones width + 2: width 1 gives 5, width 10 gives 12,
    // and the two meet at 5 and 6.
    const int32_t margin = std::max(std::max(width + 2, 4), width / 2 + 5);
    // Joints before `shareseg` are left out of the box. The clamp keeps a value out of range from
    // reading outside the path.
    const int32_t first = std::clamp(link->shareseg, 0, link->numsegs);
    rect box{link->path[first].x, link->path[first].y, link->path[first].x, link->path[first].y};
    for (int32_t j = first + 1; j <= link->numsegs; ++j) {
        box.left = std::min(box.left, link->path[j].x);
        box.top = std::min(box.top, link->path[j].y);
        box.right = std::max(box.right, link->path[j].x);
        box.bottom = std::max(box.bottom, link->path[j].y);
    }
    box = rect{box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
    if (link->labelposn) {
        // The label's box is joined in after the margin and gets none of its own.
        const rect& label = link->labelposn->box;
        box = rect{std::min(box.left, label.left), std::min(box.top, label.top),
                   std::max(box.right, label.right), std::max(box.bottom, label.bottom)};
    }
    link->bounds = box;
}

void RenewVLink_vn(vnode* vnd, int32_t parent) {
    vnlink* link = vnd->Link(parent);
    if (!link) return;
    link->linewidth = 1;
    // Only a disconnected link without a label position gets one here; an existing position is
    // kept.
    if (vnd->IsDisconn(parent) && !link->labelposn) {
        link->labelposn = static_cast<labelposn*>(newzeromem_ut(1, sizeof(labelposn)));
        link->labelposn->seg = 0;
    }
    PlaceVLinkLabel_vn(vnd, parent);
    // The link is fetched again in case placing the label replaced its record. The bounds come
    // last because they include the label's box.
    if ((link = vnd->Link(parent))) VLinkBounds_vn(link);
}

// ---- Labels ----

int32_t NewVNLabel_vn() {
    // Labels handed out start at 100 and go up to 2147483546, then start over, after which an old
    // mark can match a new label.
    if (labelcounter >= LABEL_RECYCLE) labelcounter = 100;
    // An exact match, so the notice comes once per pass through the range.
    if (labelcounter == LABEL_WARNING) notice_sy(NOTICE_SY(viewmodelreport::LabelsRecycleSoon));
    return labelcounter++;
}

int32_t MarkVNodes_vn(const vnodelist* vnodes, int32_t label) {
    if (vnodes)
        for (int32_t i = 0; i < vnodes->count; ++i)
            vnodes->items[i]->mark = label;
    // Returned so that a call can take a fresh label and keep it in one step. Nodes not in the
    // list keep their older marks.
    return label;
}

void SetVNLabelCounter_vn(int32_t next) { labelcounter = next; }

// ---- Printer settings ----

PrinterSetting* NewPrinterSetting_vn() { return new (newmem_ut(sizeof(PrinterSetting))) PrinterSetting; }

PrinterSetting* CopyPrinterSetting_vn(const PrinterSetting* setting) {
    // Null gives a fresh default setting, so a copied view has one even if its template had none.
    if (!setting) return NewPrinterSetting_vn();
    PrinterSetting* copy = new (newmem_ut(sizeof(PrinterSetting))) PrinterSetting(*setting);
    // The printer name is duplicated because FreePrinterSetting_vn frees it with each setting.
    copy->printer = setting->printer ? newstr_ut(setting->printer) : nullptr;
    return copy;
}

void FreePrinterSetting_vn(PrinterSetting* setting) {
    if (!setting) return;
    freemem_ut(setting->printer);
    freemem_ut(setting);
}

coord PrinterPageSize_vn(const PrinterSetting* setting, double resolution) {
    // No printer answers: the page is 7.5 x 10 inches, truncated to whole units.
    const double inches[2] = {7.5, 10.0};
    const bool landscape = setting && setting->landscape;
    // Landscape swaps the two lengths: at 72 the page is 720 x 540. The clamp comes before the
    // cast, so a resolution of 5000 gives 16383 for both sides instead of 37500 and 50000.
    const int32_t width = static_cast<int32_t>(std::clamp(inches[landscape ? 1 : 0] * resolution, 1.0, 16383.0));
    const int32_t height = static_cast<int32_t>(std::clamp(inches[landscape ? 0 : 1] * resolution, 1.0, 16383.0));
    return coord{width, height};
}

// ---- Module ----

void InitViewUtilsModule_vn(bool start) {
    if (start) {
        if (FileTemplateView_vn) return;
        // The fonts come first, because making the template view takes references to them.
        DefaultNodeFont_vn = MakeViewFont_vn("Geneva", 10);
        DefaultLinkFont_vn = MakeViewFont_vn("Geneva", 9);
        // The name is given here, so the automatic names still begin at V1.
        FileTemplateView_vn = NewVNet_vn(nullptr, newstr_ut("Empty"));
        TemplateVNode_vn = NewVNode_vn(nullptr, nullptr);
        return;
    }
    // The reverse order of the start: the view gives back its font references before the fonts are
    // freed. Clearing the pointers lets the module be started again.
    FreeVNet_vn(FileTemplateView_vn, false);
    FileTemplateView_vn = nullptr;
    FreeVNode_vn(TemplateVNode_vn, true, false);
    TemplateVNode_vn = nullptr;
    FreeViewFont_vn(DefaultNodeFont_vn);
    FreeViewFont_vn(DefaultLinkFont_vn);
    DefaultNodeFont_vn = DefaultLinkFont_vn = nullptr;
}

// Names already handed out are not looked at, so a later view can get the same name as a living
// one.
void ResetViewNameCounter_vn() { viewnamecounter = 1; }
