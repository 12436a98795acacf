// The graph views' answers: the earlier and later neighbours of a node in its Markov net
// (graph kind 1) or triangulated graph (kind 2), by the order numbers the compile keeps.
// A neighbour set whose count is -1 was not built: the node has no neighbours there.
#pragma once

#include <cstdint>

struct vnode;

int32_t GraphNumPreds_vn(const vnode* vnd);
int32_t GraphNumSuccs_vn(const vnode* vnd);
// The i-th earlier (later) neighbour's visual node in the view; none past the count.
vnode* GraphPred_vn(const vnode* vnd, int32_t i);
vnode* GraphSucc_vn(const vnode* vnd, int32_t i);
int32_t* GraphPredIndexesOf_vn(const vnode* vnd, const vnode* other, int32_t* buffer, int32_t* count);
bool GraphIsDisconn_vn(const vnode* vnd, int32_t i);
