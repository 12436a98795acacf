// Pens: a type word (PEN_TYPE, PERMANENT_TYPE_BIT on the default pen), the number of
// contexts that have it selected, its own copy of a colour, a width in logical units and the
// system pen (geometric, solid, flat ends, mitre joins). A pen is freed only at count 0; a
// permanent pen only by the graphics stop.
#pragma once

#include "Platform/Draw.h"

#include <cstdint>

struct brush;

struct pen {
    uint16_t type;
    int32_t refcount;
    brush* color;  // its own copy
    int32_t width; // logical units
    platform::PenId system;
};

// The permanent black pen of width 1; NULL while the graphics are down.
extern pen* DefaultPen__fc;

// Width -1 takes the template's width and a NULL colour the template's colour;
// EraseColor_fc becomes WhiteColor_fc. Count 0.
pen* NewPen_fc(const brush* color, int32_t width, const pen* templ);
// The current pen with another colour or width (NULL and -1 keep the current one's): NULL
// when the current pen already is so; else the new pen, selected, which the caller
// deselects and frees when done.
pen* SetPenColorWidth_fc(const brush* color, int32_t width);
// NULL does nothing; a permanent pen stays; any other must have count 0.
void FreePen_fc(pen* po);
// Frees even the permanent pen: the stop's own.
void DestroyPen_fc(pen* po);
// Selects the pen (NULL: DefaultPen__fc) into `ggrcon`; gives the previous pen.
pen* SetPen_fc(pen* po);
pen* GetPen_fc();
// The current pen's width and colour bytes, for the primitives' own pens; width 1 and black
// without a pen.
int32_t CurrentPenWidth_fc();
platform::Color CurrentPenColor_fc();
