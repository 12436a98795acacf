// The table editor's window: opening one for a node (at the row of a configuration of its
// parents), whether a net has one open, closing it with its question, the notices of its
// node's changes, and showing a row. An open editor is a face-drawn dialog whose owner is
// the editor record; the record is kept in the dialog list of its net's first view from
// opening to closing.
#pragma once

#include <cstdint>

struct bnet;
struct bnode;
struct event_fc;
struct ProbEdit;

// Opens an editor for the node; none without user interaction, when its table cannot be
// edited, or when loading fails.
void OpenProbEdit_vn(bnode* node);
void OpenProbEditAtRow_vn(bnode* node, const int32_t* parentstates);
bool NetHasProbEdit_vn(const bnet* net);
// The editor's node is about to change its parents (0), states (1) or discreteness (2):
// with `ask`, whether to apply first (false on Cancel); without, it reloads or closes.
bool ProbEditNodeChanging_vn(ProbEdit* editor, int32_t change, bool ask);
// Closes the editor, asking first to apply its changes when `ask` says so; false when
// the user cancelled (the editor stays open).
bool CloseProbEdit_vn(ProbEdit* editor, bool ask);
// Selects the row in the value grid and scrolls both grids to show it.
void ProbEditGoToRow_vn(int32_t row, ProbEdit* editor);

// The editor's events: 0, or 2 when a close the event asked for was cancelled.
int32_t HandleProbEditEvent_vn(ProbEdit* editor, event_fc* ev);
// The menu state of a command for the editor: true when it is one of the editor's.
bool ProbEditWindowMenuState_vn(ProbEdit* editor, int32_t command, int32_t* enabled);
// The editor active last; none.
ProbEdit* CurrentProbEdit_vn();
void SetCurrentProbEdit_vn(ProbEdit* editor);
// Called as an editor closes (none by default).
void SetProbEditClosingHook_vn(void (*hook)(const ProbEdit* editor));

// Installs the grids of the face's dialogs.
void InstallProbEditWindows_vn();
