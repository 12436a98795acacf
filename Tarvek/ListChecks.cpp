// Checks of node-list arguments and of vectors of states. The list check stamps each node
// with one fresh visit label, so a repeat is found without a search; every report names
// entries by their ordinal ("first" for index 0) and carries the caller's markers.
#include "Tarvek/ListChecks.h"

#include <cstdarg>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/NumText.h"
#include "Basic/Types.h"
#include "Bn/model/Net.h"
#include "Bn/model/Node.h"
#include "Tarvek/ApiChecks.h"
#include "Tarvek/NetChecks.h"

namespace {

// Both a full node and a stub pass. The tag is read through the pointer, so a null node has to be
// turned away before the call.
bool isnoderecord(const bnode* node) {
    return TYPEOF(node) == BNODE_TYPE || TYPEOF(node) == STUB_TYPE;
}

// A null net or a net without a name gives an empty string, so the reports never hand a null
// pointer to %s.
const char* netname(const bnet* net) { return net && net->name ? net->name : ""; }
// Covers a missing name but not a missing node, which must already have been ruled out.
const char* nodename(const bnode* node) { return node->var.name ? node->var.name : ""; }

// ---- One entry of a vector of states ----

// The two wordings of each report: for the parents of `child`, or for the nodes passed.
struct StateVectorReports {
    // Null chooses the wording, and the error number, for nodes passed directly. Otherwise the
    // message names this node as the one whose parents are described.
    const bnode* child;
    const bnode* node;
    // Not owned. The buffer behind it has to live until the report is made, which is why
    // CheckStateVector_bn keeps both in the same loop pass.
    const char* ordinal;

    // As in the other reports, the result of refusecontents_pz is passed straight back, so a check
    // can report and end in one return statement.
    bool notdiscrete() const {
        if (child)
            return refusecontents_pz(-5123,
                             "can't use a vector of states for parents of '%s', because they "
                             "contain node '%s' which is not discrete or discretized",
                             nodename(child), nodename(node));
        return refusecontents_pz(-5124,
                         "can't use a vector of states for these nodes, because they contain "
                         "node '%s' which is not discrete or discretized",
                         nodename(node));
    }
    bool undefined(intstate entry) const {
        if (child)
            return refusecontents_pz(-5125,
                             "vector of states (for parents of '%s') contains an "
                             ">-undef_state_indicator (%d) for node '%s' as the %s entry",
                             nodename(child), entry, nodename(node), ordinal);
        return refusecontents_pz(-5126,
                         "vector of states passed contains an >-undef_state_indicator (%d) for "
                         "node '%s' as the %s entry",
                         entry, nodename(node), ordinal);
    }
    bool impossible(intstate entry) const {
        if (child)
            return refusecontents_pz(-5127,
                             "vector of states (for parents of '%s') contains an "
                             ">-imposs_cond_indicator (%d or x) for node '%s' as the %s entry",
                             nodename(child), entry, nodename(node), ordinal);
        return refusecontents_pz(-5128,
                         "vector of states passed contains an >-imposs_cond_indicator (%d or x) "
                         "for node '%s' as the %s entry",
                         entry, nodename(node), ordinal);
    }
    bool everystate(intstate entry) const {
        if (child)
            return refusecontents_pz(-5136,
                             "vector of states (for parents of '%s') contains an "
                             ">-every_state_indicator (%d or *) for node '%s' as the %s entry",
                             nodename(child), entry, nodename(node), ordinal);
        return refusecontents_pz(-5137,
                         "vector of states passed contains an >-every_state_indicator (%d or *) "
                         "for node '%s' as the %s entry",
                         entry, nodename(node), ordinal);
    }
    bool negative(intstate entry) const {
        if (child)
            return refusecontents_pz(-5129,
                             "vector of states (for parents of '%s') contains a negative entry "
                             "(%d) for node '%s' as the %s entry",
                             nodename(child), entry, nodename(node), ordinal);
        return refusecontents_pz(-5130,
                         "vector of states passed contains a negative entry (%d) for node '%s' "
                         "at as the %s entry",
                         entry, nodename(node), ordinal);
    }
    // Takes the index as well, because this wording gives the plain zero-based position instead of
    // the ordinal.
    bool toolarge(intstate entry, int32_t index) const {
        if (child)
            return refusecontents_pz(-5131,
                             "vector of states (for parents of '%s') contains entry %d (at index "
                             "%d), which is too large (node '%s' has only %d states, and first "
                             "state is 0)",
                             nodename(child), entry, index, nodename(node), node->var.numstates);
        return refusecontents_pz(-5132,
                         "vector of states passed contains entry %d (at index %d), which is too "
                         "large (node '%s' has only %d states, and first state is 0)",
                         entry, index, nodename(node), node->var.numstates);
    }
};

}  // namespace

// Below RegularCheck the list is accepted unseen, even a null one. Otherwise one pass does the
// cheap tests and stamps the nodes. With duplicates refused and a list A, B, A, the first A and B
// get the label, and the third entry is found already carrying it, which gives -5122.
bool CheckNodeList_bn(const bndlist* list, CheckingLevel level, bool nullsallowed,
                      bool duplicatesallowed) {
    if (level < RegularCheck) return true;
    ASSERT_OR_RETURN_SY(list, false);
    // A negative count would skip both loops and pass as if the list were empty.
    if (list->count < 0)
        return refusecontents_pz(-5119, "node list passed has a negative number of nodes (%d)", list->count);
    // The label has to be fresh, or marks left by an earlier walk would look like duplicates. The
    // stamps stay on the nodes afterwards, so a caller halfway through its own label walk over the
    // same nodes would lose its marks.
    const int64_t label = NewUniqueLabel_bn();
    const bnode* previous = nullptr;
    for (int32_t i = 0; i < list->count; ++i) {
        bnode* node = list->items[i];
        if (!node) {
            // A permitted null leaves previous alone, so the nodes on either side of the gap are
            // still compared with each other.
            if (nullsallowed) continue;
            return refusecontents_pz(-5120, "node list passed contains a NULL (entry %d)", i);
        }
        // Has to come before innet, label or the name is read, since those fields mean nothing in
        // a record that is not a node.
        if (!isnoderecord(node)) {
            char ordinal[BUF_ordinal_to_str];
            return refusecontents_pz(-5145, "node list passed contains a damaged or deleted node (the %s one)",
                             ordinalof_sy(i, ordinal));
        }
        // Comparing neighbours is enough: if each node shares its net with the one before it, the
        // whole list shares one net.
        if (previous && previous->innet != node->innet)
            return refusecontents_pz(-5121, "node list passed contains nodes from 2 different nets ('%s' and '%s')",
                             netname(previous->innet), netname(node->innet));
        // Tested before the stamp below is written; the other way round every node would be taken
        // for its own duplicate.
        if (node->label == label && !duplicatesallowed)
            return refusecontents_pz(-5122, "node list passed contains duplicate '%s'", nodename(node));
        node->label = label;
        previous = node;
    }
    // The thorough check of single nodes waits until the whole list has passed the cheap tests.
    // Nulls still present here were permitted, so they are skipped.
    if (level >= CompleteCheck) {
        for (int32_t i = 0; i < list->count; ++i)
            if (list->items[i] && !CheckNodePassed_pz(list->items[i], STUB_ACCEPTED, LINK_USE_ACCEPTED))
                return false;
    }
    return true;
}

// Walks the vector and the node list side by side and stops at the first bad entry. The vector
// must hold at least nodes.count entries, as its length can't be checked here.
bool CheckStateVector_bn(const intstate* states, const bndlist& nodes, bool undefallowed,
                         bool impossallowed, bool everyallowed, const bnode* child) {
    // A null vector is accepted when there are no nodes to go with it.
    if (ASSERT_GIVES_UP_SY(states || nodes.count <= 0)) return false;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        ASSERT_OR_RETURN_SY(node, false);
        char ordinal[BUF_ordinal_to_str];
        const StateVectorReports reports{child, node, ordinalof_sy(i, ordinal)};
        const intstate entry = states[i];
        // Comes before the entry is judged, because a state number has no meaning for a node that
        // doesn't act discrete.
        if (!node->var.ActsDiscrete()) return reports.notdiscrete();
        if (entry == UNDEF_STATE && !undefallowed) return reports.undefined(entry);
        if (entry == IMPOSS_STATE && !impossallowed) return reports.impossible(entry);
        if (entry == EVERY_STATE && !everyallowed) return reports.everystate(entry);
        // A special code that gets this far was permitted by its flag, so it must not be reported
        // as an ordinary negative entry.
        const bool allowedcode = entry == UNDEF_STATE || entry == IMPOSS_STATE || entry == EVERY_STATE;
        if (entry < 0 && !allowedcode) return reports.negative(entry);
        // States are numbered from 0, so a node with 3 states takes 2 and refuses 3.
        if (entry >= node->var.numstates) return reports.toolarge(entry, i);
    }
    return true;
}

// A null list is refused whatever the checking level; the remaining tests depend on it. The remote
// test already applies at QuickCheck, while CheckNodeList_bn does nothing below RegularCheck.
bool CheckNodeListPassed_pz(const bndlist* list, bool nullsallowed, bool duplicatesallowed) {
    if (!list) return refuseargument_pz(-5110, "NULL passed for the >-bnodes");
    if (!checkingat_pz(QuickCheck)) return true;
    // Nothing in the list has been checked yet, so count, items, the node's tag, its net and the
    // environment are each tested before use. An empty list, or one with a null first entry, skips
    // the remote test.
    const bnode* first = list->count > 0 && list->items ? list->items[0] : nullptr;
    if (first && isnoderecord(first) && first->innet && first->innet->env &&
        first->innet->env->isappl)
        return refuseargument_pz(-5151,
                                 "this function doesn't support remote use, but the >-bnodes "
                                 "passed is in Tarvek Application (see NewEnvironTarvekAppl_pz)");
    return CheckNodeList_bn(list, CheckingLevel_pz(), nullsallowed, duplicatesallowed);
}

// Runs at every checking level. With 3 parents, 0 to 2 pass while -1 and 3 are refused; with no
// parents every index is refused.
bool CheckParentIndexPassed_pz(int32_t index, const bnode* node) {
    const int32_t parents = node->preds.count;
    if (0 <= index && index < parents) return true;
    return refuseargument_pz(-5109,
                             "passed parent_index (=%d) for node '%s' is out of bounds (node has %d "
                             "parents, so it must be between 0 and %d inclusive)",
                             index, nodename(node), parents, parents - 1);
}

bool CheckParentStatesPassed_pz(const intstate* states, const bnode* node, bool undefallowed,
                                bool impossallowed, bool everyallowed) {
    ASSERT_OR_RETURN_SY(node, false);
    // A null vector is refused at every level when there are parents, since the caller would have
    // nothing to read. Without parents it is fine.
    if (!states && node->preds.count > 0)
        return refuseargument_pz(-5112, "NULL passed for the vector of parent states for node '%s'",
                                 nodename(node));
    if (!states || !checkingat_pz(RegularCheck)) return true;
    // The parents are the nodes checked, and node goes in as the child, which selects the "for
    // parents of" wording.
    return CheckStateVector_bn(states, node->preds, undefallowed, impossallowed, everyallowed, node);
}
