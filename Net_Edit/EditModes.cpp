// The tool mode of the net windows: the decision between a tool mode and a tool applied at
// once, the tools applied at once on the selection, and the mode set for every net window
// with its cursor and pressed tool button.

#include "Net_Edit/EditModes.h"

#include <cstring>

#include "Basic/Error.h"
#include "Basic/Types.h"
#include "Face/CommandNumbers.h"
#include "Face/Messages.h"
#include "ViewModel/ViewCommands.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Message.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Toolbar.h"

namespace {

constexpr int32_t ARROW_CURSOR = 36;
constexpr int32_t IBEAM_CURSOR = 1;

// The row whose button is drawn pressed, or null. It is only pointed to, not owned, and changes
// together with the drawn state in pressbutton and releasepressed.
const toolbutton_fc* pressedbutton = nullptr;
bool nodetoolpending = false;

struct toolrow {
    int32_t command;
    int32_t mode;
    int32_t cursor;
    int32_t repeatcursor;
};

// Each tool mode, the command that sets it and its cursors (once, repeating).
constexpr toolrow TOOLS[] = {
    {cmd::StopAdding, 0, ARROW_CURSOR, ARROW_CURSOR},
    {cmd::AddNatureNode, 1, 20, 21},
    {cmd::AddDecisionNode, 2, 18, 19},
    {cmd::AddUtilityNode, 3, 22, 23},
    {cmd::AddConstantNode, 4, 20, 21},
    {cmd::AddLink, 5, 24, 24},
    {cmd::DisconnectLinks, 6, 13, 13},
    {cmd::ReverseLinks, 7, 30, 30},
    {cmd::AbsorbNodes, 8, 28, 28},
    {cmd::DelayLinks, 9, 32, 32},
    {cmd::AddDescription, 10, IBEAM_CURSOR, IBEAM_CURSOR},
    {cmd::GetInfo, 11, 27, 27},
};

// The node tools' block of numbers, as the tools are numbered.
constexpr int32_t LAST_NODE_TOOL = 1400;

// A test of the whole range, so numbers inside the block that have no row in TOOLS count as node
// tools too.
bool nodetool(int32_t command) { return command >= cmd::AddNatureNode && command <= LAST_NODE_TOOL; }

// The view a window shows, when it is a net window.
vnet* viewofwindow(const window_fc* win) {
    if (!win || win->type != WINDOW_TYPE || !win->hwnd || !win->owner) return nullptr;
    uint16_t word = 0;
    // The owner's type is not known yet, so its leading type code is copied out as bytes and
    // checked before the cast.
    std::memcpy(&word, win->owner, sizeof word);
    return (word & TYPE_CODE_MASK) == VNET_TYPE ? static_cast<vnet*>(win->owner) : nullptr;
}

void setmode(vnet* view, int32_t mode, bool repeat) {
    view->editmode = mode;
    view->editrepeat = repeat;
    // A view without a window still takes the mode; it just has no cursor to change.
    if (view->Window) SetWindowCursor_fc(ToolCursor_vn(mode, repeat), view->Window);
}

void releasepressed() {
    if (pressedbutton) CheckToolButton_fc(false, pressedbutton);
    pressedbutton = nullptr;
}

void pressbutton(const toolbutton_fc* row) {
    // A row that is already pressed is not released first. A null row falls through to here as
    // well, so a command without a button leaves none pressed.
    if (row != pressedbutton) releasepressed();
    if (!row) return;
    CheckToolButton_fc(true, row);
    pressedbutton = row;
}

// The tools applied at once on the selection.
void applyatonce(vnet* view, int32_t command) {
    switch (command) {
        case cmd::AddNatureNode:
        case cmd::AddDecisionNode:
        case cmd::AddUtilityNode:
        case cmd::AddConstantNode: ChangeSelectedKinds_vn(view, command); return;
        case cmd::DisconnectLinks: view->DisconnectSelection(); return;
        case cmd::ReverseLinks: view->ReverseSelection(); return;
        case cmd::DelayLinks: view->DelaySelection(); return;
        case cmd::AddToGroup:
        case cmd::RemoveFromGroup: GroupCommand_vn(view, command); return;
        case cmd::AbsorbNodes: AbsorbSelection_vn(view); return;
        case cmd::StopAdding:
        case cmd::AddLink:
        case cmd::AddDescription: return;
        default: NotYetAvailable_fc(); return;
    }
}

}  // namespace

bool IsEditTool_vn(int32_t command) { return command >= FIRST_EDIT_TOOL_vn && command <= LAST_EDIT_TOOL_vn; }

int32_t ToolModeOfCommand_vn(int32_t command) {
    for (const toolrow& row : TOOLS)
        if (row.command == command) return row.mode;
    // Mode 0 is a real mode, "stop adding", so a missing one needs a negative value;
    // RunEditTool_vn returns on it.
    return -1;
}

int32_t ToolCursor_vn(int32_t mode, bool repeat) {
    // The first row with the mode decides: mode 1 gives cursor 20 for one use and 21 while
    // repeating.
    for (const toolrow& row : TOOLS)
        if (row.mode == mode) return repeat ? row.repeatcursor : row.cursor;
    ASSERT_FAILED_SY("tool mode without a cursor");
    return ARROW_CURSOR;
}

bool ToolAppliesAtOnce_vn(const vnet* view, int32_t command, bool ctrl) {
    // Selected nodes settle the answer before links are looked at. With both selected, DelayLinks
    // is therefore not applied at once, though it would be with links alone.
    if (!view->selectnodes.empty()) {
        if (ctrl && (nodetool(command) || command == cmd::AddLink)) return true;
        switch (command) {
            case cmd::DisconnectLinks:
            case cmd::ReverseLinks:
            case cmd::GetInfo:
            case cmd::AddToGroup:
            case cmd::RemoveFromGroup:
            case cmd::AbsorbNodes: return true;
            default: return false;
        }
    }
    if (!view->selectlinks.empty())
        return command == cmd::DisconnectLinks || command == cmd::ReverseLinks || command == cmd::DelayLinks;
    return false;
}

int32_t ToolDecision_vn(const vnet* view, int32_t command, bool fromtoolbar, bool dbl, bool shift, bool ctrl) {
    if (!IsEditTool_vn(command) || ToolAppliesAtOnce_vn(view, command, ctrl)) return TOOL_AT_ONCE_vn;
    // From a button only the double click makes a tool stay and Shift is ignored; from the menu or
    // a key it is the other way round.
    if (fromtoolbar) return dbl && command != cmd::StopAdding ? TOOL_REPEATING_vn : TOOL_ONCE_vn;
    // Reached only from the menu or a key with no nodes selected: absorbing then goes to
    // AbsorbSelection_vn and never becomes a mode. Its tool button can still set mode 8.
    if (command == cmd::AbsorbNodes) return TOOL_AT_ONCE_vn;
    return shift ? TOOL_REPEATING_vn : TOOL_ONCE_vn;
}

bool CameThroughToolButton_vn(const event_fc* ev) {
    if (!ev->toolbutton) return false;
    const platform::Message& msg = ev->msg;
    // get_if gives null when the message holds other parameters, so the pointer is tested before
    // its source is read.
    const auto* command = std::get_if<platform::CommandP>(&msg.params);
    return msg.kind == platform::Msg::Command && command && command->source == platform::Source::Toolbar;
}

int32_t DecideToolMode_vn(const vnet* view, const event_fc* ev) {
    const int32_t c = ev->kind;
    const bool fromtoolbar = CameThroughToolButton_vn(ev);
    const int32_t decision = ToolDecision_vn(view, c, fromtoolbar, ev->dbl, ev->shift, ev->ctrl);
    if (!fromtoolbar) return decision;
    // Set afresh by each command from a tool button, so one that is no node tool, even Save,
    // clears a flag left from before.
    nodetoolpending = nodetool(c) || c == cmd::AddDescription;
    // Another button (Save, Print, ...) leaves the tool's button as it is: the mode stays.
    if (!IsEditTool_vn(c)) return decision;
    releasepressed();
    if (decision == TOOL_AT_ONCE_vn || c == cmd::StopAdding) {
        // releasepressed knows only the remembered button, so the one just clicked is released by
        // name.
        CheckToolButton_fc(false, ev->toolbutton);
    } else {
        pressbutton(ev->toolbutton);
    }
    return decision;
}

void RunEditTool_vn(vnet* view, const event_fc* ev, int32_t decision) {
    const int32_t c = ev->kind;
    if (decision == TOOL_AT_ONCE_vn) {
        applyatonce(view, c);
        return;
    }
    int32_t mode = ToolModeOfCommand_vn(c);
    if (mode < 0) return;
    // Choosing the active tool again ends it: in mode 5, a single AddLink gives mode 0, and
    // SetEditMode_vn then releases the button that DecideToolMode_vn has just pressed. With dbl
    // set the mode stays 5 and can become repeating.
    if (mode == view->editmode && !ev->dbl) mode = 0;
    // Without a tool button in the event 0 is passed, which releases a button left pressed by an
    // earlier tool.
    SetEditMode_vn(view, mode, decision == TOOL_REPEATING_vn, ev->toolbutton ? c : 0);
}

void SetEditMode_vn(vnet* view, int32_t mode, bool repeat, int32_t button) {
    for (window_fc* win : FaceWindows_fc)
        if (vnet* other = viewofwindow(win)) setmode(other, mode, repeat);
    // The given view may not be among the face's windows, so it is set by itself; if the loop
    // reached it already, it gets the same values again.
    if (view) setmode(view, mode, repeat);
    if (mode == 0 || button == 0) {
        releasepressed();
    } else {
        pressbutton(ToolButtonOfCommand_fc(button));
    }
}

const toolbutton_fc* PressedToolButton_vn() { return pressedbutton; }
bool NodeToolPending_vn() { return nodetoolpending; }
void SetNodeToolPending_vn(bool pending) { nodetoolpending = pending; }

void ResetEditModes_vn() {
    // Only the record is forgotten: no button is redrawn, and the views keep their modes and
    // cursors.
    pressedbutton = nullptr;
    nodetoolpending = false;
}
