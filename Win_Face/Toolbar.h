// The frame's toolbar: 39 tool-button rows (command, bitmap, image, style), 27 of them in
// the default arrangement, images cut from the program's strips (bitmap 0 is the 15-image
// standard strip, every other bitmap 8 images), the states brought in line with the menu
// states before each wait, the user's arrangement kept under "Software\Pelzan\Tarvek",
// and tooltips over rectangles of document windows.
#pragma once

#include "Basic/Coord.h"
#include "Platform/Message.h"

#include <cstdint>
#include <vector>

namespace platform {
struct ToolButton;
}
struct window_fc;

enum : int32_t { PUSH_TOOL_fc = 0, SEPARATOR_TOOL_fc = 1, CHECK_TOOL_fc = 2 };

struct toolbutton_fc {
    int32_t command;
    int32_t bitmap; // resource number; 0 the standard strip
    int32_t image;  // within the bitmap
    int32_t style;
};

constexpr int32_t TOOL_ROWS_fc = 39;
constexpr int32_t DEFAULT_TOOLS_fc = 27;
extern const toolbutton_fc ToolButtons_fc[TOOL_ROWS_fc];
extern const int32_t DefaultToolRows_fc[DEFAULT_TOOLS_fc];
extern const char* const TOOLBAR_KEY_fc;

// Start: the image index table, and the toolbar when it is wanted (the frame must exist).
// Stop: the arrangement saved when it changed ("Toolbar", then "Toolbar2"), tables freed.
void InitToolbar_fc(bool start);
void MakeToolbar_fc();
// Rows outside 0..38 are taken as row 0.
std::vector<platform::ToolButton> ToolbarButtons_fc(const int32_t* rows, int32_t count);
void ToolbarButton_fc(platform::ToolButton* out, int32_t row);
// The index of the bitmap's first image; every row of the bitmap gets its own index.
int32_t AddToolbarBitmap_fc(int32_t bitmap);
// Toolbar on top, the MDI client below it over the rest of the frame.
void LayoutFrame_fc();
void CustomizeToolbar_fc();
const toolbutton_fc* ToolButtonOfCommand_fc(int32_t command);
// The frame's toolbar notices.
intptr_t ToolbarNotify_fc(platform::WindowId frame, const platform::ToolbarP& notice);
void RefreshToolbar_fc();
void CheckToolButton_fc(bool press, const toolbutton_fc* row);
void** NewPointerCell_fc();
void ShowTip_fc(window_fc* win, const rect* r, const char* text);

// The image index of a row, -1 before its bitmap is added; whether there is a toolbar.
int32_t ToolImageIndex_fc(int32_t row);
bool ToolbarShown_fc();
// Forgets the arrangement's change (tests).
bool ToolbarArrangementChanged_fc();
