// Toolbars: a row of buttons above a frame's client, each a command with an image cut from
// a 16x16 strip; tips for rectangles of a window. A toolbar asks its frame through Notices
// (ToolbarP) for the buttons it may offer, their tip texts and whether a change may be
// made. An arrangement is kept as a versioned text that is read defensively: anything but
// a whole value of this version reads as nothing.
#pragma once

#include "Platform/Basics.h"
#include "Platform/KeyStore.h"
#include "Platform/Message.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ToolStyle : uint8_t { Push, Separator, Check };

struct ToolButton {
    int32_t image = 0; // index among the toolbar's images
    int32_t command = 0;
    bool enabled = true;
    bool checked = false;
    ToolStyle style = ToolStyle::Push;
    intptr_t data = 0; // the owner's own
    std::string tip;   // asked of the owner when the button is added
};

// The resource image of the standard strip (cut, copy, paste, undo, redo, delete, new, open,
// save, preview, properties, help, find, replace, print) that bitmap 0 stands for.
constexpr int32_t STANDARD_TOOL_IMAGES = 100;
constexpr int32_t TOOL_IMAGE_SIZE = 16;

ToolbarId makeToolbar(WindowId frame, int32_t id, bool wrap, bool adjustable, bool tips);
void destroyToolbar(ToolbarId toolbar);
bool isToolbar(ToolbarId toolbar);
WindowId frameOfToolbar(ToolbarId toolbar);
ToolbarId toolbarOfFrame(WindowId frame);
// Adds `count` images cut from the bitmap's strip (0: the standard strip): the index of the
// first, or -1 when the resources have no such strip.
int32_t addImages(ToolbarId toolbar, int32_t bitmap, int32_t count);
struct ToolImage {
    int32_t bitmap = 0; // the resource image
    int32_t cell = 0;   // the 16x16 cell within it
};
std::vector<ToolImage> imagesOf(ToolbarId toolbar);
// Appends buttons; the owner is asked for each one's tip (TipText).
void addButtons(ToolbarId toolbar, const std::vector<ToolButton>& buttons);
void deleteButtons(ToolbarId toolbar);
// Asks the owner again for every button's tip, as the tips of a bar made before the owner
// could name its commands must be; a change redraws the bar.
void refreshTips(ToolbarId toolbar);
std::vector<ToolButton> buttonsOf(ToolbarId toolbar);
bool setButtonState(ToolbarId toolbar, size_t index, bool enabled, bool checked);
// The height the toolbar takes above the client; 0 for no toolbar.
int32_t toolbarHeight(ToolbarId toolbar);

// The customisation dialog: two lists, the buttons the owner offers and those on the bar.
// Every change asks the owner first (MayInsert, MayDelete) and tells it after (Changed).
struct CustomizeState {
    ToolbarId toolbar;
    std::vector<ToolButton> available; // as the owner described them, in its order
    std::vector<std::string> texts;    // their texts in the list
};
// Opens the dialog and pumps until it closes (BeginAdjust before, EndAdjust after).
void customize(ToolbarId toolbar);
bool customizeInsert(CustomizeState& state, size_t available, size_t at);
bool customizeRemove(CustomizeState& state, size_t at);
bool customizeMove(CustomizeState& state, size_t at, int32_t by);
void customizeReset(CustomizeState& state);
void customizeHelp(CustomizeState& state);

// The arrangement: each button's data, in order.
std::string arrangementText(const std::vector<intptr_t>& data);
std::optional<std::vector<intptr_t>> parseArrangement(const std::string& text);
bool saveArrangement(ToolbarId toolbar, KeyRoot root, const std::string& key, const std::string& value);
// The saved data; nothing when the value is missing, cut short or not ours.
std::optional<std::vector<intptr_t>> restoreArrangement(KeyRoot root, const std::string& key, const std::string& value);

// Tips: one tool at a time per tip control.
struct TipState {
    WindowId owner;
    int32_t delayMs = 0, showMs = 0;
    Rect rect; // device pixels of the owner's client
    std::string text;
    std::optional<Point> shownAt; // where a mouse move last showed it
};
TipId makeTip(WindowId owner, int32_t delayMs, int32_t showMs);
void destroyTip(TipId tip);
bool isTip(TipId tip);
void setTip(TipId tip, Rect device, const std::string& text);
void removeTipTool(TipId tip);
// A mouse move at `device` shows the tip when it falls in its rectangle.
void relayToTip(TipId tip, Point device);
const TipState* tipOf(TipId tip);

} // namespace platform

namespace platform {
void resetToolbars();
} // namespace platform
