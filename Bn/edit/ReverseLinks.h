// Reversing sets of links, and the verdict on whether a link can be reversed at all. A set
// is reversed in passes, as reversing one link can open the way for another; every
// reversal goes through ReverseLinkCore_bn, so each list is one compound undo step of
// single reversals.
#pragma once

#include <cstdint>

struct LinkList;
struct bndlist;
struct bnode;
struct rept;

// ---- Whether a link can be reversed ----

// The verdict on reversing parent -> child: 0 reversible; 2 (the parent's fault) or -2
// (the child's) never; 1 only later, as another directed path leads from the parent to
// the child (asked only with `cycletest`). `reason` (MAX_ERR_LEN bytes, may be NULL)
// receives why not. The child's parents are as they were on every exit.
int32_t CheckLinkReversal_bn(bnode* parent, bnode* child, bool cycletest, char* reason);
// The absolute value of CheckLinkReversal_bn with the cycle test.
int32_t LinkReversalVerdict_bn(bnode* parent, bnode* child, char* reason);

// ---- Reversing sets of links ----

// Reverses every link into X, in passes, until X has no parents: -2142 when a link can
// never be reversed (or all that remain would form a directed cycle), -2143 out of
// memory, -2144 another failure. NULL when done.
rept* ReverseInLinks_bn(bnode* X);
// Reverses every link from a node of S to a child outside S (sorted by child, then slot);
// `drop` as for ReverseLinkCore_bn, for the last link only. "No action required" for an
// empty S.
rept* ReverseOutLinks_bn(const bndlist& S, bool drop);
// Reverses the links (grouped by child) as one compound step 1450, in passes: a link that
// would form a directed cycle waits for a later pass, as does a link into a real-valued
// child while its parent has other links to reverse. -2060 for a link that can never be
// reversed, -2061 and -2062 for the links still left over, -2120 out of memory (stops).
// Returns the last error made, or NULL.
rept* ReverseLinkList_bn(const LinkList& links, bool prune, bool drop);
