// Small questions about nodes, nets and their links, and the operations on node lists
// that the engine leans on: visit labels and saved labels, positions, link lists, child
// lists, sorting, set operations and lookup by name. Set operations never search: they
// stamp the nodes with a visit label (fresh from NewUniqueLabel_bn, or the fixed labels 1
// and 6 where said) and compare labels, so they run in time linear in the list lengths.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct bnet;
struct bnode;
struct rel;

// ---- Node and relation queries ----

// Whether the relation's CPT is present and usable (every cell defined), settling its
// cached verdict: a one-state node without a CPT gets a table of 1.0, a node with only a
// function table gets its CPT made from it. `firstundefined`, when given, receives -2 when
// no table could be had, the index of the first undefined cell when one is undefined, and
// -1 when the table is usable.
bool CheckProbs(rel& relation, int32_t* firstundefined = nullptr);
// The nature nodes of `nodes` whose CPT fails CheckProbs and the utility nodes whose real
// function table is missing or incomplete; `out` is emptied first.
void NodesLackingTables_bn(const bndlist& nodes, bndlist* out);
// True when the node has a real function table and no cell is UNDEF_FLT.
bool IsFuncRealsComplete_bn(const bnode* node);

bool HasLinkDelays_bn(const bnode* node);
// Some time dimension's delay of the parent slot is nonzero.
bool LinkHasDelay_bn(const bnode* node, int32_t slot);
// 0 for an undelayed slot, else 1 + the number of slots with the same parent whose delay
// in the dimension is nonzero and smaller than this slot's.
int32_t DelayOrder_bn(const bnode* node, int32_t slot, int32_t dimension);

// Some node other than a constant node holds a finding (state, real value or likelihood).
bool NetHasFindings_bn(const bnet* net);

// Every slot of the node's parents that holds `parent`, in slot order, written into
// `array` while its room (*count on entry) lasts; past that a new array of the parent
// count is made once (the caller frees it when it differs from `array`). *count becomes
// the number found; returns the array holding them.
int32_t* ParentIndexesOf_bn(const bnode* node, const bnode* parent, int32_t* array, int32_t* count);
// The first slot holding `parent`, -1 when none.
int32_t ParentIndex_bn(const bnode* node, const bnode* parent);
bool HasStubParent_bn(const bnode* node);
// Every parent is a placeholder and the node has no children.
bool IsIsolated_bn(const bnode* node);
// The link name of the slot, else the name of the node at that place of preds_self (the
// slot equal to the parent count names the node itself); NULL for a slot out of range.
const char* PredName_bn(int32_t slot, const bnode* node);

// Whether the beliefs of the nodes are current: the net of the first node as a whole, or
// else node by node.
bool NodesUpToDate_bn(const bndlist& nodes);
// The largest parent count in the list, 0 for an empty list.
int32_t MaxNumParents_bn(const bndlist& nodes);
// Caches in the net whether it holds decision or utility nodes.
void UpdateHasDecisions_bn(bnet* net);
// The cached answer once the net is compiled at all, else a scan.
bool HasDecisionNodes_bn(const bnet* net);

// ---- Visit labels ----

// Stamp every node (the _some forms skip NULL entries) with `label`; return it. The 2
// forms stamp the second label, for traversals that must leave the first one alone.
int64_t label_all(const bndlist& list, int64_t label);
int64_t label_some(const bndlist& list, int64_t label);
int64_t label2_all(const bndlist& list, int64_t label);
int64_t label2_some(const bndlist& list, int64_t label);

// The first labels of a list's nodes, kept so that an operation using fixed labels can put
// them back. The destructor restores them unless that was done already.
struct savedlabels {
    const bndlist* nodes = nullptr;
    int64_t* labels = nullptr;
    int32_t count = 0;
    bool restored = true;

    savedlabels() = default;
    ~savedlabels();
    savedlabels(const savedlabels&) = delete;
    savedlabels& operator=(const savedlabels&) = delete;
};

// Fills the record from the list, which must outlive it (no NULL entries).
void SaveLabels_bn(savedlabels& record, const bndlist& list);
// The same, saving 0 for NULL entries.
void SaveLabelsSome_bn(savedlabels& record, const bndlist& list);
// Writes the saved labels back into the non-null nodes.
void RestoreLabels_bn(savedlabels& record);
// Restores unless already restored, and frees the saved array.
void FreeSavedLabels_bn(savedlabels& record);

// ---- Positions ----

// `out` becomes a list of list.num() entries with each node at its `index67`; positions
// no node claims stay NULL. False, after an internal-error report, when some node's
// index67 lies outside the list (that node and the rest are left out).
bool OrderByIndex_bn(bndlist* out, const bndlist& list);
// Each node's index67 becomes its position in the list.
void NumberNodes_bn(const bndlist& list);
// Each node's scratch number becomes its position in the net's node list.
void NumberNetNodes_bn(bnet* net);

// ---- Link lists ----

// A link: the child `node` and the slot `parent` of its parent list.
struct Link {
    bnode* node;
    int32_t parent;
};

// A growable array of links, grouped by child with slots ascending where built so.
struct LinkList {
    Link* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    LinkList() = default;
    ~LinkList();
    LinkList(const LinkList&) = delete;
    LinkList& operator=(const LinkList&) = delete;

    int32_t num() const { return count; }
    // Grows a full array to twice its capacity plus 32 links.
    void add(bnode* child, int32_t slot);
    void reserve(int32_t room);
    void clear() { count = 0; }
    // The parent node of link i.
    bnode* ParentOf(int32_t i) const;
};

// The links whose parent is in `parents` and whose child is not in `excluded`: each child
// once, parents in order, then each parent's children, then the child's matching slots.
void LinksFromNodes_bn(LinkList* out, const bndlist& parents, const bndlist& excluded);
// Every link into the nodes, node by node, slot by slot.
void LinksIntoNodes_bn(LinkList* out, const bndlist& nodes);
// Appends the links from placeholders into the nodes.
void StubLinksOfNodes_bn(LinkList* links, const bndlist& nodes);
// Appends the links between nodes of the list.
void LinksWithinNodes_bn(LinkList* links, const bndlist& nodes);
// Sorts by the child's serial number, then by slot.
void SortLinks_bn(LinkList* links);
// For links grouped by child: appends each child and its slot's parent to the two lists,
// a parent once per child.
void DistinctLinkEnds_bn(const LinkList& links, bndlist* parents, bndlist* children);

// ---- Child lists ----

// Adds each node to the child list of each of its distinct parents (placeholders
// skipped). Leaves the parents with the fixed labels 1 or 6.
void AddToParentsChildren_bn(const bndlist& nodes);
// Removes each node once from the child list of each of its parents.
void RemoveFromParentsChildren_bn(const bndlist& nodes);
// Moves the node from the child lists of the parents it loses to those of the parents it
// gains, each once.
void UpdateChildLists_bn(bnode* node, const bndlist& oldparents, const bndlist& newparents);

// ---- Sorting and sets ----

void SortNodesBySerial_bn(bndlist* list);
// Merges a serial-sorted list into another, keeping the order; a node in both stands once.
void UnionSorted_bn(const bndlist& from, bndlist* into);
// By name, bytes compared as unsigned values.
void SortNodesByName_bn(bndlist* list);
// Copies `from` into `to` dropping later repeats; `to` may be `from`.
void CopyDistinctNodes_bn(const bndlist& from, bndlist* to);
// `out` becomes a followed by the nodes of b not in a (by the first label); with out
// being b, b followed by the nodes of a not in b. Repeats within the second list stay.
void UnionNodeLists_bn(const bndlist& a, const bndlist& b, bndlist* out);
// The same using the second label.
void UnionNodeLists2_bn(const bndlist& a, const bndlist& b, bndlist* out);
// The nodes of a that are not in b, in a's order; `out` may be a.
void SubtractNodeLists_bn(const bndlist& a, const bndlist& b, bndlist* out);
// Removes in place the nodes of b from the list; the same list is emptied.
void RemoveNodesFrom_bn(const bndlist& b, bndlist* list);
// In-place filters on the first label; a NULL list is left alone.
void RemoveLabelled_bn(int64_t label, bndlist* list);
void KeepLabelled_bn(int64_t label, bndlist* list);
// `out` becomes a new list of the labelled nodes of the list.
void LabelledNodes_bn(bndlist* out, int64_t label, const bndlist& list);
void AppendLabelled_bn(bndlist* list, int64_t label, const bndlist& from);
int32_t NumLabelled_bn(const bndlist& list, int64_t label);
// One byte per node: 1 when it carries the label, else 0.
void LabelledFlags_bn(const bndlist& list, int64_t label, char* bytes);

// ---- Lookup by name ----

// The net's node, placeholder or defining node of that name, else a node being copied in.
bnode* FindNodeNamed_bn(const char* name, const bnet* net);
// The answer a search of the net's nodes, placeholders and defining nodes would give (NULL
// when none has the name), from the net's name table, which names each of them: false when
// the table cannot tell, because the net has none or holds the name more than once (then
// the order of the lists decides).
bool TableNodeNamed_bn(const char* name, const bnet* net, bnode** found);
bnode* NodeNamedInList_bn(const char* name, const bndlist& list);
int32_t IndexOfNodeNamed_bn(const char* name, const bndlist& list);
