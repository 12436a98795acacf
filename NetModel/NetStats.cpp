// Counting routines of the net statistics. They only read the nodes; sizes are summed in
// double so that no product of state counts can overflow.

#include "NetModel/NetStats.h"

#include <climits>
#include <cmath>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "NetModel/TableLayout.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"

namespace {

// Lets callers pass null for each count they do not want.
template <typename T> void setout(T* out, T value) {
    if (out) *out = value;
}

bool isrealnode(const bnode* node) { return node && !node->IsStub(); }

// A finding counts as entered when it gives a state or a real value; either is enough.
bool hasstatefinding(const Value& finding) {
    return finding.state >= 0 || finding.value != UNDEF_DBL;
}

bool haslikelihood(const Value& finding) {
    return realblock_ut(finding.likelihood);
}

// NADDR marks a missing table just as null does, so both are ruled out before a table is used.
bool hastable(const void* table) { return table && table != NADDR; }

}  // namespace

// Makes one pass and stores the results at the end. Placeholders and constant nodes leave the loop
// early, so whatever finding they hold is not counted. A nature node with state 2 entered adds one
// to `nature` and one to `findings`.
void CountNodeKinds_bn(const bndlist& nodes, int32_t* stubs, int32_t* nature, int32_t* decision,
                       int32_t* utility, int32_t* constant, int32_t* findings,
                       int32_t* likelihoods) {
    int32_t counts[UNKNOWN_KIND + 1] = {};
    int32_t numstubs = 0, numconst = 0, numfindings = 0, numlikelihoods = 0;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        if (!node) continue;
        if (node->IsStub()) {
            ++numstubs;
            continue;
        }
        if (node->kind == CONSTANT_NODE) {
            ++numconst;
            continue;
        }
        // A node of some other kind is not counted by kind but still goes on to the finding test.
        if (node->kind == NATURE_NODE || node->kind == DECISION_NODE || node->kind == UTILITY_NODE)
            ++counts[node->kind];
        // A node adds to findings or to likelihoods, not to both. A likelihood counts only while
        // the state is UNDEF_STATE; other negative states without a value add to neither.
        if (hasstatefinding(node->finding))
            ++numfindings;
        else if (node->finding.state == UNDEF_STATE && haslikelihood(node->finding))
            ++numlikelihoods;
    }
    setout(stubs, numstubs);
    setout(nature, counts[NATURE_NODE]);
    setout(decision, counts[DECISION_NODE]);
    setout(utility, counts[UTILITY_NODE]);
    setout(constant, numconst);
    setout(findings, numfindings);
    setout(likelihoods, numlikelihoods);
}

// Counts links at their child end, so each is met once. A node with parents A, B and one
// placeholder adds 3 to `all` and 1 to `fromstubs`, which gives 2 real links and 1 placeholder
// link.
void CountLinks_bn(const bndlist& nodes, int32_t* reallinks, int32_t* stublinks) {
    int32_t all = 0, fromstubs = 0;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        if (!isrealnode(node)) continue;
        all += node->preds.count;
        for (int32_t j = 0; j < node->preds.count; ++j)
            if (node->preds.items[j] && node->preds.items[j]->IsStub()) ++fromstubs;
    }
    setout(reallinks, all - fromstubs);
    setout(stublinks, fromstubs);
}

int32_t CountDelayedLinks_bn(const bndlist& nodes) {
    int32_t delayed = 0;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        // Nodes without a delay table are passed over before LinkHasDelay_bn is asked about single
        // parents.
        if (!isrealnode(node) || !hastable(node->delays)) continue;
        for (int32_t slot = 0; slot < node->preds.count; ++slot)
            if (LinkHasDelay_bn(node, slot)) ++delayed;
    }
    return delayed;
}

// Stops at the first match in list order. Nature nodes without a probability table are skipped, so
// null means that no existing table holds a zero, not that each node has a table.
bnode* FirstZeroProbNode_bn(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (isrealnode(node) && node->kind == NATURE_NODE && node->rel.probs.table &&
            node->rel.probs.HasZeroCell())
            return node;
    }
    return nullptr;
}

// Adds up two kinds of size: `nature` and `conditions` grow with the shape of the net whether or
// not tables exist, while the returned total takes in only nodes that have one. The two outputs
// are not limited to the int range.
int32_t TotalTableSize_bn(const bndlist& nodes, double* natureentries, double* decisionconds) {
    double total = 0, nature = 0, conditions = 0;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bnode* node = nodes.items[i];
        if (!isrealnode(node)) continue;
        double configs = NumConfigsReal_bn(node->preds);
        const rel& relation = node->rel;
        switch (node->kind) {
            case NATURE_NODE: {
                // With 6 parent configurations and 3 states this is 18 entries. The total takes
                // all 18 even when the node has only a function table.
                double entries = configs * node->var.numstates;
                nature += entries;
                if (relation.probs.table || hastable(relation.functable)) total += entries;
                break;
            }
            case DECISION_NODE:
                // A decision has one condition per parent configuration, so its number of states
                // plays no part.
                conditions += configs;
                if (hastable(relation.functable)) total += configs;
                break;
            case UTILITY_NODE:
                if (hastable(relation.realfunctable)) total += configs;
                break;
            default:
                break;
        }
    }
    setout(natureentries, nature);
    setout(decisionconds, conditions);
    double dd = std::floor(total);
    // Whatever the answer to a failed assertion, an int out of range is never made.
    if (!(dd >= INT_MIN)) {
        // The negated test also catches a total that is not a number, which would pass a plain `dd
        // < INT_MIN` and reach the cast.
        ASSERT_SY(dd >= INT_MIN);
        return INT_MIN;
    }
    if (!(dd <= INT_MAX)) {
        // A total of 3e9, for example, comes back as INT_MAX; casting such a double to int would
        // be undefined.
        ASSERT_SY(dd <= INT_MAX);
        return INT_MAX;
    }
    return static_cast<int32_t>(dd);
}
