// Pictures: drawing recorded to be played back later, on the clipboard or into another
// context. A picture's frame is in hundredths of a millimetre, scaled from the drawing's
// rectangle by the screen's millimetres per pixel.
#pragma once

#include "Basic/Coord.h"

#include <cstdint>

struct dcoord_fc {
    double x, y;
};

// (x * factors.x, y * factors.y).
dcoord_fc ScalePoint_fc(dcoord_fc factors, double x, double y);
// The frame of a picture of `area` (NULL: the default frame 0, 0, 600000, 600000), each
// corner scaled by (12/17, 36/55) and rounded half up; false (an internal error) when a
// coordinate would leave the int range.
bool PictureFrame_fc(const rect* area, rect* frame);
