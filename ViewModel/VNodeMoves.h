// The view's own undoable moves: a group of visual nodes moved by one displacement (view
// undo 6000) and a group spread out or compacted around its middle (440), each record
// serving undo and redo alike; snapping nodes to the grid, the grid-spacing question,
// alignment and even spacing of a selection (each one step of the view's history, named by
// its command, holding a move per node moved), and the Layout menu's alignment and spacing
// settings, which live for the whole run.
#pragma once

#include <cstdint>

#include "ViewModel/ViewRecords.h"

struct vnundorec;

// ---- Undoable moves ----

// Moves the nodes of one view by (dx, dy) as one group, limited to the drawing (mode 1),
// lifts them above the others and records the displacement applied.
void MoveVNodesUndoable_vn(const vnodelist* list, int32_t dx, int32_t dy);
// Moves the record's nodes back by the stored displacement, which is negated so that the
// same record redoes the move.
void UndoMoveVNodes_vn(vnundorec* record);

// Each node moves away from (factor above 1) or towards (below 1) the middle of the nodes'
// centres, or the origin with `fromorigin`, by its distance times the factor less one,
// rounded down; nothing for an empty list or factors both 1.
void SpreadVNodes_vn(const vnodelist* list, double xfactor, double yfactor, bool fromorigin);
// The same, recorded: factors must be above 0 and finite (the question gives 0.01 .. 10).
void SpreadVNodesUndoable_vn(const vnodelist* list, double xfactor, double yfactor,
                             bool fromorigin);
// Spreads by the reciprocals of the stored factors (a stored 0 counts as 1) and keeps
// them, so that the same record redoes the spread.
void UndoSpreadVNodes_vn(vnundorec* record);

// Whether a view undo record's kind is a Layout command's moves of single nodes (Snap To
// Grid, Row, Column, and the two even spacings: the command's number).
bool IsLayoutMovesKind_vn(int32_t kind);
// Moves each of the record's nodes back by its own stored displacement, which is negated so
// that the same record redoes the moves.
void UndoLayoutMoves_vn(vnundorec* record);

// ---- Layout settings (process-wide) ----

// Alignment reference: 1 centres, 2 left or top edges, 3 right or bottom edges. Spacing
// reference: 4 gaps, 1 centres, 2 left or top edges, 3 right or bottom edges.
struct alignsettings_vn {
    int32_t alignkind = 1;
    int32_t spacekind = 4;
    bool spaceusinggrid = true;
};
extern alignsettings_vn AlignSettings_vn;

// Commands 424-426 (alignment 1, 2, 3), 434-436 (spacing 4, 1, 2) and 437 (toggles
// spacing by the grid): true when the command was one of them.
bool LayoutSettingCommand_vn(int32_t command);
// Whether the menu item of one of those commands is checked (false for any other).
bool LayoutSettingChecked_vn(int32_t command);
