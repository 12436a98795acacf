// Pictures: drawing recorded to be played back later, on the clipboard or into another
// context. While a picture records, `ggrcon` (and the window given, if any) draws into it;
// closing gives both their contexts back. A picture's frame is in hundredths of a
// millimetre, scaled from the drawing's rectangle by the screen's millimetres per pixel.
#pragma once

#include "Basic/Coord.h"
#include "Platform/Picture.h"

#include <cstdint>

struct grc;
struct window_fc;

struct dcoord_fc {
    double x, y;
};

struct picture_fc {
    grc* context = nullptr;              // records while the picture is open
    window_fc* window = nullptr;         // whose drawing is redirected, or none
    grc* previous = nullptr;             // ggrcon before the picture was opened
    window_fc* previousdrawwindow = nullptr;
    grc* windowprevious = nullptr;       // the window's own context, given back at close
    platform::PictureId metafile;        // the finished picture; none while recording
    rect frame{0, 0, 0, 0};              // hundredths of a millimetre
};

// (x * factors.x, y * factors.y).
dcoord_fc ScalePoint_fc(dcoord_fc factors, double x, double y);
// The frame of a picture of `area` (NULL: the default frame 0, 0, 600000, 600000), each
// corner scaled by (12/17, 36/55) and rounded half up; false (an internal error) when a
// coordinate would leave the int range.
bool PictureFrame_fc(const rect* area, rect* frame);

// Frees a context made without a window (a picture's or a printed page's): the pen and font
// it holds are let go; the current context stays as it is unless it was this one.
void FreeDeviceGrc_fc(grc* context);

// A recording picture of `area` (logical units of `ggrcon`; NULL for all that is drawn),
// redirecting `win` too when given; NULL when it cannot be made.
picture_fc* OpenPicture_fc(const rect* area, window_fc* win);
void ClosePicture_fc(picture_fc* pict);
// NULL does nothing; a picture still recording is closed first.
void KillPicture_fc(picture_fc* pict);
// Plays a closed picture into `ggrcon` stretched to `area`, or, without one, to the device
// size of 600000 hundredths of a millimetre each way.
void DrawPicture_fc(picture_fc* pict, const rect* area);
