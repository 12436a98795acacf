// View undo: the view's own records (moves, spreading, link replacements) in its undo and
// redo lists, the helper steps that net edits record inside their own undo steps (a visual
// node reshaped, put into or taken out of its view, its links changed or its parents
// replaced), and the view's Undo and Redo, which take the newest step of either history by
// the one process-wide stamp. Applying a record exchanges what it saved with the view's
// state, so one record serves undo and redo; its view stamp is swapped with the view's.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Basic/Ticks.h"
#include "ViewModel/ViewRecords.h"

// Kinds of view undo records.
enum VNUndoKind_vn : int32_t {
    SPREAD_VNUNDO = 440,
    RESHAPE_VNUNDO = 4050,
    VNODE_ADDED_VNUNDO = 5000,
    VNODE_REMOVED_VNUNDO = 5020,
    LINKS_VNUNDO = 5600,
    PARENTS_VNUNDO = 5700,
    MOVE_VNUNDO = 6000,
    REPLACE_VLINK_VNUNDO = 6010,
};

constexpr int32_t VNUNDO_FULL_WEIGHT = 10000;
constexpr int32_t VNUNDO_LEVELS = 20;
constexpr int32_t VNUNDO_NODE_STEP_WEIGHT = 184;

struct vnundorec {
    vnundorec* next = nullptr;      // next older record in its list
    vnundorec* children = nullptr;  // nested records, chained by next
    int32_t kind = 0;
    ::tik tik = 0;
    ::tik viewstamp = 0;  // the view's curstamp before the step; swapped on every replay
    int32_t weight = VNUNDO_FULL_WEIGHT;
    int32_t flags = 0;  // change bits of a 4050 step
    vnet* view = nullptr;
    vnode* vnd = nullptr;
    bool marksshown = false;
    bool isstatic = false;

    // 4050: the centre and size before.
    coord center{0, 0};
    coord size{0, 0};
    // 5600, 5700: the link records the node does not hold now, by its index of then (the
    // links that went, or were replaced), owned; and the selected links that went.
    vnlink** links = nullptr;
    int32_t numlinks = 0;
    vlinklist droppedlinks;
    // 6000 and 440: the moved nodes, the displacement, the factors and the origin flag.
    vnodelist list;
    coord move{0, 0};
    // 6000: the drawing order the view's nodes had on the other side of the step, each node
    // with its height, which the next undo or redo puts back (a move lifts the moved nodes).
    std::vector<std::pair<vnode*, int32_t>> stacking;
    // A Layout command's moves (its command's number as the kind): each node of `list` by
    // its own displacement.
    std::vector<coord> moves;
    double xfactor = 1.0;
    double yfactor = 1.0;
    bool origin = false;
    // 6010: the other link record and its index.
    vnlink* link = nullptr;
    int32_t index = 0;
};

// ---- Records ----

vnundorec* NewVNUndoRecord_vn(int32_t kind, vnet* view, bool attach);
void FreeVNUndoRecord_vn(vnundorec* record);
void ApplyVNUndoRecord_vn(vnundorec* record);
void TrimViewUndo_vn(vnet* view, tik stamp);
void StampStaticVNUndoRecord_vn();
// A fresh current stamp; the window title is renewed when the view was unmodified.
void RenewViewStamp_vn(vnet* view);
// A change of the drawing that keeps no undo record (layout, or any move with undo off):
// a fresh stamp, and no later undo or redo can bring back the saved stamp, since the
// drawing they return to still differs from the saved one.
void UnrecordedViewChange_vn(vnet* view);

// ---- Helper steps of net edits (slot none: no record is kept) ----

void UndoStepVNodeReshaped_vn(vnode* vnd, vnundorec** slot, int32_t changes);
void ReplayVNodeReshaped_vn(vnundorec* record);
void UndoStepVNodeMade_vn(bnode* node, vnet* view, vnundorec** slot, int32_t x, int32_t y);
void UndoStepVNodeAdded_vn(vnode* vnd, vnundorec** slot);
void UndoStepVNodesRemoved_vn(vnode* vnd, vnundorec** slot);
void UndoStepLinksBegin_vn(vnode* vnd, const int32_t* reorder, const int32_t* invorder, vnundorec** slot);
void UndoStepLinksEnd_vn(vnode* vnd, const int32_t* reorder, const int32_t* invorder, vnundorec** slot);
void UndoStepParentsBegin_vn(vnode* vnd, const int32_t* changes, vnundorec** slot);
void UndoStepParentsEnd_vn(vnode* vnd, const int32_t* changes, vnundorec** slot, vnlink** paths);

// ---- Replay for the net layer ----

void UndoViewSince_vn(vnet* view, tik stamp);
void RedoViewUntil_vn(vnet* view, tik stamp);
