// Colour records, the standard colour set and the special markers. Components are bytes:
// a component x of 0..1 is stored as floor(x * 256) capped at 255, so 0.5 is 128 and 1 is
// 255. Permanent colours are shared by pointer and outlive every caller; only the stop
// destroys them.

#include "Face/Colors.h"

#include <cmath>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"

// Makes, copies and frees colour records and holds the shared ones. InitColors_fc(true) has to run
// before the shared colours are used: it fills their globals and sets the permanent bit, which
// makes FreeColor_fc pass a record over. InitColors_fc(false) takes them down through
// DestroyColor_fc, which clears that bit first. A colour made by NewColor_fc or CopyColor_fc is
// not permanent and is freed with FreeColor_fc.
brush* WhiteColor_fc = nullptr;
brush* PaleGrayColor_fc = nullptr;
brush* LightGrayColor_fc = nullptr;
brush* BlueGrayColor_fc = nullptr;
brush* GrayColor_fc = nullptr;
brush* BlackColor_fc = nullptr;
brush* RedColor_fc = nullptr;
brush* GreenColor_fc = nullptr;
brush* BlueColor_fc = nullptr;
brush* YellowColor_fc = nullptr;
brush* MagentaColor_fc = nullptr;
brush* CyanColor_fc = nullptr;
brush* DarkRedColor_fc = nullptr;
brush* DarkGreenColor_fc = nullptr;
brush* DarkBlueColor_fc = nullptr;
brush* DarkYellowColor_fc = nullptr;
brush* DarkMagentaColor_fc = nullptr;
brush* DarkCyanColor_fc = nullptr;
brush* IvoryColor_fc = nullptr;
brush* PaleGreenColor_fc = nullptr;
brush* PaleBlueColor_fc = nullptr;
brush* DarkGrayColor_fc = nullptr;

brush* EraseColor_fc = nullptr;
brush* Transparent_fc = nullptr;
brush* DefaultColor_fc = nullptr;

bool UseColor__fc = false;

namespace {

struct StandardColor {
    // The address of the global, not its value, so that start and stop can both set it through a
    // constant table.
    brush** color;
    double red, green, blue;
};

// Made in this order.
const StandardColor STANDARD_COLORS[] = {
    {&WhiteColor_fc, 1, 1, 1},          {&PaleGrayColor_fc, 0.88, 0.88, 0.88},
    {&LightGrayColor_fc, 0.75, 0.75, 0.75}, {&BlueGrayColor_fc, 0.625, 0.625, 0.64},
    {&GrayColor_fc, 0.5, 0.5, 0.5},     {&BlackColor_fc, 0, 0, 0},
    {&RedColor_fc, 1, 0, 0},            {&GreenColor_fc, 0, 1, 0},
    {&BlueColor_fc, 0, 0, 1},           {&YellowColor_fc, 1, 1, 0},
    {&MagentaColor_fc, 1, 0, 1},        {&CyanColor_fc, 0, 1, 1},
    {&DarkRedColor_fc, 0.5, 0, 0},      {&DarkGreenColor_fc, 0, 0.5, 0},
    {&DarkBlueColor_fc, 0, 0, 0.5},     {&DarkYellowColor_fc, 0.5, 0.5, 0},
    {&DarkMagentaColor_fc, 0.5, 0, 0.5}, {&DarkCyanColor_fc, 0, 0.5, 0.5},
    {&IvoryColor_fc, 1, 0.981, 0.94},   {&PaleGreenColor_fc, 0.75, 0.86, 0.75},
    {&PaleBlueColor_fc, 0.65, 0.79, 0.94}, {&DarkGrayColor_fc, 0.25, 0.25, 0.25},
};

brush** const SPECIAL_COLORS[] = {&EraseColor_fc, &Transparent_fc, &DefaultColor_fc};

bool started = false;

// A component already checked, or let through by the user: anything below 0 (a NaN
// included) stores 0.
uint8_t componentbyte(double x) {
    // Written as a negation because a NaN fails x > 0 as well; converting one to a byte would be
    // undefined.
    if (!(x > 0)) return 0;
    const double scaled = std::floor(x * 256);
    // 1.0 scales to 256, which does not fit a byte, hence the cap; 0.88 scales to 225.28 and
    // stores 225.
    return scaled >= 255 ? 255 : static_cast<uint8_t>(scaled);
}

brush* makecolor(uint8_t red, uint8_t green, uint8_t blue) {
    brush* color = static_cast<brush*>(newmem_ut(sizeof(brush)));
    *color = brush{BRUSH_TYPE, red, green, blue};
    return color;
}

brush* makepermanent(brush* color) {
    color->type |= PERMANENT_TYPE_BIT;
    return color;
}

}  // namespace

brush* NewColor_fc(double red, double green, double blue) {
    // The slack above 1 lets small rounding errors through, and componentbyte then stores them as
    // 255.
    if (ASSERT_GIVES_UP_SY(0.0 <= red && red <= 1.000005) ||
        ASSERT_GIVES_UP_SY(0.0 <= green && green <= 1.000005) ||
        ASSERT_GIVES_UP_SY(0.0 <= blue && blue <= 1.000005))
        return BlueGrayColor_fc;
    return makecolor(componentbyte(red), componentbyte(green), componentbyte(blue));
}

brush* CopyColor_fc(const brush* color) {
    if (!color) return nullptr;
    // Only the three bytes are taken over. makecolor writes a fresh type word, so the copy of a
    // shared colour can be freed.
    return makecolor(color->red, color->green, color->blue);
}

bool IsPermanentColor_fc(const brush* color) {
    return color && (color->type & PERMANENT_TYPE_BIT) != 0;
}

void FreeColor_fc(brush* color) {
    if (!color || IsPermanentColor_fc(color)) return;
    freemem_ut(color);
}

void DestroyColor_fc(brush* color) {
    if (!color) return;
    // With the bit still set, FreeColor_fc would return at once and the record would stay
    // allocated.
    color->type &= static_cast<uint16_t>(~PERMANENT_TYPE_BIT);
    FreeColor_fc(color);
}

void InitColors_fc(bool start) {
    // A second start would replace records that callers still point to, and a second stop has
    // nothing left to destroy.
    if (start == started) return;
    started = start;
    UseColor__fc = start;
    if (start) {
        for (const StandardColor& standard : STANDARD_COLORS)
            *standard.color =
                makepermanent(NewColor_fc(standard.red, standard.green, standard.blue));
        // Three separate records with equal bytes, so that their addresses tell them apart.
        for (brush** special : SPECIAL_COLORS) *special = makepermanent(makecolor(0, 0, 0));
        return;
    }
    for (brush** special : SPECIAL_COLORS) {
        DestroyColor_fc(*special);
        *special = nullptr;
    }
    for (const StandardColor& standard : STANDARD_COLORS) {
        DestroyColor_fc(*standard.color);
        *standard.color = nullptr;
    }
}
