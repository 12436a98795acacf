// The table editor's record and its rules that need no window: the kind of table a node
// shows, loading the node's table into working copies, the texts of the cells, ending a
// cell's edit with the rounding trim, and giving the working table to the node. The
// working tables are the editor's own until Apply hands a copy to the node; each holds one
// entry (or one row of numstates entries) per parent configuration, last parent fastest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/NumText.h"
#include "Basic/Types.h"
#include "NetModel/Value.h"
#include "ViewModel/VisArray.h"

struct bnode;

// The kind of values a table editor shows (its `datatype`).
enum ProbEditData_vn : int32_t { CONTIN_DATA = 0, DETERMIN_DATA = 1, PROB_DATA = 2 };

// Cell text modes of the value grid: probabilities drawn and edited, real values.
constexpr int32_t PROB_DRAW_MODE_vn = 7;
constexpr int32_t PROB_EDIT_MODE_vn = 9;
constexpr int32_t REAL_CELL_MODE_vn = 12;

// Working entries of a state table beside the states.
constexpr intstate MISSING_FUNC_STATE_vn = -3;
constexpr intstate IMPOSS_FUNC_STATE_vn = -4;

// What the windowed editor does when a rule needs the screen: show a row, redraw. Headless
// editors have none.
struct ProbEditScreen_vn {
    virtual ~ProbEditScreen_vn() = default;
    // Selects the row in the value grid and scrolls both grids to it.
    virtual void GoToRow(int32_t) {}
    // Erases and draws the cells again (none: the whole value grid).
    virtual void RedrawCells(const cellrect_vn&) {}
};

// The editor record. It begins, as the node dialog's does, with type tag, window, node.
struct ProbEdit {
    uint16_t type = PROBEDIT_TYPE;
    void* dialog = nullptr;  // the window; none headless
    bnode* node = nullptr;
    bool loading = false;
    int32_t chance = 1;               // CHANCE (2) for probabilities, DETERMIN (1) otherwise
    int32_t datatype = PROB_DATA;
    float* probs = nullptr;           // rows x numstates, fractions and markers
    float* experience = nullptr;      // never filled by the editor
    intstate* determin = nullptr;     // one state per row, -3 missing, -4 impossible
    float* reals = nullptr;           // one value per row
    intstate* parentstates = nullptr; // scratch: one per parent
    bool changed = false;             // a cell's shown text changed: closing asks
    bool unshownedit = false;         // a value changed below the shown digits: Apply gives it
    numformat_sy numformat;           // for real values: 5 significant digits
    // Display options: state labels as names (else titles) or as levels; parent labels as
    // names (else titles) or as their input names.
    bool statenames = false;
    bool statelevels = false;
    bool parentnames = false;
    bool inputnames = true;
    ProbEditScreen_vn* screen = nullptr;  // not owned
};

// The process-wide label settings new editors take, and that editors change.
extern bool StateNamesSetting_vn;
extern bool ParentNamesSetting_vn;

// ---- The kind of table ----

int32_t ProbEditDataType_vn(const bnode* node);
// Reports -2399 (a constant node) or -2269 (a parent without states) and gives false.
bool CheckTableEditable_vn(const bnode* node);

// ---- The record and its working tables ----

// A record for the node with the process-wide label settings; no tables yet.
ProbEdit* NewProbEdit_vn(bnode* node);
void FreeProbEdit_vn(ProbEdit* ed);
void DropProbEditTables_vn(ProbEdit* ed);
int32_t ProbEditNumRows_vn(const ProbEdit* ed);
// Value columns: the node's states for probabilities, else 1.
int32_t ProbEditNumColumns_vn(const ProbEdit* ed);

// The node's table into the working tables (kind, `chance`, the changed flag cleared).
// False after the out-of-memory report -2180.
bool LoadNodeTable_vn(bnode* node, ProbEdit* ed);
// The table side of loading: kinds 0 (opening), 1 (switching to `node`, asking first:
// -12 when cancelled, nothing changed), 5 (reload) load the table; kinds 3 and 4 only
// rebuild the grids, which is the window's part. 0 when done, -12 cancelled, -1 failed.
int32_t LoadProbEdit_vn(bnode* node, ProbEdit* ed, int32_t kind);

// ---- Cell texts ----

// The text of a probability (a fraction or marker) in percent, mode 7 drawing or 9 editing.
const char* ProbCellFormat_vn(float value, int32_t mode, char* buffer, size_t size);
// Labels by the editor's options, into a buffer of STATE_LABEL_BUF_bn bytes.
const char* ProbEditStateLabel_vn(const ProbEdit* ed, const bnode* node, intstate state, char* buffer);
const char* ProbEditParentLabel_vn(const ProbEdit* ed, int32_t parent, char* buffer);
// The node's shown title: its title, printable, else its name.
const char* ProbEditNodeTitle_vn(const bnode* node, char* buffer, int32_t count);
// The text of a value cell and of a parent cell (`GetCellStr` of the two grids).
const char* ProbEditValueText_vn(ProbEdit* ed, int32_t column, int32_t row, int32_t mode,
                                 char* buffer, size_t size);
const char* ProbEditParentText_vn(ProbEdit* ed, int32_t column, int32_t row, char* buffer);

// ---- Editing a cell ----

// Rows whose sum misses 1 by at least 2e-6 but less than 0.00002, with no negative entry,
// are divided by their sum.
void TrimRowRounding_vn(float* row, int32_t n);
// Stores the text of the cell being edited; false when the edit must stay open (the text
// is no number, or a probability outside 0..100: -2177). Sets the changed flag when the
// cell's shown text changed; a change the shown digits hide still goes to the node on Apply.
bool EndCellEdit_vn(ProbEdit* ed, int32_t column, int32_t row, const char* text);

// ---- Applying ----

// Gives the working table to the node as one undoable edit; false, with node and working
// table unchanged, when a row is refused (-2181, the row shown) or the node refuses it.
bool ApplyProbEdit_vn(ProbEdit* ed, bnode* node, bool closing);
// Before closing, switching or a change of the node: with the changed flag set, asks
// "Apply changes ... before <before>" and applies on Apply. False when cancelled or when
// the apply failed.
bool AskApplyProbEdit_vn(ProbEdit* ed, const char* before);
// Switches the working table to probabilities (CHANCE) or to states (DETERMIN): real
// values become the states they fall in, states unit rows, rows that are not all 0 or 1
// their most likely state once the user agrees. False, nothing changed, when refused
// (-2182) or when the user keeps the old kind; the window then rebuilds its grids.
bool SetProbEditChance_vn(ProbEdit* ed, int32_t chance);
