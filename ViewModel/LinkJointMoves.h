// Moving the joints of a link's path and nudging the selection with the arrow keys: the
// rule that merges a dragged joint into its neighbour (never below one segment), the
// judgement of a dropped parent end, the joint remembered from the last drag, and the
// nudge's steps with and without the grid. Node nudges move through the undoable group
// move; joint nudges replace the path undoably or switch the link's parent.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"

struct vnet;
struct vnlink;
struct vnode;

// Within this many units (by the larger of |dx| and |dy|) a dragged joint merges.
constexpr int32_t JOINT_MERGE_REACH_vn = 4;
// A link's child end stays within this many units of the child's bounds.
constexpr int32_t CHILD_END_REACH_vn = 10;

// The dragged joint `joint` of the path merges into the next joint (dragging goes on with
// the same index) or else into the previous one (dragging goes on with that one), each
// only while the path has more than one segment. The joint dragged from now on.
int32_t MergeDraggedJoint_vn(vnlink* link, int32_t joint);

// Judges where the parent end (joint 0 of `link`, the new path of link `index` of `vnd`)
// was dropped: a connected link is detached farther than half its width plus 10 from its
// parent; a detached or disconnected end looks for the topmost node there, else a
// connected link there (not this one, nor one whose parent is this link's child), whose
// parent becomes the target. `target` is the found node, none when detached without one,
// or the old parent. True when detached or a target was found.
bool EvaluateLinkEndDrop_vn(const vnlink* link, vnode* vnd, int32_t index, bool* detached,
                            bool* ontarget, vnode** target);

// Installs `moved` (taken over) as the new path of link `index` of `vnd`: a moved parent
// end dropped onto a node or link, or detached, switches the parent (the path routed anew
// where a target was found); any other move replaces the path undoably.
void InstallMovedLink_vn(vnlink* moved, vnode* vnd, int32_t index, bool parentend);

// Notes the joint index of the last drag of a link's joint, which the arrow keys move (0
// at start).
void SetLastDraggedJoint_vn(int32_t joint);

// The step of a nudge by the unit vector (dx, dy) from `from`: one unit, or one grid step
// when the view uses the grid, then snapped from `from` on each axis that moves.
coord NudgeStep_vn(const vnet* view, coord from, int32_t dx, int32_t dy);
