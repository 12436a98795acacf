// The net windows' tool mode: which tool a press in any net window uses, whether it stays
// after one use, the tool cursor each window shows, and the tool button shown pressed.
// The mode is one for the whole program: every open net window carries the same
// `editmode` and `editrepeat`, and at most one tool button is pressed, that of the mode.
#pragma once

#include <cstdint>

struct event_fc;
struct toolbutton_fc;
struct vnet;

// Commands 1300 to 1700 are edit tools.
constexpr int32_t FIRST_EDIT_TOOL_vn = 1300;
constexpr int32_t LAST_EDIT_TOOL_vn = 1700;
bool IsEditTool_vn(int32_t command);

// The tool mode a tool command sets (0 for 1300, "stop adding"); -1 for a tool without a
// mode (1500, 1510 and the numbers no tool has).
int32_t ToolModeOfCommand_vn(int32_t command);
// The cursor a net window shows in the mode: 36 the arrow, 1 the I-beam, else the
// program's cursor resource (some modes have a second one while repeating).
int32_t ToolCursor_vn(int32_t mode, bool repeat);

// Whether the tool acts at once on the view's selection instead of becoming the mode:
// with nodes selected, a node tool with Ctrl (changing the nodes' kind), the link tool
// with Ctrl, or disconnect, reverse, get info, the group tools and absorb; with only
// links selected, disconnect, reverse and delay.
bool ToolAppliesAtOnce_vn(const vnet* view, int32_t command, bool ctrl);

// How a command is run: at once (or not a tool), as a tool mode for one use, or as a tool
// mode that stays.
enum ToolDecision_vn : int32_t { TOOL_AT_ONCE_vn = 0, TOOL_ONCE_vn = 1, TOOL_REPEATING_vn = 2 };
// The decision for command c, by where it came from (a tool button, or the menu or a key)
// and the keys held; it changes nothing.
int32_t ToolDecision_vn(const vnet* view, int32_t command, bool fromtoolbar, bool dbl, bool shift, bool ctrl);

// Whether the event is a command that came through a tool button.
bool CameThroughToolButton_vn(const event_fc* ev);
// The decision for the event, with its effects on the tool buttons: a command through a
// tool button sets or clears the node-tool-pending flag; a tool's button releases the
// pressed one and shows itself pressed when it becomes a tool mode (other than 1300).
int32_t DecideToolMode_vn(const vnet* view, const event_fc* ev);
// Runs the tool command of the event as the decision says: as the mode of every net
// window (choosing the active tool again, not as a double, switches it off), or at once on
// the selection.
void RunEditTool_vn(vnet* view, const event_fc* ev, int32_t decision);

// Sets the mode of every open net window (and of `view`, which may have none) and its
// cursor, shown at once where the mouse is over the window; mode 0 ends the tool. The
// pressed tool button becomes the given one (a command with a tool button; 0 none), none
// when the mode is 0.
void SetEditMode_vn(vnet* view, int32_t mode, bool repeat, int32_t button);

// The tool button shown pressed for the mode; none.
const toolbutton_fc* PressedToolButton_vn();
// Set while a node tool (1310 to 1400) or 1470 chosen from its tool button waits for the
// button's release over a net window.
bool NodeToolPending_vn();
void SetNodeToolPending_vn(bool pending);
// Test hook: no button pressed, no tool pending.
void ResetEditModes_vn();
