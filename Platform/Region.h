// Regions of device pixels, scan-converted here once so that every backend fills, inverts
// and clips exactly the same pixels. A region is a list of bands from top to bottom; each
// band covers the rows top..bottom-1 with sorted, disjoint spans left..right-1. Bands never
// overlap, none is empty, and two touching bands with the same spans are one band.
#pragma once

#include "Platform/Basics.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct Span {
    int32_t left = 0, right = 0; // right excluded
    friend bool operator==(const Span&, const Span&) = default;
};

struct Band {
    int32_t top = 0, bottom = 0; // bottom excluded
    std::vector<Span> spans;
    friend bool operator==(const Band&, const Band&) = default;
};

class Region {
  public:
    Region() = default;
    static Region rect(Rect r);
    // A rectangle with its corners rounded by quarter ellipses `corner` wide and high (at
    // most the rectangle's size); a pixel belongs when its centre lies inside.
    static Region roundRect(Rect r, Size corner);
    // The ellipse inscribed in the rectangle.
    static Region ellipse(Rect r);
    // The polygon filled by the winding rule: a pixel belongs when its centre lies inside.
    static Region polygon(std::span<const Point> corners);

    Region united(const Region& other) const;
    Region intersected(const Region& other) const;
    Region subtracted(const Region& other) const;
    Region moved(int32_t dx, int32_t dy) const;
    Rect bounds() const;
    bool contains(Point p) const;
    bool empty() const { return bands_.empty(); }
    const std::vector<Band>& bands() const { return bands_; }
    // One rectangle per span of every band, top to bottom and left to right.
    std::vector<Rect> rects() const;
    friend bool operator==(const Region&, const Region&) = default;

  private:
    // Appends the rows top..bottom-1 with these spans, joining an equal band above.
    void addBand(int32_t top, int32_t bottom, std::vector<Span> spans);
    template <class Keep>
    Region combined(const Region& other, Keep keep) const;

    std::vector<Band> bands_;
};

} // namespace platform
