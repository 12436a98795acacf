// Display forms, sizes, bounds and drawers of visual nodes. Without a drawer a node takes
// the fallback size of its form: a text box for labels, small squares for the others.

#include "ViewModel/VNShape.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "NetModel/Node.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/NodeDrawers.h"
#include "ViewModel/ViewScreen.h"
#include "ViewModel/ViewFaceRefs.h"

namespace {

// Saturates instead of wrapping, so a sum such as 2147483650 becomes 2147483647 and an edge past
// the range stays on its own side.
int32_t held(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// One axis of a node's bounds: the first coordinate of `size` about `center`, shifted into
// lo..hi as rect::moveinside shifts (back from beyond hi, then up to lo). Summed wide: a
// centre or a size from a file or a caller may lie anywhere in the 32-bit range.
int64_t boundsstart(int32_t center, int32_t size, bool shift, int32_t lo, int32_t hi) {
    // An odd size puts its extra unit on the high side: centre 10 with size 9 starts at 6 and ends
    // at 15.
    int64_t low = int64_t{center} - size / 2;
    if (!shift) return low;
    // Centre 95 with size 20 in 0..100 starts at 85, would end at 105, and so moves to 80. The
    // test against `lo` must come last: a size wider than the range then starts at `lo` and
    // overhangs `hi`.
    if (low + size > hi) low = int64_t{hi} - size;
    if (low < lo) low = lo;
    return low;
}

// The fallback size of a form without a drawer.
coord fallbacksize(const vnode* vnd, int32_t form) {
    coord size{9, 9};
    switch (form) {
    case ABSENT_NODEDISP:
    case POINT_NODEDISP: size = coord{2, 2}; break;
    case SHAPE_NODEDISP: size = coord{16, 16}; break;
    case DEFAULT_NODEDISP:
    case LABEL_NODEDISP:
    case LABELBOX_NODEDISP: {
        const font* fo = vnd->font ? vnd->font : vnd->net ? vnd->net->nodefont : nullptr;
        const viewfontmetrics_vn metrics = ViewFontMetrics_vn(fo);
        const char* name = vnd->NodeName();
        // The 6 and 4 units are the margin around the text. A null name is measured as an empty
        // one, so the box keeps its height and a width of at least the margin.
        size = coord{ViewTextWidth_vn(fo, name ? name : "") + 6, metrics.ascent + metrics.descent + metrics.leading + 4};
        break;
    }
    default: break;
    }
    return size;
}

// No node is larger than its view's drawing: the view check (and so every read of a saved
// file) refuses a larger size, so a long title would have made a file that cannot be read.
coord withindrawing(const vnode* vnd, coord size) {
    if (vnd->net) {
        const rect& drawing = vnd->net->drawingbnds;
        size.x = std::min(size.x, drawing.right - drawing.left);
        size.y = std::min(size.y, drawing.bottom - drawing.top);
    }
    return size;
}

}  // namespace

// ---- Forms, sizes and bounds ----

int32_t vnode::DispForm() const {
    // The view's `dispform` overrides every node, then the node's own form counts, then the view's
    // `defdispform`. The result is never DEFAULT_NODEDISP, which PartKind refuses.
    if (net && net->dispform != DEFAULT_NODEDISP) return net->dispform;
    if (dispform != DEFAULT_NODEDISP) return dispform;
    if (net && net->defdispform != DEFAULT_NODEDISP) return net->defdispform;
    return LABELBOX_NODEDISP;
}

void vnode::ComputeSize() {
    const int32_t form = DispForm();
    // A width still at -1 after DrawerSize means the form has no drawer, and the fallback size is
    // taken. Asking has a side effect: a missing drawer is made, and the node's other drawers are
    // freed.
    int32_t width = -1, height = -1;
    DrawerSize(form, &width, &height);
    size = withindrawing(this, width >= 0 ? coord{width, height} : fallbacksize(this, form));
}

void vnode::ComputeBounds() {
    const int64_t left = boundsstart(center.x, size.x, false, 0, 0);
    const int64_t top = boundsstart(center.y, size.y, false, 0, 0);
    bounds = rect{held(left), held(top), held(left + size.x), held(top + size.y)};
    // A node without a view, or one that already fits, keeps its centre exactly; only the bounds
    // are set.
    if (!net || bounds.within(net->drawingbnds)) return;
    // Shifted inside the drawing; the centre moves with it.
    const rect& drawing = net->drawingbnds;
    const int64_t x = boundsstart(center.x, size.x, true, drawing.left, drawing.right);
    const int64_t y = boundsstart(center.y, size.y, true, drawing.top, drawing.bottom);
    // With a drawing of 0..100, centre 95 and size 20, x is 80, the centre becomes 90 and the
    // bounds 80..100. Adding back the same size / 2 that boundsstart subtracts makes a second call
    // give the same result.
    center = coord{held(x + size.x / 2), held(y + size.y / 2)};
    bounds = rect{held(x), held(y), held(x + size.x), held(y + size.y)};
}

void vnode::Resize() {
    // The size must come first, since the bounds are built from it.
    ComputeSize();
    ComputeBounds();
}

void SizeVNodes_vn(const vnodelist* list) {
    for (int32_t i = 0; list && i < list->count; ++i)
        list->items[i]->Resize();
}

void vnode::SetDispForm(int32_t form) {
    // The drawers go before the form changes, so the resize in ReshapeVNode_vn makes the one that
    // the new form needs.
    FreeParts();
    dispform = form;
    ReshapeVNode_vn(this, 0, 0);
}

void vnet::SetDefDispForm(int32_t form) {
    // Only the drawers and the default change here. Sizes, bounds and links stay as they were
    // until the nodes are resized, and nothing is redrawn.
    for (int32_t i = 0; i < nodes.count; ++i)
        nodes.items[i]->FreeParts();
    defdispform = form;
}

void ReshapeVNode_vn(vnode* vnd, int32_t refit, int32_t changes) {
    // Erased twice: here with the old bounds and links, and at the end with the new ones, so that
    // both areas are covered.
    vnd->Erase(false, true, true);
    // Made before the resize, while the links still match the old bounds; its Refit runs only once
    // the node and its links have their new places.
    const PlainLinks_vn plain(vnd);
    // The drawers hear of the change before Resize asks them for a size, so they can answer for
    // the changed node.
    vnd->NoteChange(changes);
    vnd->Resize();
    vnd->RefitLinks(refit != 0);
    plain.Refit();
    vnd->Erase(false, true, true);
}

void ReshapeVNodeList_vn(const vnodelist* list, int32_t changes) {
    for (int32_t i = 0; list && i < list->count; ++i)
        ReshapeVNode_vn(list->items[i], 0, changes);
}

void vnet::NoteChangeAll(bool resize, int32_t refit, int32_t changes) {
    for (int32_t i = 0; i < nodes.count; ++i)
        nodes.items[i]->NoteChange(changes);
    // Without `resize` the geometry is left alone and `refit` has no effect; the drawers are told
    // and the view is redrawn.
    if (resize) {
        const PlainLinks_vn plain(&nodes);
        SizeVNodes_vn(&nodes);
        RefitVNodesLinks_vn(&nodes, refit != 0);
        plain.Refit();
    }
    Redraw();
}

// ---- Drawing: through the view screen, which draws nothing while no window exists ----

void vnode::Draw(bool linksin, bool linksout, const rect* clip) { TheViewScreen_vn().DrawNode(this, linksin, linksout, clip); }
void vnode::Erase(bool asbox, bool linksin, bool linksout) { TheViewScreen_vn().EraseNode(this, asbox, linksin, linksout); }
void vnode::DrawLink(int32_t i) { TheViewScreen_vn().DrawLink(this, i); }
void vnode::EraseLink(int32_t i) { TheViewScreen_vn().EraseLink(this, i); }

void vnode::EraseLinksIn() {
    for (int32_t i = 0; links && i < numlinks; ++i)
        EraseLink(i);
}

void vnode::EraseLinksOut() {
    // A link's record is held by the child, so each child is searched for the indexes at which
    // this node is its parent.
    for (int32_t c = 0; c < NumSuccs(); ++c) {
        vnode* child = Succ(c);
        if (!child) continue;
        // `count` goes in as the room in `buffer` and comes back as the number found. If the
        // result is not `buffer` itself, it is a separate array that has to be freed here.
        int32_t buffer[8];
        int32_t count = 8;
        int32_t* indexes = child->PredIndexesOf(this, buffer, &count);
        for (int32_t k = 0; k < count; ++k)
            child->EraseLink(indexes[k]);
        if (indexes != buffer) freemem_ut(indexes);
    }
}

void vnode::Refresh() {
    for (int32_t i = 0; i < parts.count; ++i)
        parts.items[i]->NoteChange(VALUES_CHANGED_VN);
}

// ---- Drawers ----

int32_t vnode::PartKind(int32_t form) const {
    // A visual node without a real node counts as UNKNOWN_KIND without states, so each belief form
    // falls back to the label box.
    const int32_t kind = real ? real->kind : UNKNOWN_KIND;
    const bool states = real && real->var.numstates > 0;
    const bool nature = kind == NATURE_NODE;
    switch (form) {
    case DEFAULT_NODEDISP: ASSERT_FAILED_SY("dispform != DEFAULT_NODEDISP"); return -1;
    case LABELBOX_NODEDISP: return LABELBOX_PART;
    case BELIEFBARS_NODEDISP: return (nature || kind == DECISION_NODE) && states ? BELIEFBARS_PART : LABELBOX_PART;
    case BELIEFLINE_NODEDISP:
        // Continuity is tested before states, so a continuous nature node gets the line even if it
        // has states. A decision node with 3 states gets bars in this form, and one with none gets
        // a label box.
        if (nature && real->var.IsContinuous()) return BELIEFLINE_PART;
        return (nature || kind == DECISION_NODE) && states ? BELIEFBARS_PART : LABELBOX_PART;
    case BELIEFMETER_NODEDISP: return nature && states ? BELIEFMETER_PART : LABELBOX_PART;
    default: return -1;
    }
}

vnpart* vnode::NewPart(int32_t kind) {
    vnpart* part = MakeVNPart_vn(this, kind);
    if (!part) return nullptr;
    if (parts.count >= parts.capacity) {
        // Capacity runs 0, 32, 96, 224. The pointers are copied before the old array is freed, and
        // the drawers themselves do not move.
        const int32_t capacity = parts.capacity * 2 + 32;
        auto** grown = static_cast<vnpart**>(newzeromem_ut(static_cast<size_t>(capacity), sizeof(vnpart*)));
        for (int32_t i = 0; i < parts.count; ++i)
            grown[i] = parts.items[i];
        freemem_ut(parts.items);
        parts.items = grown;
        parts.capacity = capacity;
    }
    parts.items[parts.count++] = part;
    return part;
}

vnpart* vnode::FindPart(int32_t kind) const {
    for (int32_t i = 0; i < parts.count; ++i)
        if (parts.items[i]->Kind() == kind) return parts.items[i];
    return nullptr;
}

vnpart* vnode::GetPart(int32_t kind, bool replace) {
    // A drawer of the right kind is returned at once, whatever `replace` says; the others are
    // freed only when a new one has to be made.
    if (vnpart* part = FindPart(kind)) return part;
    if (replace) FreeParts();
    return NewPart(kind);
}

void vnode::DrawerSize(int32_t form, int32_t* width, int32_t* height) {
    *width = *height = -1;
    if (form == DEFAULT_NODEDISP) return;
    const int32_t kind = PartKind(form);
    vnpart* part = kind < 0 ? nullptr : GetPart(kind, true);
    if (part) part->GetSize(width, height);
}

void vnode::NoteChange(int32_t changes) {
    for (int32_t i = 0; i < parts.count; ++i)
        parts.items[i]->NoteChange(changes);
}

void vnode::NoteValuesChanged(const rect* clip) {
    if (!net || !net->Window || (clip && !bounds.intersects(*clip))) return;
    NoteChange(VALUES_CHANGED_VN);
}

int32_t vnode::StateAt(int32_t x, int32_t y, bool* meter, bool* left) {
    if (meter) *meter = false;
    if (left) *left = false;
    // Searched from the newest drawer to the oldest, and the first that answers other than -3
    // decides. -3 is also the result when no drawer is hit.
    for (int32_t i = parts.count - 1; i >= 0; --i) {
        bool leftflag = false;
        const int32_t state = parts.items[i]->StateAt(x, y, &leftflag);
        if (state != -3) {
            const bool ismeter = parts.items[i]->Kind() == BELIEFMETER_PART;
            if (meter) *meter = ismeter;
            if (left) *left = ismeter && leftflag;
            return state;
        }
    }
    return -3;
}

void vnode::HintAt(int32_t x, int32_t y, char* text, rect* box) {
    for (int32_t i = parts.count - 1; i >= 0; --i) {
        parts.items[i]->HintAt(x, y, text, box);
        // The text is tested after each drawer, so the first one that leaves it non-empty ends the
        // search.
        if (text[0]) return;
    }
}

void vnode::FreeParts() {
    for (int32_t i = 0; i < parts.count; ++i)
        delete parts.items[i];
    // The array and its capacity are kept for the next drawer; FreeVNode_vn frees the array
    // itself.
    parts.count = 0;
}

void CloneVNodeParts_vn(const vnpartlist* parts, vnpartlist* out, vnode* newvnd) {
    if (!parts || parts->count <= 0) return;
    // `out` must come in empty, because its array pointer is overwritten. The new array has no
    // spare room, so the next NewPart on the copy grows it.
    out->items = static_cast<vnpart**>(newzeromem_ut(static_cast<size_t>(parts->count), sizeof(vnpart*)));
    out->capacity = parts->count;
    for (int32_t i = 0; i < parts->count; ++i)
        out->items[out->count++] = parts->items[i]->Clone(newvnd);
}
