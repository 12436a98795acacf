// The programming interface of sampling: one case drawn (method 1 from the junction tree,
// 2 forward with at most `maxtries` tries, 0 whichever the net allows) and entered as
// findings of `nodes`. 0 or -1.
#pragma once

#include <cstdint>

struct bndlist;

int32_t RandomCase_bn(const bndlist* nodes, int32_t method, double maxtries);
