// Node queries and node-list operations. Membership is always a label comparison: an
// operation takes a fresh label (or a fixed one where its callers expect that), stamps one
// list and tests the other, so nothing here searches a list for a node. Output lists are
// owning lists; they grow by the doubling rule of bndlist::add.
#include "NetModel/NodeQueries.h"

#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "NetModel/BeliefFlags.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/Relation.h"
#include "NetModel/TableLayout.h"

namespace {

// The fixed labels of the child-list bookkeeping and the repeat test.
constexpr int64_t FIXED_LABEL_UNSEEN = 1;
// The two values need only differ from each other, since each user stamps the unseen label on its
// nodes before reading any. A label left over from earlier work therefore cannot pass for a seen
// one.
constexpr int64_t FIXED_LABEL_SEEN = 6;

// Gives an empty string for a null node or a missing name, so the result can go straight to
// strcmp.
const char* nameof(const bnode* node) { return node && node->var.name ? node->var.name : ""; }

}  // namespace

// ---- Node and relation queries ----

namespace {
// Sets the verdict of a relation that has no usable table.
bool notusable(rel& relation, int32_t* firstundefined) {
    // Records the relation as failing, and reports -2 to tell a missing table from a cell index or
    // from -1 (complete). Returning false lets callers end with this call.
    relation.probsokay = 0;
    if (firstundefined) *firstundefined = -2;
    return false;
}
}  // namespace

// Works from the cached verdict in probsokay: 1 is complete, 0 is not, -1 is unknown. Where there
// is no table it first tries to make one, so a query can change the relation. The verdict is then
// taken from the cells and stored again.
bool CheckProbs(rel& relation, int32_t* firstundefined) {
    Potential& probs = relation.probs;
    if (relation.probsokay == 1) {
        if (probs.IsAllocated()) {
            if (firstundefined) *firstundefined = -1;
            return true;
        }
        if (ASSERT_GIVES_UP_SY(probs.IsAllocated())) return false;
        // A verdict of 1 without a table contradicts itself, so it falls back to unknown and the
        // steps below decide afresh.
        relation.probsokay = -1;
    }
    if (!probs.IsAllocated() && relation.GetOutputVar().numstates == 1) {
        // A node of one state has only one possible table.
        rept* failure = probs.MakeFullTable();
        if (failure || !probs.IsAllocated()) return notusable(relation, firstundefined);
        // The single state takes the whole probability in each row, so every cell is 1.
        probs.FillPot(1.0f);
        relation.probscurrent = true;
        relation.probsokay = 1;
    }
    if (!probs.IsAllocated()) {
        rept* report = relation.MakeProbsFromFunction();
        // A report below error severity does not stop the check; whether a table now exists is
        // tested again further down.
        if (report && report->severity >= ERROR_SEV) {
            if (!rept::hasflags(report, OUT_OF_MEMORY_FLAG)) deleterept_sy(report);
            return notusable(relation, firstundefined);
        }
        // The table is new, so an earlier verdict says nothing about its cells.
        relation.probsokay = -1;
    }
    // A caller asking for the first undefined cell forces a scan even when the verdict is known,
    // because the cache holds no index. Without that request a cached 0 is returned as it stands.
    if (relation.probsokay == -1 || firstundefined) {
        if (!probs.IsAllocated()) return notusable(relation, firstundefined);
        int64_t index = -1;
        relation.probsokay = probs.AllCellsDefined(&index) ? 1 : 0;
        if (firstundefined) *firstundefined = relation.probsokay == 1 ? -1 : static_cast<int32_t>(index);
    }
    return relation.probsokay == 1;
}

bool IsFuncRealsComplete_bn(const bnode* node) {
    if (!node || !realblock_ut(node->rel.realfunctable)) return false;
    const float* reals = node->rel.realfunctable;
    // The table holds one real for each of the NumProduct configurations of the parents, and a
    // single UNDEF_FLT among them makes it incomplete.
    const int configs = NumProduct(node->preds);
    for (int i = 0; i < configs; ++i)
        if (reals[i] == UNDEF_FLT) return false;
    return true;
}

void NodesLackingTables_bn(const bndlist& nodes, bndlist* out) {
    // Emptied before `nodes` is read, so `out` must be a different list.
    out->count = 0;
    out->reserve(nodes.count);
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        // Nature and utility nodes are the two kinds tested; a node of another kind is never
        // reported. CheckProbs may build a missing table on the way, and such a node is then
        // judged by the new table.
        const bool lacks = (node->kind == NATURE_NODE && !CheckProbs(node->rel)) ||
                           (node->kind == UTILITY_NODE && !IsFuncRealsComplete_bn(node));
        if (lacks) out->add(node);
    }
}

namespace {
// The delays lie slot after slot, with one entry per layout dimension: with 3 dimensions, slot 2
// and dimension 1 give index 7. Nothing is checked here, so callers test the array and the ranges
// first.
double delayof(const bnode* node, int32_t slot, int32_t dimension) {
    return node->delays[static_cast<size_t>(slot) * static_cast<size_t>(NetLayoutDims_bn(node->innet)) +
                        static_cast<size_t>(dimension)];
}
}  // namespace

bool HasLinkDelays_bn(const bnode* node) {
    if (!realblock_ut(node->delays) && !node->delayeqns) return false;
    for (int32_t slot = 0; slot < node->preds.count; ++slot)
        if (LinkHasDelay_bn(node, slot)) return true;
    return false;
}

bool LinkHasDelay_bn(const bnode* node, int32_t slot) {
    if (!realblock_ut(node->delays) || slot < 0 || slot >= node->preds.count) return false;
    for (int32_t d = 0; d < NetLayoutDims_bn(node->innet); ++d)
        if (delayof(node, slot, d) != 0) return true;
    return false;
}

// Ranks the link among those from the same parent in this dimension: 1 plus the number of links
// with a smaller nonzero delay. If one parent fills slots 0, 1 and 2 with delays 0, 4 and 2, their
// orders are 0, 2 and 1. Equal delays share an order, and 0 also answers for a missing array or an
// index out of range.
int32_t DelayOrder_bn(const bnode* node, int32_t slot, int32_t dimension) {
    if (!realblock_ut(node->delays) || slot < 0 || slot >= node->preds.count || dimension < 0 ||
        dimension >= NetLayoutDims_bn(node->innet))
        return 0;
    const double delay = delayof(node, slot, dimension);
    if (delay == 0) return 0;
    const bnode* parent = node->preds.items[slot];
    int32_t order = 1;
    for (int32_t other = 0; other < node->preds.count; ++other) {
        if (node->preds.items[other] != parent) continue;
        const double d = delayof(node, other, dimension);
        if (d != 0 && d < delay) ++order;
    }
    return order;
}

bool NetHasFindings_bn(const bnet* net) {
    // While the statistics are valid the two counters answer without a scan.
    if (net->statsvalid) return net->numevidnodes != 0 || net->numlikelihoodnodes != 0;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        // A constant node's value is not counted as a finding.
        if (node->kind == CONSTANT_NODE) continue;
        const Value& f = node->finding;
        // Any one of the three is enough: a state, a real value or a likelihood. A negative state
        // does not count as one.
        if (f.state >= 0 || f.value != UNDEF_DBL || f.likelihood) return true;
    }
    return false;
}

// On entry *count is the room in `array`, on return the number of slots found. If the room runs
// out, the answer is a newly allocated array, so a caller must compare the result with `array` to
// know whether there is one to free. Without an array, the first match allocates, and no match
// returns null.
int32_t* ParentIndexesOf_bn(const bnode* node, const bnode* parent, int32_t* array, int32_t* count) {
    const int32_t room = array ? *count : 0;
    int32_t* answer = array;
    int32_t found = 0;
    for (int32_t slot = 0; slot < node->preds.count; ++slot) {
        if (node->preds.items[slot] != parent) continue;
        // The second test limits this to one allocation, since `answer` differs from `array`
        // afterwards. With room for 2 and matches at slots 0, 3 and 5, the third match copies 0
        // and 3 across before 5 is stored.
        if (found == room && answer == array) {
            // The caller's room is used up: one array that holds every slot there can be.
            answer = newarray_ut<int32_t>(static_cast<size_t>(node->preds.count));
            if (found > 0) std::memcpy(answer, array, static_cast<size_t>(found) * sizeof(int32_t));
        }
        answer[found++] = slot;
    }
    *count = found;
    return answer;
}

// A parent can fill several slots; this gives the lowest, or -1 when it fills none.
int32_t ParentIndex_bn(const bnode* node, const bnode* parent) {
    for (int32_t slot = 0; slot < node->preds.count; ++slot)
        if (node->preds.items[slot] == parent) return slot;
    return -1;
}

bool HasStubParent_bn(const bnode* node) {
    for (int32_t slot = 0; slot < node->preds.count; ++slot)
        if (node->preds.items[slot]->IsStub()) return true;
    return false;
}

// Stub parents do not count as connections, so a node whose links all come from stubs is still
// isolated.
bool IsIsolated_bn(const bnode* node) {
    if (node->succs.count > 0) return false;
    for (int32_t slot = 0; slot < node->preds.count; ++slot)
        if (!node->preds.items[slot]->IsStub()) return false;
    return true;
}

const char* PredName_bn(int32_t slot, const bnode* node) {
    // Reading past either array is never right, whatever the answer to the report.
    const bool inrange = 0 <= slot && slot <= node->preds.num();
    if (!inrange) {
        ASSERT_SY(0 <= slot && slot <= node->preds.num());
        return nullptr;
    }
    char** const inputs = node->rel.inputs;
    // A name given to the input comes before the name of the node in that slot. The slot past the
    // parents has no input and goes straight to preds_self.
    if (slot < node->preds.count && realblock_ut(inputs) && inputs[slot]) return inputs[slot];
    return nameof(node->preds_self.items[slot]);
}

// Tries a verdict for the whole net first and looks at single nodes only if that fails. The first
// node's net stands for the whole list, so the nodes should share one net and the first must not
// be null.
bool NodesUpToDate_bn(const bndlist& nodes) {
    if (nodes.count <= 0) return true;
    bnet* net = nodes.items[0]->innet;
    if (net) {
        bool current;
        // A net with decisions is judged by how far JuncStep has come. Another net uses its
        // beliefvalid flag, where -1 means unknown and has AreNetBeliefsValid_bn work it out.
        if (HasDecisionNodes_bn(net))
            current = net->JuncStep >= 5;
        else
            current = net->beliefvalid == -1 ? AreNetBeliefsValid_bn(net) : net->beliefvalid == 1;
        // A net that is not current as a whole settles nothing, because the nodes asked for may
        // still be valid one by one.
        if (current) return true;
    }
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        // A decision node follows its net's JuncStep and its own beliefvalid is not consulted;
        // without a net it is never current.
        const bool current = node->kind == DECISION_NODE ? node->innet && node->innet->JuncStep > 4
                                                         : node->beliefvalid;
        if (!current) return false;
    }
    return true;
}

int32_t MaxNumParents_bn(const bndlist& nodes) {
    int32_t most = 0;
    for (int32_t i = 0; i < nodes.count; ++i)
        if (nodes.items[i]->preds.count > most) most = nodes.items[i]->preds.count;
    return most;
}

namespace {
// Utility nodes count too, so a net with utilities and no decision node also gives true.
bool scanfordecisions(const bnet* net) {
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const int32_t kind = net->nodes.items[i]->kind;
        if (kind == DECISION_NODE || kind == UTILITY_NODE) return true;
    }
    return false;
}
}  // namespace

// Stores 0 or 1; a negative hasdecnutil means not yet determined.
void UpdateHasDecisions_bn(bnet* net) { net->hasdecnutil = scanfordecisions(net) ? 1 : 0; }

bool HasDecisionNodes_bn(const bnet* net) {
    // The stored flag is used only once JuncStep has reached 1; before that each call scans the
    // nodes.
    if (net->JuncStep >= 1 && net->hasdecnutil >= 0) return net->hasdecnutil == 1;
    return scanfordecisions(net);
}

// ---- Visit labels ----

int64_t label_all(const bndlist& list, int64_t label) {
    for (int32_t i = 0; i < list.count; ++i)
        list.items[i]->label = label;
    return label;
}

int64_t label_some(const bndlist& list, int64_t label) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i]) list.items[i]->label = label;
    return label;
}

// label2 is a second, independent mark, which lets an operation test membership of two lists at
// the same time.
int64_t label2_all(const bndlist& list, int64_t label) {
    for (int32_t i = 0; i < list.count; ++i)
        list.items[i]->label2 = label;
    return label;
}

int64_t label2_some(const bndlist& list, int64_t label) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i]) list.items[i]->label2 = label;
    return label;
}

namespace {
// Keeps a pointer to the list, not a copy, so the list must outlive the record and keep its
// entries until the labels are put back. Allowing nulls changes the assertion only; a null is
// recorded as 0 either way.
void savelabels(savedlabels& record, const bndlist& list, bool nullsallowed) {
    // Puts back and releases whatever the record held from an earlier saving before it is reused.
    FreeSavedLabels_bn(record);
    record.nodes = &list;
    record.count = list.count > 0 ? list.count : 0;
    record.labels = record.count > 0 ? newarray_ut<int64_t>(static_cast<size_t>(record.count)) : nullptr;
    for (int32_t i = 0; i < record.count; ++i) {
        const bnode* node = list.items[i];
        if (!nullsallowed) ASSERT_SY(node);
        record.labels[i] = node ? node->label : 0;
    }
    // From here on, freeing or destroying the record puts the labels back.
    record.restored = false;
}
}  // namespace

// Restoring on destruction covers each return path of a function that holds a record as a local.
savedlabels::~savedlabels() { FreeSavedLabels_bn(*this); }

void SaveLabels_bn(savedlabels& record, const bndlist& list) { savelabels(record, list, false); }

void SaveLabelsSome_bn(savedlabels& record, const bndlist& list) { savelabels(record, list, true); }

void RestoreLabels_bn(savedlabels& record) {
    if (!record.nodes) return;
    const bndlist& nodes = *record.nodes;
    // Labels are paired with nodes by index, so a list whose length has changed no longer matches
    // the record.
    if (ASSERT_GIVES_UP_SY(nodes.num() == record.count)) return;
    // The second bound keeps the loop inside the list if the assertion lets execution go on.
    for (int32_t i = 0; i < record.count && i < nodes.count; ++i)
        if (nodes.items[i]) nodes.items[i]->label = record.labels[i];
    record.restored = true;
}

void FreeSavedLabels_bn(savedlabels& record) {
    // Labels already put back by hand are not written again, so stamps made since then survive.
    if (!record.restored) RestoreLabels_bn(record);
    freemem_ut(record.labels);
    record.labels = nullptr;
    record.count = 0;
    record.nodes = nullptr;
    // The record is now empty with nothing pending, so freeing it again restores nothing.
    record.restored = true;
}

// Set tests of bndlist that stamp labels.

bool bndlist::is_subset(const bndlist& other) const {
    if (this == &other) return true;
    // Stamps `other` despite the const, and those labels stay changed. The label is new, so a node
    // outside `other` cannot carry it by chance. Nulls in this list are passed over.
    const int64_t label = label_some(other, NewUniqueLabel_bn());
    for (int32_t i = 0; i < count; ++i)
        if (items[i] && items[i]->label != label) return false;
    return true;
}

bool bndlist::has_repeats_nosave() const {
    // Clears any seen label left from before; without this a node standing once could be taken for
    // a repeat.
    label_some(*this, FIXED_LABEL_UNSEEN);
    for (int32_t i = 0; i < count; ++i) {
        bnode* node = items[i];
        if (!node) continue;
        if (node->label == FIXED_LABEL_SEEN) return true;
        node->label = FIXED_LABEL_SEEN;
    }
    return false;
}

bool bndlist::has_repeats() const {
    savedlabels saved;
    SaveLabelsSome_bn(saved, *this);
    // The answer is computed before `saved` is destroyed, and its destructor then puts the labels
    // back.
    return has_repeats_nosave();
}

// ---- Positions ----

bool OrderByIndex_bn(bndlist* out, const bndlist& list) {
    // Emptied before `list` is read, so `out` must be a different list.
    out->count = 0;
    out->reserve(list.count);
    // The places are nulled first because they are filled out of order. Any place no node claims
    // stays null, as happens when two nodes share an index67.
    for (int32_t i = 0; i < list.count; ++i)
        out->items[i] = nullptr;
    out->count = list.count;
    for (int32_t i = 0; i < list.count; ++i) {
        bnode* node = list.items[i];
        // Placing a node outside the list would write past it, whatever the answer.
        if (!(0 <= node->index67 && node->index67 < list.num())) {
            ASSERT_SY(0 <= node->index67 && node->index67 < list.num());
            return false;
        }
        // Nodes A, B, C with index67 of 2, 0, 1 come out as B, C, A.
        out->items[node->index67] = node;
    }
    return true;
}

// Writes the index67 that OrderByIndex_bn reads. A node listed twice keeps its last position.
void NumberNodes_bn(const bndlist& list) {
    for (int32_t i = 0; i < list.count; ++i)
        list.items[i]->index67 = i;
}

void NumberNetNodes_bn(bnet* net) {
    for (int32_t i = 0; i < net->nodes.count; ++i)
        net->nodes.items[i]->number = i;
}

// ---- Link lists ----

LinkList::~LinkList() { freemem_ut(items); }

void LinkList::add(bnode* child, int32_t slot) {
    // An empty list grows to 32 entries, then to 96, then to 224.
    if (count >= capacity) reserve(2 * capacity + 32);
    items[count++] = {child, slot};
}

void LinkList::reserve(int32_t room) {
    if (room <= capacity) return;
    items = static_cast<Link*>(growmem_ut(items, static_cast<size_t>(room) * sizeof(Link)));
    capacity = room;
}

// Looks the parent up in the child's present parent list, so a link goes stale once that list is
// reordered or shortened.
bnode* LinkList::ParentOf(int32_t i) const { return items[i].node->preds.items[items[i].parent]; }

// Goes from each parent to its children, then through all the slots of a child at once, so a child
// reached from several parents is handled a single time. If P1 and P2 are given and C has parents
// P1, X, P2, the links are (C, 0) and (C, 2). The excluded nodes get their labels back on return;
// the other visited children and the parents' label2 stay stamped.
void LinksFromNodes_bn(LinkList* out, const bndlist& parents, const bndlist& excluded) {
    out->clear();
    if (parents.count <= 0) return;
    savedlabels saved;
    // Must come before the excluded nodes are stamped below, or the new label would be saved in
    // place of the old.
    SaveLabelsSome_bn(saved, excluded);
    const int64_t isparent = label2_some(parents, NewUniqueLabel_bn());
    // Excluded children and children already visited carry the same label.
    const int64_t skip = label_some(excluded, NewUniqueLabel_bn());
    for (int32_t i = 0; i < parents.count; ++i) {
        const bnode* parent = parents.items[i];
        if (!parent) continue;
        for (int32_t j = 0; j < parent->succs.count; ++j) {
            bnode* child = parent->succs.items[j];
            if (child->label == skip) continue;
            child->label = skip;
            for (int32_t slot = 0; slot < child->preds.count; ++slot)
                if (child->preds.items[slot]->label2 == isparent) out->add(child, slot);
        }
    }
}

void LinksIntoNodes_bn(LinkList* out, const bndlist& nodes) {
    out->clear();
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        for (int32_t slot = 0; slot < node->preds.count; ++slot)
            out->add(node, slot);
    }
}

// Appends to `links` without clearing it, unlike LinksIntoNodes_bn, so results can be gathered
// over several calls.
void StubLinksOfNodes_bn(LinkList* links, const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        for (int32_t slot = 0; slot < node->preds.count; ++slot)
            if (node->preds.items[slot]->IsStub()) links->add(node, slot);
    }
}

void LinksWithinNodes_bn(LinkList* links, const bndlist& nodes) {
    // All the nodes are stamped before any slot is tested, so a parent listed after its child is
    // recognised as well. Links are appended, and the list must hold no nulls.
    const int64_t within = label_all(nodes, NewUniqueLabel_bn());
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        for (int32_t slot = 0; slot < node->preds.count; ++slot)
            if (node->preds.items[slot]->label == within) links->add(node, slot);
    }
}

namespace {
// Orders by the child's serial, then by slot, which brings the links of one child together.
int comparelinks(const void* a, const void* b) {
    const Link* x = static_cast<const Link*>(a);
    const Link* y = static_cast<const Link*>(b);
    if (x->node != y->node && x->node->serial != y->node->serial)
        return x->node->serial < y->node->serial ? -1 : 1;
    return x->parent < y->parent ? -1 : x->parent > y->parent ? 1 : 0;
}
}  // namespace

void SortLinks_bn(LinkList* links) {
    sort_ut(links->items, links->count, sizeof(Link), comparelinks, nullptr, nullptr, nullptr, 0);
}

// Appends one parent and child pair per connection, however many slots it fills: P in slots 0 and
// 2 of C gives a single pair. Repeats are recognised only within a run of links with the same
// child, so a child's links must stand together, as SortLinks_bn leaves them.
void DistinctLinkEnds_bn(const LinkList& links, bndlist* parents, bndlist* children) {
    parents->reserve(parents->count + links.count);
    children->reserve(children->count + links.count);
    const bnode* child = nullptr;
    int64_t taken = 0;  // the label of the parents already paired with `child`
    for (int32_t i = 0; i < links.count; ++i) {
        if (links.items[i].node != child) {
            child = links.items[i].node;
            // A new label for each child lets a parent already paired with an earlier child be
            // paired again with this one.
            taken = NewUniqueLabel_bn();
        }
        bnode* parent = links.ParentOf(i);
        if (parent->label == taken) continue;
        parent->label = taken;
        children->add(links.items[i].node);
        parents->add(parent);
    }
}

// ---- Child lists ----

namespace {
// Keeps the order of the remaining entries, and does nothing when the node is absent.
void removefirst(bndlist& list, const bnode* node) {
    for (int32_t i = 0; i < list.count; ++i) {
        if (list.items[i] != node) continue;
        std::memmove(list.items + i, list.items + i + 1,
                     static_cast<size_t>(list.count - i - 1) * sizeof(bnode*));
        --list.count;
        return;
    }
}
}  // namespace

// Does not look whether a node is already among a parent's children, so a second call without a
// removal between would enter it twice. Stub parents are passed over.
void AddToParentsChildren_bn(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        // The reset is made for each node anew, so a parent filling two slots gains the child once
        // while a parent shared with an earlier node still gains this one.
        label_all(node->preds, FIXED_LABEL_UNSEEN);
        for (int32_t slot = 0; slot < node->preds.count; ++slot) {
            bnode* parent = node->preds.items[slot];
            if (parent->IsStub() || parent->label == FIXED_LABEL_SEEN) continue;
            parent->succs.add(node);
            parent->label = FIXED_LABEL_SEEN;
        }
    }
}

void RemoveFromParentsChildren_bn(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        for (int32_t slot = 0; slot < node->preds.count; ++slot) {
            bnode* parent = node->preds.items[slot];
            // A parent filling two slots is visited twice. The child was entered once, so the
            // second visit finds nothing to remove.
            if (!parent->IsStub()) removefirst(parent->succs, node);
        }
    }
}

// Touches only the parents that differ between the lists, so a kept parent's child list retains
// its order. From {A, B} to {B, C, C}, A loses the node, C gains it once and B is left alone.
void UpdateChildLists_bn(bnode* node, const bndlist& oldparents, const bndlist& newparents) {
    const int64_t isnew = label_some(newparents, NewUniqueLabel_bn());
    const int64_t isold = label2_some(oldparents, NewUniqueLabel_bn());
    // Lost and gained parents are disjoint, so one label marks both kinds as done.
    const int64_t done = NewUniqueLabel_bn();
    for (int32_t i = 0; i < oldparents.count; ++i) {
        bnode* parent = oldparents.items[i];
        // Overwriting the label with `done` erases no `isnew` mark, since a parent carrying that
        // mark is skipped here.
        if (!parent || parent->IsStub() || parent->label == isnew || parent->label == done) continue;
        removefirst(parent->succs, node);
        parent->label = done;
    }
    for (int32_t i = 0; i < newparents.count; ++i) {
        bnode* parent = newparents.items[i];
        if (!parent || parent->IsStub() || parent->label2 == isold || parent->label == done) continue;
        parent->succs.add(node);
        parent->label = done;
    }
}

// ---- Sorting and sets ----

void SortNodesBySerial_bn(bndlist* list) { sortptrs_ut(list->items, list->count, CompareNodeSerials_bn); }

// Both lists must already be sorted by serial and hold no nulls. Merging serials 3, 4 into 1, 3, 5
// leaves 1 in place, builds 3, 4, 5 at the end of the array, closes the one-entry gap and sets the
// count to 4.
void UnionSorted_bn(const bndlist& from, bndlist* into) {
    if (&from == into || from.count <= 0) return;
    into->reserve(into->count + from.count);
    // Merged from the back, so that no entry of `into` is overwritten before it is read.
    int32_t i = into->count - 1, j = from.count - 1, w = into->count + from.count - 1;
    bnode** out = into->items;
    while (j >= 0) {
        // A node in both lists is written once and both indexes move on, which is how the gap
        // arises.
        if (i >= 0 && out[i] == from.items[j]) {
            out[w--] = out[i--];
            --j;
        } else if (i >= 0 && out[i]->serial > from.items[j]->serial) {
            out[w--] = out[i--];
        } else {
            out[w--] = from.items[j--];
        }
    }
    // Entries 0..i stand where they were; repeats leave a gap before the merged tail.
    const int32_t tail = into->count + from.count - (w + 1);
    // With no repeats w equals i and the tail already adjoins the front, so nothing has to move.
    if (w > i) std::memmove(out + i + 1, out + w + 1, static_cast<size_t>(tail) * sizeof(bnode*));
    into->count = i + 1 + tail;
}

namespace {
int comparenames(const void* a, const void* b) {
    const bnode* x = *static_cast<const bnode* const*>(a);
    const bnode* y = *static_cast<const bnode* const*>(b);
    return std::strcmp(nameof(x), nameof(y));  // strcmp compares bytes as unsigned char
}
}  // namespace

void SortNodesByName_bn(bndlist* list) { sortptrs_ut(list->items, list->count, comparenames); }

// Keeps the first occurrence of each node in the original order. `to` may be the source itself,
// because the write index never passes the read index.
void CopyDistinctNodes_bn(const bndlist& from, bndlist* to) {
    const int64_t seen = NewUniqueLabel_bn();
    const int32_t num = from.count;
    if (to != &from) {
        to->count = 0;
        to->reserve(num);
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < num; ++i) {
        bnode* node = from.items[i];
        // Nulls carry no label and are not treated as repeats, so each one is kept.
        if (node) {
            if (node->label == seen) continue;
            node->label = seen;
        }
        to->items[kept++] = node;
    }
    to->count = kept;
}

namespace {

using labelfield = int64_t bnode::*;

// The result is the first list followed by the entries of the second that the first lacks. Repeats
// inside either list are not removed. The field chosen decides which of a node's two marks is
// overwritten.
void unionlists(const bndlist& a, const bndlist& b, bndlist* out, labelfield field) {
    const bndlist* first = &a;
    const bndlist* second = &b;
    // When the result goes into `b`, the roles are swapped so that `b` is extended in place. Its
    // nodes then come before those of `a`.
    if (out == &b) {
        if (&a == &b) return;
        first = &b;
        second = &a;
    }
    // Only an array allocated by this call is trimmed at the end; storage the caller brought keeps
    // its capacity.
    const bool hadstorage = out->items != nullptr;
    int64_t label = 0;
    if (second->count > 0) {
        label = NewUniqueLabel_bn();
        for (int32_t i = 0; i < first->count; ++i)
            if (first->items[i]) first->items[i]->*field = label;
    }
    if (out != first) {
        out->count = 0;
        // Twice the count leaves room for entries of the second list, so that adding them may need
        // no further growth.
        if (out->capacity < first->count) out->reserve(2 * first->count);
        if (first->count > 0)
            std::memcpy(out->items, first->items, static_cast<size_t>(first->count) * sizeof(bnode*));
        out->count = first->count;
    }
    if (second != first) {
        const int32_t num = second->count;  // `second` is never `out`
        for (int32_t i = 0; i < num; ++i) {
            bnode* node = second->items[i];
            if (!node || node->*field != label) out->add(node);
        }
    }
    if (!hadstorage) out->trim(2);
}

}  // namespace

void UnionNodeLists_bn(const bndlist& a, const bndlist& b, bndlist* out) {
    unionlists(a, b, out, &bnode::label);
}

// Leaves the nodes' label untouched, for callers that still rely on it.
void UnionNodeLists2_bn(const bndlist& a, const bndlist& b, bndlist* out) {
    unionlists(a, b, out, &bnode::label2);
}

void SubtractNodeLists_bn(const bndlist& a, const bndlist& b, bndlist* out) {
    // Writing into `b` would destroy the list being subtracted; it is allowed only when both
    // operands are the same list and the result is empty anyway.
    if (ASSERT_GIVES_UP_SY(out != &b || &a == &b)) return;
    if (&a == &b) {
        out->count = 0;
        return;
    }
    // The stamp is complete before anything is written, so filtering `a` in place cannot disturb
    // the test. Nulls in `a` are kept.
    const int64_t inb = label_some(b, NewUniqueLabel_bn());
    const int32_t num = a.count;
    if (out != &a) {
        out->count = 0;
        out->reserve(num);
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < num; ++i) {
        bnode* node = a.items[i];
        if (node && node->label == inb) continue;
        out->items[kept++] = node;
    }
    out->count = kept;
}

void RemoveNodesFrom_bn(const bndlist& b, bndlist* list) {
    if (b.count <= 0 || list->count <= 0) return;
    // Passing the same list twice empties it, through the identity case of the subtraction.
    SubtractNodeLists_bn(*list, b, list);
}

namespace {
void filterlabelled(int64_t label, bndlist* list, bool keep) {
    if (!list) return;
    int32_t kept = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        bnode* node = list->items[i];
        // A null counts as unlabelled, so RemoveLabelled_bn keeps nulls and KeepLabelled_bn drops
        // them.
        const bool labelled = node && node->label == label;
        if (labelled == keep) list->items[kept++] = node;
    }
    list->count = kept;
}
}  // namespace

void RemoveLabelled_bn(int64_t label, bndlist* list) { filterlabelled(label, list, false); }

void KeepLabelled_bn(int64_t label, bndlist* list) { filterlabelled(label, list, true); }

void LabelledNodes_bn(bndlist* out, int64_t label, const bndlist& list) {
    // Emptied before `list` is read, so `out` must be a different list.
    out->count = 0;
    out->reserve(list.count);
    AppendLabelled_bn(out, label, list);
    // Room was made for the case that every node matches; more than two unused entries are given
    // back.
    out->trim(2);
}

// `list` must not be `from`: each node added would raise the count the loop runs to.
void AppendLabelled_bn(bndlist* list, int64_t label, const bndlist& from) {
    for (int32_t i = 0; i < from.count; ++i)
        if (from.items[i] && from.items[i]->label == label) list->add(from.items[i]);
}

int32_t NumLabelled_bn(const bndlist& list, int64_t label) {
    int32_t num = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] && list.items[i]->label == label) ++num;
    return num;
}

// Writes one byte per entry, 0 for a null, so `bytes` must have room for the list's count. No
// terminator is added.
void LabelledFlags_bn(const bndlist& list, int64_t label, char* bytes) {
    for (int32_t i = 0; i < list.count; ++i)
        bytes[i] = list.items[i] && list.items[i]->label == label ? 1 : 0;
}

// ---- Lookup by name ----

bnode* NodeNamedInList_bn(const char* name, const bndlist& list) {
    const int32_t i = IndexOfNodeNamed_bn(name, list);
    return i < 0 ? nullptr : list.items[i];
}

// Nulls are skipped, and the first match wins when several nodes share the name.
int32_t IndexOfNodeNamed_bn(const char* name, const bndlist& list) {
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] && streql(list.items[i]->var.name, name)) return i;
    return -1;
}

// The result says whether the table settles the question, not whether a node exists. True with a
// null `found` means the name is absent; false means there is no usable table or the name stands
// in it more than once.
bool TableNodeNamed_bn(const char* name, const bnet* net, bnode** found) {
    *found = nullptr;
    const symtab_sy* table = net ? net->nametable : nullptr;
    if (!table || !table->objs || !name) return false;
    const int32_t slot = findsym_sy(table, name);
    // Absence is a definite answer, so this is true with `found` left null.
    if (slot < 0) return true;
    // Names of one text share a home slot, so a second one lies further along this run.
    for (int32_t i = (slot + 1) % table->len; i != slot && table->names[i]; i = (i + 1) % table->len)
        if (streql(table->names[i], name)) return false;
    *found = static_cast<bnode*>(table->objs[slot]);
    return true;
}

// With a name table, the nodes, stubs and definenodes lists are not scanned; without one they are
// tried in that order. The auxnodes come last in both cases, so a node found earlier wins over an
// auxiliary one of the same name.
bnode* FindNodeNamed_bn(const char* name, const bnet* net) {
    if (!net) return nullptr;
    bnode* found = nullptr;
    if (net->nametable) {
        found = static_cast<bnode*>(findsymobj_sy(net->nametable, name));
    } else {
        found = NodeNamedInList_bn(name, net->nodes);
        if (!found) found = NodeNamedInList_bn(name, net->stubs);
        if (!found) found = NodeNamedInList_bn(name, net->definenodes);
    }
    // A node being copied in is not in the name table yet.
    if (!found) found = NodeNamedInList_bn(name, net->auxnodes);
    return found;
}
