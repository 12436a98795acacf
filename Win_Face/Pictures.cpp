// The frame and scaling of pictures.
#include "Win_Face/Pictures.h"

#include "Basic/Error.h"

#include <climits>
#include <cmath>

namespace {

// Rounded half up, within the int range.
bool roundedInt(double d, int32_t* out) {
    double r = std::floor(d + 0.5);
    if (ASSERT_GIVES_UP_SY(r >= INT_MIN) || ASSERT_GIVES_UP_SY(r <= INT_MAX)) return false;
    *out = static_cast<int32_t>(r);
    return true;
}

} // namespace

dcoord_fc ScalePoint_fc(dcoord_fc factors, double x, double y) { return {x * factors.x, y * factors.y}; }

bool PictureFrame_fc(const rect* area, rect* frame) {
    if (!area) {
        *frame = rect{0, 0, 600000, 600000};
        return true;
    }
    // Millimetres per screen pixel, in hundredths.
    const dcoord_fc factors{12.0 / 17.0, 36.0 / 55.0};
    dcoord_fc a = ScalePoint_fc(factors, area->left, area->top);
    dcoord_fc b = ScalePoint_fc(factors, area->right, area->bottom);
    return roundedInt(a.x, &frame->left) && roundedInt(a.y, &frame->top) && roundedInt(b.x, &frame->right) &&
           roundedInt(b.y, &frame->bottom);
}
