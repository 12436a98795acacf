/*
 * Exercises compiling and updating on a net that it takes over and frees, unless the pointer is
 * null. Two gates keep the work short: node and state counts are tested before the compile, and
 * the summed clique sizes after it. A net stopped at either gate is still freed.
 */
#include "fuzz/NetRun.h"

#include "Bn/api/FindingsApi.h"
#include "Bn/api/Setters.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/JuncTree.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

namespace {

// Bounds that keep one input's compile and updates within milliseconds.
constexpr int32_t MAX_NODES = 40;
constexpr int32_t MAX_STATES = 64;
constexpr double MAX_TREE_ENTRIES = 200000;

bool smallenough(const bnet* net) {
    if (net->nodes.count > MAX_NODES) return false;
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (net->nodes.items[i]->var.numstates > MAX_STATES) return false;
    return true;
}

void updateandread(bnet* net) {
    UpdateBeliefs_bn(net, false, false, true);
    for (int32_t i = 0; i < net->nodes.count; ++i) ComputeNodeBeliefs_bn(net->nodes.items[i]);
}

// Each node gets a finding when the input's byte for it says so, on a state it also picks.
void enterfindings(bnet* net, const uint8_t* data, size_t size) {
    if (size == 0) return;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        // Spreads the nodes over the input and wraps round, so that a short input serves several
        // nodes: with 10 bytes, node 3 reads byte 23757 % 10 = 7.
        const uint8_t byte = data[(static_cast<size_t>(i) * 7919u) % size];
        // With 3 states, byte 0x88 passes (low bits 0), enters state 34 % 3 = 1 and then, its top
        // bit being set, state 17 % 3 = 2.
        if ((byte & 3) != 0 || node->var.numstates <= 0) continue;
        EnterFinding_bn(node, static_cast<intstate>((byte >> 2) % node->var.numstates));
        if (byte & 0x80) EnterFinding_bn(node, static_cast<intstate>((byte >> 3) % node->var.numstates));
    }
}

}  // namespace

void RunAndFreeNet(bnet* net, const uint8_t* data, size_t size) {
    if (!net) return;
    if (smallenough(net)) {
        SetNetAutoUpdate_bn(net, 0);
        if (!CompileJunctionTree_bn(net, false, true, false) &&
            SumCliqueSizes_bn(NetCliques_bn(net), nullptr) <= MAX_TREE_ENTRIES) {
            updateandread(net);
            enterfindings(net, data, size);
            updateandread(net);
            RetractAllFindings_bn(net);
            updateandread(net);
        }
    }
    FreeNetWithViews_bn(net);
}
