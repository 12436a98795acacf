// The forwarding of a link environment: the programming-interface calls that a net or node
// of a link environment also sends, as their call texts, to the running application, and
// the getters that ask it. Senders answer true when the call went out.
#pragma once

#include <cstdint>

struct bnet;
struct bnode;

bool RemoteEnterFinding_fc(const bnode* node, int32_t state);
bool RemoteRetractNodeFindings_fc(const bnode* node);
bool RemoteRetractAllFindings_fc(const bnet* net);
bool RemoteCompileNet_fc(const bnet* net);
bool RemoteSetNetAutoUpdate_fc(const bnet* net, int32_t autoupdate);
bool RemoteFreeNet_fc(const bnet* net);

// The reply, or -3 and UNDEF_DBL when none came.
int32_t RemoteGetNodeFinding_fc(const bnode* node);
double RemoteGetNodeValue_fc(const bnode* node);
// The application's beliefs become the node's belief vector, which is returned; a node of
// another state count is first given the count of the reply. NULL when no reply came, after
// -2579 for a reply that is no list of beliefs, or when the node's states could not change.
const float* RemoteGetNodeBeliefs_fc(bnode* node);
