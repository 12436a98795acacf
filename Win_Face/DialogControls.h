// The controls of dialogs reached by control number (template dialogs), the texts of controls
// (LF in the face, CR LF in the controls), and the scroll-bar controls and area scrolling the
// grid of text cells uses. Positions and caret places are capped at 32000, as the edits take.
#pragma once

#include "Basic/Coord.h"
#include "Platform/Basics.h"
#include "Win_Face/FaceState.h"

#include <cstdint>

struct dialogitem_fc;

constexpr int32_t MAX_EDIT_POSITION_fc = 32000;
constexpr int32_t VERTICAL_BAR = 1234520, HORIZONTAL_BAR = 1234510;
// Scroll-bar ranges above this are scaled down to it.
constexpr int32_t MAX_SCROLL_RANGE_fc = 30000;

void HideOSItem_fc(int32_t number, dialog_fc* dlog);
void ShowOSItem_fc(int32_t number, dialog_fc* dlog);
void SetOSItemText_fc(int32_t number, const char* text, dialog_fc* dlog);
// A new string (freemem_ut), empty when there is no such control.
char* GetOSItemText_fc(int32_t number, dialog_fc* dlog);
void SelectOSItemText_fc(int32_t number, dialog_fc* dlog);
void SetOSItemCaret_fc(int32_t number, int32_t position, dialog_fc* dlog);
void SetOSItemTabStops_fc(int32_t n, int32_t number, dialog_fc* dlog);
void SetOSItemLeftMargin_fc(int32_t pixels, int32_t number, dialog_fc* dlog);
// 300 undo, 310 cut, 320 copy, 330 paste, 340 clear, 1200 select all: true for these.
bool OSItemEditCommand_fc(int32_t command, int32_t number, dialog_fc* dlog);

// NULL is the empty text; LF becomes CR LF. Without memory for the copy: -2446, text kept.
void SetControlText_fc(platform::WindowId control, const char* text);
// A new string with CR LF turned into LF; without memory -2186 and a new empty string.
char* GetControlText_fc(platform::WindowId control);

// A visible scroll-bar control of size 0, vertical for VERTICAL_BAR; numbered from a counter.
platform::WindowId NewScrollBar_fc(dialog_fc* dlog, int32_t direction);
void MoveScrollBar_fc(platform::WindowId bar, dialog_fc* dlog, const rect* r);
// Range 0..total - 1 (scaled to 30000 above it), page and position; a bar with nothing to
// scroll is disabled, not hidden.
void SetScrollBarRange_fc(platform::WindowId bar, int32_t position, int32_t page, int32_t total);
void DestroyScrollBar_fc(platform::WindowId bar);
// Moves what the rectangle of the drawing window shows by (dx, dy), with the child windows
// over it; with `erase` what it uncovers is erased and marked for repaint. A step beyond
// MAX_SCROLL_STEP_fc erases the whole rectangle instead.
constexpr int32_t MAX_SCROLL_STEP_fc = 16383;
void ScrollDrawRect_fc(const rect* r, int32_t dx, int32_t dy, bool erase);
