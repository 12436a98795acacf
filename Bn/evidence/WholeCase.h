// Whole cases as findings: a setting entered as the findings of many nodes at once, as one
// undo step of its own (5730) whose Apply exchanges the saved findings with the nodes', and
// the states and values just sampled into the nodes made their findings without undo.
// Neither checks the values as a single finding entry does; neither updates beliefs but
// through the net's change notice, at most once.
#pragma once

#include <cstdint>

#include "NetModel/Value.h"

struct Case;
struct Variable;
struct bndlist;

// Undo modes of EnterICase_bn.
enum CaseUndoMode_bn : int32_t {
    CASE_UNDO_BY_NET = -1, // as the net's `caseundo` flag says
    CASE_UNDO_NONE = 0,
    CASE_UNDO_STEP = 1,
};

// Makes the entries of `icase` the findings of their nodes among `list` (or among the
// setting's own nodes when NULL). Nodes of a given list outside the setting lose their
// findings, constants included; with `skipconstants`, constant nodes of the setting keep
// theirs. `had` (when given) tells whether any entry held a finding, `changed` whether any
// node's finding changed. An entry outside its node's states is passed over as an internal
// error.
void EnterICase_bn(const Case& icase, const bndlist* list, int32_t undomode, bool skipconstants,
                   bool* had, bool* changed);

// Each node's current state (`state39`) and real value (`curvalue`) become its finding, the
// one found from the other by the node's levels where only one is given. Automatic updating
// stays on, so a net that updates automatically updates once, at the closing notice.
void EnterSampledValues_bn(const bndlist& list, bool skipconstants, bool* had, bool* changed);

// The state whose level lies nearest to the value (the first of equally near ones) when the
// value agrees with that level within the relative tolerance 1e-5, else -3.
intstate StateWithValue_bn(const Variable& var, double value);
