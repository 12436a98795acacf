// The grid snap and the node and link hit tests of a view.

#include "ViewModel/GridAndHits.h"

#include <cmath>
#include <limits>

#include "ViewModel/ViewRecords.h"

// Turns real results into drawing integers, snaps points and offsets to a view's grid, and finds
// the node or link under a point. The snaps treat each axis by itself and return their input while
// the grid is off. The node test stops at the first box that holds the point; the link tests
// instead feed their candidates to one LinkSearch, which keeps the best so far, and ask it for the
// answer at the end.
int32_t truncint_vn(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it as for
    // a value beyond int32_t.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// ---- Grid snap ----

namespace {

// A usable grid step: a damaged spacing (not above 0, or NaN) leaves the axis unsnapped.
bool usablestep(double step) { return step > 0; }

// The nearest grid line at or around value: halves go up, as the grid has always snapped.
int32_t snapcomponent(int32_t value, double step) {
    if (!usablestep(step)) return value;
    // Taking away the negative half adds half a step: with a step of 10, 14 becomes 19 and snaps
    // to 10, 15 becomes 20 and stays there.
    const double shifted = static_cast<double>(value) - std::trunc(-0.5 * step);
    return truncint_vn(std::trunc(shifted / step) * step);
}

// A whole number of steps, halves away from zero.
int32_t snapoffset(int32_t offset, double step) {
    if (!usablestep(step)) return offset;
    const double half = std::trunc(0.5 * step);
    // The half takes the offset's sign, so opposite moves mirror each other: with a step of 10, 15
    // gives 20 and -15 gives -20.
    const double steps = offset >= 0 ? std::trunc((offset + half) / step)
                                     : std::trunc((offset - half) / step);
    return truncint_vn(steps * step);
}

}  // namespace

coord vnet::SnapToGrid(coord point) const {
    if (!usegrid) return point;
    return coord{snapcomponent(point.x, gridspace[0]), snapcomponent(point.y, gridspace[1])};
}

coord vnet::SnapOffsetToGrid(coord offset) const {
    if (!usegrid) return offset;
    return coord{snapoffset(offset.x, gridspace[0]), snapoffset(offset.y, gridspace[1])};
}

// ---- Node hit test ----

namespace {

bool holds(const rect& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

bool VNodeAt_vn(int32_t x, int32_t y, const vnodelist* list, vnode** found) {
    if (found) *found = nullptr;
    if (!list) return false;
    for (int32_t i = list->count - 1; i >= 0; --i) {
        vnode* vnd = list->items[i];
        if (vnd && holds(vnd->bounds, x, y)) {
            if (found) *found = vnd;
            return true;
        }
    }
    return false;
}

// ---- Link hit test ----

namespace {

// Best distances so far: a joint counts below 6, a segment below 5.
constexpr int32_t JOINT_REACH = 6;
constexpr int32_t SEGMENT_REACH = 5;

class LinkSearch {
  public:
    LinkSearch(int32_t x, int32_t y) : x_(x), y_(y) {}

    void Try(vnode* vnd, int32_t index) {
        const vnlink* link = vnd->Link(index);
        // A point outside the link's bounds is not measured at all, however near the path it lies.
        if (!link || !link->path || !holds(link->bounds, x_, y_)) return;
        for (int32_t j = 0; j < link->numsegs; ++j) trysegment(vnd, index, link, j);
    }

    void TryNode(vnode* vnd) {
        for (int32_t i = 0; i < vnd->numlinks; ++i) Try(vnd, i);
    }

    bool Found(linkhit_vn* hit) const {
        const bool found = joint_ < JOINT_REACH || segment_ < SEGMENT_REACH;
        if (hit) {
            *hit = found ? best_ : linkhit_vn{};
            hit->distance = joint_ < segment_ ? joint_ : segment_;
        }
        return found;
    }

  private:
    // A joint beats a segment however near: a segment taken at 2 gives way to a joint at 5 met
    // later, and once joint_ has left its starting 6 no segment is taken. The strict comparisons
    // keep the earlier find on a tie.
    void trysegment(vnode* vnd, int32_t index, const vnlink* link, int32_t j) {
        const coord a = link->path[j], b = link->path[j + 1];
        const int32_t along = segmentdist(x_, y_, a.x, a.y, b.x, b.y);
        // A segment exactly 5 away goes on, since its joints may still count at 5, though it can't
        // be taken itself.
        if (along > SEGMENT_REACH) return;
        const int32_t tostart = coorddist(x_, y_, a.x, a.y);
        const int32_t toend = coorddist(x_, y_, b.x, b.y);
        // Only the first segment tries its start; a later one starts at the joint that ended the
        // segment before.
        if (j == 0 && tostart < joint_) {
            take(vnd, index, -1, true);
            joint_ = tostart;
        } else if (toend < joint_) {
            take(vnd, index, j, true);
            joint_ = toend;
        } else if (joint_ == JOINT_REACH && along < segment_) {
            take(vnd, index, j, false);
            segment_ = along;
        }
    }

    void take(vnode* vnd, int32_t index, int32_t joint, bool onjoint) {
        best_.vnd = vnd;
        best_.index = index;
        best_.joint = joint;
        best_.onjoint = onjoint;
    }

    int32_t x_, y_;
    // Both distances start at their reach, so best_ holds a find only once one of them has fallen
    // below it.
    int32_t joint_ = JOINT_REACH;
    int32_t segment_ = SEGMENT_REACH;
    linkhit_vn best_;
};

}  // namespace

bool LinkAt_vn(int32_t x, int32_t y, const vlinklist* selected, const vnodelist* nodes,
               const vnet* view, linkhit_vn* hit) {
    LinkSearch search(x, y);
    if (!(view && view->hidelinks)) {
        if (selected)
            for (int32_t i = selected->count - 1; i >= 0; --i)
                if (selected->items[i].vnd) search.Try(selected->items[i].vnd, selected->items[i].parent);
        if (nodes)
            for (int32_t i = nodes->count - 1; i >= 0; --i)
                if (nodes->items[i]) search.TryNode(nodes->items[i]);
    }
    // Reached even when the links are hidden, so that the caller's hit is reset and keeps no
    // earlier find.
    return search.Found(hit);
}

bool LinkOfVNodeAt_vn(int32_t x, int32_t y, vnode* vnd, const vnet* view, linkhit_vn* hit) {
    LinkSearch search(x, y);
    if (vnd && !(view && view->hidelinks)) search.TryNode(vnd);
    return search.Found(hit);
}
