// Circle placement, the grid layout and new node positions. Sums and products of drawing
// coordinates are taken in 64 bits and held to the drawing's int32_t range.

#include "ViewModel/Layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/Events.h"
#include "Face/FaceServices.h"
#include "Face/Messages.h"
#include "ViewModel/GridAndHits.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewScreen.h"

namespace {

int32_t held(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool unplaced(const vnode* vnd) { return vnd->center.x == -1 || vnd->center.y == -1; }

}  // namespace

// ---- Measures ----

rect VNodesCenterBounds_vn(const vnodelist* list) {
    rect bounds = emptyrect;
    bool first = true;
    for (int32_t i = 0; list && i < list->count; ++i) {
        const coord c = list->items[i]->center;
        if (first) {
            bounds = rect{c.x, c.y, c.x, c.y};
            first = false;
        }
        bounds.left = std::min(bounds.left, c.x);
        bounds.top = std::min(bounds.top, c.y);
        bounds.right = std::max(bounds.right, c.x);
        bounds.bottom = std::max(bounds.bottom, c.y);
    }
    return bounds;
}

coord VNodesAverageSize_vn(const vnodelist* list) {
    ASSERT_OR_RETURN_SY(list && list->count > 0, (coord{0, 0}));
    int64_t width = 0, height = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        width += list->items[i]->size.x;
        height += list->items[i]->size.y;
    }
    return coord{held(width / list->count), held(height / list->count)};
}

// ---- Circle ----

namespace {

constexpr int32_t CIRCLE_LIMIT = 25;

void renewbounds(const vnodelist* list) {
    for (int32_t i = 0; i < list->count; ++i) list->items[i]->ComputeBounds();
}

// The room a widened circle keeps between the boxes of neighbours.
constexpr int32_t CIRCLE_GAP = 10;

// The largest width and height among the nodes.
coord largestbox(const vnodelist* list) {
    coord largest{0, 0};
    for (int32_t i = 0; i < list->count; ++i) {
        largest.x = std::max(largest.x, list->items[i]->size.x);
        largest.y = std::max(largest.y, list->items[i]->size.y);
    }
    return largest;
}

// A box with room for snapping to the view's grid: a centre that snaps moves by up to half
// a grid step, so two boxes that keep a whole step further apart than their size still
// keep apart once snapped.
coord withsnapmargin(const vnet* view, coord box) {
    if (!view->usegrid) return box;
    return coord{held(int64_t{box.x} + static_cast<int64_t>(std::ceil(view->gridspace[0]))),
                 held(int64_t{box.y} + static_cast<int64_t>(std::ceil(view->gridspace[1])))};
}

// The radius at which neighbours on the circle stand a box's diagonal and the gap apart:
// two boxes whose centres are that far apart cannot overlap, and nodes further round the
// circle stand further apart still.
int32_t apartradius(coord box, int32_t n) {
    if (n < 2) return 0;
    const double diagonal =
        std::hypot(static_cast<double>(box.x), static_cast<double>(box.y)) + CIRCLE_GAP;
    return held(static_cast<int64_t>(std::ceil(diagonal / (2 * std::sin(std::numbers::pi / n)))));
}

// The offset of place i of n on a circle of radius r, clockwise from 3 o'clock.
coord circleoffset(int32_t i, int32_t n, int32_t r) {
    const double angle = -2 * std::numbers::pi * i / n;
    return coord{truncint_vn(std::floor(std::cos(angle) * r + 0.5)),
                 -truncint_vn(std::floor(std::sin(angle) * r + 0.5))};
}

// Whether boxes of the given size at the n places of a circle of radius r keep apart.
bool keepsapart(coord box, int32_t n, int32_t r) {
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j) {
            const coord a = circleoffset(i, n, r), b = circleoffset(j, n, r);
            if (std::abs(int64_t{a.x} - b.x) < box.x && std::abs(int64_t{a.y} - b.y) < box.y) return false;
        }
    return true;
}

// `r` when the boxes keep apart on it, else the least radius from `r` on, in tenths of
// the first, at which they keep the gap between them; at most the radius that certainly
// keeps them apart.
int32_t widenedradius(coord box, int32_t n, int32_t r) {
    if (keepsapart(box, n, r)) return r;
    const coord spaced{held(int64_t{box.x} + CIRCLE_GAP), held(int64_t{box.y} + CIRCLE_GAP)};
    const int32_t enough = apartradius(box, n);
    const int32_t step = std::max(r / 10, 1);
    while (r < enough && !keepsapart(spaced, n, r)) r = held(int64_t{r} + step);
    return std::min(r, enough);
}

}  // namespace

void PlaceVNodesOnCircle_vn(const vnodelist* list, rect area, bool limitradius,
                            bool onlyunplaced) {
    if (!list || list->count == 0) return;
    const int32_t n = list->count;
    int32_t numunplaced = 0;
    for (int32_t i = 0; i < n; ++i) numunplaced += unplaced(list->items[i]) ? 1 : 0;
    if (onlyunplaced && numunplaced == 0) return renewbounds(list);
    if (n > CIRCLE_LIMIT && (!onlyunplaced || numunplaced == n))
        return GridLayout_vn(list, onlyunplaced, 1);

    vnet* view = list->items[0]->net;
    area.clip(view->drawingbnds);
    int32_t r = truncint_vn(40 * std::sqrt(static_cast<double>(n)));
    int64_t cx = (int64_t{area.left} + area.right) / 2;
    int64_t cy = (int64_t{area.top} + area.bottom) / 2;
    int32_t rx = r, ry = r;
    if (limitradius) {
        const int32_t maxrx = (area.right - area.left) / 2 - 20;
        const int32_t maxry = (area.bottom - area.top) / 2 - 7;
        if (rx >= maxrx) rx = maxrx;
        if (ry >= maxry) ry = maxry;
    } else {
        // Large boxes take a wider circle. Any circle moves down and right as far as its
        // boxes need to stay clear of the area's top and left: a box past the drawing's edge
        // would be pushed back inside it, onto its neighbour.
        const coord box = withsnapmargin(view, largestbox(list));
        r = rx = ry = widenedradius(box, n, r);
        cx = std::max(cx, int64_t{area.left} + r + box.x / 2);
        cy = std::max(cy, int64_t{area.top} + r + box.y / 2);
    }
    for (int32_t i = 0; i < n; ++i) {
        vnode* vnd = list->items[i];
        const double angle = -2 * std::numbers::pi * i / n;
        const coord old = vnd->center;
        if (!onlyunplaced || vnd->center.x == -1)
            vnd->center.x = held(int64_t{cx} + truncint_vn(std::floor(std::cos(angle) * rx + 0.5)));
        if (!onlyunplaced || vnd->center.y == -1)
            vnd->center.y = held(int64_t{cy} - truncint_vn(std::floor(std::sin(angle) * ry + 0.5)));
        if (vnd->center.x != old.x || vnd->center.y != old.y)
            vnd->center = view->SnapToGrid(vnd->center);
    }
    renewbounds(list);
}

// ---- Cost ----

namespace {

int32_t celloflabelled(const bnode* node, int64_t label) {
    return node && node->label == label ? node->index67 : -1;
}

}  // namespace

int32_t LayoutCost_vn(const bnode* node, int32_t column, int32_t row, const layoutgrid_vn& grid,
                      int64_t label) {
    int64_t cost = 0;
    for (int32_t i = 0; i < node->preds.count; ++i) {
        const int32_t cell = celloflabelled(node->preds.items[i], label);
        if (cell < 0) continue;
        const int64_t pc = grid.column(cell), pr = grid.row(cell);
        const int64_t e = std::abs(pc - column) + std::abs(pr - row);
        if (pr == row && pc < column) cost += 2 * e / 3;
        else if (pr < row) cost += e;
        else if (column - pc < pr - row) cost += 4 * e;
        else cost += 3 * e / 2;
    }
    int64_t x = column, y = row;
    for (int32_t i = 0; i < node->succs.count; ++i) {
        const int32_t cell = celloflabelled(node->succs.items[i], label);
        if (cell < 0) continue;
        const int64_t cc = grid.column(cell), cr = grid.row(cell);
        const int64_t e = std::abs(x - cc) + std::abs(y - cr);
        if (cr == y && cc > x) cost += 2 * e / 3;
        else if (cr > y) cost += e;
        else if (cc - x < y - cr) cost += 4 * e;
        else cost += 3 * e / 2;
        x = cc;
        y = cr;
    }
    return held(cost);
}

// ---- Grid layout ----

namespace {

// The geometry a layout run decides before its search: cell size, grid rectangle,
// columns and rows, and the spacing of the final places.
struct GridShape {
    int32_t cw = 0, ch = 0;
    rect bounds = emptyrect;
    int32_t columns = 1, rows = 1;
    int32_t sx = 0, sy = 0;
    bool fresh = false;
};

// The least room between the edges of the largest nodes of neighbouring rows or columns.
constexpr int32_t CELL_MARGIN = 20;

int32_t rowsfor(int32_t cells, int32_t columns) { return (cells + columns - 1) / columns; }

// Kept arrangement: as many columns as the present aspect suggests, at least one and at
// most one per cell; a single row or column is spaced by the cell size.
void keptshape(GridShape* g, int32_t n) {
    const double w = g->bounds.right - g->bounds.left, h = g->bounds.bottom - g->bounds.top;
    const int32_t cells = 2 * n;
    const double columns = std::floor(std::sqrt(2.0 * n * (w / g->cw + 1) / (h / g->ch + 1)) + 0.5);
    g->columns = std::clamp(truncint_vn(columns), 1, cells);
    g->rows = rowsfor(cells, g->columns);
    g->sx = g->columns > 1 ? truncint_vn(w) / (g->columns - 1) : g->cw;
    g->sy = g->rows > 1 ? truncint_vn(h) / (g->rows - 1) : g->ch;
}

void freshshape(GridShape* g, int32_t n, vnet* view) {
    const int32_t cells = 2 * n;
    g->columns = std::clamp(truncint_vn(std::sqrt(static_cast<double>(n))), 1, cells);
    g->rows = rowsfor(cells, g->columns);
    g->bounds.right = held(g->bounds.left + int64_t{g->cw} * g->columns);
    g->bounds.bottom = held(g->bounds.top + int64_t{g->ch} * g->rows);
    view->EnlargeDrawingSize(held(int64_t{g->bounds.right} + g->cw),
                          held(int64_t{g->bounds.bottom} + g->ch));
    g->sx = g->cw;
    g->sy = g->ch;
}

GridShape shapegrid(const vnodelist* list, bool fresh) {
    GridShape g;
    const coord average = VNodesAverageSize_vn(list);
    g.cw = held(2 * int64_t{average.x} + 20);
    g.ch = held(2 * int64_t{average.y} + 20);
    // A damaged size must not make a cell of no width: the cost and places divide by it.
    g.cw = std::max(g.cw, 1);
    g.ch = std::max(g.ch, 1);
    g.bounds = VNodesCenterBounds_vn(list);
    if (g.bounds.right == g.bounds.left || g.bounds.bottom == g.bounds.top) {
        g.bounds = rect{g.cw, g.ch, g.cw, g.ch};
        fresh = true;
    }
    g.fresh = fresh;
    if (fresh) freshshape(&g, list->count, list->items[0]->net);
    else keptshape(&g, list->count);
    return g;
}

class GridLayout {
  public:
    GridLayout(const vnodelist* list, const GridShape& shape)
        : list_(list), view_(list->items[0]->net), shape_(shape) {
        grid_.columns = shape.columns;
        grid_.rows = shape.rows;
        const int64_t cells = int64_t{shape.columns} * shape.rows;
        grid_.nodes.assign(static_cast<size_t>(cells), nullptr);
        grid_.costs.assign(static_cast<size_t>(cells), 0);
    }

    bool Run(bool keepplaced, int32_t stopfactor) {
        collectset();
        if (grid_.cells() < list_->count) {
            ASSERT_FAILED_SY("numposns >= num()");
            return false;
        }
        assigncells();
        label_ = label_all(set_, NewUniqueLabel_bn());
        ShowMessagesWindow_fc();
        ConsolePrintf_fc("\nDoing rectangular grid layout...  Press <ctrl> + mouse button to "
                         "see results so far.\n\n");
        // A search needs two nodes to swap: with fewer, a drawn cell might never hold one.
        if (set_.count >= 2) search(stopfactor);
        place(keepplaced);
        return true;
    }

    ~GridLayout() { set_.freearray(); }
    GridLayout(const GridLayout&) = delete;
    GridLayout& operator=(const GridLayout&) = delete;

  private:
    // The real nodes of the list, constant nodes left where they are.
    void collectset() {
        for (int32_t i = 0; i < list_->count; ++i) {
            bnode* node = list_->items[i]->RealNode();
            if (node && node->kind != CONSTANT_NODE) set_.add(node);
        }
    }

    void putincell(bnode* node, int32_t cell) {
        grid_.nodes[static_cast<size_t>(cell)] = node;
        node->index67 = cell;
    }

    void assigncells() {
        if (shape_.fresh) {
            bndlist ordered;
            ordered.reserve(set_.count);
            OrderNodesDAG_bn(set_, &ordered);
            for (int32_t i = 0; i < ordered.count; ++i) putincell(ordered.items[i], i);
            ordered.freearray();
            return;
        }
        for (int32_t i = 0; i < set_.count; ++i) {
            bnode* node = set_.items[i];
            const vnode* vnd = VNodeInView_vn(node, view_);
            putincell(node, nearestfreecell(vnd ? vnd->center : coord{0, 0}));
        }
    }

    int32_t nearestfreecell(coord c) const {
        const rect& b = shape_.bounds;
        const int64_t col = (int64_t{c.x} + shape_.sx / 2 - b.left) / std::max(shape_.sx, 1);
        const int64_t row = (int64_t{c.y} + shape_.sy / 2 - b.top) / std::max(shape_.sy, 1);
        const int64_t cells = grid_.cells();
        int64_t cell = std::clamp<int64_t>(row * grid_.columns + col, 0, cells - 1);
        while (grid_.nodes[static_cast<size_t>(cell)]) cell = (cell + 1) % cells;
        return static_cast<int32_t>(cell);
    }

    int32_t cost(bnode* node, int32_t cell) const {
        return LayoutCost_vn(node, grid_.column(cell), grid_.row(cell), grid_, label_);
    }

    int32_t cachedcost(int32_t cell) {
        int32_t& cached = grid_.costs[static_cast<size_t>(cell)];
        bnode* node = grid_.nodes[static_cast<size_t>(cell)];
        if (cached == 0 && node) cached = cost(node, cell);
        return cached;
    }

    void forgetneighbours(const bnode* node) {
        if (!node) return;
        for (const bndlist* list : {&node->preds, &node->succs})
            for (int32_t i = 0; i < list->count; ++i) {
                const int32_t cell = celloflabelled(list->items[i], label_);
                if (cell >= 0) grid_.costs[static_cast<size_t>(cell)] = 0;
            }
    }

    int32_t randomoffset() { return randint_ut(6) - 2; }

    // The costs of A (in `from`) standing in `to` and of the node in `to` standing in
    // `from`, each measured with the other already moved: measured against the partner's
    // old place, swapping two linked nodes looks like shortening their link to nothing, in
    // both directions, and the search would swap them back and forth for ever.
    void swapcosts(int32_t from, int32_t to, int32_t* anew, int32_t* bnew) {
        bnode* a = grid_.nodes[static_cast<size_t>(from)];
        bnode* b = grid_.nodes[static_cast<size_t>(to)];
        // A drawn onto its own cell changes nothing: it costs what it costs, twice.
        if (b == a) {
            *anew = *bnew = cost(a, from);
            return;
        }
        a->index67 = to;
        if (b) b->index67 = from;
        *anew = cost(a, to);
        *bnew = b ? cost(b, from) : 0;
        if (b) b->index67 = to;
        a->index67 = from;
    }

    // One step: true when it improved the total cost.
    bool step() {
        int32_t from;
        do from = randint_ut(grid_.cells());
        while (!grid_.nodes[static_cast<size_t>(from)]);
        const int32_t acost = cachedcost(from);
        for (int32_t tries = 0; tries < 5; ++tries) {
            const int32_t col = std::clamp(grid_.column(from) + randomoffset(), 0, grid_.columns - 1);
            const int32_t row = std::clamp(grid_.row(from) + randomoffset(), 0, grid_.rows - 1);
            const int32_t to = std::min(row * grid_.columns + col, grid_.cells() - 1);
            const int32_t bcost = cachedcost(to);
            int32_t anew = 0, bnew = 0;
            swapcosts(from, to, &anew, &bnew);
            const int64_t newtotal = int64_t{anew} + bnew, oldtotal = int64_t{acost} + bcost;
            if (newtotal > oldtotal) continue;
            swap(from, to, anew, bnew);
            return newtotal < oldtotal;
        }
        return false;
    }

    void swap(int32_t from, int32_t to, int32_t anew, int32_t bnew) {
        bnode* a = grid_.nodes[static_cast<size_t>(from)];
        bnode* b = grid_.nodes[static_cast<size_t>(to)];
        if (from == to) return;
        grid_.nodes[static_cast<size_t>(from)] = b;
        grid_.nodes[static_cast<size_t>(to)] = a;
        a->index67 = to;
        if (b) b->index67 = from;
        grid_.costs[static_cast<size_t>(to)] = anew;
        grid_.costs[static_cast<size_t>(from)] = b ? bnew : 0;
        forgetneighbours(a);
        forgetneighbours(b);
    }

    void search(int32_t stopfactor) {
        int64_t improving = 100, other = 100;
        for (;;) {
            if (step()) ++improving;
            else ++other;
            if (other > 1000) {
                improving /= 2;
                other /= 2;
            }
            if (stopfactor > 0 && (improving + other) / (improving + 1) > int64_t{stopfactor} + 3)
                break;
            if (CheckUserBreak_fc()) break;
        }
        if (abortstate_ut == USER_ABORT) abortstate_ut = 0;
    }

    // The centre of each column (or row) from the first: the spacing, or more where the
    // widest (tallest) nodes of two neighbouring columns (rows) need more room than that,
    // so that a node much larger than the average never lands on its neighbours.
    std::vector<int64_t> centres(int32_t count, int64_t first, int32_t spacing, const std::vector<int32_t>& largest) const {
        std::vector<int64_t> at(static_cast<size_t>(count), first);
        // The first row (column) is kept clear of the drawing's edge as well.
        if (!at.empty()) at[0] = std::max<int64_t>(first, (int64_t{largest[0]} + 1) / 2 + CELL_MARGIN);
        for (size_t k = 1; k < at.size(); ++k) {
            const int64_t room = (int64_t{largest[k - 1]} + largest[k] + 1) / 2 + CELL_MARGIN;
            at[k] = at[k - 1] + std::max<int64_t>(spacing, room);
        }
        return at;
    }

    void place(bool keepplaced) {
        std::vector<int32_t> widest(static_cast<size_t>(grid_.columns), 0), tallest(static_cast<size_t>(grid_.rows), 0);
        for (int32_t cell = 0; cell < grid_.cells(); ++cell) {
            bnode* node = grid_.nodes[static_cast<size_t>(cell)];
            const vnode* vnd = node ? VNodeInView_vn(node, view_) : nullptr;
            if (!vnd) continue;
            int32_t& w = widest[static_cast<size_t>(grid_.column(cell))];
            int32_t& h = tallest[static_cast<size_t>(grid_.row(cell))];
            w = std::max(w, vnd->size.x);
            h = std::max(h, vnd->size.y);
        }
        const std::vector<int64_t> xs = centres(grid_.columns, shape_.bounds.left, shape_.sx, widest);
        const std::vector<int64_t> ys = centres(grid_.rows, shape_.bounds.top, shape_.sy, tallest);
        // Rows and columns widened for large nodes reach beyond the grid's rectangle: the
        // drawing grows first, or the nodes would be pushed back inside it onto others.
        view_->EnlargeDrawingSize(held(xs.back() + std::max<int64_t>(shape_.cw, widest.back())),
                                  held(ys.back() + std::max<int64_t>(shape_.ch, tallest.back())));
        for (int32_t cell = grid_.cells() - 1; cell >= 0; --cell) {
            bnode* node = grid_.nodes[static_cast<size_t>(cell)];
            vnode* vnd = node ? VNodeInView_vn(node, view_) : nullptr;
            if (!vnd) continue;
            if (!keepplaced || unplaced(vnd)) {
                const int32_t x = held(xs[static_cast<size_t>(grid_.column(cell))]);
                const int32_t y = held(ys[static_cast<size_t>(grid_.row(cell))]);
                vnd->center = view_->SnapToGrid(coord{x, y});
            }
            vnd->ComputeBounds();
        }

        for (int32_t cell = 0; cell < grid_.cells(); ++cell) {
            bnode* node = grid_.nodes[static_cast<size_t>(cell)];
            vnode* vnd = node ? VNodeInView_vn(node, view_) : nullptr;
            if (vnd) vnd->StraightenLinks();
        }
    }

    const vnodelist* list_;
    vnet* view_;
    GridShape shape_;
    layoutgrid_vn grid_;
    bndlist set_;
    int64_t label_ = 0;
};

}  // namespace

void GridLayout_vn(const vnodelist* list, bool keepplaced, int32_t stopfactor) {
    if (!list || list->count == 0 || abortstate_ut == USER_ABORT) return;
    // Nodes none of which has a place (a net read without positions) have no positions to
    // keep: there is nothing to ask.
    const bool anyplaced = std::any_of(list->items, list->items + list->count,
                                       [](const vnode* vnd) { return !unplaced(vnd); });
    const bool fresh = !anyplaced || AskYesNo_fc(false, "Ignore existing node positions and start fresh?");
    // A client may have deleted nodes while the question waited.
    if (abortstate_ut == USER_ABORT || list->count == 0) return;
    GridLayout layout(list, shapegrid(list, fresh));
    layout.Run(keepplaced, stopfactor);
}

// ---- New node position ----

namespace {

constexpr int32_t ROW_SLOT = 80;
constexpr int32_t ROW_HEIGHT = 20;
constexpr int32_t ROW_SHIFT = 60;

coord inrow(const vnet* view, int32_t cx, int32_t cy, int32_t index, int32_t count) {
    count = std::max(count, 1);
    const int64_t halfwidth = int64_t{ROW_SLOT} * count / 2;
    const rect& drawing = view->drawingbnds;
    const int64_t left = std::max<int64_t>(cx - halfwidth, drawing.left);
    const int64_t right = std::min<int64_t>(cx - halfwidth + int64_t{ROW_SLOT} * count, drawing.right);
    const int64_t top = std::max<int64_t>(cy - ROW_HEIGHT / 2, drawing.top);
    const int64_t bottom = std::min<int64_t>(cy - ROW_HEIGHT / 2 + ROW_HEIGHT, drawing.bottom);
    const int64_t width = std::max<int64_t>(right - left, 0);
    const int64_t x = left + width * (2 * int64_t{index} + 1) / (2 * int64_t{count});
    return view->SnapToGrid(coord{held(x), held((top + bottom) / 2)});
}

// The middle of what the view's window shows; (0, 0) for a view without a window.
coord windowmiddle(const vnet* view) {
    rect shown{0, 0, 0, 0};
    if (!TheViewScreen_vn().ShownArea(view, &shown)) return coord{0, 0};
    return coord{held((int64_t{shown.left} + shown.right) / 2), held((int64_t{shown.top} + shown.bottom) / 2)};
}

}  // namespace

coord NewNodePosition_vn(vnet* view, int32_t mode, int32_t x, int32_t y, int32_t index,
                         int32_t count) {
    switch (mode) {
    case 0: return coord{-1, -1};
    case 1: return coord{x, y};
    case 2: ASSERT_FAILED_SY("0"); return inrow(view, x, y, index, count);
    case 3: return windowmiddle(view);
    case 4: return inrow(view, x, y, index, count);
    case 5: return inrow(view, x, held(int64_t{y} - ROW_SHIFT), index, count);
    case 6: return inrow(view, x, held(int64_t{y} + ROW_SHIFT), index, count);
    default: ASSERT_FAILED_SY("0"); return coord{x, y};
    }
}
