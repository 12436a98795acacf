// The programming interface to a node's equation text: setting it (parsed and bound at
// once, undoable), reading it, and turning it into the node's table.
#pragma once

#include <cstdint>

struct bnode;

// Sets the node's equation from a copy of text; NULL, empty or blank text removes it. A
// text that does not parse or bind is shown and leaves the node as it was.
void SetNodeEquation_bn(bnode* node, const char* text);
// The node's own equation text (lent), "" when it has none, "error" when refused.
const char* GetNodeEquation_bn(const bnode* node);
// Builds the node's table from its equation (one undoable step): num_samples samples per
// parent configuration where something is sampled, at least 1 (-5572); samp_unc 0 or 1
// (-5573; 0 gives rows that received nothing a uniform distribution); add_exist revises
// the existing tables rather than replacing them.
void EquationToTable_bn(bnode* node, int32_t num_samples, int32_t samp_unc, int32_t add_exist);
