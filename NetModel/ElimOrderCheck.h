// The check of an elimination order against its net: every nature and decision node of
// the net exactly once, and nothing else. A pure check of the model: it only stamps visit
// labels on the nodes.
#pragma once

#include "NetModel/NodeList.h"

struct bnet;
struct rept;

// NULL for a good order, `noaction_sy` for no order (count -1), else an error -1482 made
// but not shown whose text completes a sentence about the order ("contains a NULL" and so
// on); the first fault found wins.
rept* CheckElimOrder_bn(const bndlist& order, const bnet* net);
