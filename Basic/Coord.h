// Points and rectangles of the integer drawing plane (0..16383 on each axis). A rectangle's
// left and top lie inside it, its right and bottom are the first column and row outside;
// one whose right is not above its left (or bottom not below its top) is empty.
#pragma once

#include <cstdint>

struct coord {
    int32_t x;
    int32_t y;
};

struct rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    // Makers: each sets all four sides.
    void fromcenter(int32_t cx, int32_t cy, int32_t width, int32_t height);
    // The corners are inside: right and bottom are the larger coordinates plus 1.
    void fromcorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Right and bottom are the larger coordinates themselves.
    void fromsorted(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // How far the point lies outside on each axis: negative before left (top), positive at
    // or past right (bottom), counted from the last column (row) inside; 0 inside.
    void outside(coord* offset, int32_t x, int32_t y) const;
    // True when this rectangle lies wholly within the other.
    bool within(const rect& other) const;
    // True when the two overlap; touching along an edge is no overlap.
    bool intersects(const rect& other) const;

    // The intersection with the other, in place; an empty one becomes right = left and
    // bottom = top.
    void clip(const rect& other);
    void clipinto(rect* out, const rect& other) const;
    // Moves each side out by dx (dy), clamped to the drawing plane; sides that cross meet
    // in the middle.
    void inflate(int32_t dx, int32_t dy);
    // Grows to take in the point (right and bottom grow to x and y themselves).
    void extend(int32_t x, int32_t y);
    void unite(const rect& other);

    // Limits the move (dx, dy) so that the moved rectangle stays within bound.
    void clampmove(coord* move, int32_t dx, int32_t dy, const rect& bound) const;
    // Shifts the rectangle into bound keeping its size; one wider (taller) than bound ends
    // on bound's left (top). shift gets the last shift made on each axis.
    void moveinside(coord* shift, const rect& bound);
    // moveinside, then right and bottom cut to bound's.
    void fitinside(const rect& bound);
};

constexpr int32_t MAX_DRAWING_COORD = 16383;

// All four sides 0, and the whole drawing plane.
inline constexpr rect emptyrect{0, 0, 0, 0};
inline constexpr rect fullrect{0, 0, MAX_DRAWING_COORD, MAX_DRAWING_COORD};

// ---- Points ----
// Sums and products are taken wide and results held to the 32-bit range, so that no input
// overflows.

// (x * xnum / xden, y * ynum / yden), each rounded to nearest with halves away from zero.
void scalecoord(coord* out, int32_t x, int32_t y, int32_t xnum, int32_t ynum, int32_t xden,
                int32_t yden);
// Each component clamped into its range (a component below the minimum takes it first).
void clampcoord(coord* out, int32_t x, int32_t y, int32_t minx, int32_t miny, int32_t maxx,
                int32_t maxy);
// The point clamped into left..right and top..bottom, right and bottom included.
void clampcoordrect(coord* out, int32_t x, int32_t y, const rect& bounds);
void clampinrect(coord* point, const rect& bounds);
// Moves the point by (dx, dy) and clamps it into bounds; move gets the move actually made.
void moveinrect(coord* move, coord* point, int32_t dx, int32_t dy, const rect& bounds);

// max(|dx|, |dy|) and |dx| + |dy|.
int32_t coorddist(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t manhattandist(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The larger of the distances by which the point lies outside on each axis (right and
// bottom count as inside).
int32_t rectdist(int32_t x, int32_t y, const rect& bounds);
// Distance to the infinite line through the two points along one axis: vertically for a
// line flatter than 45 degrees, else horizontally.
int32_t linedist(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Distance to the segment: how far the point lies outside its bounding box on each axis,
// plus the line distance of the point clamped into that box.
int32_t segmentdist(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool nearsegment(int32_t x, int32_t y, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int32_t tolerance);
// (dx, dy) scaled to about `length` with a length estimate free of square roots; a zero
// vector gives (length, 0).
void scalevector(coord* out, int32_t dx, int32_t dy, int32_t length);
