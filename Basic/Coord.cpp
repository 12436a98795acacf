// Plane geometry of points and rectangles. Results are those of 32-bit integer arithmetic
// with truncating division; intermediate sums and products are taken wide and results held
// to the 32-bit range, so that coordinates from outside never overflow.

#include "Basic/Coord.h"

#include <algorithm>
#include <cstdlib>

#include "Basic/Error.h"

namespace {

// The argument must already be a 64-bit result: a sum that wrapped in 32 bits before the call
// could not be put right here.
int32_t held(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// INT32_MIN has no positive counterpart in 32 bits, so magnitudes stay 64-bit until held.
int64_t wideabs(int64_t v) { return v < 0 ? -v : v; }

// v * num / den rounded to nearest, halves away from zero.
int32_t scaleround(int32_t v, int32_t num, int32_t den) {
    int64_t product = static_cast<int64_t>(v) * num;
    // Half the divisor is added away from zero, and the truncating division then rounds: 7 * 1 / 2
    // becomes 8 / 2 = 4, and -7 * 1 / 2 becomes -8 / 2 = -4. The divisor's magnitude is used so
    // that a negative den rounds the same way; den must not be 0.
    const int64_t half = wideabs(den) / 2;
    if (product > 0)
        product += half;
    else if (product < 0)
        product -= half;
    return held(product / den);
}

// The amount by which v lies outside low..high (both included), 0 inside.
int64_t outsideby(int64_t v, int64_t low, int64_t high) {
    if (v < low) return low - v;
    if (v > high) return v - high;
    return 0;
}

// Shifts low..high into boundlow..boundhigh keeping its size: first back from beyond the
// high side, then up to the low side. Returns the last shift made, 0 when none.
int32_t shiftinto(int32_t& low, int32_t& high, int32_t boundlow, int32_t boundhigh) {
    int64_t shift = 0;
    if (high > boundhigh) {
        shift = static_cast<int64_t>(boundhigh) - high;
        low = held(low + shift);
        high = boundhigh;
    }
    // Tested after the high side so that the low side wins when the range is wider than the bound.
    // 5..25 into 0..10 first moves by -15 to -10..10, then by 10 to 0..20; the result is 10, not
    // the net move of -5.
    if (low < boundlow) {
        shift = static_cast<int64_t>(boundlow) - low;
        low = boundlow;
        high = held(high + shift);
    }
    return held(shift);
}

}  // namespace

// ---- Points ----

void scalecoord(coord* out, int32_t x, int32_t y, int32_t xnum, int32_t ynum, int32_t xden,
                int32_t yden) {
    // A zero divisor on either axis leaves both components unscaled, not just the one it belongs
    // to.
    if (xden == 0 || yden == 0) {
        ASSERT_SY(xden != 0 && yden != 0);
        *out = coord{x, y};
        return;
    }
    *out = coord{scaleround(x, xnum, xden), scaleround(y, ynum, yden)};
}

// The minimum is tested first: with min 10 and max 5, x = 7 gives 10, while x = 12 passes that
// test and gives 5.
void clampcoord(coord* out, int32_t x, int32_t y, int32_t minx, int32_t miny, int32_t maxx,
                int32_t maxy) {
    // Not std::clamp: the minimum wins when the range is upside down.
    *out = coord{x < minx ? minx : x > maxx ? maxx : x, y < miny ? miny : y > maxy ? maxy : y};
}

void clampcoordrect(coord* out, int32_t x, int32_t y, const rect& bounds) {
    clampcoord(out, x, y, bounds.left, bounds.top, bounds.right, bounds.bottom);
}

// The point can be both source and target because its components are passed by value before it is
// written.
void clampinrect(coord* point, const rect& bounds) {
    clampcoordrect(point, point->x, point->y, bounds);
}

void moveinrect(coord* move, coord* point, int32_t dx, int32_t dy, const rect& bounds) {
    // Kept because the clamp overwrites the point, and the move reported is the difference from
    // here: x = 95 moved by 10 with right = 100 ends at 100 and reports 5. A point that starts out
    // of bounds reports a move even for dx = 0.
    const coord old = *point;
    clampcoordrect(point, held(static_cast<int64_t>(old.x) + dx),
                   held(static_cast<int64_t>(old.y) + dy), bounds);
    *move = coord{held(static_cast<int64_t>(point->x) - old.x),
                  held(static_cast<int64_t>(point->y) - old.y)};
}

int32_t coorddist(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return held(std::max(wideabs(static_cast<int64_t>(x2) - x1),
                         wideabs(static_cast<int64_t>(y2) - y1)));
}

int32_t manhattandist(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return held(wideabs(static_cast<int64_t>(x2) - x1) + wideabs(static_cast<int64_t>(y2) - y1));
}

int32_t rectdist(int32_t x, int32_t y, const rect& bounds) {
    return held(std::max(outsideby(x, bounds.left, bounds.right),
                         outsideby(y, bounds.top, bounds.bottom)));
}

int32_t linedist(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int64_t dx = static_cast<int64_t>(x2) - x1;
    const int64_t dy = static_cast<int64_t>(y2) - y1;
    // Two equal points give no direction; past this test the divisor chosen below is never 0.
    if (dx == 0 && dy == 0) {
        ASSERT_SY(dx != 0 || dy != 0);
        return 0;
    }
    // The quotient is at most the distance along the steep axis, but the product before it
    // can pass 64 bits for coordinates far outside the plane.
    if (wideabs(dy) < wideabs(dx)) {
        // Follows the line from its first point to the column of x. For (0, 0)-(10, 5) and the
        // point (4, 6), along is 4 * 5 / 10 = 2 and the distance 4.
        const int64_t along = static_cast<int64_t>(static_cast<__int128>(x - int64_t{x1}) * dy / dx);
        return held(wideabs(y - (y1 + along)));
    }
    const int64_t along = static_cast<int64_t>(static_cast<__int128>(y - int64_t{y1}) * dx / dy);
    return held(wideabs(x - (x1 + along)));
}

int32_t segmentdist(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t minx = std::min(x1, x2), maxx = std::max(x1, x2);
    const int32_t miny = std::min(y1, y2), maxy = std::max(y1, y2);
    int64_t dist = outsideby(x, minx, maxx) + outsideby(y, miny, maxy);
    // A segment of one point has no line to measure, and the sum above is already its whole
    // distance. Otherwise, for (0, 0)-(10, 5) and the point (14, 6), the box adds 4 + 1 and the
    // clamped point (10, 5) adds 0, giving 5.
    if (x1 != x2 || y1 != y2)
        dist += linedist(std::clamp(x, minx, maxx), std::clamp(y, miny, maxy), x1, y1, x2, y2);
    return held(dist);
}

bool nearsegment(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int32_t tolerance) {
    // The box tests turn away distant points before any division; the bounds are widened in 64
    // bits so that adding the tolerance cannot wrap.
    if (outsideby(x, int64_t{std::min(x1, x2)} - tolerance, int64_t{std::max(x1, x2)} + tolerance))
        return false;
    if (outsideby(y, int64_t{std::min(y1, y2)} - tolerance, int64_t{std::max(y1, y2)} + tolerance))
        return false;
    if (x1 == x2 && y1 == y2) return tolerance >= manhattandist(x, y, x1, y1);
    return tolerance >= segmentdist(x, y, x1, y1, x2, y2);
}

void scalevector(coord* out, int32_t dx, int32_t dy, int32_t length) {
    const coord vec{dx, dy};
    if (vec.x == 0 && vec.y == 0) {
        ASSERT_SY(vec.x!=0 || vec.y!=0);
        *out = coord{length, 0};
        return;
    }
    const int64_t ax = wideabs(vec.x), ay = wideabs(vec.y);
    // The estimate is the longer side alone when the shorter is under a quarter of it, else longer
    // + shorter/2 - longer/8. (30, 40) gives 40 + 15 - 5 = 50, so length 10 yields (6, 8).
    const int64_t longer = std::max(ax, ay), shorter = std::min(ax, ay);
    // Never 0 for a vector that is not zero.
    const int64_t estimate =
        shorter < (longer >> 2) ? longer : longer + (shorter >> 1) - (longer >> 3);
    *out = coord{held(vec.x * int64_t{length} / estimate), held(vec.y * int64_t{length} / estimate)};
}

// ---- Rectangles ----

void rect::fromcenter(int32_t cx, int32_t cy, int32_t width, int32_t height) {
    // The half is truncated, so width 5 around 10 gives 8..13, with columns 8 to 12 inside, and
    // width 4 gives 8..12.
    left = held(cx - int64_t{width / 2});
    top = held(cy - int64_t{height / 2});
    right = held(int64_t{left} + width);
    bottom = held(int64_t{top} + height);
}

void rect::fromcorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Sorting comes first so that the extra 1 goes to the larger coordinate whatever the order of
    // the corners; two equal corners give a rectangle of one point.
    fromsorted(x1, y1, x2, y2);
    right = held(int64_t{right} + 1);
    bottom = held(int64_t{bottom} + 1);
}

void rect::fromsorted(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    left = std::min(x1, x2);
    top = std::min(y1, y2);
    right = std::max(x1, x2);
    bottom = std::max(y1, y2);
}

void rect::outside(coord* offset, int32_t x, int32_t y) const {
    auto offaxis = [](int64_t v, int64_t low, int64_t high) -> int32_t {
        if (v < low) return held(v - low);
        // high itself is outside, so with 0..10 a value of 10 gives 10 - 9 = 1, never 0.
        if (v >= high) return held(v - (high - 1));
        return 0;
    };
    *offset = coord{offaxis(x, left, right), offaxis(y, top, bottom)};
}

bool rect::within(const rect& other) const {
    return left >= other.left && top >= other.top && right <= other.right &&
           bottom <= other.bottom;
}

bool rect::intersects(const rect& other) const {
    return left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
}

void rect::clip(const rect& other) {
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    // Being empty on one axis collapses both, so the result has no leftover width or height; left
    // and top keep the larger of the two starts.
    if (right <= left || bottom <= top) {
        right = left;
        bottom = top;
    }
}

void rect::clipinto(rect* out, const rect& other) const {
    *out = *this;
    // out may be this rectangle, but not other, which the copy above would overwrite before it is
    // read.
    out->clip(other);
}

void rect::inflate(int32_t dx, int32_t dy) {
    auto onplane = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, 0, MAX_DRAWING_COORD));
    };
    left = onplane(int64_t{left} - dx);
    right = onplane(int64_t{right} + dx);
    top = onplane(int64_t{top} - dy);
    bottom = onplane(int64_t{bottom} + dy);
    // Negative amounts shrink, and can make the sides cross: 10..14 with dx = -5 becomes 15..9,
    // and both sides settle on 12. The sum cannot overflow, as both sides are already on the
    // plane.
    if (right < left) left = right = (left + right) / 2;
    if (bottom < top) top = bottom = (top + bottom) / 2;
}

// The present sides always count, even those of an empty rectangle: growing from emptyrect keeps
// (0, 0) in the result.
void rect::extend(int32_t x, int32_t y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
}

void rect::unite(const rect& other) {
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

void rect::clampmove(coord* move, int32_t dx, int32_t dy, const rect& bound) const {
    // Only the side leading the move is tested. With left = 3 and bound.left = 0, dx = -8 is cut
    // to -3. A rectangle already past that side gets a move back to the bound, even against the
    // sign of d.
    auto limit = [](int32_t d, int32_t low, int32_t high, int32_t boundlow, int32_t boundhigh) {
        if (d < 0) return held(std::max<int64_t>(d, int64_t{boundlow} - low));
        return held(std::min<int64_t>(d, int64_t{boundhigh} - high));
    };
    *move = coord{limit(dx, left, right, bound.left, bound.right),
                  limit(dy, top, bottom, bound.top, bound.bottom)};
}

void rect::moveinside(coord* shift, const rect& bound) {
    const int32_t sx = shiftinto(left, right, bound.left, bound.right);
    const int32_t sy = shiftinto(top, bottom, bound.top, bound.bottom);
    *shift = coord{sx, sy};
}

void rect::fitinside(const rect& bound) {
    coord shift;
    moveinside(&shift, bound);
    // After the shift left and top are not below bound's, so only the far sides can still stick
    // out: 5..25 in 0..10 is moved to 0..20 and cut to 0..10.
    right = std::min(right, bound.right);
    bottom = std::min(bottom, bound.bottom);
}
