// The programming interface's questions about configurations of a compiled net given its
// findings: the joint probability of some nodes' states, and the most probable state of
// every node.
#pragma once

#include <cstdint>

#include "NetModel/Value.h"

struct bndlist;
struct setting_bn;

// P(nodes = states | findings); UNDEF_DBL on failure or when the findings are impossible.
// Whatever the checking level, a list or vector that can't be read, nodes of two nets or a
// state outside its node's give UNDEF_DBL (reported from the level whose check finds it).
double GetJointProb_bn(const bndlist* nodes, const intstate* states);
// Fills the setting's states with the most probable configuration; its nodes must be the
// net's node list. The setting changes only when every state was found. `nth` must be 0.
void MostProbableSetting_bn(setting_bn* setting, int32_t nth);
