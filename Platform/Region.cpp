// Scan conversion and the set operations of regions. Shapes are converted row by row at the
// pixel centres (y + 0.5), so a shape's pixels depend only on its numbers.
#include "Platform/Region.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {

// The first pixel whose centre lies at or right of a real edge.
int32_t pixelFrom(double edge) { return static_cast<int32_t>(std::ceil(edge - 0.5)); }

// Sorted spans with touching or overlapping ones joined; empty ones dropped.
std::vector<Span> normalised(std::vector<Span> spans) {
    // Empty spans must go before the merge: {5,5} ahead of {8,9} would otherwise stay as a span
    // without pixels, and two regions of the same pixels would no longer compare equal.
    std::erase_if(spans, [](const Span& s) { return s.right <= s.left; });
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    std::vector<Span> out;
    for (const Span& s : spans) {
        // Touching counts as overlapping: {1,4} and {4,6} become {1,6}. The max keeps the wider
        // end when a span lies within the one before, as {2,5} in {1,9}.
        if (!out.empty() && s.left <= out.back().right) out.back().right = std::max(out.back().right, s.right);
        else out.push_back(s);
    }
    return out;
}

bool inside(const std::vector<Span>& spans, int32_t x) {
    for (const Span& s : spans)
        if (x >= s.left && x < s.right) return true;
    return false;
}

// Null for a row above, below or between the bands. The pointer looks into `bands`, so it holds
// only while that vector is unchanged.
const std::vector<Span>* spansAt(const std::vector<Band>& bands, int32_t y) {
    for (const Band& b : bands)
        if (y >= b.top && y < b.bottom) return &b.spans;
    return nullptr;
}

} // namespace

// Rows must come from top to bottom and their spans normalised, since only the last band is
// compared and nothing is sorted here.
void Region::addBand(int32_t top, int32_t bottom, std::vector<Span> spans) {
    // A row without spans leaves a gap instead of an empty band; bounds() takes the first and last
    // span of a band unchecked.
    if (bottom <= top || spans.empty()) return;
    if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
        bands_.back().bottom = bottom;
        return;
    }
    bands_.push_back({top, bottom, std::move(spans)});
}

Region Region::rect(Rect r) {
    Region out;
    if (!r.empty()) out.addBand(r.top, r.bottom, {{r.left, r.right}});
    return out;
}

Region Region::roundRect(Rect r, Size corner) {
    int32_t cw = std::min(corner.width, r.width()), ch = std::min(corner.height, r.height());
    if (r.empty() || cw <= 0 || ch <= 0) return rect(r);
    // Halves are kept as reals so that an odd size has its true centre: 5 wide gives 2.5.
    const double a = cw / 2.0, b = ch / 2.0;
    Region out;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const double yc = y + 0.5;
        // How far the row's centre lies into the rounded part, measured from the corner ellipse's
        // centre line. Between the corners it stays 0, which gives dx = a and the full width. A 4
        // by 4 ellipse at 0 has dy 1.5 in row 0, so dx is about 1.32, the edges 0.68 and 3.32, and
        // the span 1..2.
        double dy = 0;
        if (yc < r.top + b) dy = r.top + b - yc;
        else if (yc > r.bottom - b) dy = yc - (r.bottom - b);
        const double t = 1 - (dy / b) * (dy / b);
        if (t < 0) continue;
        const double dx = a * std::sqrt(t);
        out.addBand(y, y + 1, normalised({{pixelFrom(r.left + a - dx), pixelFrom(r.right - a + dx)}}));
    }
    return out;
}

Region Region::ellipse(Rect r) { return roundRect(r, {r.width(), r.height()}); }

Region Region::polygon(std::span<const Point> corners) {
    Region out;
    if (corners.size() < 3) return out;
    int32_t top = corners[0].y, bottom = corners[0].y;
    for (const Point& p : corners) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    struct Crossing {
        double x;
        int dir;
    };
    for (int32_t y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        std::vector<Crossing> crossings;
        for (size_t i = 0; i < corners.size(); ++i) {
            const Point& p = corners[i];
            const Point& q = corners[(i + 1) % corners.size()];
            // A level edge crosses no row centre and would divide by zero below. Corners have
            // whole y and yc ends in a half, so a row never runs through a corner.
            if (p.y == q.y || yc < std::min(p.y, q.y) || yc >= std::max(p.y, q.y)) continue;
            crossings.push_back({p.x + (yc - p.y) * (q.x - p.x) / double(q.y - p.y), q.y > p.y ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        std::vector<Span> spans;
        int winding = 0;
        double start = 0;
        for (const Crossing& c : crossings) {
            // A span opens where the winding leaves 0 and closes where it returns. Crossings at 2
            // and 4 going down, then 6 and 8 going up, give the one span 2..7, the doubly wound
            // middle included.
            if (winding == 0) start = c.x;
            winding += c.dir;
            if (winding == 0) spans.push_back({pixelFrom(start), pixelFrom(c.x)});
        }
        out.addBand(y, y + 1, normalised(std::move(spans)));
    }
    return out;
}

// Cuts the plane at every band and span edge of both regions. Within one cell neither region
// changes, so its top left pixel answers for the whole cell. `keep` must be false for (false,
// false), since the unbounded outside cannot be held as bands.
template <class Keep>
Region Region::combined(const Region& other, Keep keep) const {
    std::set<int32_t> rows;
    for (const auto* bands : {&bands_, &other.bands_})
        for (const Band& b : *bands) rows.insert(b.top), rows.insert(b.bottom);
    static const std::vector<Span> none;
    Region out;
    for (auto it = rows.begin(); it != rows.end() && std::next(it) != rows.end(); ++it) {
        const std::vector<Span>* a = spansAt(bands_, *it);
        const std::vector<Span>* b = spansAt(other.bands_, *it);
        if (!a) a = &none;
        if (!b) b = &none;
        std::set<int32_t> columns;
        for (const auto* spans : {a, b})
            for (const Span& s : *spans) columns.insert(s.left), columns.insert(s.right);
        std::vector<Span> spans;
        for (auto c = columns.begin(); c != columns.end() && std::next(c) != columns.end(); ++c)
            if (keep(inside(*a, *c), inside(*b, *c))) spans.push_back({*c, *std::next(c)});
        // Cells kept side by side are joined here and equal rows by addBand, so the cuts leave no
        // trace: columns 0..3 united with 4..7 give one span 0..7.
        out.addBand(*it, *std::next(it), normalised(std::move(spans)));
    }
    return out;
}

Region Region::united(const Region& other) const {
    return combined(other, [](bool a, bool b) { return a || b; });
}
Region Region::intersected(const Region& other) const {
    return combined(other, [](bool a, bool b) { return a && b; });
}
Region Region::subtracted(const Region& other) const {
    return combined(other, [](bool a, bool b) { return a && !b; });
}

// A shift changes neither the order nor the gaps, so the bands need no rebuilding.
Region Region::moved(int32_t dx, int32_t dy) const {
    Region out = *this;
    for (Band& b : out.bands_) {
        b.top += dy, b.bottom += dy;
        for (Span& s : b.spans) s.left += dx, s.right += dx;
    }
    return out;
}

Rect Region::bounds() const {
    if (bands_.empty()) return {};
    // Top and bottom come from the outermost bands, but any band may reach furthest left or right,
    // hence the loop. Within a band the sorted spans make the first and last enough.
    Rect r{bands_.front().spans.front().left, bands_.front().top, bands_.front().spans.back().right,
           bands_.back().bottom};
    for (const Band& b : bands_) r.left = std::min(r.left, b.spans.front().left), r.right = std::max(r.right, b.spans.back().right);
    return r;
}

bool Region::contains(Point p) const {
    const std::vector<Span>* spans = spansAt(bands_, p.y);
    return spans && inside(*spans, p.x);
}

std::vector<Rect> Region::rects() const {
    std::vector<Rect> out;
    for (const Band& b : bands_)
        for (const Span& s : b.spans) out.push_back({s.left, b.top, s.right, b.bottom});
    return out;
}

} // namespace platform
