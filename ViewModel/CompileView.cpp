// Compiling a net from one of its views.

#include "ViewModel/CompileView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

// Calls near(a, b) once for every pair of shown nodes whose boxes, each grown by half the
// gap, overlap once their centres are spread by `across` and `down`: the only pairs a
// spread may have to part. The nodes fall into cells as large as the largest box and its
// gap, so such a pair lies in one cell or in two that touch; every other pair is never
// looked at.
template <class Near>
void eachnearpair(const vnodelist& nodes, double gap, double across, double down, Near near) {
    struct placed {
        int64_t column, row;
        const vnode* vnd;
        bool operator<(const placed& other) const {
            return column != other.column ? column < other.column : row < other.row;
        }
    };
    int32_t widest = 0, tallest = 0;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const vnode* vnd = nodes.items[i];
        if (vnd->hidden) continue;
        widest = std::max(widest, vnd->bounds.right - vnd->bounds.left);
        tallest = std::max(tallest, vnd->bounds.bottom - vnd->bounds.top);
    }
    // One more than the farthest two near centres can lie apart, for rounding.
    const double cellwidth = widest + gap + 1, cellheight = tallest + gap + 1;
    std::vector<placed> cells;
    cells.reserve(static_cast<size_t>(nodes.count));
    for (int32_t i = 0; i < nodes.count; ++i) {
        const vnode* vnd = nodes.items[i];
        if (vnd->hidden) continue;
        cells.push_back({static_cast<int64_t>(std::floor(vnd->center.x * across / cellwidth)),
                         static_cast<int64_t>(std::floor(vnd->center.y * down / cellheight)), vnd});
    }
    std::sort(cells.begin(), cells.end());
    // A pair in two touching cells is met once, from the cell that comes first by column,
    // then by row.
    const int64_t onwards[][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (auto a = cells.begin(); a != cells.end(); ++a) {
        for (auto b = a + 1; b != cells.end() && b->column == a->column && b->row == a->row; ++b)
            near(a->vnd, b->vnd);
        for (const auto& [dcolumn, drow] : onwards) {
            const placed key{a->column + dcolumn, a->row + drow, nullptr};
            const auto [first, last] = std::equal_range(cells.begin(), cells.end(), key);
            for (auto b = first; b != last; ++b)
                near(a->vnd, b->vnd);
        }
    }
}

// The spread across and down that parts every two shown nodes' boxes: each factor at
// most `most` across and `mostdown` down, which the drawing's size sets. A pair is parted
// by the spread across when that can do it, else by the one down; nodes on one centre
// can't be parted by any spread.
struct roomspread {
    double across = 1, down = 1;
};

roomspread roomfactors(const vnodelist& nodes, double gap, double most, double mostdown) {
    struct apart {
        double dx, dy, needx, needy;
    };
    const auto measure = [gap](const vnode* a, const vnode* b) {
        return apart{static_cast<double>(std::abs(a->center.x - b->center.x)),
                     static_cast<double>(std::abs(a->center.y - b->center.y)),
                     (a->bounds.right - a->bounds.left + b->bounds.right - b->bounds.left) / 2.0 + gap,
                     (a->bounds.bottom - a->bounds.top + b->bounds.bottom - b->bounds.top) / 2.0 + gap};
    };
    // First one factor for both ways, as far as the drawing allows it across, from the
    // pairs that overlap now.
    roomspread spread;
    eachnearpair(nodes, gap, 1, 1, [&](const vnode* a, const vnode* b) {
        const apart p = measure(a, b);
        if (p.dx >= p.needx || p.dy >= p.needy) return;
        double part = std::max(most, mostdown);
        if (p.dx > 0) part = std::min(part, p.needx / p.dx);
        if (p.dy > 0) part = std::min(part, p.needy / p.dy);
        spread.across = std::max(spread.across, std::min(part, most));
        spread.down = std::max(spread.down, std::min(part, mostdown));
    });
    // Then the pairs that factor leaves overlapping say how far down. A pair the spread
    // down parts already asks no more than it has, so the order of the pairs doesn't matter.
    const roomspread first = spread;
    eachnearpair(nodes, gap, first.across, first.down, [&](const vnode* a, const vnode* b) {
        const apart p = measure(a, b);
        if (p.dx * first.across < p.needx && p.dy * first.down < p.needy)
            spread.down = std::max(spread.down, p.dy > 0 ? std::min(mostdown, p.needy / p.dy) : mostdown);
    });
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
    bool markswere = false;
    if (!NetShowsBeliefs_vn(view)) {
        markswere = view->HideMarks();
        view->SetDefDispForm(BELIEFBARS_NODEDISP);
        view->NoteChangeAll(true, 0, ALL_VNODE_CHANGES);
        makeroom(view);
    }
    if (net->autoupdate) {
        // The views are told of the new beliefs even when the bars were just laid out:
        // they were laid out before the update, and a node listing fewer rows than it has
        // states picks its rows and sums its "other-" row from the beliefs it is told of.
        // Telling only marks what shows, which the window's paint draws once.
        rept* update = UpdateBeliefs_bn(net, true, true, true);
        if (update && update->severity >= ERROR_SEV) fault = update;
    }
    if (markswere) view->ShowMarksLater();
    return fault && fault->severity >= ERROR_SEV ? fault : nullptr;
}
