// The table editor's commands on its working table (Cut, Copy, Paste, Delete, Remove,
// Impossible, Uniform, Randomize, Fill in Missing, Normalize, Check), their menu states,
// the clipboard text and the three readers of pasted text. A command acts on the rows of
// the value grid's selection (or every row without one); nothing reaches the node before
// Apply. A refused paste leaves the working table as it was; Fill in Missing and
// Normalize keep the rows done before the row that stops them.
#pragma once

#include <cstdint>
#include <string>

#include "NetModel/Value.h"
#include "ViewModel/VisArray.h"

struct ProbEdit;
struct bnode;

// Longest value the readers take: numbers, states.
constexpr int32_t MAX_PASTE_NUMBER_LEN_vn = 18;
constexpr int32_t MAX_PASTE_STATE_LEN_vn = 29;

// ---- Reading pasted text (false after the refusal is shown; `out` is then undefined) ----

// Rows of `width` numbers separated by tabs or commas, one line per row, `height` rows.
bool PasteProbBlock_vn(const char* text, int32_t width, int32_t height, float* out);
// `count` real values separated by white space or commas.
bool PasteRealList_vn(const char* text, int32_t count, float* out);
// `count` states of the node.
bool PasteStateList_vn(const char* text, int32_t count, const bnode* node, intstate* out);
// A state of the node, -3 or -4 for the words of missing and impossible, NO_SUCH_STATE
// for a word that is none of them ("@any" and "*" included: a state table has no entry
// for any state).
intstate StateOfPasteText_vn(const char* word, const bnode* node);

// ---- The clipboard text of the selection ----

std::string ProbEditClipboardText_vn(const ProbEdit* ed, const cellrect_vn& selection);

// ---- Commands ----

// Whether the command is one of the editor's, and then whether it is enabled.
bool ProbEditMenuState_vn(int32_t command, const ProbEdit* ed, const cellrect_vn& selection, bool* enabled);
// Runs one command on the working table. The selection may be widened to whole rows; the
// rows it names stay within the grid. True when the command did what it was asked.
bool DoProbEditCommand_vn(int32_t command, ProbEdit* ed, cellrect_vn* selection);
// Paste of a text (the clipboard's) over the selection, as the Paste command does.
bool PasteIntoProbEdit_vn(ProbEdit* ed, const cellrect_vn& selection, const char* text);
// Check's rows: the okay text to show, or NULL after the first bad row was shown (-2162).
const char* CheckProbEditRows_vn(ProbEdit* ed, const cellrect_vn& selection);
