// A net window's surface on the Qt backend as an image, and how two such images differ.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <string>

#include "ViewModel/ViewRecords.h"
#include "Platform/qt/QtSurface.h"
#include "Win_Face/FaceWindows.h"

inline QImage SurfaceOf(const vnet* view) {
    platform::qt::Surface* s = view && view->Window ? platform::qt::surfaceOf(view->Window->hwnd) : nullptr;
    return s ? s->image().copy() : QImage();
}

// "0 pixels" when the images are equal; else how many pixels differ, and where.
inline std::string PixelDifferences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0, left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            ++count;
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    if (count == 0) return "0 pixels";
    return std::to_string(count) + " pixels in " + std::to_string(left) + "," + std::to_string(top) + " - " +
           std::to_string(right) + "," + std::to_string(bottom);
}

// How many pixels of the area are dark: ink, as opposed to an empty or blank screen.
inline int DarkPixelsIn(const QImage& image, const QRect& area) {
    int dark = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(image.pixel(x, y)).lightness() < 80) ++dark;
    return dark;
}
