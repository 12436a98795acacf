// Graphics contexts: one per window or dialog (and, later, per picture or printer page).
// Everything the face draws goes into the current context `ggrcon`; a caller chooses its
// window with SetDrawWindow_fc first, since any other operation may have changed it. A
// window's context is the platform context of its system window, whose mapping turns the
// document's logical units into client pixels.
#pragma once

#include "Platform/Basics.h"

#include <cstdint>

struct window_fc;
struct pen;
struct font;
struct brush;

struct grc {
    window_fc* window = nullptr; // none for a picture or a printer page
    uint8_t drawingPicture = 0;  // a caller draws into a recorded picture
    uint8_t NowPrinting = 0;     // the context of a printer page
    pen* curpen = nullptr;
    font* curfont = nullptr;
    platform::ContextId hdc;
};

extern grc* ggrcon;
// The window or dialog whose context is `ggrcon`, when a window was chosen.
extern window_fc* DrawWindow__fc;

// A new context with no pen and no font: a window's gets its system window's context (the
// window must have one); without a window the caller fills the context in.
grc* NewGrc_fc(window_fc* win);
// Frees a context; NULL does nothing.
void FreeObject_fc(grc* context);
// Makes the window's context current; NULL stands for ClientWindow_fc.
void SetDrawWindow_fc(window_fc* win);
// Window extent (lw, lh), viewport extent (dw, dh), window origin (0, 0); a zero logical
// extent makes both extents of that axis 1.
void SetZoomMapping_fc(grc* context, int32_t dw, int32_t dh, int32_t lw, int32_t lh);
// Forgets the current context when it is `context` (it is being freed).
void ForgetCurrentGrc_fc(const grc* context);

// Drawing modes of SetDrawMode_fc.
constexpr int32_t COPY_DRAW_MODE = 0, MERGE_DRAW_MODE = 1, INVERT_DRAW_MODE = 2;
// 0 copy, 1 merge (the pen or-ed with the screen), 2 invert; gives the previous mode, any
// raster op other than merge and invert reading as 0.
int32_t SetDrawMode_fc(int32_t mode);

// Colour planes times bits per pixel of the device of the current context, set at the
// graphics start.
extern int32_t ColorBits__fc;
// The system colour of a colour record: EraseColor_fc is white.
platform::Color SystemColor_fc(const brush* color);
// The windowed part of the graphics start (true): colour on, ColorBits__fc, and the
// permanent DefaultPen__fc made and selected; the stop (false) destroys the pen.
void InitWinGraphics_fc(bool start);
