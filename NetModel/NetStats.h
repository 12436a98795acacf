// Counts over node lists that the net's statistics and the net file writer use: nodes by
// kind and finding, links, delayed links, zero CPT cells and table sizes. Every out
// argument may be NULL; parent placeholders count only as placeholders.
#pragma once

#include <cstdint>

struct bndlist;
struct bnode;

// Placeholders; nature, decision and utility nodes; constant nodes (which count as nothing
// else); nodes other than constants with a finding, and those with only a likelihood.
void CountNodeKinds_bn(const bndlist& nodes, int32_t* stubs, int32_t* nature, int32_t* decision,
                       int32_t* utility, int32_t* constant, int32_t* findings,
                       int32_t* likelihoods);
// Links into the list's real nodes: from real parents and from placeholders.
void CountLinks_bn(const bndlist& nodes, int32_t* reallinks, int32_t* stublinks);
// Parent slots of the list's real nodes whose link has a delay.
int32_t CountDelayedLinks_bn(const bndlist& nodes);
// The first nature node whose CPT holds a zero cell, or NULL.
bnode* FirstZeroProbNode_bn(const bndlist& nodes);
// Entries of the tables the nodes hold (CPTs and function tables of nature nodes,
// policies of decision nodes, real function tables of utility nodes), floored to an int.
// `natureentries` gets every nature node's CPT size and `decisionconds` every decision
// node's parent configurations, whether the tables are there or not.
int32_t TotalTableSize_bn(const bndlist& nodes, double* natureentries, double* decisionconds);
