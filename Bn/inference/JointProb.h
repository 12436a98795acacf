// Joint probabilities of a configuration of some nodes given a compiled net's findings:
// read from the smallest clique that holds all the nodes, through the net's one-entry cache
// (the normalised joint of the last list asked for, kept only while the beliefs are
// current), or by the chain rule, which enters the configuration as findings and compares
// the probabilities of the findings. Findings, automatic updating and the MPE mode changed
// on the way are put back on every exit.
#pragma once

#include "NetModel/Value.h"

struct bndlist;
struct bnet;

// P(nodes = states | findings), for valid states of the nodes of one net. 1 for an empty
// list; IMPOSS_FLT when the current findings are impossible; UNDEF_DBL on failure.
double GetJointProbCore_bn(const bndlist& nodes, const intstate* states);
// The same by the chain rule (a node may stand twice).
double GetJointProbByFindings_bn(const bndlist& nodes, const intstate* states);
