// The programming interface of sensitivity to findings: making and deleting a measurer, and
// the two measures automation reads from it. NULL or damaged records, and finding nodes of
// another net than the query node, are refused at every checking level (silently at
// NoCheck), since the measurer would read them.
#pragma once

#include <cstdint>

struct bndlist;
struct bnode;
struct sensv;

// A new measurer of the query node's sensitivity to findings at the list's nodes, computing
// what `flags` asks for (SensvFlags_bn); NULL on failure.
sensv* CreateSensToFinding_bn(bnode* query, const bndlist* nodes, int32_t flags);
// Frees the measurer; NULL does nothing, a damaged or deleted one is refused (-5156).
void DeleteSensToFinding_bn(sensv* sv);
// The mutual information of the query node and the finding node, and the variance of the
// query's real mean that a finding at the node would cause; -1 after any error.
double MutualInfo_bn(sensv* sv, const bnode* node);
double VarianceOfReal_bn(sensv* sv, const bnode* node);
