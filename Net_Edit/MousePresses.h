// What a press in a net window turns into, one module each: the tools, the rubber band,
// a press on a belief bar, and the drag of the selected nodes. Mouse-down chooses among
// them; each follows the mouse inside its call until the button is released.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"

struct vnet;
struct vnode;

// The tool modes of the view's `editmode` that act on a press themselves.
enum EditTool_vn : int32_t {
    LINK_TOOL_vn = 5,
    DISCONNECT_TOOL_vn = 6,
    REVERSE_TOOL_vn = 7,
    ABSORB_TOOL_vn = 8,
};

// The link tool: from the node (or connected link's parent) at the press to the node or
// disconnected link where the next press or release of the window lands.
void LinkTool_vn(vnet* view, coord press);
// The disconnect and reverse tools: the link at the press alone, else the links of the
// node there.
void DisconnectTool_vn(vnet* view, coord press);
void ReverseTool_vn(vnet* view, coord press);
// The absorb tool: the node at the press is absorbed.
void AbsorbTool_vn(vnet* view, coord press);

// A press on empty space: a dotted rectangle follows the mouse and toggles the selection
// of the nodes it meets.
void RubberBand_vn(vnet* view, coord press, bool right);

// A left press on a state of one of the node's belief drawers in a compiled net enters a
// finding; false when the press is not on one.
bool BeliefPress_vn(vnode* vnd, int32_t x, int32_t y);

// A plain left press on a node: its selection, then a drag of the selected nodes (moved,
// or copied with Ctrl) once the mouse leaves the press point. `p0` is the snapped press.
void PressNode_vn(vnode* vnd, coord press, coord p0);
