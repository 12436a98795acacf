// Reachability searches over a net's links: up through parents, down through undelayed
// links, ancestry, the first undecided decision upstream, and the links of a path or of a
// cycle. A search stamps what it visits with a visit label, stops at the first node
// carrying a target label and clears nothing; the fixed target label 2, which no node
// carries, makes it a full traversal that labels everything reachable.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"
#include "NetModel/NodeQueries.h"

struct bnode;

// The target label no node ever carries.
constexpr int64_t NO_TARGET_LABEL_bn = 2;

// The frontier of a walk: a node list that owns its array until the end of the scope.
struct FrontierList_bn : bndlist {
    FrontierList_bn() = default;
    explicit FrontierList_bn(int32_t room) { reserve(room); }
    ~FrontierList_bn() { freearray(); }
    FrontierList_bn(const FrontierList_bn&) = delete;
    FrontierList_bn& operator=(const FrontierList_bn&) = delete;
};

// ---- Depth-first searches ----

// The list holds the start nodes and serves as the stack. On return it ends with the
// first node met that carries `target`, or is empty when none was met.
void SearchUpParents_bn(bndlist* list, int64_t visit, int64_t target);
// The same going down to children, only through links without a delay: a child is
// entered when some slot of its parent list that holds the node has no delay.
void SearchDownUndelayed_bn(bndlist* list, int64_t visit, int64_t target);

using SearchRoutine_bn = void (*)(bndlist* list, int64_t visit, int64_t target);
// Runs the search from one node; the node it stopped at, or NULL.
bnode* RunSearchFrom_bn(SearchRoutine_bn search, bnode* start, int64_t visit, int64_t target);

// True when a is b or an ancestor of b.
bool IsAncestorOf_bn(bnode* a, bnode* b);
// The first decision node of the net, in net order, that is an ancestor of the node and
// holds no decision (negative finding state); NULL when none or the node has no net.
bnode* FindAncestorDecision_bn(bnode* node);

// ---- Breadth-first searches ----

// The list holds the start nodes and serves as the queue; placeholders are not entered.
// Each node reached keeps in `reachedfrom` the node it was reached from and in `index67`
// the parent slot of that node through which it was reached. When the search meets a
// node carrying `target` the list ends with it; otherwise the list ends with every node
// reached and none carries the target.
void FindParentPath_bn(bndlist* list, int64_t visit, int64_t target);
// The same down through children, keeping only `reachedfrom`.
void FindChildPath_bn(bndlist* list, int64_t visit, int64_t target);

// True when some target node is an ancestor of (or is) some start node; the links of one
// such path are then appended, from the target's child down to the start node. The start
// list serves as the queue and is cut back to its length on entry either way.
bool FindPathLinks_bn(const bndlist& targets, bndlist* starts, LinkList* links);
// FindPathLinks_bn for one target and one start node.
bool PathBetween_bn(bnode* target, bnode* start, LinkList* links);
// `out` becomes the link followed by the links of a directed path from its child back to
// its parent, so that together they make a cycle; empty when there is no such cycle.
// Returns `out`.
LinkList* FindCycleThroughLink_bn(LinkList* out, const Link& link);
