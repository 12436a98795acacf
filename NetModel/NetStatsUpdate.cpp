// The net's statistics recomputed in one pass: its order and parts first, then the counts
// over its nodes. They stay valid until the next recorded change of the net.

#include "Basic/Error.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/NetCheck.h"
#include "NetModel/NetStats.h"

void UpdateNetStats_bn(bnet* net, bool checkfirst) {
    if (ASSERT_GIVES_UP_SY(net)) return;
    if (checkfirst) CheckNetRecord_bn(net, true, true, false, true, false, true);
    FindSubnets_bn(net);
    OrderSubnets_bn(net);
    CountNodeKinds_bn(net->nodes, nullptr, &net->numnaturenodes, &net->numdecnnodes,
                      &net->numutilnodes, &net->numconstnodes, &net->numevidnodes,
                      &net->numlikelihoodnodes);
    net->numloops = CountLoops_bn(net->nodes);
    CountLinks_bn(net->nodes, &net->numlinks, &net->numstublinks);
    net->numdelaylinks = CountDelayedLinks_bn(net->nodes);
    net->nozeroprobs = FirstZeroProbNode_bn(net->nodes) ? 0 : 1;
    TotalTableSize_bn(net->nodes, &net->numcptentries, &net->numdecnconds);
    net->statsvalid = true;
}
