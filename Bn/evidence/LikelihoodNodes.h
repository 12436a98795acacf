// Likelihood findings as nodes: the evidence of a likelihood carried by a new child node
// with a finding.
#pragma once

struct bnode;
struct rept;

// Adds to the node's net a two-state child "likelihood_finding" (or a name derived from
// it) whose CPT row for state i of the node is (v[i], 1 - v[i]) and whose finding is state
// 0: the same evidence as the likelihood v (one entry per state of the node). A vector
// with an entry above 1 is first divided by its largest entry. Refused, with nothing made,
// for a negative or non-finite entry (-3318) and for all zeros (-3303). Returns NULL, the
// new node going to `out` when given, or the failure report.
rept* AddLikelihoodNode_bn(bnode* node, const float* v, bnode** out);
