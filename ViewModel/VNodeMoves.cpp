// Undoable moves and spreading, snapping, the grid question, alignment and spacing. A move
// or spread record keeps its own copy of the node list; replaying it works on the nodes
// that are still in the view, so a record never touches a node its view no longer holds.

#include "ViewModel/VNodeMoves.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Basic/Error.h"
#include "Face/CommandNumbers.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "ViewModel/GridAndHits.h"
#include "ViewModel/Layout.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNWindow.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewUndo.h"

alignsettings_vn AlignSettings_vn;

namespace {

// Weight of a move or spread record: the node step's plus 4 per entry of its list.
int32_t listweight(const vnodelist& list) { return VNUNDO_NODE_STEP_WEIGHT + 4 * list.capacity; }

void erasenodes(const vnodelist& list) {
    for (int32_t i = 0; i < list.count; ++i)
        list.items[i]->Erase(false, true, true);
}

// The record's nodes that its view still shows, in the record's order.
vnodelist livenodes(const vnundorec* record) {
    vnodelist live;
    if (!record->view) return live;
    for (int32_t i = 0; i < record->list.count; ++i)
        if (record->view->nodes.has_member(record->list.items[i])) live.add(record->list.items[i]);
    return live;
}

// The view's drawing order: its nodes, lowest first, each with its height.
std::vector<std::pair<vnode*, int32_t>> stackingof(const vnet* view) {
    std::vector<std::pair<vnode*, int32_t>> stacking;
    stacking.reserve(static_cast<size_t>(view->nodes.count));
    for (int32_t i = 0; i < view->nodes.count; ++i) stacking.emplace_back(view->nodes.items[i], view->nodes.items[i]->height);
    return stacking;
}

// Puts back the drawing order kept in `kept`, keeping the present one there instead: undo
// and redo exchange the orders on the two sides of a move. A node the view no longer holds
// is left alone, and one the order does not name keeps its height.
void exchangestacking(vnet* view, std::vector<std::pair<vnode*, int32_t>>& kept) {
    std::vector<std::pair<vnode*, int32_t>> present = stackingof(view);
    std::vector<vnode*> shown(view->nodes.items, view->nodes.items + view->nodes.count);
    std::sort(shown.begin(), shown.end());
    for (const auto& [vnd, height] : kept)
        if (std::binary_search(shown.begin(), shown.end(), vnd)) vnd->height = height;
    std::stable_sort(view->nodes.items, view->nodes.items + view->nodes.count,
                     [](const vnode* a, const vnode* b) { return a->height < b->height; });
    kept = std::move(present);
}

// Lifts the moved nodes above the others, then draws them (now the last of the view's
// list) with their links.
void liftanddraw(vnet* view, vnodelist* moved) {
    RaiseVNodes_vn(moved, false);
    for (int32_t i = std::max(0, view->nodes.count - moved->count); i < view->nodes.count; ++i)
        view->nodes.items[i]->Draw(true, true, nullptr);
}

// The move itself: erase, move, lift and draw. The displacement applied.
coord movegroup(vnet* view, vnodelist* list, int32_t dx, int32_t dy, int32_t mode) {
    erasenodes(*list);
    const coord applied = MoveVNodesBy_vn(list, dx, dy, mode);
    liftanddraw(view, list);
    return applied;
}

coord spreadorigin(const vnodelist* list, bool fromorigin) {
    if (fromorigin) return coord{0, 0};
    const rect box = VNodesCenterBounds_vn(list);
    return coord{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

int32_t spreadstep(int32_t from, int32_t origin, double factor) {
    return truncint_vn(std::floor((static_cast<double>(from) - origin) * (factor - 1)));
}

void spreadrecorded(const vnodelist* list, double xfactor, double yfactor, bool fromorigin) {
    erasenodes(*list);
    SpreadVNodes_vn(list, xfactor, yfactor, fromorigin);
    erasenodes(*list);
}

}  // namespace

// ---- Layout moves of single nodes, recorded ----

// The nodes a Layout command moves one by one, each by its own displacement, make one step
// of the view's history: a record of the command's kind (its name in "Undoing %s.") holding
// each node moved and its displacement, so that Undo puts each node back and Redo moves it
// again. With undo off the change is unrecorded; when nothing moved there is no step.
class layoutmoves {
  public:
    layoutmoves(vnet* view, int32_t kind) : view_(view), kind_(kind) {}
    layoutmoves(const layoutmoves&) = delete;
    layoutmoves& operator=(const layoutmoves&) = delete;

    void moved(vnode* vnd, coord applied) {
        if (applied.x == 0 && applied.y == 0) return;
        if (!record_) record_ = NewVNUndoRecord_vn(kind_, view_, true);
        ++count_;
        if (record_->isstatic) return;
        record_->list.add(vnd);
        record_->moves.push_back(applied);
        record_->weight = listweight(record_->list) + static_cast<int32_t>(sizeof(coord) * record_->moves.size());
    }

    // The number of nodes moved; the view's stamp renewed when any did.
    int32_t finish() {
        if (!record_) return 0;
        if (record_->isstatic)
            UnrecordedViewChange_vn(view_);
        else
            RenewViewStamp_vn(view_);
        return count_;
    }

  private:
    vnet* view_;
    int32_t kind_;
    vnundorec* record_ = nullptr;
    int32_t count_ = 0;
};

bool IsLayoutMovesKind_vn(int32_t kind) {
    return kind == cmd::SnapToGrid || kind == cmd::AlignRow || kind == cmd::AlignColumn ||
           kind == cmd::SpaceHorizontally || kind == cmd::SpaceVertically;
}

void UndoLayoutMoves_vn(vnundorec* record) {
    if (!record || !record->view) return;
    for (int32_t i = 0; i < record->list.count && i < static_cast<int32_t>(record->moves.size()); ++i) {
        vnode* vnd = record->list.items[i];
        coord& move = record->moves[static_cast<size_t>(i)];
        if (!record->view->nodes.has_member(vnd)) continue;
        vnd->Erase(false, true, true);
        // What was applied is kept, so that redo goes back exactly as far as undo went.
        move = vnd->PlaceAt(-move.x, -move.y, 0);
        vnd->Erase(false, true, true);
    }
}

// ---- Undoable moves ----

void MoveVNodesUndoable_vn(const vnodelist* list, int32_t dx, int32_t dy) {
    if (!list || list->empty()) return;
    vnet* view = list->items[0]->net;
    if (ASSERT_GIVES_UP_SY(view)) return;
    vnundorec* record = NewVNUndoRecord_vn(MOVE_VNUNDO, view, true);
    if (!record->isstatic) record->stacking = stackingof(view);
    vnodelist moved;
    moved.copy(*list);
    const coord applied = movegroup(view, &moved, dx, dy, 1);
    if (record->isstatic) {
        moved.freearray();
    } else {
        record->list = moved;
        record->weight = listweight(record->list);
        record->move = applied;
    }
    RenewViewStamp_vn(view);
}

// The nodes go back, and so does the drawing order they had there: lifting them again,
// as the move did, would leave them over nodes they were under, and a history undone and
// redone would not give back the drawing it was. Their places are erased before and after,
// for the paint to draw them in that order.
void UndoMoveVNodes_vn(vnundorec* record) {
    if (!record || !record->view) return;
    vnodelist live = livenodes(record);
    const coord back{-record->move.x, -record->move.y};
    // What was applied is kept, so that redo goes back exactly as far as undo went.
    record->move = back;
    if (!live.empty()) {
        erasenodes(live);
        record->move = MoveVNodesBy_vn(&live, back.x, back.y, 0);
        erasenodes(live);
    }
    exchangestacking(record->view, record->stacking);
    live.freearray();
}

// ---- Spreading ----

void SpreadVNodes_vn(const vnodelist* list, double xfactor, double yfactor, bool fromorigin) {
    if (!list || list->empty() || (xfactor == 1 && yfactor == 1)) return;
    const coord origin = spreadorigin(list, fromorigin);
    for (int32_t i = 0; i < list->count; ++i) {
        vnode* vnd = list->items[i];
        vnd->PlaceAt(spreadstep(vnd->center.x, origin.x, xfactor), spreadstep(vnd->center.y, origin.y, yfactor), 2);
    }
}

void SpreadVNodesUndoable_vn(const vnodelist* list, double xfactor, double yfactor, bool fromorigin) {
    if (!list || list->empty()) return;
    // Any finite factor is a spread: 0 stacks the nodes on the middle, a negative one
    // mirrors them; an infinite one has no places to give.
    if (!std::isfinite(xfactor) || !std::isfinite(yfactor)) {
        ASSERT_FAILED_SY("isfinite(xfactor) && isfinite(yfactor)");
        return;
    }
    vnet* view = list->items[0]->net;
    if (ASSERT_GIVES_UP_SY(view)) return;
    vnundorec* record = NewVNUndoRecord_vn(SPREAD_VNUNDO, view, true);
    if (!record->isstatic) {
        record->list.copy(*list);
        record->weight = listweight(record->list);
        record->xfactor = xfactor;
        record->yfactor = yfactor;
        record->origin = fromorigin;
    }
    spreadrecorded(list, xfactor, yfactor, fromorigin);
    RenewViewStamp_vn(view);
}

void UndoSpreadVNodes_vn(vnundorec* record) {
    if (!record || !record->view) return;
    if (record->xfactor == 0) record->xfactor = 1;
    if (record->yfactor == 0) record->yfactor = 1;
    record->xfactor = 1 / record->xfactor;
    record->yfactor = 1 / record->yfactor;
    vnodelist live = livenodes(record);
    spreadrecorded(&live, record->xfactor, record->yfactor, record->origin);
    live.freearray();
}

// ---- Snap to grid ----

namespace {

// The view's grid counts as on while the snap runs, and is put back on every way out.
struct gridforced {
    vnet* view;
    bool was;
    explicit gridforced(vnet* v) : view(v), was(v->usegrid) { v->usegrid = true; }
    ~gridforced() { view->usegrid = was; }
    gridforced(const gridforced&) = delete;
    gridforced& operator=(const gridforced&) = delete;
};

}  // namespace

void vnet::SnapNodesToGrid() {
    const vnodelist& list = selectnodes.empty() ? nodes : selectnodes;
    layoutmoves moves(this, cmd::SnapToGrid);
    {
        gridforced grid(this);
        const int32_t label = NewVNLabel_vn();
        for (int32_t i = 0; i < list.count; ++i) {
            vnode* vnd = list.items[i];
            const coord snapped = SnapToGrid(vnd->center);
            const int32_t dx = snapped.x - vnd->center.x;
            const int32_t dy = snapped.y - vnd->center.y;
            if (dx == 0 && dy == 0) continue;
            vnd->Erase(false, true, true);
            vnd->ShiftBy(dx, dy);
            vnd->RefitLinksAfterMove(dx, dy, label);
            vnd->mark = 1;
            vnd->Erase(false, true, true);
            moves.moved(vnd, {dx, dy});
        }
    }
    const int32_t moved = moves.finish();
    ConsolePrintf_fc("%d nodes moved to grid (%d already in place).\n", moved, list.count - moved);
}

// ---- Grid spacing ----

void vnet::AskGridSpacing() {
    double across = gridspace[0];
    if (!AskNumber_fc(&across, nullptr, MIN_GRID_SPACING_vn, MaxGridSpacing_vn(drawingbnds.right), false,
                      "Enter horizontal grid spacing"))
        return;
    gridspace[0] = across;
    double down = gridspace[1];
    if (AskNumber_fc(&down, nullptr, MIN_GRID_SPACING_vn, MaxGridSpacing_vn(drawingbnds.bottom), false,
                     "Enter vertical grid spacing"))
        gridspace[1] = down;
}

// ---- Alignment and even spacing ----

namespace {

// A node's coordinate on one axis by reference kind: 1 centre, 2 left (top), 3 right
// (bottom); gaps (4) measure from the left (top) edge.
int32_t refcoord(const vnode* vnd, bool xaxis, int32_t kind) {
    switch (kind) {
        case 2:
        case 4:
            return xaxis ? vnd->bounds.left : vnd->bounds.top;
        case 3:
            return xaxis ? vnd->bounds.right : vnd->bounds.bottom;
        default:
            return xaxis ? vnd->center.x : vnd->center.y;
    }
}

int32_t extent(const vnode* vnd, bool xaxis) {
    return xaxis ? vnd->bounds.right - vnd->bounds.left : vnd->bounds.bottom - vnd->bounds.top;
}

void placealong(layoutmoves& moves, vnode* vnd, bool xaxis, int32_t by, bool snapping) {
    if (by == 0) return;
    vnd->Erase(false, true, true);
    moves.moved(vnd, vnd->PlaceAt(xaxis ? by : 0, xaxis ? 0 : by, snapping ? 2 : 0));
    vnd->Erase(false, true, true);
}

void align(layoutmoves& moves, const vnodelist& list, bool xaxis, int32_t kind, bool snapping) {
    int32_t target = refcoord(list.items[0], xaxis, kind);
    for (int32_t i = 1; i < list.count; ++i) {
        const int32_t value = refcoord(list.items[i], xaxis, kind);
        target = kind == 3 ? std::max(target, value) : std::min(target, value);
    }
    for (int32_t i = 0; i < list.count; ++i)
        placealong(moves, list.items[i], xaxis, target - refcoord(list.items[i], xaxis, kind), snapping);
}

void space(layoutmoves& moves, const vnodelist& list, bool xaxis, int32_t kind, bool snapping) {
    std::vector<vnode*> sorted(list.items, list.items + list.count);
    std::stable_sort(sorted.begin(), sorted.end(), [xaxis](const vnode* a, const vnode* b) {
        return (xaxis ? a->center.x : a->center.y) < (xaxis ? b->center.x : b->center.y);
    });
    const int32_t n = static_cast<int32_t>(sorted.size());
    const vnode* first = sorted.front();
    const vnode* last = sorted.back();
    const double start = refcoord(first, xaxis, kind);
    double step = 0;
    if (kind == 4) {
        double sizes = 0;
        for (const vnode* vnd : sorted)
            sizes += extent(vnd, xaxis);
        step = ((xaxis ? last->bounds.right : last->bounds.bottom) - start - sizes) / (n - 1);
    } else {
        step = (refcoord(last, xaxis, kind) - start) / (n - 1);
    }
    double before = 0;  // sizes of the nodes before node i (gaps only)
    for (int32_t i = 1; i < n - 1; ++i) {
        before += kind == 4 ? extent(sorted[i - 1], xaxis) : 0;
        const int32_t target = truncint_vn(std::trunc(i * step + start + before));
        placealong(moves, sorted[i], xaxis, target - refcoord(sorted[i], xaxis, kind), snapping);
    }
}

}  // namespace

void vnet::AlignAndSpace(bool horizontal, int32_t alignkind, int32_t spacekind, bool snapping) {
    if (selectnodes.count < 2) return;
    const int32_t kind = alignkind != 0 ? (horizontal ? cmd::AlignRow : cmd::AlignColumn)
                                        : (horizontal ? cmd::SpaceHorizontally : cmd::SpaceVertically);
    layoutmoves moves(this, kind);
    // A row lines up along the vertical axis and spaces out along the horizontal one.
    if (alignkind != 0) align(moves, selectnodes, !horizontal, alignkind, snapping);
    if (spacekind != 0 && selectnodes.count >= 3) space(moves, selectnodes, horizontal, spacekind, snapping);
    moves.finish();
}

// ---- Settings ----

bool LayoutSettingCommand_vn(int32_t command) {
    switch (command) {
        case cmd::AlignByCenters: AlignSettings_vn.alignkind = 1; return true;
        case cmd::AlignByLeftTopEdges: AlignSettings_vn.alignkind = 2; return true;
        case cmd::AlignByRightBottomEdges: AlignSettings_vn.alignkind = 3; return true;
        case cmd::SpaceByGaps: AlignSettings_vn.spacekind = 4; return true;
        case cmd::SpaceByCenters: AlignSettings_vn.spacekind = 1; return true;
        case cmd::SpaceByLeftTopEdges: AlignSettings_vn.spacekind = 2; return true;
        case cmd::SpaceUsingGrid: AlignSettings_vn.spaceusinggrid = !AlignSettings_vn.spaceusinggrid; return true;
        default: return false;
    }
}

bool LayoutSettingChecked_vn(int32_t command) {
    switch (command) {
        case cmd::AlignByCenters: return AlignSettings_vn.alignkind == 1;
        case cmd::AlignByLeftTopEdges: return AlignSettings_vn.alignkind == 2;
        case cmd::AlignByRightBottomEdges: return AlignSettings_vn.alignkind == 3;
        case cmd::SpaceByGaps: return AlignSettings_vn.spacekind == 4;
        case cmd::SpaceByCenters: return AlignSettings_vn.spacekind == 1;
        case cmd::SpaceByLeftTopEdges: return AlignSettings_vn.spacekind == 2;
        case cmd::SpaceUsingGrid: return AlignSettings_vn.spaceusinggrid;
        default: return false;
    }
}
