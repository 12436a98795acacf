// Compiling a net from one of its views.

#include "ViewModel/CompileView.h"

#include <algorithm>
#include <cmath>

#include "Basic/Error.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/Net.h"
#include "Face/FaceServices.h"
#include "Face/Messages.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/ViewRecords.h"

namespace {

bool isbeliefform(int32_t form) {
    return form == BELIEFBARS_NODEDISP || form == BELIEFLINE_NODEDISP || form == BELIEFMETER_NODEDISP;
}

bool showsbeliefs(const vnet* view) {
    for (int32_t i = 0; i < view->nodes.count; ++i)
        if (isbeliefform(view->nodes.items[i]->DispForm())) return true;
    return false;
}

// The spread across and down that parts every two shown nodes' boxes: each factor at
// most `most` across and `mostdown` down, which the drawing's size sets. A pair is parted
// by the spread across when that can do it, else by the one down; nodes on one centre
// can't be parted by any spread.
struct roomspread {
    double across = 1, down = 1;
};

roomspread roomfactors(const vnodelist& nodes, double gap, double most, double mostdown) {
    // First one factor for both ways, as far as the drawing allows it across; then the
    // pairs that factor leaves overlapping say how far down.
    roomspread spread;
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < nodes.count; ++i) {
            const vnode* a = nodes.items[i];
            if (a->hidden) continue;
            for (int32_t j = i + 1; j < nodes.count; ++j) {
                const vnode* b = nodes.items[j];
                if (b->hidden) continue;
                const double dx = std::abs(a->center.x - b->center.x), dy = std::abs(a->center.y - b->center.y);
                const double needx = (a->bounds.right - a->bounds.left + b->bounds.right - b->bounds.left) / 2.0 + gap;
                const double needy = (a->bounds.bottom - a->bounds.top + b->bounds.bottom - b->bounds.top) / 2.0 + gap;
                if (pass == 0) {
                    if (dx >= needx || dy >= needy) continue;
                    double part = std::max(most, mostdown);
                    if (dx > 0) part = std::min(part, needx / dx);
                    if (dy > 0) part = std::min(part, needy / dy);
                    spread.across = std::max(spread.across, std::min(part, most));
                    spread.down = std::max(spread.down, std::min(part, mostdown));
                } else if (dx * spread.across < needx && dy * spread.down < needy) {
                    spread.down = std::max(spread.down, dy > 0 ? std::min(mostdown, needy / dy) : mostdown);
                }
            }
        }
    return spread;
}

// Nodes grown into belief bars make room: the drawing spreads from its origin until no two
// overlap, so that a click on a state lands on the node it is drawn in. The drawing grows
// first to hold the spread, which would otherwise pile the far nodes on its edges.
void makeroom(vnet* view) {
    // A spread snaps its nodes to the grid, which may take back up to a spacing.
    const double snap = view->usegrid ? std::max<double>(view->gridspace[0], view->gridspace[1]) : 0;
    const double margin = 2 * snap + 10;
    rect all{};
    view->NodesBounds(&all);
    auto most = [margin](int32_t far) { return (MAX_DRAWING_COORD - margin) / std::max(1, far); };
    const roomspread spread = roomfactors(view->nodes, 6 + snap, most(all.right), most(all.bottom));
    if (spread.across <= 1 && spread.down <= 1) return;
    auto grown = [margin](int32_t far, int32_t now, double factor) {
        return static_cast<int32_t>(std::min<double>(MAX_DRAWING_COORD, std::max<double>(now, far * factor + margin)));
    };
    view->SetDrawingSize(grown(all.right, view->drawingbnds.right, spread.across),
                         grown(all.bottom, view->drawingbnds.bottom, spread.down));
    SpreadVNodes_vn(&view->nodes, spread.across, spread.down, true);
    // The links and the bounds they are redrawn by follow the nodes to their new places.
    view->NoteChangeAll(true, 0, 0);
}

}  // namespace

bool NetShowsBeliefs_vn(const vnet* view) {
    const bnet* net = view->rlnet;
    if (!net || !net->visnet) return showsbeliefs(view);
    for (int32_t v = 0; v < net->visnet->count; ++v)
        if (showsbeliefs(net->visnet->items[v])) return true;
    return false;
}

rept* CompileNetView_vn(vnet* view, bool optimize) {
    if (ASSERT_GIVES_UP_SY(view && view->rlnet)) return nullptr;
    bnet* net = view->rlnet;
    if (optimize) {
        ShowMessagesWindow_fc();
        ConsolePrintf_fc("\nCompiling...  Press Ctrl + Left Mouse Button when below values are satisfactory.\n\n");
    }
    rept* fault = CompileJunctionTree_bn(net, optimize, true, true);
    if (fault && fault->severity >= ERROR_SEV) return fault;
    bool redrawn = false;
    bool markswere = false;
    if (!NetShowsBeliefs_vn(view)) {
        markswere = view->HideMarks();
        view->SetDefDispForm(BELIEFBARS_NODEDISP);
        view->NoteChangeAll(true, 0, ALL_VNODE_CHANGES);
        makeroom(view);
        redrawn = true;
    }
    if (net->autoupdate) {
        rept* update = UpdateBeliefs_bn(net, !redrawn, true, true);
        if (update && update->severity >= ERROR_SEV) fault = update;
    }
    if (markswere) view->ShowMarksLater();
    return fault && fault->severity >= ERROR_SEV ? fault : nullptr;
}
