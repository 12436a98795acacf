// The client side of remote calls: a link environment forwards a few programming-interface
// calls as text to a running application and reads the replies, and report texts get their
// type markers replaced by a caller's words. The calls go through the registered transport
// (Face/RemoteTransport.h), one conversation a process; with none registered nothing
// connects. The forwarders that write a node's or net's call live with the engine.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 when connected, -1 otherwise (after reporting why).
int32_t ConnectRemoteAppl_fc();
void DisconnectRemoteAppl_fc();

// The application's answer to a call text (a new text the caller frees), or NULL after
// the report of why (-2346 too long, -2347 no conversation, -2348 failed) or when it
// answered nothing.
char* RequestRemoteAppl_fc(const char* text);
// Sends a call and drops its answer: true when the call went out.
bool SendRemoteCommand_fc(const char* text);
// The answer read as a decimal integer, -3 when none; as a real number, UNDEF_DBL when none.
int32_t RemoteIntRequest_fc(const char* text);
double RemoteRealRequest_fc(const char* text);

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
// How many numbers a beliefs reply holds; -1 when something in it is not a number.
int32_t CountRemoteBeliefs_fc(const char* reply);

// The marker expansion lives with the vocabularies.
#include "Face/ApiWords.h"
