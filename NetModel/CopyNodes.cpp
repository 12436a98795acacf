// Copies of node records for a net: one node with the parts asked for, a list of nodes with
// the links among the copies re-pointed, and delays and persistence carried between nets
// of different time dimensions. A copy owns every part it holds (shared standard state
// names and markers excepted) and stands in no list of its net.

#include "NetModel/CopyNodes.h"

#include "NetModel/ViewServices.h"

#include <algorithm>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Map.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/DocInfo.h"
#include "NetModel/TableLayout.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/expr/EquationServices.h"

namespace {

// Builds each copy as a fresh record whose arrays are duplicated, while links to other nodes are
// first carried over as pointers to the source's neighbours. Both list functions run
// CopyNodeToNet_bn on each node, append the copy to the net's auxnodes and record source and copy
// in a map. CopyNodesIntoNet_bn then uses its map to re-point the parents; CopyNodesWithMap_bn
// leaves that to its caller, who owns the map.
template <typename T> T* copyarray(const T* array, int32_t count) {
    if (!realblock_ut(array)) return const_cast<T*>(array);  // none, or a marker kept as it is
    // A real block with no entries to copy becomes NULL, so the copy never shares the source's
    // block.
    if (count <= 0) return nullptr;
    return static_cast<T*>(dupblock_ut(array, static_cast<size_t>(count) * sizeof(T)));
}

// UNDEF_PTR is a marker rather than an expression, so it is handed on instead of being duplicated.
exprn* dupeqn(const exprn* eqn) { return eqn == UNDEF_PTR ? const_cast<exprn*>(eqn) : DupExprn_pz(eqn); }

// Without a net there is nothing to be unique in, so the source's name is kept whatever the mode.
char* copyname(const bnode* node, const bnet* net, int32_t namemode) {
    if (namemode < RENUMBER_NAME_COPY || !net) return newstr_ut(node->var.name);
    return UniqueNodeName_bn(node->var.name, net, namemode == RENUMBER_NAME_COPY ? 5 : 6);
}

void copyvalue(Value& to, const Value& from, int32_t numstates) {
    to.value = from.value;
    to.state = from.state;
    to.likelihood = copyarray(from.likelihood, numstates);
}

// preds_self holds the source's parents, then the copy.
void copyparents(const bnode* node, bnode* copy) {
    copy->preds_self.freearray();
    copy->preds_self.reserve(node->preds_self.count);
    std::copy(node->preds_self.items, node->preds_self.items + node->preds_self.count, copy->preds_self.items);
    copy->preds_self.count = node->preds_self.count;
    // The last slot came over as the source node itself. With parents A and B the list goes from
    // {A, B, source} to {A, B, copy}.
    copy->preds_self.items[copy->preds_self.count - 1] = copy;
    // `preds` is a view into the array of `preds_self`, so it can be set only after the reserve.
    // Its capacity equals its count because the next slot holds the copy itself.
    copy->preds.items = copy->preds_self.items;
    copy->preds.count = copy->preds_self.count - 1;
    copy->preds.capacity = copy->preds.count;
}

// The entries are still the source's children, and their own parent lists are not touched.
void copychildren(const bnode* node, bnode* copy) {
    if (node->succs.count <= 0) return;
    copy->succs.items = newarray_ut<bnode*>(static_cast<size_t>(node->succs.count));
    std::copy(node->succs.items, node->succs.items + node->succs.count, copy->succs.items);
    copy->succs.count = copy->succs.capacity = node->succs.count;
}

// The working tables of inference, one entry per configuration of the parents or family.
void copyworktables(const bnode* node, bnode* copy) {
    // Sizes are taken from the source's lists, since the copy may have been made without parents.
    if (node->parenttable) copy->parenttable = copyarray(node->parenttable, NumProduct(node->preds));
    if (node->familytable) copy->familytable = copyarray(node->familytable, NumProduct(node->preds_self));
}

}  // namespace

bnode* CopyNodeToNet_bn(const bnode* node, bnet* net, int32_t namemode, bool beliefs, bool relation,
                        bool parents, bool children, bool equations, bool views, int32_t statenamemode) {
    if (!node) return nullptr;
    if (node->IsStub()) beliefs = relation = parents = children = equations = views = false;
    // A relation is set up over the parent lists, so without parents it is dropped and the copy
    // gets an empty one.
    if (relation && !parents) {
        ASSERT_SY(!"predstoo");
        relation = false;
    }
    bnode* copy = NewBNode_bn(nullptr, nullptr);
    copy->type = node->type;
    copy->kind = node->kind;
    copy->innet = net;
    copy->var.CopyVariable(node->var, copyname(node, net, namemode), statenamemode);
    CopyDocInfo(*copy, *node, namemode != FREE_NAME_NO_COMMENT_COPY);

    if (parents) {
        // Parents go first: CopyLinkDelays_bn gives up unless both nodes have the same number of
        // parents, and the relation below is handed the copy's own lists.
        copyparents(node, copy);
        if (node->innet) CopyLinkDelays_bn(node, copy, equations);
    }
    if (children) copychildren(node, copy);
    copy->rel.FreeRelation();
    if (relation)
        copy->rel.CopyRelation(node->rel, &copy->preds, &copy->preds_self, equations);
    else
        copy->rel.InitRelation(&copy->preds, &copy->preds_self);

    if (node->innet) CopyPersistence_bn(node, copy, equations);
    copy->position = copyarray(node->position, NetLayoutDims_bn(node->innet));

    copy->userdata = node->userdata;
    copy->fields.CopyUserFields_bn(node->fields);
    copy->isdef = false;

    const int32_t numstates = node->var.numstates;
    copyvalue(copy->finding, node->finding, numstates);
    copyvalue(copy->calcval, node->calcval, numstates);
    // The finding and calculated value above are copied whatever the flags. The validity flag is
    // set directly here, which leaves the net's summary as it was.
    if (beliefs) {
        copy->belief = copyarray(node->belief, numstates);
        copy->exputils = copyarray(node->exputils, numstates);
        copy->beliefvalid = node->beliefvalid;
    }
    copyworktables(node, copy);
    if (node->definenodes.count > 0) {
        copy->definenodes.reserve(node->definenodes.count);
        std::copy(node->definenodes.items, node->definenodes.items + node->definenodes.count,
                  copy->definenodes.items);
        copy->definenodes.count = node->definenodes.count;
    }
    // The length comes from the block itself, not from the size of definerec.
    if (node->define) copy->define = static_cast<definerec*>(dupblock_ut(node->define, blocksize_ut(node->define)));
    if (views) ViewServices_bn().CopyVNodesForNode_vn(node, copy);
    return copy;
}

bndlist* CopyNodesIntoNet_bn(bndlist* result, const bndlist& nodes, bnet* net, int32_t namemode) {
    result->count = 0;
    // Everything in auxnodes becomes the result below, so nodes left there earlier would be
    // returned as copies.
    if (ASSERT_GIVES_UP_SY(net && net->auxnodes.empty())) return result;
    const bool views = net->visnet && net->visnet->count > 0;
    ptrmap* copies = newptrmap_ut(nodes.count);
    for (int32_t i = 0; i < nodes.count; ++i) {
        // The copies made so far stand in auxnodes, so that names stay unique among them.
        bnode* copy = CopyNodeToNet_bn(nodes.items[i], net, namemode, true, true, true, false, true, views, 0);
        net->auxnodes.add(copy);
        ptrmapadd_ut(nodes.items[i], copy, copies);
    }
    result->reserve(net->auxnodes.count);
    std::copy(net->auxnodes.items, net->auxnodes.items + net->auxnodes.count, result->items);
    result->count = net->auxnodes.count;
    net->auxnodes.freearray();

    // This needs a second pass because a child may stand before its parent in the list: when the
    // child is copied, its parent has no copy to point at yet.
    for (int32_t i = 0; i < result->count; ++i) {
        bnode* copy = result->items[i];
        bndlist& family = copy->preds_self;
        // The lookup writes over the family in place, and `preds` changes with it because it
        // shares the array. For a child B of A, {A, copy of B} becomes {copy of A, copy of B}.
        ptrmapfindmany_ut(copies, family.items, family.items, family.count);
        copy->rel.probs.ReplacePotNodes(family, nullptr);
    }
    freeptrmap_ut(copies);
    return result;
}

bndlist* CopyNodesWithMap_bn(bndlist* result, const bndlist& nodes, bnet* net, int32_t namemode, ptrmap* map,
                             int32_t mode) {
    result->count = 0;
    if (ASSERT_GIVES_UP_SY(net)) return result;
    result->reserve(nodes.count);
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* copy = CopyNodeToNet_bn(nodes.items[i], net, namemode, true, true, true, true, true, true, 0);
        net->auxnodes.add(copy);
        ptrmapadd_ut(nodes.items[i], copy, map);
        result->add(copy);
    }
    // In other modes the copies stay in auxnodes, and CopyNodesIntoNet_bn gives up on this net
    // until that list is emptied.
    if (mode == 2) net->auxnodes.freearray();
    return result;
}

void CopyLinkDelays_bn(const bnode* src, bnode* dest, bool equations) {
    if (ASSERT_GIVES_UP_SY(src->innet)) return;
    if (ASSERT_GIVES_UP_SY(dest->preds.num() == src->preds.num())) return;
    // Delays lie parent by parent, one entry per dimension, with rows b wide in the source and c
    // wide in the copy. With b = 1 and c = 2, the second parent's delay moves from index 1 to
    // index 2, and indexes 1 and 3 stay 0.
    const int32_t b = NetLayoutDims_bn(src->innet);
    const int32_t c = dest->innet ? NetLayoutDims_bn(dest->innet) : b;
    const int32_t d = std::min(b, c);
    const int32_t numparents = src->preds.count;
    // At least one entry is asked for, so a node without parents still gets a real block.
    const size_t entries = static_cast<size_t>(numparents > 0 ? numparents * c : 1);
    if (realblock_ut(src->delays)) {
        dest->delays = static_cast<double*>(newzeromem_ut(entries, sizeof(double)));
        for (int32_t i = 0; i < numparents; ++i)
            for (int32_t j = 0; j < d; ++j)
                dest->delays[i * c + j] = src->delays[i * b + j];
    } else {
        dest->delays = src->delays;  // none, or a marker
    }
    if (src->delayeqns && equations) {
        dest->delayeqns = static_cast<exprn**>(newzeromem_ut(entries, sizeof(exprn*)));
        for (int32_t i = 0; i < numparents; ++i)
            for (int32_t j = 0; j < d; ++j)
                dest->delayeqns[i * c + j] = dupeqn(src->delayeqns[i * b + j]);
    }
}

void CopyPersistence_bn(const bnode* src, bnode* dest, bool equations) {
    if (ASSERT_GIVES_UP_SY(src->innet)) return;
    const int32_t b = NetLayoutDims_bn(src->innet);
    const int32_t c = dest->innet ? NetLayoutDims_bn(dest->innet) : b;
    const int32_t d = std::min(b, c);
    if (realblock_ut(src->persist)) {
        dest->persist = newarray_ut<double>(static_cast<size_t>(c));
        // Runs over all c entries because each must be given a value: with b = 1 and c = 3 the
        // result is the source's time, then INFINITY_DBL twice.
        for (int32_t j = 0; j < c; ++j)
            dest->persist[j] = j < d ? src->persist[j] : INFINITY_DBL;
    }
    if (src->persisteqns && equations) {
        // Zeroed memory leaves dimensions beyond the source's without an equation.
        dest->persisteqns = static_cast<exprn**>(newzeromem_ut(static_cast<size_t>(c), sizeof(exprn*)));
        for (int32_t j = 0; j < d; ++j)
            dest->persisteqns[j] = dupeqn(src->persisteqns[j]);
    }
}
