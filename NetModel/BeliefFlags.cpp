// Belief flags of nodes and the summary of their net.

#include "NetModel/BeliefFlags.h"

#include "NetModel/Net.h"
#include "NetModel/Node.h"

// Giving a node new beliefs only makes its net's summary undecided; AreNetBeliefsValid_bn later
// settles it to 1 or 0 from the nodes themselves.
void SetBeliefValid_bn(bnode* node) {
    node->beliefvalid = true;
    if (node->innet) node->innet->beliefvalid = -1;
}

bool IsNetCompiled_bn(const bnode* node) {
    return node->innet && node->innet->JuncStep == PROPAGATED_JS;
}

bool AreNetBeliefsValid_bn(bnet* net) {
    net->beliefvalid = 1;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        bool current = true;
        // Nodes of other kinds stay current, so a net holding only those, or none, settles at 1.
        if (node->kind == DECISION_NODE)
            current = IsNetCompiled_bn(node);
        else if (node->kind == NATURE_NODE)
            current = node->beliefvalid;
        if (!current) {
            net->beliefvalid = 0;
            break;
        }
    }
    return net->beliefvalid == 1;
}
