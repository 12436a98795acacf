// Equation to table: a node's equation turned into its CPT (a probability equation, or a
// deterministic one whose sampled values are counted into states), its state function
// table (deterministic, discrete, nothing sampled) or its real function table
// (deterministic, continuous). Rows are the parent configurations, last parent fastest;
// a continuous parent is sampled inside its state's interval num_samples times per row.
// The new table is built apart and installed as one undoable step at the end, so a
// failure leaves the relation exactly as it was.
#pragma once

#include <cstdint>

struct bndlist;
struct bnode;
struct pfunc;
struct rept;

// "No action required" for a constant node or one without equation text; otherwise the
// equation is parsed again and converted, the existing tables revised when add_exist.
rept* EquationToTableNode_bn(bnode* node, int32_t num_samples, bool samp_unc, bool add_exist);
// Command 3120: the nodes parents first, every node that is not a constant converted in
// one compound step, stopping at the first report above a warning or a halt. Returns the
// last report.
rept* EquationsToTables_bn(const bndlist& nodes, int32_t num_samples, bool samp_unc, bool removetables);
// The sampled dimensions (each continuous parent, and the node when it is continuous with
// a probability equation that is not an interval equation) in *count; -2020 for such a
// parent without discretization, -2313 for such a node without it.
rept* CheckEqnToTableRanges_bn(bnode* node, int32_t* count);
// A NoisyMaxTableDist or NoisySumTableDist body; or, for a continuous node, a call of a
// distribution with a cumulative routine whose first argument is the node's own variable
// and whose later arguments do not use it.
bool IsIntervalEquation_bn(const bnode* node, const pfunc* parsed);
// The conversion; NULL or the report that ended it.
rept* ConvertEqnToTable_bn(bnode* node, int32_t num_samples, bool samp_unc, bool removetables);
