// Copying nodes with their visual nodes, and the programming-interface functions over
// nodes' places in views. A copy is built entirely outside the target
// net's lists and joins them in one undoable addition, so a failure before or during that
// addition can be taken back by freeing what was made.

#include "Bn/api/NodeViewsApi.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Basic/Error.h"
#include "Basic/Map.h"
#include "Basic/Memory.h"
#include "Basic/Product.h"
#include "Basic/Symbol.h"
#include "Bn/api/ApiReports.h"
#include "Bn/api/NodeListApi.h"
#include "Bn/edit/NetNodes.h"
#include "Bn/edit/NodeViews.h"
#include "Bn/edit/Parents.h"
#include "NetModel/CopyNodes.h"
#include "NetModel/Net.h"
#include "NetModel/NetCheck.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ViewServices.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ListChecks.h"
#include "Bn/env/NetChecks.h"

namespace {

vnet* firstview(const bnet* net) {
    return net && net->visnet && net->visnet->count > 0 ? net->visnet->items[0] : nullptr;
}

// ---- Copying ----

// What a copy changes in the target net before the final addition, so that every failure
// can put it back: the time dimensions it raised and, when both nets have views, the target
// view's drawing size, opened to the whole plane while the copies are placed.
class copytarget {
  public:
    copytarget(bnet* net, const bnet* source) : net_(net), dimensions_(net->numdimensions) {
        if (source->numdimensions > net->numdimensions)
            SetNetNumDimns_bn(net, source->numdimensions);
        if (firstview(net) && firstview(source)) {
            view_ = firstview(net);
            ViewServices_bn().DrawingSize_vn(view_, &width_, &height_);
            ViewServices_bn().SetDrawingSize_vn(view_, MAX_DRAWING_COORD, MAX_DRAWING_COORD);
        }
    }
    bool DimensionsFit(const bnet* source) const {
        return net_->numdimensions >= source->numdimensions;
    }
    // The view that receives the copies' visual nodes, when both nets have one.
    vnet* View() const { return view_; }
    // Raising the dimensions touched no node of the net, so the count alone goes back.
    void Restore() {
        net_->numdimensions = dimensions_;
        if (view_) ViewServices_bn().SetDrawingSize_vn(view_, width_, height_);
    }
    // After the addition: the old size, grown to 1.1 times the nodes' right and bottom.
    void Finish() {
        if (!view_) return;
        rect box{0, 0, 0, 0};
        ViewServices_bn().NodesBounds_vn(view_, &box);
        const int32_t width = std::max(width_, static_cast<int32_t>(std::min(1.1 * box.right, 16383.0)));
        const int32_t height = std::max(height_, static_cast<int32_t>(std::min(1.1 * box.bottom, 16383.0)));
        ViewServices_bn().SetDrawingSize_vn(view_, width, height);
    }

  private:
    bnet* net_;
    int32_t dimensions_;
    vnet* view_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// The records a copy has made and not yet handed to the net.
struct copyparts {
    bndlist copies;   // the copies of the nodes, in input order
    bndlist newstubs; // placeholders: copies of the others, then those made by relinking
    ptrmap* map = nullptr;

    ~copyparts() {
        freeptrmap_ut(map);
        copies.freearray();
        newstubs.freearray();
    }
    // Frees every record made (they are in no list of the net).
    void FreeRecords() {
        for (int32_t i = 0; i < copies.count; ++i)
            DeleteBNode_bn(copies.items[i]);
        for (int32_t i = 0; i < newstubs.count; ++i)
            DeleteBNode_bn(newstubs.items[i]);
        copies.clear();
        newstubs.clear();
    }
};

bndlist ownedcopy(const bndlist& list) {
    bndlist copy;
    AppendNodes_bn(&copy, list.items, list.count);
    return copy;
}

// Copies of the nodes with the links among them pointing at the copies; with `others`
// those are copied first and every parent that is one of them points at its copy too.
void makecopies(copyparts& parts, const bndlist& nodes, const bndlist* others, bnet* net,
                int32_t namemode) {
    if (!others) {
        CopyNodesIntoNet_bn(&parts.copies, nodes, net, namemode);
        AppendNodes_bn(&net->auxnodes, parts.copies.items, parts.copies.count);
        return;
    }
    parts.map = newptrmap_ut(nodes.count + others->count + 8);
    CopyNodesWithMap_bn(&parts.newstubs, *others, net, namemode, parts.map, 1);
    CopyNodesWithMap_bn(&parts.copies, nodes, net, namemode, parts.map, 1);
    for (int32_t i = 0; i < parts.copies.count; ++i) {
        bnode* copy = parts.copies.items[i];
        ptrmapfindmany_ut(parts.map, copy->preds.items, copy->preds.items, copy->preds.count);
        copy->rel.probs.ReplacePotNodes(copy->preds_self, nullptr);
        // Its children are the source's; the copies' own are entered when they are added.
        copy->succs.clear();
    }
}

// Every parent outside the marked copies and placeholders is replaced: a real node by a
// new placeholder for it, a placeholder of another net by its copy (one per placeholder).
// The copies' visual nodes pass to the target view and their cut links become stubs.
void relinkcopies(copyparts& parts, bnet* net, vnet* view) {
    const int64_t marked = NewUniqueLabel_bn();
    label_all(parts.copies, marked);
    label_all(parts.newstubs, marked);
    ptrmap* stubcopies = newptrmap_ut(16);
    for (int32_t i = 0; i < parts.copies.count; ++i) {
        bnode* copy = parts.copies.items[i];
        if (view) ViewServices_bn().GiveVNodesToView_vn(copy, nullptr, view);
        for (int32_t slot = 0; slot < copy->preds.count; ++slot) {
            bnode* parent = copy->preds.items[slot];
            if (!parent || parent->label == marked) continue;
            if (!parent->IsStub()) {
                bnode* stub = MakeParentStub_bn(copy, slot, false);
                if (!stub) continue;
                parts.newstubs.add(stub);
                net->auxnodes.add(stub);
                for (int32_t v = 0; v < ViewServices_bn().NumVNodes_vn(copy); ++v)
                    ViewServices_bn().RedrawLink_vn(ViewServices_bn().NthVNode_vn(copy, v), slot, true);
                continue;
            }
            if (parent->innet == net) continue;
            bnode* stubcopy = nullptr;
            if (!ptrmapfind_ut(parent, &stubcopy, stubcopies)) {
                stubcopy = CopyNodeToNet_bn(parent, net, FREE_NAME_COPY, false, false, false, false,
                                            false, false, 0);
                ptrmapadd_ut(parent, stubcopy, stubcopies);
                parts.newstubs.add(stubcopy);
                net->auxnodes.add(stubcopy);
            }
            copy->preds.items[slot] = stubcopy;
        }
        copy->rel.probs.ReplacePotNodes(copy->preds_self, nullptr);
    }
    freeptrmap_ut(stubcopies);
}

// The copies become the contents of the (cleared) private clipboard net, with no undo step;
// child lists and names are entered so that the net's records stay whole.
void replacecontents(copyparts& parts, bnet* net) {
    AddToParentsChildren_bn(parts.copies);
    AppendNodes_bn(&net->nodes, parts.copies.items, parts.copies.count);
    AppendNodes_bn(&net->stubs, parts.newstubs.items, parts.newstubs.count);
    if (net->nametable) {
        for (const bndlist* list : {&parts.copies, &parts.newstubs})
            for (int32_t i = 0; i < list->count; ++i)
                insertsym_sy(net->nametable, list->items[i]->var.name, list->items[i], false);
    }
    parts.copies.clear();
    parts.newstubs.clear();
}

// The copies' visual nodes in the view go above all others, are sized, routed and moved
// together by (dx, dy).
void placecopies(const copyparts& parts, vnet* view, int32_t dx, int32_t dy) {
    const viewservices_bn& views = ViewServices_bn();
    vnodelist* vnodes = views.NewVNodeList_vn();
    views.VNodesOfNodes_vn(vnodes, &parts.copies, view);
    views.RaiseVNodes_vn(vnodes, false);
    views.SizeAndRouteVNodes_vn(vnodes);
    views.MoveVNodesBy_vn(vnodes, dx, dy, 0);
    views.FreeVNodeListRecord_vn(vnodes);
}

// The final addition as one undoable edit; the edit takes over arrays of its own, so the
// parts still list every record when it fails.
void addcopies(copyparts& parts, bnet* net) {
    AddToParentsChildren_bn(parts.copies);
    bndlist nodes = ownedcopy(parts.copies);
    bndlist stubs = ownedcopy(parts.newstubs);
    try {
        if (BeforeCopyAddition_bn) BeforeCopyAddition_bn(net);
        AddNodesToNet_bn(&nodes, &stubs, net, 0, 0, 0, true, nullptr);
    } catch (...) {
        nodes.freearray();
        stubs.freearray();
        RemoveFromParentsChildren_bn(parts.copies);
        throw;
    }
    nodes.freearray();
    stubs.freearray();
}

const bnet* sourcenet(const bndlist& nodes, const bndlist* others) {
    if (nodes.count > 0) return nodes.items[0]->innet;
    if (others && others->count > 0) return others->items[0]->innet;
    return nullptr;
}

// ---- Programming interface ----

bool refusesview(const vnet* vis, const ReportDef& refusal) {
    if (!vis) return true;
    return refuseargument_pz(refusal.num, refusal.text, PRODUCT_NAME_pz);
}

// The copies of the real nodes of the list, each at its input position. The list may be
// the net's own, which the copying grows: it is read once, before anything changes.
nodelist_bn* duplicatenodesmapped(const nodelist_bn& nodes, bnet* net) {
    bndlist given;
    given.copy(nodes);
    bndlist real;
    for (int32_t i = 0; i < given.count; ++i)
        if (given.items[i] && !given.items[i]->IsStub()) real.add(given.items[i]);
    bndlist copies = CopyNodesWithViews_bn(real, nullptr, net, FREE_NAME_COPY, false, 0, 0, false);
    const bool copied = copies.count == real.count;
    real.freearray();
    if (!copied) {
        given.freearray();
        copies.freearray();
        return nullptr;
    }
    bndlist mapped;
    mapped.reserve(given.count);
    for (int32_t i = 0, next = 0; i < given.count; ++i) {
        const bool isreal = given.items[i] && !given.items[i]->IsStub();
        mapped.add(isreal ? copies.items[next++] : nullptr);
    }
    given.freearray();
    copies.freearray();
    return WrapNodeList_bn(&mapped);
}

} // namespace

void (*BeforeCopyAddition_bn)(bnet* net) = nullptr;

// ---- Copying nodes with their views ----

bndlist CopyNodesWithViews_bn(const bndlist& nodes, const bndlist* others, bnet* net,
                              int32_t namemode, bool relink, int32_t dx, int32_t dy, bool replace) {
    const bnet* source = sourcenet(nodes, others);
    if (!source || ASSERT_GIVES_UP_SY(net && net->auxnodes.empty())) return bndlist();

    copytarget target(net, source);
    if (ASSERT_GIVES_UP_SY(target.DimensionsFit(source))) {
        target.Restore();
        return bndlist();
    }
    copyparts parts;
    try {
        makecopies(parts, nodes, others, net, namemode);
        if (net != source || relink) {
            if (net != source)
                for (int32_t i = 0; i < parts.copies.count; ++i)
                    parts.copies.items[i]->definenodes.freearray();
            relinkcopies(parts, net, firstview(net));
        }
        net->auxnodes.freearray();
        if (replace) {
            replacecontents(parts, net);
            return bndlist();
        }
        if (target.View()) placecopies(parts, target.View(), dx, dy);
        addcopies(parts, net);
        target.Finish();
    } catch (rept*) {
        net->auxnodes.freearray();
        parts.FreeRecords();
        target.Restore();
        return bndlist();
    } catch (...) {
        net->auxnodes.freearray();
        parts.FreeRecords();
        target.Restore();
        throw;
    }
    bndlist result = parts.copies;
    parts.copies = bndlist();
    return result;
}

void AppendNodes_bn(bndlist* list, bnode* const* entries, int32_t n) {
    if (n <= 0) return;
    const int32_t needed = list->count + n;
    if (needed > list->capacity) list->reserve(2 * needed);
    std::memcpy(list->items + list->count, entries, static_cast<size_t>(n) * sizeof(bnode*));
    list->count = needed;
}

nodelist_bn* WrapNodeList_bn(bndlist* list) {
    nodelist_bn* wrapped = new (newmem_ut(sizeof(nodelist_bn))) nodelist_bn;
    wrapped->set(list->items, list->count, list->capacity);
    *list = bndlist();
    return wrapped;
}

// ---- Programming interface ----

void GetNodeCenter_bn(const bnode* node, const vnet* vis, int32_t* x, int32_t* y) {
    ApiCallVoid_bn(
        "GetNodeCenter_bn", FULL_FRAME,
        [&] {
            if (!CheckNodePassed_pz(node)) return false;
            return !checkingat_pz(QuickCheck) || refusesview(vis, apireport::ViewForCenter);
        },
        [&] { NodeCenterInView_vn(node, vis, x, y); });
}

void SetNodeCenter_bn(bnode* node, vnet* vis, int32_t x, int32_t y) {
    ApiCallVoid_bn(
        "SetNodeCenter_bn", FULL_FRAME,
        [&] {
            // A view pointer is refused at every level: none can be valid here, and
            // placing through it would write into whatever it points at.
            if (!CheckNodePassed_pz(node) || !refusesview(vis, apireport::ViewToPlaceCenter)) return false;
            if (x < 0 && checkingat_pz(QuickCheck))
                return refuseargument_pz(ERROR_SY(apireport::NegativeCenterX), x);
            return true;
        },
        [&] {
            try {
                SetNodeViewPosition_bn(node, vis, x, y);
            } catch (rept*) {
                // The report is already among the pending ones.
            }
        });
}

nodelist_bn* DuplicateNodes_bn(const nodelist_bn* nodes, bnet* net) {
    return ApiCall_bn<nodelist_bn*>(
        "DuplicateNodes_bn", FULL_FRAME, nullptr,
        [&] { return CheckNetPassed_pz(net) && CheckNodeListPassed_pz(nodes); },
        [&] { return duplicatenodesmapped(*nodes, net); });
}

