// The client side of remote calls: a link environment forwards a few programming-interface
// calls as text to a running application and reads the replies, and report texts get their
// type markers replaced by a caller's words. No transport exists yet: nothing connects, so
// every send reports -2343 and fails, and every getter gives its no-reply answer.
#pragma once

#include <cstddef>
#include <cstdint>

struct bnet;
struct bnode;

// 0 when connected, -1 otherwise (after reporting why).
int32_t ConnectRemoteAppl_fc();
void DisconnectRemoteAppl_fc();

// Sends: true when the call went out; false after reporting -2343, so the caller fails.
bool RemoteEnterFinding_fc(const bnode* node, int32_t state);
bool RemoteRetractNodeFindings_fc(const bnode* node);
bool RemoteRetractAllFindings_fc(const bnet* net);
bool RemoteSetNetAutoUpdate_fc(const bnet* net, int32_t autoupdate);
bool RemoteFreeNet_fc(const bnet* net);

// Getters: the reply, or -3, UNDEF_DBL and NULL when no reply came.
int32_t RemoteGetNodeFinding_fc(const bnode* node);
double RemoteGetNodeValue_fc(const bnode* node);
// The vector is kept by this module until the next call.
const float* RemoteGetNodeBeliefs_fc(const bnode* node);

// The text of a call of `function` on a node, "F (NodeNamed_bn (\"node\", NetNamed_bn
// (\"net\"))ARGS);", or on a net, "F (NetNamed_bn (\"net\")ARGS);", where ARGS are the
// further arguments (such as ", 2"). The names are written as quoted strings with their
// escapes, so no name can end the string early. NULL when it does not fit in `size` bytes.
char* RemoteNodeCall_fc(char* buffer, size_t size, const char* function, const char* nodename,
                        const char* netname, const char* moreargs);
char* RemoteNetCall_fc(char* buffer, size_t size, const char* function, const char* netname,
                       const char* moreargs);

// Reads a beliefs reply: exactly `numstates` numbers into `beliefs`. False for a reply of
// another length or with something that is not a number.
bool ReadRemoteBeliefs_fc(const char* reply, float* beliefs, int32_t numstates);

// The marker expansion lives with the vocabularies.
#include "Face/ApiWords.h"
