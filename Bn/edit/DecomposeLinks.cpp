// Decomposition over chosen parents. The new nodes are made whole (parents, link names,
// delays, table) before any of them enters the net, so a table that cannot be made leaves
// the net untouched. The chosen parents' current states walk the configurations and are
// put back on every exit. The history is cleared before and after: the steps the edits
// record in between could not take the whole operation back.

#include "Bn/edit/DecomposeLinks.h"

#include <ctime>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Names.h"
#include "Basic/Strings.h"
#include "Bn/edit/EditReports.h"
#include "NetModel/TableLayout.h"
#include "NetModel/TableWalks.h"
#include "Bn/core/Scenes.h"
#include "Bn/edit/ChangeStamps.h"
#include "NetModel/Net.h"
#include "Bn/edit/NetNodes.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/CopyNodes.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/NodeViews.h"
#include "Bn/edit/Parents.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/TableOps.h"
#include "Bn/edit/Undo.h"
#include "NetModel/ZeroRows.h"
#include "NetModel/expr/Equation.h"

namespace {
// Node names are made unique in the net by keeping the model when free, else numbering it
// (after the model's trailing digits).
constexpr int32_t FREE_OR_NUMBERED_NAME = 6;
constexpr int32_t NUMBERED_NAME = 5;

// A failed assertion refuses the whole operation, whatever the answer to it.
bool holds(bool condition, const char* expr, int line) {
    if (!condition) assertfail_sy(expr, __FILE__, line);
    return condition;
}

bool validrequest(const bnode* decomp, const int32_t* bypredns, int32_t numbys) {
    if (!holds(decomp && decomp->kind == NATURE_NODE, "decomp->kind == NATURE_NODE", __LINE__)) return false;
    if (!holds(decomp->var.numstates > 0, "decomp->var.numstates > 0", __LINE__)) return false;
    if (!holds(decomp->innet != nullptr, "decomp->innet", __LINE__)) return false;
    if (!holds(bypredns && 1 <= numbys && numbys <= decomp->preds.num(),
               "1 <= numbys && numbys <= decomp->preds.num()", __LINE__))
        return false;
    for (const int32_t* pnp = bypredns; pnp < bypredns + numbys; ++pnp) {
        if (!holds(0 <= *pnp && *pnp < decomp->preds.num(), "0 <= *pnp && *pnp < decomp->preds.num()", __LINE__))
            return false;
        if (!holds(pnp == bypredns || *pnp > *(pnp - 1), "pnp == bypredns || *pnp > *(pnp - 1)", __LINE__))
            return false;
    }
    // A parent linked twice has one current state for both slots, so configurations of
    // the chosen slots could not be walked (or fixed) one slot at a time.
    for (const int32_t* pnp = bypredns; pnp < bypredns + numbys; ++pnp)
        for (int32_t i = 0; i < decomp->preds.num(); ++i)
            if (i != *pnp && !holds(decomp->preds[i] != decomp->preds[*pnp],
                                    "decomp->preds[i] != decomp->preds[*pnp]", __LINE__))
                return false;
    return true;
}

// The chosen parents B and the remaining ones R (with their slots in X), in slot order;
// B's current states are put back when this goes.
struct Split {
    bndlist chosen;
    bndlist rest;
    std::vector<int32_t> chosenslots;
    std::vector<int32_t> restslots;
    std::vector<intstate> savedstates;

    Split(const bnode* decomp, const int32_t* bypredns, int32_t numbys) {
        const bndlist& preds = decomp->preds;
        chosen.alloc(numbys);
        rest.alloc(preds.num() - numbys + 1);
        for (int32_t i = 0, next = 0; i < preds.num(); ++i) {
            if (next < numbys && bypredns[next] == i) {
                chosen.add(preds[i]);
                chosenslots.push_back(i);
                ++next;
            } else {
                rest.add(preds[i]);
                restslots.push_back(i);
            }
        }
        savedstates.resize(static_cast<size_t>(numbys));
        GetCurrentStates_bn(savedstates.data(), chosen);
        ZeroCurrentStates_bn(chosen);
    }
    ~Split() {
        SetCurrentStates_bn(savedstates.data(), chosen);
        chosen.freearray();
        rest.freearray();
    }
    Split(const Split&) = delete;
    Split& operator=(const Split&) = delete;
};

bool namedamong(const bndlist& nodes, const char* name) {
    for (int32_t i = 0; i < nodes.num(); ++i)
        if (streql(nodes[i]->var.name, name)) return true;
    return false;
}

// X's name followed by "_" and each chosen parent's label of its current state, made a
// legal name (labels may be titles or numbers) that no node of the net and no new node
// made before it has: the new nodes enter the net's name table only together.
char* partname(const bnode* decomp, const bndlist& chosen, const bndlist& made) {
    CharBuf text;
    text.append(decomp->var.name);
    char label[STATE_LABEL_BUF_bn];
    for (int32_t i = 0; i < chosen.num(); ++i) {
        text.push('_');
        text.append(StateLabel_bn(chosen[i]->state39, chosen[i], label));
    }
    char* model = text.takestr();
    if (!model) model = newstr_ut(decomp->var.name);
    legalname_sy(model);
    char* name = UniqueNodeName_bn(model, decomp->innet, FREE_OR_NUMBERED_NAME);
    freemem_ut(model);
    while (namedamong(made, name)) {
        char* next = UniqueNodeName_bn(name, decomp->innet, NUMBERED_NAME);
        freemem_ut(name);
        name = next;
    }
    return name;
}

// The link names and delays of X's remaining parents, for the first new node.
void takerestlinks(const bnode* decomp, const Split& split, bnode* part) {
    const int32_t numrest = split.rest.num();
    if (numrest == 0) return;
    if (decomp->rel.inputs) {
        part->rel.inputs = static_cast<char**>(newzeromem_ut(static_cast<size_t>(numrest), sizeof(char*)));
        for (int32_t i = 0; i < numrest; ++i) {
            const char* name = decomp->rel.inputs[split.restslots[static_cast<size_t>(i)]];
            part->rel.inputs[i] = name ? newstr_ut(name) : nullptr;
        }
    }
    const bnet* net = decomp->innet;
    const int32_t dims = NetLayoutDims_bn(net);
    const size_t entries = static_cast<size_t>(numrest) * static_cast<size_t>(dims);
    if (realblock_ut(decomp->delays)) {
        part->delays = newarray_ut<double>(entries);
        for (int32_t i = 0; i < numrest; ++i)
            for (int32_t j = 0; j < dims; ++j)
                part->delays[i * dims + j] = decomp->delays[split.restslots[static_cast<size_t>(i)] * dims + j];
    }
    if (decomp->delayeqns) {
        part->delayeqns = static_cast<exprn**>(newzeromem_ut(entries, sizeof(exprn*)));
        for (int32_t i = 0; i < numrest; ++i)
            for (int32_t j = 0; j < dims; ++j) {
                exprn* eqn = decomp->delayeqns[split.restslots[static_cast<size_t>(i)] * dims + j];
                part->delayeqns[i * dims + j] = eqn == UNDEF_PTR ? eqn : DupExprn_pz(eqn);
            }
    }
}

// A new node for the chosen parents' current configuration, with X's remaining parents
// (not yet in their child lists) and no table.
bnode* newpart(bnode* decomp, const Split& split, const bndlist& made) {
    const bnode* first = made.empty() ? nullptr : made[0];
    bnode* part = NewBNode_bn(nullptr, nullptr);
    part->kind = decomp->kind;
    part->innet = decomp->innet;
    part->var.AssignVariable(decomp->var, partname(decomp, split.chosen, made));

    bndlist& family = part->preds_self;
    family.count = 0;
    family.reserve(split.rest.num() + 1);
    for (int32_t i = 0; i < split.rest.num(); ++i)
        family.add(split.rest[i]);
    family.add(part);
    part->preds.items = family.items;
    part->preds.count = part->preds.capacity = family.count - 1;
    part->rel.SetRelationLists(&part->preds, &part->preds_self);
    part->rel.probs.SetPotNodes(family);

    if (!first) {
        takerestlinks(decomp, split, part);
    } else {
        part->rel.inputs = CopyOrShareArray_bn(first->rel.inputs, split.rest.num(), 0);
        CopyLinkDelays_bn(first, part, true);
    }
    part->author = decomp->author;
    part->locked = decomp->locked;
    part->whochanged = nullptr;
    part->whenchanged = static_cast<int64_t>(std::time(nullptr));
    return part;
}

// The new node's CPT: X's CPT with the chosen parents at their current states, every
// all-zero row made uniform. False when no table can be had.
bool fillpart(bnode* part, const bnode* decomp) {
    Potential& probs = part->rel.probs;
    probs.AllocPotTable();
    if (!probs.IsAllocated()) return false;
    // X's table read as if the new node were its last node, so the copy matches them up.
    const Potential& source = decomp->rel.probs;
    bndlist renamed;
    renamed.copy(source.nodes);
    renamed.items[renamed.count - 1] = part;
    Potential view;
    view.InitPotView(renamed, source.table);
    view.factor = source.factor;
    probs.CopyFromPot(view, nullptr);
    renamed.freearray();
    MakeZeroRowsUniform(probs);
    part->rel.probscurrent = true;
    return true;
}

void reportnotable(const bnode* node) {
    NOMEMORY_SY(editreport::DecomposedTableMemory, static_cast<double>(PotTableSize(node->preds_self)) * sizeof(float));
}

// X's parents become the new nodes then B (keeping B's link names), R's links go, and X
// gets the multiplexer: function table and 0/1 CPT.
void makemultiplexer(bnode* decomp, const bndlist& parts, const Split& split) {
    decomp->rel.probs.FreePotTable();
    bndlist newparents;
    newparents.alloc(parts.num() + split.chosen.num() + 1);
    for (int32_t i = 0; i < parts.num(); ++i)
        newparents.add(parts[i]);
    for (int32_t i = 0; i < split.chosen.num(); ++i)
        newparents.add(split.chosen[i]);
    const int32_t oldcount = decomp->preds.num();
    int32_t* map = newarray_ut<int32_t>(static_cast<size_t>(oldcount > 0 ? oldcount : 1));
    for (int32_t i = 0; i < oldcount; ++i)
        map[i] = -1;
    for (int32_t k = 0; k < split.chosen.num(); ++k)
        map[split.chosenslots[static_cast<size_t>(k)]] = parts.num() + k;
    // The edit takes the list's array and the map over, also when it refuses.
    if (ChangeNodeParents_bn(decomp, &newparents, map, true, NO_LINK_CHECK, NO_LINK_CHECK, false) < 0) return;

    intstate* functable = NewFullFuncTable_bn(&decomp->rel, NO_FILL_bn);
    if (!functable) return;
    MultiplexTable_bn(decomp->preds, split.chosen, functable);
    SetNodeFuncStates_bn(decomp, functable, false);
    Potential& probs = decomp->rel.probs;
    probs.AllocPotTable();
    if (!probs.IsAllocated()) {
        reportnotable(decomp);
        return;
    }
    probs.FillFromFuncStates(decomp->rel.functable);
    decomp->rel.probscurrent = true;
    EndTableChange_bn(decomp, true, false);
}
}  // namespace

void DecomposeNodesOverLinks_bn(const LinkList& pairs) {
    for (int32_t first = 0; first < pairs.count;) {
        bnode* node = pairs.items[first].node;
        std::vector<int32_t> slots;
        int32_t next = first;
        for (; next < pairs.count && pairs.items[next].node == node; ++next)
            slots.push_back(pairs.items[next].parent);
        DecomposeNodeOverParents_bn(node, slots.data(), static_cast<int32_t>(slots.size()));
        first = next;
    }
}

void DecomposeNodeOverParents_bn(bnode* node, const int32_t* parentindexes, int32_t count) {
    if (!validrequest(node, parentindexes, count)) return;
    bnet* net = node->innet;
    int32_t x = 0, y = 0;
    NodeCenterInView_vn(node, nullptr, &x, &y);
    if (!ClearUndoHistory_bn(0, net)) return;

    Split split(node, parentindexes, count);
    const int numconfigs = NumProduct(split.chosen);
    if (numconfigs <= 0) return;  // too many configurations: reported by the count
    if (node->rel.probs.IsAllocated() && !node->rel.probscurrent) node->rel.MakeProbsCurrent();
    const bool hascpt = node->rel.probs.IsAllocated();

    bndlist parts;
    parts.alloc(numconfigs);
    FreeHeldBuffer_bn<bnode*> partsguard(&parts.items);
    for (int c = 0; c < numconfigs; ++c) {
        bnode* part = newpart(node, split, parts);
        parts.add(part);
        if (hascpt && !fillpart(part, node)) {
            reportnotable(part);
            for (int32_t i = 0; i < parts.num(); ++i)
                DeleteBNode_bn(parts[i]);
            return;
        }
        NextCurrentConfig_bn(split.chosen);
    }

    bndlist entering;
    entering.copy(parts);
    // In a row centred on X's place, so that no new node hides another.
    AddNodesToNet_bn(&entering, nullptr, net, 4, x, y, false, nullptr);
    RemoveLinksWithoutEffect_bn(parts);
    SetCurrentStates_bn(split.savedstates.data(), split.chosen);

    makemultiplexer(node, parts, split);
    NoteNodeChanged_bn(node, NOTE_ADDITION, 0);
    ClearUndoHistory_bn(0, net);
}
