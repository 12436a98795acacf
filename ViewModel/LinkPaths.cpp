// Routing, refitting and labelling link paths. Angles and lengths are reals; each result
// becomes a drawing integer through truncint_vn and every routed joint is held inside the
// view's drawing, so no route can leave the 0..16383 plane.

#include "ViewModel/LinkPaths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Face/TextMeasure.h"
#include "ViewModel/GridAndHits.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewUndo.h"
#include "ViewModel/ViewRecords.h"

namespace {

int32_t held(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

coord indrawing(const vnet* view, int64_t x, int64_t y) {
    coord point;
    clampcoordrect(&point, held(x), held(y), view->drawingbnds);
    return point;
}

bool sameplace(coord a, coord b) { return a.x == b.x && a.y == b.y; }

// Some joint of the path lies outside the view's drawing.
bool leavesdrawing(const vnlink* link, const vnet* view) {
    for (int32_t j = 0; j <= link->numsegs; ++j) {
        const coord inside = indrawing(view, link->path[j].x, link->path[j].y);
        if (!sameplace(inside, link->path[j])) return true;
    }
    return false;
}

// The parent's visual node when parent `index` is a real node drawn in the view.
vnode* realparent(const vnode* vnd, int32_t index) {
    return vnd->IsDisconn(index) ? nullptr : vnd->Pred(index);
}

// A node without a link array gets one with an empty entry per parent.
bool ensurelinkarray(vnode* vnd) {
    if (vnd->links) return true;
    const int32_t n = vnd->NumPreds();
    if (n <= 0) return false;
    NewVNodeLinkArray_vn(vnd, n);
    return vnd->links != nullptr;
}

}  // namespace

// ---- Outline points and ends ----

coord vnode::OutlinePoint(int32_t x, int32_t y) const {
    const int64_t dx = int64_t{x} - center.x, dy = int64_t{y} - center.y;
    if (dx == 0 && dy == 0) return center;
    if (DispForm() == SHAPE_NODEDISP) {
        const double theta = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
        return coord{held(center.x + int64_t{truncint_vn(std::cos(theta) * size.x / 2.0)}),
                     held(center.y + int64_t{truncint_vn(std::sin(theta) * size.y / 2.0)})};
    }
    const int64_t halfwidth = size.x / 2, halfheight = size.y / 2;
    const int64_t fx = dy != 0 ? dx * halfheight / std::abs(dy) : 0;
    const bool throughside = dy == 0 || std::abs(fx) > halfwidth;
    if (throughside)
        return coord{dx <= 0 ? bounds.left : bounds.right,
                     held(center.y + (dx != 0 ? dy * halfwidth / std::abs(dx) : 0))};
    return coord{held(center.x + fx), dy <= 0 ? bounds.top : bounds.bottom};
}

void FitVLinkEnds_vn(vnlink* link, const vnode* vnd, int32_t index, bool parentend,
                     bool childend) {
    if (!link || !link->path || link->numsegs < 1) return;
    const vnode* parent = realparent(vnd, index);
    const int32_t last = link->numsegs;
    const bool straight = last == 1;
    if (childend) {
        const coord toward = straight && parentend && parent ? parent->center : link->path[last - 1];
        link->path[last] = vnd->OutlinePoint(toward.x, toward.y);
    }
    if (parentend && parent) {
        const coord toward = straight && childend ? vnd->center : link->path[1];
        link->path[0] = parent->OutlinePoint(toward.x, toward.y);
    }
}

// ---- Labels ----

namespace {

// The label's rectangle by the segment from (x0, y0) to (x1, y1): the sides the rule
// fixes, the others from the text's size.
rect labelbox(coord from, coord to, int32_t tw, int32_t th) {
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    const bool up = to.y < from.y;
    int64_t left = from.x, top = from.y;
    if (std::abs(dx) < std::abs(dy)) {
        top = up ? from.y - int64_t{th} : from.y;
        left = dx <= 0 ? from.x + 2 : from.x + th * dx / std::abs(dy) + 2;
    } else if (up) {
        top = from.y + 2;
        left = dx <= 0 ? from.x - int64_t{tw} : from.x;
    } else if (dx <= 0) {
        top = from.y + 2;
    } else {
        top = from.y - 2 - int64_t{th};
    }
    return rect{held(left), held(top), held(left + tw), held(top + th)};
}

// How much of the rectangle the view's drawn nodes cover, the link's own node among them.
int64_t nodecover(const vnet* view, const rect& box) {
    int64_t covered = 0;
    for (int32_t i = 0; i < view->nodes.count; ++i) {
        const vnode* other = view->nodes.items[i];
        if (other->hidden || other->center.x < 0) continue;
        rect common;
        box.clipinto(&common, other->bounds);
        covered += int64_t{common.right - common.left} * (common.bottom - common.top);
    }
    return covered;
}

// Whether the segment from `a` to `b` passes through the inside of the rectangle.
bool crosses(const rect& box, coord a, coord b) {
    const int64_t steps = std::max(std::abs(int64_t{b.x} - a.x), std::abs(int64_t{b.y} - a.y));
    for (int64_t k = 0; k <= steps; ++k) {
        const int64_t x = a.x + (steps ? (int64_t{b.x} - a.x) * k / steps : 0);
        const int64_t y = a.y + (steps ? (int64_t{b.y} - a.y) * k / steps : 0);
        if (x > box.left && x < box.right && y > box.top && y < box.bottom) return true;
    }
    return false;
}

// A stub's label stands in open space, where its neighbours' own names are: when the
// rule's place is covered by a node or by the stub's own line, the label goes to the
// other side of the stub's end or above it, whichever is least covered (the rule's place
// on a tie).
rect stublabelbox(const vnet* view, coord end, coord outline, const rect& ruled) {
    const int32_t tw = ruled.right - ruled.left, th = ruled.bottom - ruled.top;
    const int64_t x = end.x, y = end.y;
    const rect places[] = {
        ruled,
        rect{held(x - 2 - tw), ruled.top, held(x - 2), ruled.bottom},  // the other side
        rect{held(x - tw / 2), held(y - 2 - th), held(x - tw / 2 + tw), held(y - 2)},  // above
        rect{held(x + 2), held(y - 2 - th), held(x + 2 + tw), held(y - 2)},
        rect{held(x - 2 - tw), held(y - 2 - th), held(x - 2), held(y - 2)},
    };
    rect best = ruled;
    int64_t leastcovered = INT64_MAX;
    for (rect place : places) {
        coord shift;
        place.moveinside(&shift, view->drawingbnds);
        // A label the line runs through counts as covered whole.
        const int64_t own = int64_t{place.right - place.left} * (place.bottom - place.top);
        const int64_t covered = nodecover(view, place) + (crosses(place, end, outline) ? own : 0);
        if (covered < leastcovered) best = place, leastcovered = covered;
        if (covered == 0) break;
    }
    return best;
}

}  // namespace

void PlaceVLinkLabel_vn(vnode* vnd, int32_t index) {
    vnlink* link = vnd ? vnd->Link(index) : nullptr;
    if (!link) {
        ASSERT_FAILED_SY("this && links && link");
        return;
    }
    const char* name = vnd->LinkName(index);
    if (!name) {
        freemem_ut(link->labelposn);
        link->labelposn = nullptr;
        return;
    }
    labelposn* label = link->labelposn;
    if (!label) return;
    coord size{0, 0};
    TextSize_fc(&size, name, vnd->net->linkfont);
    label->seg = std::clamp(label->seg, 0, link->numsegs - 1);
    const coord from = link->path[label->seg];
    label->box = labelbox(from, link->path[label->seg + 1], size.x, size.y);
    coord shift;
    label->box.moveinside(&shift, vnd->net->drawingbnds);
    if (vnd->IsDisconn(index)) label->box = stublabelbox(vnd->net, from, link->path[label->seg + 1], label->box);
}

// ---- Refitting ----

void vnode::RefitLink(int32_t i, bool parentend, bool childend) {
    vnlink* link = Link(i);
    if (!link) return;
    FitVLinkEnds_vn(link, this, i, parentend, childend);
    PlaceVLinkLabel_vn(this, i);
    VLinkBounds_vn(link);
}

void vnode::RefitStubLink(int32_t i) {
    vnlink* link = Link(i);
    if (!link) return;
    if (!link->routed()) return RouteStubLink(i, true);
    const int32_t last = link->numsegs;
    const coord v{link->path[last - 1].x - link->path[last].x,
                  link->path[last - 1].y - link->path[last].y};
    const coord end = OutlinePoint(held(int64_t{center.x} + v.x), held(int64_t{center.y} + v.y));
    link->path[last] = end;
    link->path[last - 1] = coord{held(int64_t{end.x} + v.x), held(int64_t{end.y} + v.y)};
    // A stub kept in its shape must not reach out of the drawing: it is routed afresh there.
    if (leavesdrawing(link, net)) return RouteStubLink(i, true);
    PlaceVLinkLabel_vn(this, i);
    VLinkBounds_vn(link);
}

void vnode::RefitLinks(bool renewwidths) {
    for (int32_t i = 0; i < numlinks; ++i) {
        vnlink* link = Link(i);
        if (!link) continue;
        if (renewwidths) link->linewidth = truncint_vn(LinkStrengthWidth_vn(this, i));
        if (IsDisconn(i)) RefitStubLink(i);
        else RefitLink(i, false, true);
    }
    for (int32_t k = 0; k < NumSuccs(); ++k) {
        vnode* child = Succ(k);
        if (!child) continue;
        int32_t buffer[8];
        int32_t count = 8;
        int32_t* indexes = child->PredIndexesOf(this, buffer, &count);
        for (int32_t j = 0; j < count; ++j) child->RefitLink(indexes[j], true, false);
        if (indexes != buffer) freemem_ut(indexes);
    }
}

void RefitVNodesLinks_vn(const vnodelist* list, bool renewwidths) {
    for (int32_t i = 0; list && i < list->count; ++i) list->items[i]->RefitLinks(renewwidths);
}

PlainLinks_vn::PlainLinks_vn(const vnodelist* nodes) {
    for (int32_t i = 0; nodes && i < nodes->count; ++i) note(nodes->items[i]);
}

PlainLinks_vn::PlainLinks_vn(vnode* vnd) {
    note(vnd);
    for (int32_t k = 0; k < vnd->NumSuccs(); ++k) {
        vnode* child = vnd->Succ(k);
        if (!child || child == vnd) continue;
        int32_t buffer[8];
        int32_t count = 8;
        int32_t* indexes = child->PredIndexesOf(vnd, buffer, &count);
        for (int32_t j = 0; j < count; ++j)
            if (child->LinkIsPlain(indexes[j])) links_.emplace_back(child, indexes[j]);
        if (indexes != buffer) freemem_ut(indexes);
    }
}

// The node's own plain links, those that enter it.
void PlainLinks_vn::note(vnode* vnd) {
    for (int32_t i = 0; i < vnd->numlinks; ++i)
        if (vnd->LinkIsPlain(i)) links_.emplace_back(vnd, i);
}

void PlainLinks_vn::Refit() const {
    for (const auto& [vnd, index] : links_) vnd->RefitLink(index, true, true);
}

// ---- Straightening and shifting ----

void vnode::StraightenLink(int32_t i) {
    vnlink* link = Link(i);
    if (!link) return;
    if (ASSERT_GIVES_UP_SY(link->numsegs >= 1)) return;
    // A stub has no parent to be straight towards: it is routed afresh from where its node
    // is now, which for a node just placed is far from where it was first routed.
    if (IsDisconn(i)) return RouteStubLink(i, true);
    // A loop has no straight form: it is routed afresh as a loop.
    if (Pred(i) == this) {
        links[i] = nullptr;
        FreeVLink_vn(link);
        return RouteLink(i);
    }
    link->numsegs = 1;
    if (link->labelposn) link->labelposn->seg = 0;
    FitVLinkEnds_vn(link, this, i, true, true);
    PlaceVLinkLabel_vn(this, i);
    VLinkBounds_vn(link);
}

void vnode::StraightenLinks() {
    for (int32_t i = 0; i < numlinks; ++i)
        if (Link(i)) StraightenLink(i);
}

void vnode::ShiftLink(int32_t i, int32_t dx, int32_t dy) {
    vnlink* link = Link(i);
    if (!link) {
        ASSERT_FAILED_SY("link");
        return;
    }
    auto shift = [dx, dy](coord* point) {
        point->x = held(int64_t{point->x} + dx);
        point->y = held(int64_t{point->y} + dy);
    };
    for (int32_t j = 0; j <= link->numsegs; ++j) shift(&link->path[j]);
    auto shiftrect = [&shift](rect* r) {
        coord a{r->left, r->top}, b{r->right, r->bottom};
        shift(&a);
        shift(&b);
        *r = rect{a.x, a.y, b.x, b.y};
    };
    shiftrect(&link->bounds);
    if (link->labelposn) shiftrect(&link->labelposn->box);
    // A stub moves with its node; one that the move takes out of the drawing (its node
    // moved near an edge) is routed afresh, inside it.
    if (IsDisconn(i) && leavesdrawing(link, net)) RouteStubLink(i, true);
}

// ---- First routes ----

namespace {

// A diamond above the node, leaving towards its upper left and coming back from its upper
// right; raised by the vertical grid step while its top would touch another of the node's
// own links, at most 5 times.
vnlink* routeloop(vnode* vnd) {
    const vnet* view = vnd->net;
    const coord c = vnd->center;
    int32_t d = view->SnapOffsetToGrid(coord{0, LOOP_UNIT_vn / 2}).y;
    const int32_t h = vnd->size.y;
    const int32_t e = h > d ? view->SnapOffsetToGrid(coord{0, (h - d) / 2}).y : 0;
    auto toppoint = [&] { return indrawing(view, c.x, int64_t{c.y} - e - 2 * int64_t{d}); };
    coord top = toppoint();
    for (int32_t rises = 0; rises < 5; ++rises) {
        linkhit_vn hit;
        if (!LinkOfVNodeAt_vn(top.x, top.y, vnd, view, &hit) || hit.distance > 3) break;
        d = truncint_vn(d + view->gridspace[1]);
        const coord higher = toppoint();
        if (higher.y >= top.y) break;
        top = higher;
    }
    vnlink* link = NewVLink_vn(4);
    link->path[1] = indrawing(view, int64_t{c.x} - d, int64_t{c.y} - d - e);
    link->path[2] = top;
    link->path[3] = indrawing(view, int64_t{c.x} + d, int64_t{c.y} - d - e);
    return link;
}

// Directions of a node's links seen from its centre, y upwards: the joint before each
// routed link's child end.
double direction(const vnode* vnd, const vnlink* link) {
    const coord p = link->path[link->numsegs - 1];
    return std::atan2(static_cast<double>(vnd->center.y) - p.y,
                      static_cast<double>(p.x) - vnd->center.x);
}

// Stub lengths: by the parent count, with the special cases of some winning directions.
double stublength(int32_t n, int32_t winner) {
    if (n == 2 && winner == 0) return 55;
    if (n == 3 && winner == 2) return 67;
    if (n == 4 && winner == 1) return 53;
    if (n == 4 && winner == 2) return 75;
    if (n == 4 && winner == 3) return 80;
    if (n == 5 && winner == 1) return 54;
    if (n == 1) return 45;
    if (n <= 6) return 70;
    return std::trunc(30 * std::sqrt(static_cast<double>(n)));
}

// The upward direction k pi / (n + 1) farthest from the other links (and near the stub's
// previous direction); -1 when none scores above 0.
int32_t stubwinner(const vnode* vnd, int32_t index, int32_t n) {
    std::vector<double> others;
    for (int32_t j = 0; j < vnd->numlinks; ++j) {
        const vnlink* link = vnd->Link(j);
        if (j != index && link && link->routed()) others.push_back(direction(vnd, link));
    }
    const vnlink* own = vnd->Link(index);
    const bool hasprevious = own && own->routed();
    const double previous = hasprevious ? direction(vnd, own) : 0;
    int32_t winner = -1;
    double best = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const double candidate = k * std::numbers::pi / (n + 1);
        double score = 7;
        for (double other : others) score = std::min(score, std::abs(candidate - other));
        if (others.empty()) score = 7;
        if (hasprevious) score += 0.5 * std::min(std::abs(candidate - previous), 0.7);
        if (score > best) {
            best = score;
            winner = k - 1;
        }
    }
    return winner;
}

// The stub's reach from the centre: lengthened until it clears the node's edge by 25 up or
// down, else 35 sideways. The length is held to the drawing's size before it becomes an
// integer: a stub straight up from a node of no width would otherwise divide by ~0.
coord stubreach(const vnode* vnd, double angle, double length) {
    auto reach = [angle](double l) {
        return coord{truncint_vn(l * std::cos(angle)), truncint_vn(-l * std::sin(angle))};
    };
    coord d = reach(length);
    const int64_t w = vnd->size.x, h = vnd->size.y;
    const int64_t adx = std::abs(int64_t{d.x}), ady = std::abs(int64_t{d.y});
    double grown = length;
    if (w * ady > h * adx) {
        if (ady - h / 2 < 25) grown = length + (25 - (ady - h / 2)) / std::abs(std::sin(angle));
    } else if (adx - w / 2 < 35) {
        grown = length + (35 - (adx - w / 2)) / std::abs(std::cos(angle));
    }
    if (grown != length) d = reach(std::trunc(std::min(grown, double{MAX_DRAWING_COORD})));
    return d;
}

}  // namespace

void vnode::RouteStubLink(int32_t i, bool freeold) {
    if (!ensurelinkarray(this) || i < 0 || i >= numlinks) return;
    const int32_t n = std::max(NumPreds(), 1);
    const int32_t winner = stubwinner(this, i, n);
    const double angle = winner >= 0 ? (winner + 1) * std::numbers::pi / (n + 1) : std::numbers::pi / 2;
    coord d = stubreach(this, angle, stublength(n, winner));
    // A node at an edge of the drawing turns its stub back inside where it has room there:
    // held to the edge it was a pixel long, its label under the node.
    const rect& drawing = net->drawingbnds;
    auto outside = [](int64_t at, int32_t low, int32_t high) { return at < low || at > high; };
    if (outside(int64_t{center.y} + d.y, drawing.top, drawing.bottom) &&
        !outside(int64_t{center.y} - d.y, drawing.top, drawing.bottom))
        d.y = -d.y;
    if (outside(int64_t{center.x} + d.x, drawing.left, drawing.right) &&
        !outside(int64_t{center.x} - d.x, drawing.left, drawing.right))
        d.x = -d.x;
    vnlink* old = links[i];
    vnlink* link = old ? DupVLink_vn(old) : NewVLink_vn(1);
    link->numsegs = 1;
    if (link->labelposn) link->labelposn->seg = 0;
    link->path[0] = indrawing(net, int64_t{center.x} + d.x, int64_t{center.y} + d.y);
    link->path[1] = OutlinePoint(link->path[0].x, link->path[0].y);
    links[i] = link;
    RenewVLink_vn(this, i);
    if (freeold) FreeVLink_vn(old);
}

void vnode::RouteLink(int32_t i) {
    if (!ensurelinkarray(this) || i < 0 || i >= numlinks || links[i]) return;
    if (IsDisconn(i)) return RouteStubLink(i, false);
    vnode* parent = Pred(i);
    // A parent not drawn in this view gives nothing to route to yet.
    if (!parent) return;
    vnlink* link = parent == this ? routeloop(this) : NewVLink_vn(1);
    FitVLinkEnds_vn(link, this, i, true, true);
    links[i] = link;
    RenewVLink_vn(this, i);
}

void vnode::RouteLinks() {
    if (!ensurelinkarray(this)) return;
    for (bool stubs : {false, true})
        for (int32_t i = 0; i < numlinks; ++i)
            if (!links[i] && IsDisconn(i) == stubs) RouteLink(i);
}

void RouteVNodesLinks_vn(const vnodelist* list) {
    for (int32_t i = 0; list && i < list->count; ++i) list->items[i]->RouteLinks();
}

bool vnode::LinkIsPlain(int32_t i) const {
    const vnode* parent = realparent(this, i);
    const vnlink* link = Link(i);
    if (!parent || !link || link->numsegs != 1) return false;
    return sameplace(link->path[0], parent->OutlinePoint(center.x, center.y)) &&
           sameplace(link->path[1], OutlinePoint(parent->center.x, parent->center.y));
}

// ---- Undoable replacement ----

namespace {

constexpr int32_t REPLACE_LINK_WEIGHT = 244;

}  // namespace

void ReplaceVLinkUndoable_vn(vnlink* newlink, vnode* vnd, int32_t index) {
    if (ASSERT_GIVES_UP_SY(vnd && vnd->Link(index) && newlink)) return;
    vnet* view = vnd->net;
    vnundorec* record = NewVNUndoRecord_vn(REPLACE_VLINK_VNUNDO, view, true);
    vnlink* old = vnd->links[index];
    if (!record || record->isstatic) {
        FreeVLink_vn(old);
    } else {
        record->vnd = vnd;
        record->index = index;
        record->link = old;
        record->weight = REPLACE_LINK_WEIGHT;
    }
    vnd->EraseLink(index);
    vnd->links[index] = newlink;
    PlaceVLinkLabel_vn(vnd, index);
    VLinkBounds_vn(newlink);
    vnd->DrawLink(index);
    RenewViewStamp_vn(view);
}

void UndoReplaceVLink_vn(vnundorec* record) {
    vnode* vnd = record->vnd;
    const int32_t index = record->index;
    if (ASSERT_GIVES_UP_SY(vnd && vnd->Link(index) && record->link)) return;
    vnd->EraseLink(index);
    std::swap(record->link, vnd->links[index]);
    vnd->DrawLink(index);
}
