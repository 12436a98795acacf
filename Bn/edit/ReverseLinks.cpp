// Reversing sets of links and the verdict on one link. The verdict's cycle test briefly
// puts a marker in the parent's slots of the child and always puts the parent back. The
// set operations keep the visit labels of the net as they found them, since their callers
// (absorption) hold marks there.
#include "Bn/edit/ReverseLinks.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Bn/edit/ArcReversal.h"
#include "Bn/edit/EditReports.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/FieldTables.h"
#include "NetModel/GraphSearch.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"

namespace {

int32_t verdict(char* reason, int32_t result, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);
int32_t verdict(char* reason, int32_t result, const char* fmt, ...) {
    if (!reason) return result;
    va_list args;
    va_start(args, fmt);
    vsnprintf(reason, MAX_ERR_LEN, fmt, args);
    va_end(args);
    return result;
}

// Puts the marker node in every slot of the child holding the parent, and the parent back
// when it goes out of scope.
class ParentMasked {
  public:
    ParentMasked(bnode* child, bnode* parent) : child_(child), parent_(parent) {
        for (int32_t slot = 0; slot < child->preds.count; ++slot)
            if (child->preds.items[slot] == parent) {
                slots_.push_back(slot);
                child->preds.items[slot] = EmptyNode_bn;
            }
    }
    ~ParentMasked() {
        for (int32_t slot : slots_) child_->preds.items[slot] = parent_;
    }
    ParentMasked(const ParentMasked&) = delete;
    ParentMasked& operator=(const ParentMasked&) = delete;

  private:
    bnode* child_;
    bnode* parent_;
    std::vector<int32_t> slots_;
};

// 1 when a directed path other than the link leads from P to C, 0 when none, -1 after an
// internal error.
int32_t otherpath(bnode* P, bnode* C) {
    if (ParentIndex_bn(C, EmptyNode_bn) >= 0) {
        ASSERT_FAILED_SY("! BB->preds.has_member (EmptyNode_bn)");
        return -1;
    }
    ParentMasked masked(C, P);
    return IsAncestorOf_bn(P, C) ? 1 : 0;
}

bool slotdelayed(const bnode* child, const bnode* parent) {
    for (int32_t slot = 0; slot < child->preds.count; ++slot)
        if (child->preds.items[slot] == parent && LinkHasDelay_bn(child, slot)) return true;
    return false;
}

// A child whose value is a real function of its parents: reversing a link into it averages
// that function over the parent, which is right only once the parent has no other child
// left to reverse.
bool realvalued(const bnode* node) {
    return node->kind == UTILITY_NODE ||
           (!node->rel.probs.IsAllocated() && realblock_ut(node->rel.realfunctable));
}

// ---- A list of reversals ----

struct reversalpass {
    reversalpass(bool prune_, bool drop_) : prune(prune_), drop(drop_) {}
    reversalpass(const reversalpass&) = delete;
    reversalpass& operator=(const reversalpass&) = delete;

    bool prune, drop;
    bndlist parents, children;  // one entry per distinct link
    std::vector<char> done;
    int32_t remaining = 0;
    int32_t example = -1;  // a link refused for a cycle
    rept* result = nullptr;
    bool stop = false;

    ~reversalpass() {
        parents.freearray();
        children.freearray();
    }
};

// Whether a link into a real-valued child must wait for the parent's other links.
bool mustwait(const reversalpass& pass, int32_t i) {
    if (!realvalued(pass.children.items[i])) return false;
    for (int32_t j = 0; j < pass.parents.count; ++j)
        if (j != i && !pass.done[j] && pass.parents.items[j] == pass.parents.items[i] &&
            !realvalued(pass.children.items[j]))
            return true;
    return false;
}

// One link of a pass; true when it was reversed.
bool trylink(reversalpass& pass, int32_t i) {
    bnode* P = pass.parents.items[i];
    bnode* C = pass.children.items[i];
    char reason[MAX_ERR_LEN] = "";
    int32_t answer = LinkReversalVerdict_bn(P, C, reason);
    if (answer == 0 && mustwait(pass, i)) answer = 1;
    if (answer == 1) {
        pass.example = i;
        return false;
    }
    pass.done[i] = 1;
    --pass.remaining;
    if (answer != 0) {
        pass.result = showerror_sy(ERROR_SY(editreport::ReversalRefused), P->var.name, C->var.name, reason);
        if (abortstate_ut == USER_ABORT) pass.stop = true;
        return false;
    }
    if (ReverseLinkCore_bn(P, C, pass.prune, pass.drop && pass.remaining == 0) == -2) {
        pass.result = NOMEMORY_SY(editreport::ReversalMemory, 0, P->var.name, C->var.name);
        pass.stop = true;
    }
    return true;
}

void reportleftover(reversalpass& pass) {
    if (pass.remaining <= 0 || pass.stop) return;
    if (pass.remaining == 1) {
        for (int32_t i = 0; i < pass.parents.count; ++i)
            if (!pass.done[i])
                pass.result = showerror_sy(ERROR_SY(editreport::ReversalMakesCycle),
                                           pass.parents.items[i]->var.name, pass.children.items[i]->var.name);
        return;
    }
    pass.result = showerror_sy(ERROR_SY(editreport::ReversalsMakeCycles),
                               pass.remaining, pass.parents.items[pass.example]->var.name,
                               pass.children.items[pass.example]->var.name);
}

}  // namespace

// ---- The verdict ----

int32_t CheckLinkReversal_bn(bnode* P, bnode* C, bool cycletest, char* reason) {
    if (!C || TYPEOF(C) != BNODE_TYPE) {
        ASSERT_FAILED_SY("TYPEOF (child) == BNODE_TYPE");
        return verdict(reason, 2, "of an internal error");
    }
    if (!P || ParentIndex_bn(C, P) < 0) return verdict(reason, 2, "it doesn't exist");
    if (P->IsStub()) return verdict(reason, 2, "it is disconnected");
    if (P->kind != NATURE_NODE) return verdict(reason, 2, "'%s' is not a nature node", P->var.name);
    if (C->kind != NATURE_NODE && C->kind != UTILITY_NODE)
        return verdict(reason, -2, "'%s' is not a nature or utility node", C->var.name);
    if (HasStubParent_bn(P)) return verdict(reason, 2, "'%s' has a disconnected link", P->var.name);
    if (HasStubParent_bn(C)) return verdict(reason, -2, "'%s' has a disconnected link", C->var.name);
    if (slotdelayed(C, P)) return verdict(reason, 2, "it is a delay link");
    if (HasLinkDelays_bn(P)) return verdict(reason, 2, "'%s' has a delay link", P->var.name);
    if (HasLinkDelays_bn(C)) return verdict(reason, -2, "'%s' has a delay link", C->var.name);
    if (cycletest) {
        const int32_t path = otherpath(P, C);
        if (path < 0) return verdict(reason, 2, "of an internal error");
        if (path > 0) return verdict(reason, 1, "it would form a directed cycle");
    }
    if (P->preds.has_repeats())
        return verdict(reason, 2, "'%s' has multiple links from the same parent node", P->var.name);
    if (C->preds.has_repeats())
        return verdict(reason, -2, "'%s' has multiple links from the same parent node", C->var.name);
    if (ParentIndex_bn(P, C) >= 0)
        return verdict(reason, -2, "there are links going both ways between nodes '%s' and '%s'", P->var.name,
                       C->var.name);
    return 0;
}

int32_t LinkReversalVerdict_bn(bnode* parent, bnode* child, char* reason) {
    const int32_t answer = CheckLinkReversal_bn(parent, child, true, reason);
    return answer < 0 ? -answer : answer;
}

// ---- Sets of links ----

rept* ReverseInLinks_bn(bnode* X) {
    savedlabels labels;
    SaveLabels_bn(labels, X->innet->nodes);
    char reason[MAX_ERR_LEN] = "";
    while (X->preds.count > 0) {
        bnode* Q = nullptr;
        bnode* cyclic = nullptr;
        for (int32_t slot = 0; slot < X->preds.count && !Q; ++slot) {
            bnode* P = X->preds.items[slot];
            const int32_t answer = LinkReversalVerdict_bn(P, X, reason);
            if (answer == 0) Q = P;
            else if (answer == 1 && !cyclic) cyclic = P;
            else if (answer == 2)
                return makeerror_sy(ERROR_SY(editreport::ReversalFailed), P->var.name,
                                    X->var.name, reason);
        }
        // Every remaining parent closes a directed cycle: no reversal can ever free X.
        if (!Q)
            return makeerror_sy(ERROR_SY(editreport::ReversalFailed), cyclic->var.name,
                                X->var.name, "it would form a directed cycle");
        const int32_t result = ReverseLinkCore_bn(Q, X, true, false);
        if (result == -2)
            return NOMEMORY_SY(editreport::ReversalOfLinkMemory, 0, Q->var.name, X->var.name);
        if (result < 0)
            return makeerror_sy(ERROR_SY(editreport::ReversalError), Q->var.name,
                                X->var.name, result);
    }
    return nullptr;
}

rept* ReverseOutLinks_bn(const bndlist& S, bool drop) {
    if (S.count <= 0) return noaction_sy;
    savedlabels labels;
    SaveLabels_bn(labels, S.items[0]->innet->nodes);
    const int64_t inS = label_all(S, NewUniqueLabel_bn());
    LinkList links;
    for (int32_t i = 0; i < S.count; ++i) {
        bnode* P = S.items[i];
        for (int32_t c = 0; c < P->succs.count; ++c) {
            bnode* C = P->succs.items[c];
            if (C->label != inS) links.add(C, ParentIndex_bn(C, P));
        }
    }
    SortLinks_bn(&links);
    return ReverseLinkList_bn(links, true, drop);
}

rept* ReverseLinkList_bn(const LinkList& links, bool prune, bool drop) {
    if (links.count <= 0) return noaction_sy;
    undorec* compound = BeginCompoundUndo_bn(links.items[0].node->innet, REVERSE_LINKS_COMPOUND);
    EndCompoundUndoGuard_bn guard(&compound);
    reversalpass pass(prune, drop);
    DistinctLinkEnds_bn(links, &pass.parents, &pass.children);
    pass.remaining = pass.parents.count;
    pass.done.assign(static_cast<size_t>(pass.parents.count), 0);
    bool progress = true;
    while (progress && pass.remaining > 0 && !pass.stop) {
        progress = false;
        for (int32_t i = 0; i < pass.parents.count && !pass.stop; ++i)
            if (!pass.done[i] && trylink(pass, i)) progress = true;
    }
    reportleftover(pass);
    return pass.result;
}
