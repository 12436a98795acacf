// Time expansion. The source net's nodes are taken parents-first; each keeps a slice vector
// of its copies (one per step of its persistence) and the time its next copy is due, and
// the loop always copies the node due first. A copy is built outside the new net (its name
// reserved through the net's auxnodes), given its parents, and only then added, so the
// new net never holds a half-made node; an expansion that ends early keeps every copy
// added so far and nothing else.

#include "Bn/edit/TimeExpand.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/FilePath.h"
#include "Basic/Memory.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Ticks.h"
#include "Bn/edit/EditReports.h"
#include "NetModel/CopyNodes.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/NewNodes.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/Parents.h"
#include "NetModel/SliceVector.h"
#include "Bn/edit/TimeDelays.h"
#include "Bn/edit/Undo.h"
#include "NetModel/ViewServices.h"
#include "Face/Waits.h"

namespace {

// The expanded dimension.
constexpr int32_t TIME_DIMENSION = 0;

// INFINITY_DBL for a node that never changes.
double persistenceof(const bnode* node) {
    return realblock_ut(node->persist) ? node->persist[TIME_DIMENSION] : INFINITY_DBL;
}

double delayof(const bnode* node, int32_t slot) {
    if (!realblock_ut(node->delays)) return 0;
    return node->delays[slot * NetLayoutDims_bn(node->innet) + TIME_DIMENSION];
}

int comparepersistence(const void* a, const void* b) {
    const double pa = persistenceof(*static_cast<bnode* const*>(a));
    const double pb = persistenceof(*static_cast<bnode* const*>(b));
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

bool isexpandedext(const char* ext) { return streqli(ext, ".dne") || streqli(ext, ".dnet"); }

class WaitGuard {
  public:
    WaitGuard() { WaitF_fc(&wait_, "Doing time expansion"); }
    ~WaitGuard() { EndWait_fc(&wait_); }
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;
    // True when the user asked to halt.
    bool progress(double fraction) { return WaitProgress_fc(&wait_, fraction, 0); }

  private:
    wait_fc wait_{};
};

bnet* newexpandednet(const bnet* net) {
    char* name = newstrcat_ut(net->name ? net->name : "", "_exp");
    truncstr_ut(name, MAX_NAME_LEN_SY);
    bnet* expanded = NewBNet_bn(net, name, net->env);
    expanded->numdimensions = net->numdimensions;
    expanded->filename = ExpandedFileName_bn(net->filename);
    expanded->savedstamp = expanded->curstamp;
    return expanded;
}

// The new net's view: made from the given view, with the shift per unit of time that lays
// the slices side by side (or one under another).
struct expansionview {
    const vnet* from = nullptr;
    vnet* to = nullptr;
    double perx = 0;
    double pery = 0;
};

expansionview makeview(const bnet* net, bnet* expanded, const vnet* view, double step, int32_t slices,
                       int32_t gapx, int32_t gapy, bool vertical) {
    expansionview layout;
    if (!view) return layout;
    const viewservices_bn& views = ViewServices_bn();
    // The slice: the visual nodes of the nodes that change within one step.
    rect box{0, 0, 0, 0};
    bool any = false;
    for (int32_t i = 0; step > 0 && i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        const vnode* vnd = persistenceof(node) <= step ? views.VNodeInView_vn(node, view) : nullptr;
        if (!vnd) continue;
        const rect bounds = views.Bounds_vn(vnd);
        if (!any) box = bounds;
        box = rect{std::min(box.left, bounds.left), std::min(box.top, bounds.top), std::max(box.right, bounds.right),
                   std::max(box.bottom, bounds.bottom)};
        any = true;
    }
    coord shift = views.SnapOffsetToGrid_vn(view, coord{box.right - box.left + gapx, box.bottom - box.top + gapy});
    if (vertical)
        shift.x = 0;
    else
        shift.y = 0;
    layout.from = view;
    layout.to = views.NewNetView_vn(expanded, view, nullptr);
    int32_t width = 0, height = 0;
    if (slices >= 2) {
        width = static_cast<int32_t>(std::min(16383.0, box.left + static_cast<double>(slices) * shift.x));
        height = static_cast<int32_t>(std::min(16383.0, box.top + static_cast<double>(slices) * shift.y));
    }
    views.PrepareExpandedView_vn(layout.to, width, height);
    if (step > 0) {
        layout.perx = shift.x / step;
        layout.pery = shift.y / step;
    }
    return layout;
}

// One run of the main loop's state; frees its working records on every exit.
class Expansion {
  public:
    Expansion(bnet* source, bnet* net, double totaltime, const expansionview& layout)
        : source_(source), net_(net), total_(totaltime), layout_(layout) {}
    ~Expansion() {
        for (slicevector* vs : slices_) FreeTwoArrayRecord_bn(vs);
        order_.freearray();
    }
    Expansion(const Expansion&) = delete;
    Expansion& operator=(const Expansion&) = delete;

    void run(WaitGuard& wait);
    // After a thrown report: the copy in the making goes.
    void abandon() { discardpending(); }

  private:
    void order();
    int32_t indexof(const bnode* node) const;
    bnode* makecopy(const bnode* node, double t);
    bool stored(int32_t index, double t, bnode* copy);
    bool giveparents(int32_t index, bnode* copy, double t);
    void placeview(bnode* copy, double t);
    void routeview(int32_t index, bnode* copy);
    bnode* placeholdercopy(const bnode* stub);
    void discardpending();

    bnet* source_;
    bnet* net_;
    double total_;
    expansionview layout_;
    bndlist order_;
    std::vector<slicevector*> slices_;
    // Each node's next copy as (time, place in the order), earliest first and parents-first
    // among equals; a node that never changes again leaves it.
    std::priority_queue<std::pair<double, int32_t>, std::vector<std::pair<double, int32_t>>, std::greater<>> due_;
    bnode* pending_ = nullptr;  // made, not yet in the net
    bool linked_ = false;       // pending_ stands in its new parents' child lists
};

// Parents-first, each node numbered by its place (its scratch number), with its slice
// vector and its first copy due at time 0.
void Expansion::order() {
    const bndlist& nodes = source_->nodes;
    order_.alloc(nodes.count);
    OrderNodesDAG_bn(nodes, &order_);
    slices_.resize(static_cast<size_t>(order_.count), nullptr);
    for (int32_t i = 0; i < order_.count; ++i) {
        bnode* node = order_.items[i];
        node->number = i;
        slices_[static_cast<size_t>(i)] = NewSliceVector_bn(node, persistenceof(node));
        due_.push({0.0, i});
    }
}

// The node's place in the order, -1 for a node outside it (a placeholder).
int32_t Expansion::indexof(const bnode* node) const {
    const int32_t i = node->number;
    return 0 <= i && i < order_.count && order_.items[i] == node ? i : -1;
}

bnode* Expansion::makecopy(const bnode* node, double t) {
    const bool views = layout_.to != nullptr;
    bnode* copy = CopyNodeToNet_bn(node, net_, FREE_NAME_COPY, false, true, true, false, true, views, 0);
    pending_ = copy;
    placeview(copy, t);
    linked_ = false;
    net_->auxnodes.add(copy);  // its name is taken while it is made
    const int32_t dims = NetLayoutDims_bn(net_);
    if (realblock_ut(copy->position)) freemem_ut(copy->position);
    copy->position = newarray_ut<double>(static_cast<size_t>(dims));
    for (int32_t d = 0; d < dims; ++d) copy->position[d] = UNDEF_DBL;
    copy->position[TIME_DIMENSION] = t;
    ClearCopyDelays_bn(copy, TIME_DIMENSION);
    ClearCopyPersistence_bn(copy, TIME_DIMENSION);
    return copy;
}

// The copy's visual node of the given view moves to the new view, shifted with its paths
// by its time's share of the slice shift.
void Expansion::placeview(bnode* copy, double t) {
    if (!layout_.to) return;
    const viewservices_bn& views = ViewServices_bn();
    views.GiveVNodesToView_vn(copy, layout_.from, layout_.to);
    vnode* vnd = views.NthVNode_vn(copy, 0);
    if (!vnd) return;
    const double dx = std::clamp(t * layout_.perx, -16383.0, 16383.0);
    const double dy = std::clamp(t * layout_.pery, -16383.0, 16383.0);
    const coord shift = views.SnapOffsetToGrid_vn(layout_.to, coord{static_cast<int32_t>(dx), static_cast<int32_t>(dy)});
    views.ShiftVNodeAndLinks_vn(vnd, shift.x, shift.y);
}

// A delayed link loses its drawn path; then the copy's links are routed and refitted.
void Expansion::routeview(int32_t index, bnode* copy) {
    const viewservices_bn& views = ViewServices_bn();
    vnode* vnd = layout_.to ? views.NthVNode_vn(copy, 0) : nullptr;
    if (!vnd) return;
    const bnode* node = order_.items[index];
    for (int32_t slot = 0; slot < node->preds.count && slot < copy->preds.count; ++slot)
        if (delayof(node, slot) != 0) views.RedrawLink_vn(vnd, slot, true);
    views.RerouteVNode_vn(vnd);
}

// Enters the copy in the node's slice vector; false when it could not be (memory, or an
// index out of range, already reported as an internal error).
bool Expansion::stored(int32_t index, double t, bnode* copy) {
    slicevector* vs = slices_[static_cast<size_t>(index)];
    SetSliceAt_bn(vs, t, copy);
    if (SliceAt_bn(vs, t) == copy) return true;
    if (abortstate_ut == -2) {
        const double room = 2.0 * std::floor(t / vs->step) + 10;
        NOMEMORY_SY(editreport::ExpansionMemory, room * static_cast<double>(sizeof(bnode*)));
        abortstate_ut = USER_ABORT;
    }
    return false;
}

// A placeholder of the new net standing for a placeholder of the source.
bnode* Expansion::placeholdercopy(const bnode* stub) {
    bnode* copy = CopyNodeToNet_bn(stub, net_, FREE_NAME_COPY, false, false, false, false, false, false, 0);
    AddNodeToNet_bn(copy, net_, 0, 0, true);
    return copy;
}

// Each parent slot takes the parent's copy current at t less the link's delay, or a new
// placeholder before the parent's first copy. False after the internal error of a lookup
// past the parent's last copy.
bool Expansion::giveparents(int32_t index, bnode* copy, double t) {
    const bnode* node = order_.items[index];
    const int32_t count = node->preds.count;
    if (count == 0) return true;
    bndlist parents;
    parents.alloc(count);
    parents.count = count;
    for (int32_t slot = 0; slot < count; ++slot) {
        const bnode* parent = node->preds.items[slot];
        const int32_t at = indexof(parent);
        if (parent->IsStub() || at < 0) {
            parents.items[slot] = parent->IsStub() ? placeholdercopy(parent)
                                                   : MakeParentStub_bn(copy, slot, true);
            continue;
        }
        bnode* found = SliceAt_bn(slices_[static_cast<size_t>(at)], t - delayof(node, slot));
        if (found == NADDR) {
            parents.freearray();
            ASSERT_FAILED_SY("newpred != NADDR");
            return false;
        }
        parents.items[slot] = found ? found : MakeParentStub_bn(copy, slot, true);
    }
    // Placeholders were put in place already: those slots are left alone.
    ReplaceParents_bn(copy, &parents, NO_LINK_CHECK, NO_LINK_CHECK, nullptr);
    linked_ = true;
    // A slot the switch refused would still name a node of the source net.
    for (int32_t slot = 0; slot < copy->preds.count; ++slot) {
        bnode* parent = copy->preds.items[slot];
        if (!parent->IsStub() && parent->innet != net_) MakeParentStub_bn(copy, slot, true);
    }
    return true;
}

void Expansion::discardpending() {
    net_->auxnodes.clear();
    if (!pending_) return;
    bnode* copy = pending_;
    pending_ = nullptr;
    if (linked_) UpdateChildLists_bn(copy, copy->preds, bndlist());
    for (slicevector* vs : slices_)
        for (int32_t i = 0; vs && i < vs->count; ++i)
            if (vs->slices()[i] == copy) vs->slices()[i] = nullptr;
    ViewServices_bn().UnlinkVNodes_vn(copy->vns);
    DeleteBNode_bn(copy);
    PurgeUnmarkedNodes_bn(net_);  // the placeholders made for it
}

void Expansion::run(WaitGuard& wait) {
    order();
    while (!due_.empty()) {
        const auto [t, index] = due_.top();
        if (t > total_) break;
        due_.pop();
        const bnode* node = order_.items[index];
        bnode* copy = makecopy(node, t);
        if (!stored(index, t, copy) || !giveparents(index, copy, t)) {
            discardpending();
            break;
        }
        const double p = persistenceof(node);
        // A step too small to move t on would copy the node forever.
        const double later = t + p;
        if (later > t && later < INFINITY_DBL) due_.push({later, index});
        net_->auxnodes.clear();
        pending_ = nullptr;
        routeview(index, copy);
        AddNodeToNet_bn(copy, net_, 0, 0, true);
        if (wait.progress(total_ > 0 ? t / total_ : 1.0) || abortstate_ut == USER_ABORT) break;
    }
}

}  // namespace

bool ExpansionTimeStep_bn(const bnet* net, double totaltime, double* step, int32_t* slices) {
    *step = 0;
    *slices = 1;
    bndlist changing;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        if (realblock_ut(node->persist) && node->persist[TIME_DIMENSION] < totaltime) changing.add(node);
    }
    if (changing.empty()) return true;
    sortptrs_ut(changing.items, changing.count, comparepersistence);
    const bnode* first = changing.items[0];
    if (!(persistenceof(first) > 0)) {
        showerror_sy(ERROR_SY(editreport::PersistenceTime), first->var.name, persistenceof(first));
        changing.freearray();
        return false;
    }
    *step = persistenceof(changing.items[changing.count / 4]);
    changing.freearray();
    const double count = std::floor(totaltime / *step) + 1;
    *slices = count < INT32_MAX ? static_cast<int32_t>(count) : INT32_MAX;
    return true;
}

char* ExpandedFileName_bn(const char* filename) {
    if (!filename) return nullptr;
    const char* ext = extwithdot_ut(filename);
    if (!isexpandedext(ext)) return newstrcat_ut(filename, ".exp");
    const size_t stem = static_cast<size_t>(ext - filename);
    char* name = newarray_ut<char>(stem + std::strlen(".exp") + std::strlen(ext) + 1);
    std::memcpy(name, filename, stem);
    std::strcpy(name + stem, ".exp");
    std::strcat(name, ext);
    return name;
}

bnet* ExpandTime_bn(bnet* net, double totaltime, vnet* view, int32_t gapx, int32_t gapy, bool vertical) {
    if (ASSERT_GIVES_UP_SY(net)) return nullptr;
    // A total time that is NaN or infinite would never end the loop.
    if (!(0 <= totaltime && totaltime < INFINITY_DBL)) {
        ASSERT_FAILED_SY("0 <= totaltime && totaltime < INFINITY_DBL");
        return nullptr;
    }
    WaitGuard wait;
    bnet* expanded = nullptr;
    try {
        PrepareTimeLinks_bn(net);
        double step = 0;
        int32_t slices = 1;
        if (!ExpansionTimeStep_bn(net, totaltime, &step, &slices)) return nullptr;
        expanded = newexpandednet(net);
        const expansionview layout = makeview(net, expanded, view, step, slices, gapx, gapy, vertical);
        Expansion expansion(net, expanded, totaltime, layout);
        try {
            expansion.run(wait);
        } catch (rept*) {
            expansion.abandon();
        }
    } catch (rept*) {
        // Thrown before the new net was made: nothing to return.
    }
    if (expanded) TrimUndoList_bn(expanded, maxtik_ut);
    return expanded;
}
