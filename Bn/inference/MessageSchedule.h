// Propagation with the messages of separate subtrees at once. The walk is first recorded:
// its state machine runs as usual but notes each message and each normalising as a step.
// The steps then run on the table threads, each as soon as the steps before it that touch
// its cliques are done, so every clique takes its messages in the recorded order and every
// result is the same bit for bit as the walk one step at a time gives.
#pragma once

#include <cstdint>

struct bnet;
struct clique;
struct cliquelist;
struct propagation;

// The net's walks go by recorded steps: there are table threads to share them, the
// messages are plain sums (no decisions, no most-probable-configuration mode), and the
// tables are large enough for a step to become a task.
bool SubtreesAtOnce_bn(const bnet* net);
// PropagateJuncTree_bn's walk by recorded steps; the clique states, P(e), the failure and
// the zero-probability stop end as the walk one step at a time leaves them.
void RunWalkAtOnce_bn(propagation& walk, cliquelist* cliques);
// Notes a message (`dest` NULL: the normalising of `source`) in the recording walk; false
// when the walk stops after it.
bool NoteWalkStep_bn(propagation& walk, clique* source, clique* dest);
// Frees the steps' kept records and the tasks' accumulators (at the environment's close).
void FreeMessageSchedule_bn();
