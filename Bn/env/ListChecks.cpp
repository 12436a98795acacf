// Checks of node-list arguments and of vectors of states. The list check stamps each node
// with one fresh visit label, so a repeat is found without a search; every report names
// entries by their ordinal ("first" for index 0) and carries the caller's markers.
#include "Bn/env/ListChecks.h"

#include <cstdarg>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/NumText.h"
#include "Basic/Types.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/NetChecks.h"
#include "Bn/env/TarvekReports.h"

namespace {

// Reads only the type code, so it is the test to make before any other field of the record is
// used. A parent placeholder (STUB_TYPE) counts as a node here. The pointer must not be NULL.
bool isnoderecord(const bnode* node) {
    return TYPEOF(node) == BNODE_TYPE || TYPEOF(node) == STUB_TYPE;
}

// Takes a NULL net as well as a net without a name, since a node in a list may belong to no net.
const char* netname(const bnet* net) { return net && net->name ? net->name : ""; }
const char* nodename(const bnode* node) { return node->var.name ? node->var.name : ""; }

// ---- One entry of a vector of states ----

// The two wordings of each report: for the parents of `child`, or for the nodes passed.
struct StateVectorReports {
    // NULL selects the wording for nodes passed; otherwise the child's name goes first into each
    // report.
    const bnode* child;
    const bnode* node;
    // Points into a buffer of the caller, which must outlive this struct.
    const char* ordinal;

    // Like the other reports here, it hands back the result of refusecontents_pz, so a check can
    // return it directly.
    bool notdiscrete() const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentStatesNotDiscrete),
                                     nodename(child), nodename(node));
        return refusecontents_pz(ERROR_SY(tarvekreport::StatesNotDiscrete), nodename(node));
    }
    bool undefined(intstate entry) const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentStatesUndefined), nodename(child),
                                     entry, nodename(node), ordinal);
        return refusecontents_pz(ERROR_SY(tarvekreport::StatesUndefined), entry, nodename(node),
                                 ordinal);
    }
    bool impossible(intstate entry) const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentStatesImpossible),
                                     nodename(child), entry, nodename(node), ordinal);
        return refusecontents_pz(ERROR_SY(tarvekreport::StatesImpossible), entry, nodename(node),
                                 ordinal);
    }
    bool everystate(intstate entry) const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentStatesEveryState),
                                     nodename(child), entry, nodename(node), ordinal);
        return refusecontents_pz(ERROR_SY(tarvekreport::StatesEveryState), entry, nodename(node),
                                 ordinal);
    }
    bool negative(intstate entry) const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentStatesNegative), nodename(child),
                                     entry, nodename(node), ordinal);
        return refusecontents_pz(ERROR_SY(tarvekreport::StatesNegative), entry, nodename(node),
                                 ordinal);
    }
    // The only report given the plain index instead of the ordinal, along with the number of
    // states the entry had to stay below.
    bool toolarge(intstate entry, int32_t index) const {
        if (child)
            return refusecontents_pz(ERROR_SY(tarvekreport::ParentStatesTooLarge), nodename(child),
                                     entry, index, nodename(node), node->var.numstates);
        return refusecontents_pz(ERROR_SY(tarvekreport::StatesTooLarge), entry, index,
                                 nodename(node), node->var.numstates);
    }
};

// ---- The entries of a list ----

// The entries of a list, refused as refuse_pz refuses with `everylevel`. Stamps the nodes
// with a fresh visit label, so a repeat is found without a search.
bool checkentries(const bndlist* list, bool nullsallowed, bool duplicatesallowed, bool everylevel) {
    // A count of zero passes: the loop below does not run and items is not read.
    if (list->count < 0)
        return refuse_pz(everylevel, ERROR_SY(tarvekreport::NegativeListCount), list->count);
    // Labels left by earlier walks can't equal a fresh one, so the nodes need no clearing
    // beforehand.
    const int64_t label = NewUniqueLabel_bn();
    // The last node that was not NULL. A skipped NULL leaves it alone, so in the list A, NULL, B
    // the nets of A and B are still compared.
    const bnode* previous = nullptr;
    for (int32_t i = 0; i < list->count; ++i) {
        bnode* node = list->items[i];
        if (!node) {
            if (nullsallowed) continue;
            return refuse_pz(everylevel, ERROR_SY(tarvekreport::NullInList), i);
        }
        // Must come before innet and label are touched: reading them, or stamping the label, in
        // something that is not a node would read or overwrite foreign memory.
        if (!isnoderecord(node)) {
            char ordinal[BUF_ordinal_to_str];
            return refuse_pz(everylevel, ERROR_SY(tarvekreport::DamagedInList), ordinalof_sy(i, ordinal));
        }
        // Comparing neighbours is enough, as equality carries along the list. Two nodes without a
        // net agree; a node with a net and one without do not, and the missing net is reported
        // with an empty name.
        if (previous && previous->innet != node->innet)
            return refuse_pz(everylevel, ERROR_SY(tarvekreport::ListOfTwoNets), netname(previous->innet),
                             netname(node->innet));
        // In the list A, B, A the third entry already carries this call's label and is refused.
        // With repeats allowed it is just stamped again.
        if (node->label == label && !duplicatesallowed)
            return refuse_pz(everylevel, ERROR_SY(tarvekreport::DuplicateInList), nodename(node));
        node->label = label;
        previous = node;
    }
    return true;
}

}  // namespace

bool CheckNodeList_bn(const bndlist* list, CheckingLevel level, bool nullsallowed,
                      bool duplicatesallowed) {
    // Returns before the list pointer is looked at, so below RegularCheck even a NULL list passes
    // here.
    if (level < RegularCheck) return true;
    ASSERT_OR_RETURN_SY(list, false);
    if (!checkentries(list, nullsallowed, duplicatesallowed, true)) return false;
    // Runs after the entry tests, so the type codes are known to be good and any NULL left is an
    // allowed one. Placeholders and link nodes are accepted, which leaves only the full node check
    // to refuse anything.
    if (level >= CompleteCheck) {
        for (int32_t i = 0; i < list->count; ++i)
            if (list->items[i] && !CheckNodePassed_pz(list->items[i], STUB_ACCEPTED, LINK_USE_ACCEPTED))
                return false;
    }
    return true;
}

// Has no level test of its own and passes everylevel as false, where CheckNodeList_bn has already
// sorted out the level and passes true.
bool CheckNodeListEntries_pz(const bndlist* list, bool nullsallowed, bool duplicatesallowed) {
    ASSERT_OR_RETURN_SY(list, false);
    return checkentries(list, nullsallowed, duplicatesallowed, false);
}

bool CheckStateVector_bn(const intstate* states, const bndlist& nodes, bool undefallowed,
                         bool impossallowed, bool everyallowed, const bnode* child) {
    // A NULL vector is fine only when there are no nodes to go with it.
    if (ASSERT_GIVES_UP_SY(states || nodes.count <= 0)) return false;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        ASSERT_OR_RETURN_SY(node, false);
        // Declared inside the loop, so the text lives exactly as long as the reports object that
        // points to it.
        char ordinal[BUF_ordinal_to_str];
        const StateVectorReports reports{child, node, ordinalof_sy(i, ordinal)};
        const intstate entry = states[i];
        // Comes before the entry is looked at, because a state means nothing for a node that does
        // not act discrete.
        if (!node->var.ActsDiscrete()) return reports.notdiscrete();
        if (entry == UNDEF_STATE && !undefallowed) return reports.undefined(entry);
        if (entry == IMPOSS_STATE && !impossallowed) return reports.impossible(entry);
        if (entry == EVERY_STATE && !everyallowed) return reports.everystate(entry);
        // A code that was not allowed has returned above, so a code reaching this line is
        // permitted. Any other negative number, such as -7, is refused next.
        const bool allowedcode = entry == UNDEF_STATE || entry == IMPOSS_STATE || entry == EVERY_STATE;
        if (entry < 0 && !allowedcode) return reports.negative(entry);
        // With 3 states, 0 to 2 pass and 3 is refused. Allowed codes are negative and pass as
        // well.
        if (entry >= node->var.numstates) return reports.toolarge(entry, i);
    }
    return true;
}

bool CheckNodeListPassed_pz(const bndlist* list, bool nullsallowed, bool duplicatesallowed) {
    if (!list) return refuseargument_pz(ERROR_SY(tarvekreport::NullNodeList));
    if (!checkingat_pz(QuickCheck)) return true;
    // Only the first entry is examined here; from RegularCheck up the one-net test in checkentries
    // ties the other nodes to the same net. The type code is tested before innet is read, so a
    // damaged first entry is left for that later check to report.
    const bnode* first = list->count > 0 && list->items ? list->items[0] : nullptr;
    if (first && isnoderecord(first) && first->innet && first->innet->env &&
        first->innet->env->isappl)
        return refuseargument_pz(ERROR_SY(tarvekreport::RemoteNodeList));
    return CheckNodeList_bn(list, CheckingLevel_pz(), nullsallowed, duplicatesallowed);
}

bool CheckParentIndexPassed_pz(int32_t index, const bnode* node) {
    // The node is used unchecked, so callers must have checked it already. With 2 parents, index 2
    // is refused and the report gets 2 as the count and 1 as the highest index.
    const int32_t parents = node->preds.count;
    if (0 <= index && index < parents) return true;
    return refuseargument_pz(ERROR_SY(tarvekreport::ParentIndexOutOfBounds), index, nodename(node),
                             parents, parents - 1);
}

bool CheckParentStatesPassed_pz(const intstate* states, const bnode* node, bool undefallowed,
                                bool impossallowed, bool everyallowed) {
    ASSERT_OR_RETURN_SY(node, false);
    // NULL is accepted for a node without parents, which has no states to give.
    if (!states && node->preds.count > 0)
        return refuseargument_pz(ERROR_SY(tarvekreport::NullParentStates), nodename(node));
    if (!states || !checkingat_pz(RegularCheck)) return true;
    // The node serves twice: its parents are the list to check, and as child it makes the reports
    // speak of parents.
    return CheckStateVector_bn(states, node->preds, undefallowed, impossallowed, everyallowed, node);
}
