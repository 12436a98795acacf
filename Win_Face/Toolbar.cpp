// The tool-button table, the toolbar's making, notices and refresh, and tooltips.
#include "Win_Face/Toolbar.h"

#include "Face/CommandNames.h"
#include "Face/CommandNumbers.h"
#include "Platform/Draw.h"
#include "Platform/Toolbar.h"
#include "Platform/Window.h"
#include "Win_Face/FaceMenus.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Help.h"

#include <algorithm>

using namespace platform;

// Builds and serves the frame's toolbar from one fixed table of rows. A button carries its table
// row number in `data`, so state changes can find the button again whatever order the user has put
// the buttons in. Starting fills the image table, and only then can the bar be made: images go in
// first, then the default buttons, then a saved arrangement in their place. Notices from the
// user's customising only mark the arrangement as changed; it is written when the module stops,
// while the bar still exists.
const toolbutton_fc ToolButtons_fc[TOOL_ROWS_fc] = {
    {cmd::None, 0, 0, SEPARATOR_TOOL_fc},
    {cmd::NewNetwork, 110, 0, PUSH_TOOL_fc},
    {cmd::NewTextEdit, 110, 1, PUSH_TOOL_fc},
    {cmd::Open, 0, 7, PUSH_TOOL_fc},
    {cmd::Save, 0, 8, PUSH_TOOL_fc},
    {cmd::SaveCase, 110, 2, PUSH_TOOL_fc},
    {cmd::GetCase, 110, 3, PUSH_TOOL_fc},
    {cmd::Print, 0, 14, PUSH_TOOL_fc},
    {cmd::Cut, 0, 0, PUSH_TOOL_fc},
    {cmd::Copy, 0, 1, PUSH_TOOL_fc},
    {cmd::Paste, 0, 2, PUSH_TOOL_fc},
    {cmd::Delete, 0, 5, PUSH_TOOL_fc},
    {cmd::Undo, 0, 3, PUSH_TOOL_fc},
    {cmd::Redo, 0, 4, PUSH_TOOL_fc},
    {cmd::StopAdding, 120, 0, PUSH_TOOL_fc},
    {cmd::AddNatureNode, 120, 1, CHECK_TOOL_fc},
    {cmd::AddDecisionNode, 120, 2, CHECK_TOOL_fc},
    {cmd::AddUtilityNode, 120, 3, CHECK_TOOL_fc},
    {cmd::AddLink, 120, 4, CHECK_TOOL_fc},
    {cmd::Normalize, 140, 0, PUSH_TOOL_fc},
    {cmd::FillInMissing, 140, 1, PUSH_TOOL_fc},
    {cmd::IncorporateCase, 140, 3, PUSH_TOOL_fc},
    {cmd::ViewEditRelation, 140, 4, PUSH_TOOL_fc},
    {cmd::Randomize, 140, 5, PUSH_TOOL_fc},
    {cmd::EquationToTable, 150, 2, PUSH_TOOL_fc},
    {cmd::Fade, 150, 3, PUSH_TOOL_fc},
    {cmd::RemoveRelation, 140, 7, PUSH_TOOL_fc},
    {cmd::CheckProbabilities, 150, 4, PUSH_TOOL_fc},
    {cmd::DisconnectLinks, 160, 5, PUSH_TOOL_fc},
    {cmd::ReverseLinks, 160, 0, PUSH_TOOL_fc},
    {cmd::AbsorbNodes, 160, 1, PUSH_TOOL_fc},
    {cmd::Compile, 160, 3, PUSH_TOOL_fc},
    {cmd::Update, 160, 4, PUSH_TOOL_fc},
    {cmd::None, 160, 7, PUSH_TOOL_fc},
    {cmd::RemoveFindings, 160, 2, PUSH_TOOL_fc},
    {cmd::ReportNetwork, 170, 3, PUSH_TOOL_fc},
    {cmd::Tile, 170, 0, PUSH_TOOL_fc},
    {cmd::Cascade, 170, 2, PUSH_TOOL_fc},
    {cmd::HelpContents, 170, 4, PUSH_TOOL_fc},
};

// These are row numbers of the table above, not commands, and 0 is the separator row: the leading
// 1, 4, 5, 6, 0 gives NewNetwork, Save, SaveCase, GetCase and a gap. A row inserted in the middle
// of the table shifts the meaning of these numbers.
const int32_t DefaultToolRows_fc[DEFAULT_TOOLS_fc] = {1,  4,  5,  6,  0,  12, 13, 0,  15, 16, 17, 18, 0, 19,
                                                      20, 21, 22, 26, 27, 0,  29, 30, 31, 34, 0,  38, 0};

const char* const TOOLBAR_KEY_fc = "Software\\Pelzan\\Tarvek";

namespace {

constexpr int32_t TOOLBAR_ID = 2;
constexpr int32_t STANDARD_IMAGES = 15, BITMAP_IMAGES = 8;
constexpr int32_t CUSTOMISE_HELP_CONTEXT = 1000;
constexpr int32_t LONG_TEXT = 77; // a notice's text room above this gets the button's text
constexpr size_t MAX_TIP = 256;

ToolbarId toolbar;
// -1 matches no table size, so the first refresh of a new bar asks for its tips.
int32_t tipsNamedFrom = -1; // the size of the command-name table the bar's tips were asked with
bool wanted = true;
bool arrangementChanged = false;
std::vector<int32_t> imageIndex; // empty while the module is down

std::vector<ToolButton> defaults() { return ToolbarButtons_fc(DefaultToolRows_fc, DEFAULT_TOOLS_fc); }

// The string is built before `buf` goes out of scope, so the result does not depend on the local
// buffer.
std::string tipOf(int32_t command) {
    char buf[COMMAND_NAME_BUF_LEN_fc];
    return CommandTipText_fc(command, buf, true);
}

// The table row a button was made from.
int32_t rowOf(const toolbutton_fc* row) {
    // A pointer from outside the table gives -1, which CheckToolButton_fc takes as nothing to do.
    if (row < ToolButtons_fc || row >= ToolButtons_fc + TOOL_ROWS_fc) return -1;
    return static_cast<int32_t>(row - ToolButtons_fc);
}

void saveArrangement() {
    // Needs the live bar, so it has to run before the bar is destroyed; an arrangement the user
    // never touched is not written.
    if (!isToolbar(toolbar) || !arrangementChanged) return;
    platform::saveArrangement(toolbar, KeyRoot::User, TOOLBAR_KEY_fc, "Toolbar");
    platform::saveArrangement(toolbar, KeyRoot::User, TOOLBAR_KEY_fc, "Toolbar2");
}

} // namespace

int32_t ToolImageIndex_fc(int32_t row) {
    return row >= 0 && row < static_cast<int32_t>(imageIndex.size()) ? imageIndex[static_cast<size_t>(row)] : -1;
}
bool ToolbarShown_fc() { return isToolbar(toolbar); }
bool ToolbarArrangementChanged_fc() { return arrangementChanged; }

void InitToolbar_fc(bool start) {
    if (start) {
        // The table must have its rows before MakeToolbar_fc runs, which takes an empty one as a
        // module that is down.
        imageIndex.assign(TOOL_ROWS_fc, -1);
        arrangementChanged = false;
        if (wanted) MakeToolbar_fc();
        return;
    }
    saveArrangement();
    destroyToolbar(toolbar);
    toolbar = {};
    imageIndex.clear();
    tipsNamedFrom = -1;
    arrangementChanged = false;
    wanted = true;
}

void MakeToolbar_fc() {
    if (imageIndex.empty() || isToolbar(toolbar)) return;
    toolbar = makeToolbar(hwndFrame__fc, TOOLBAR_ID, true, true, true);
    if (!toolbar) return;
    std::vector<int32_t> added;
    for (const toolbutton_fc& row : ToolButtons_fc) {
        // Rows of one bitmap need not be neighbours (140 comes back after 150), so the whole list
        // is searched, not just the last entry.
        if (std::find(added.begin(), added.end(), row.bitmap) != added.end()) continue;
        added.push_back(row.bitmap);
        AddToolbarBitmap_fc(row.bitmap);
    }
    // Comes after the images, because each button copies its image index when it is made. The
    // defaults stay if nothing was saved.
    addButtons(toolbar, defaults());
    if (auto rows = restoreArrangement(KeyRoot::User, TOOLBAR_KEY_fc, "Toolbar2")) {
        std::vector<int32_t> saved;
        // A saved value outside the table becomes 0, a separator, so 39 gives a gap instead of
        // reading past the last row.
        for (intptr_t r : *rows) saved.push_back(r >= 0 && r < TOOL_ROWS_fc ? static_cast<int32_t>(r) : 0);
        deleteButtons(toolbar);
        addButtons(toolbar, ToolbarButtons_fc(saved.data(), static_cast<int32_t>(saved.size())));
    }
    // Filling the bar is not a change by the user, so any mark left by it is dropped.
    arrangementChanged = false;
}

int32_t AddToolbarBitmap_fc(int32_t bitmap) {
    int32_t first = addImages(toolbar, bitmap, bitmap == 0 ? STANDARD_IMAGES : BITMAP_IMAGES);
    // A row's index is the strip's first index plus its place in the strip: if bitmap 110 starts
    // at 15, SaveCase with image 2 gets 17. When the strip could not be added its rows get -1.
    for (int32_t row = 0; row < TOOL_ROWS_fc && !imageIndex.empty(); ++row)
        if (ToolButtons_fc[row].bitmap == bitmap)
            imageIndex[static_cast<size_t>(row)] = first < 0 ? -1 : first + ToolButtons_fc[row].image;
    return first;
}

void ToolbarButton_fc(ToolButton* out, int32_t row) {
    if (row < 0 || row >= TOOL_ROWS_fc) row = 0;
    const toolbutton_fc& t = ToolButtons_fc[row];
    *out = ToolButton{};
    out->image = ToolImageIndex_fc(row);
    out->command = t.command;
    out->enabled = true;
    out->style = t.style == SEPARATOR_TOOL_fc ? ToolStyle::Separator
                 : t.style == CHECK_TOOL_fc   ? ToolStyle::Check
                                              : ToolStyle::Push;
    out->data = row;
}

std::vector<ToolButton> ToolbarButtons_fc(const int32_t* rows, int32_t count) {
    std::vector<ToolButton> buttons(static_cast<size_t>(std::max(0, count)));
    for (int32_t i = 0; i < count; ++i) ToolbarButton_fc(&buttons[static_cast<size_t>(i)], rows[i]);
    return buttons;
}

void LayoutFrame_fc() {
    if (!hwndFrame__fc || !hwndClient__fc) return;
    Size frame = clientSize(hwndFrame__fc);
    // The top is capped at the frame's height, so a bar of 28 in a frame of 20 leaves the client
    // an empty area, not one turned upside down.
    int32_t top = std::min(toolbarHeight(toolbar), frame.height);
    placeWindow(hwndClient__fc, {0, top, frame.width, frame.height});
}

void CustomizeToolbar_fc() {
    wanted = true;
    if (!isToolbar(toolbar)) {
        // A bar made this late takes room from the client window, so the frame is laid out again
        // at once.
        MakeToolbar_fc();
        LayoutFrame_fc();
        if (!isToolbar(toolbar)) return;
    }
    customize(toolbar);
}

// The first match wins, so cmd::None gives the separator row, not the later push button with the
// same command.
const toolbutton_fc* ToolButtonOfCommand_fc(int32_t command) {
    for (const toolbutton_fc& row : ToolButtons_fc)
        if (row.command == command) return &row;
    return nullptr;
}

intptr_t ToolbarNotify_fc(WindowId, const ToolbarP& notice) {
    switch (notice.notice) {
    case ToolbarNotice::ButtonInfo:
        // The index runs over the whole table, not just the default rows; 0 says that there is no
        // such button.
        if (notice.index < 0 || notice.index >= TOOL_ROWS_fc) return 0;
        if (notice.button) ToolbarButton_fc(notice.button, notice.index);
        if (notice.text && notice.textRoom > LONG_TEXT)
            *notice.text = tipOf(ToolButtons_fc[notice.index].command).substr(0, static_cast<size_t>(notice.textRoom));
        return 1;
    case ToolbarNotice::BeginAdjust:
    case ToolbarNotice::EndAdjust:
    case ToolbarNotice::MayInsert:
    case ToolbarNotice::MayDelete: return 1;
    case ToolbarNotice::Changed:
        arrangementChanged = true;
        wanted = true;
        return 1;
    case ToolbarNotice::Reset:
        deleteButtons(notice.toolbar);
        addButtons(notice.toolbar, defaults());
        // Marked as changed so that the defaults replace the saved arrangement at the stop.
        arrangementChanged = true;
        return 1;
    case ToolbarNotice::Help: ShowHelp_fc(CUSTOMISE_HELP_CONTEXT); return 1;
    case ToolbarNotice::TipText:
        if (notice.text) *notice.text = tipOf(notice.command);
        return 1;
    }
    return 0;
}

void RefreshToolbar_fc() {
    if (!isToolbar(toolbar)) return;
    // The frame and its bar are made before the environment fills the command-name table:
    // tips asked then read "#240", so they are asked again once the names are there.
    if (tipsNamedFrom != CommandNames_fc.count) {
        refreshTips(toolbar);
        tipsNamedFrom = CommandNames_fc.count;
    }
    std::vector<ToolButton> buttons = buttonsOf(toolbar);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const ToolButton& b = buttons[i];
        if (b.command == 0 || b.style == ToolStyle::Separator) continue;
        // -1 stands for "not answered": the button then keeps its present state, while any other
        // value counts as on only when it is 1.
        int32_t enabled = -1, checked = -1;
        const char* text = nullptr;
        char buffer[COMMAND_NAME_BUF_LEN_fc * 4] = "";
        QueryCommandStatus_fc(b.command, &enabled, &checked, &text, buffer);
        bool e = enabled == -1 ? b.enabled : enabled == 1, c = checked == -1 ? b.checked : checked == 1;
        // Only a button whose state differs is set, which spares the rest at every refresh.
        if (e != b.enabled || c != b.checked) setButtonState(toolbar, i, e, c);
    }
}

void CheckToolButton_fc(bool press, const toolbutton_fc* row) {
    int32_t r = rowOf(row);
    if (!isToolbar(toolbar) || r < 0) return;
    std::vector<ToolButton> buttons = buttonsOf(toolbar);
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The loop goes on after a match, since the bar may hold the same row more than once.
        if (buttons[i].data != r) continue;
        // Pressing checks a button of any style, but releasing clears only those of the check
        // style.
        if (press) setButtonState(toolbar, i, buttons[i].enabled, true);
        else if (row->style == CHECK_TOOL_fc) setButtonState(toolbar, i, buttons[i].enabled, false);
    }
}

// Each call allocates a new cell holding null; nothing here keeps it, so it belongs to the caller.
void** NewPointerCell_fc() { return new void*(nullptr); }

void ShowTip_fc(window_fc* win, const rect* r, const char* text) {
    if (!win || !win->hwnd || !r) return;
    // A window has one tip, used again for each rectangle: the old tool is removed before the new
    // one is set.
    if (isTip(win->tooltip)) removeTipTool(win->tooltip);
    else win->tooltip = makeTip(win->hwnd, 100, 10000);
    Point a{r->left, r->top}, b{r->right, r->bottom};
    // With a graphics context the corners are in drawing units and are converted; without one they
    // are taken as device units already.
    if (win->grc) a = toDevice(win->grc->hdc, a), b = toDevice(win->grc->hdc, b);
    std::string tip = text ? text : "";
    setTip(win->tooltip, Rect{a.x, a.y, b.x, b.y}, tip.substr(0, MAX_TIP));
    // The middle of the rectangle is relayed, a point sure to lie within it: corners (10, 20) and
    // (50, 40) give (30, 30).
    relayToTip(win->tooltip, {(a.x + b.x) / 2, (a.y + b.y) / 2});
}
