// Colour records: a type word (BRUSH_TYPE, with PERMANENT_TYPE_BIT on shared colours) and
// red, green and blue bytes. The 22 standard colours and the three special markers are
// permanent: made by the colour start, never freed by FreeColor_fc, destroyed at the stop.
// The special markers are known by identity only; their bytes mean nothing.
#pragma once

#include <cstdint>

struct brush {
    uint16_t type;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The standard colours, NULL while colours are down.
extern brush* WhiteColor_fc;
extern brush* PaleGrayColor_fc;
extern brush* LightGrayColor_fc;
extern brush* BlueGrayColor_fc;
extern brush* GrayColor_fc;
extern brush* BlackColor_fc;
extern brush* RedColor_fc;
extern brush* GreenColor_fc;
extern brush* BlueColor_fc;
extern brush* YellowColor_fc;
extern brush* MagentaColor_fc;
extern brush* CyanColor_fc;
extern brush* DarkRedColor_fc;
extern brush* DarkGreenColor_fc;
extern brush* DarkBlueColor_fc;
extern brush* DarkYellowColor_fc;
extern brush* DarkMagentaColor_fc;
extern brush* DarkCyanColor_fc;
extern brush* IvoryColor_fc;
extern brush* PaleGreenColor_fc;
extern brush* PaleBlueColor_fc;
extern brush* DarkGrayColor_fc;

// The special markers. EraseColor_fc is the background (drawn as white); Transparent_fc
// and DefaultColor_fc stand for a colour the caller chooses before it draws.
extern brush* EraseColor_fc;
extern brush* Transparent_fc;
extern brush* DefaultColor_fc;

// Draw in colour: set at the colour start; the node drawers choose their colours by it.
extern bool UseColor__fc;

// Each component in 0..1.000005, stored as floor(x * 256) capped at 255; not permanent.
// A component out of range is an internal error, after which BlueGrayColor_fc is given.
brush* NewColor_fc(double red, double green, double blue);
// A new colour of the same bytes, never permanent; NULL gives NULL.
brush* CopyColor_fc(const brush* color);
// Frees a colour unless it is NULL or permanent.
void FreeColor_fc(brush* color);
// Frees even a permanent colour: the stop's own.
void DestroyColor_fc(brush* color);
bool IsPermanentColor_fc(const brush* color);

// Start (true): the standard colours in their table order, then the special markers, and
// UseColor__fc on. Stop (false): every one of them destroyed and set to NULL.
void InitColors_fc(bool start);
