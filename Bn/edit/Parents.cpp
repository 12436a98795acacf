// The edits of a node's incoming links: a new parent list (5600), parents switched in
// place (5700) and link delays (4260), with their undo and release. Each step keeps what
// it replaced so that applying it exchanges old and new; after every edit and apply the
// parents' child lists match the parent list, the CPT is laid over preds_self and the
// delay arrays hold one entry per parent and time dimension.

#include "Bn/edit/Parents.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Symbol.h"
#include "Basic/Check.h"
#include "Bn/edit/EditReports.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/edit/ChangeStamps.h"
#include "NetModel/GraphSearch.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "Bn/edit/NetNodes.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateValues.h"
#include "Bn/edit/TimeDelays.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/ViewServices.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/EquationServices.h"

namespace {

// Weights of a switching step.
constexpr int32_t SWITCH_WEIGHT_PER_PARENT = 34;

// ---- Small helpers ----

bndlist takelist(bndlist* list) {
    if (!list) return bndlist();
    bndlist taken = *list;
    *list = bndlist();
    taken.lent = false;
    return taken;
}

// The family becomes the node's preds_self, with preds the view of it without the node.
void installfamily(bnode* node, const bndlist& family) {
    node->preds_self = family;
    node->preds_self.lent = false;
    node->preds.items = family.items;
    node->preds.count = family.count - 1;
    node->preds.capacity = family.count - 1;
}

// The parents of a saved family: a view without its last entry.
bndlist parentsof(const bndlist& family) {
    bndlist parents;
    parents.items = family.items;
    parents.count = family.count > 0 ? family.count - 1 : 0;
    parents.capacity = parents.count;
    return parents;
}

// Exchanges the node's family with a saved one, keeping preds a view of preds_self.
void swapfamily(bnode* node, bndlist& saved) {
    bndlist current = node->preds_self;
    installfamily(node, saved);
    saved = current;
}

void freedelays(void* delays) {
    if (realblock_ut(delays)) freemem_ut(delays);
}

void clearsampling(bnode* node) {
    FreeTwoArrayRecord_bn(node->samplebounds);
    node->samplebounds = nullptr;
    // An equation is bound to the parents by position: it is parsed again on next use.
    DropParsedEquation_bn(node);
}

rel* newsavedrelation() { return new (newmem_ut(sizeof(rel))) rel(); }

void freesavedrelation(rel*& saved, int32_t numparents) {
    if (!saved) return;
    saved->FreeSavedTables();
    FreeNameArray_bn(std::exchange(saved->inputs, nullptr), numparents);
    saved->~rel();
    freemem_ut(saved);
    saved = nullptr;
}

// What a change of links does to what the net keeps of its structure.
void notelinks(bnet* net, bool keepcompiled) {
    if (!net) return;
    net->dagstate = DAG_TO_COMPUTE;
    if (keepcompiled) return;
    net->statsvalid = false;
    FreeJunctionTree_bn(net);
}

void invalidatenet(bnet* net) {
    if (net) InvalidateNetBeliefs_bn(net);
}

bool validmode(int32_t mode) {
    return mode == NO_LINK_CHECK || mode == WARN_LINK_CHECK || mode == REFUSE_LINK_CHECK;
}

// A check mode other than none, warn or refuse; true when the edit is to stop, else the
// check is left out.
bool modefails() { return ASSERT_FAILED_SY("0") != 0; }

// Labels with a fresh label the node and every node below it along undelayed links.
int64_t labeldescendants(bnode* node) {
    const int64_t below = NewUniqueLabel_bn();
    RunSearchFrom_bn(SearchDownUndelayed_bn, node, below, NO_TARGET_LABEL_bn);
    return below;
}

// ---- Changing a node's parents ----

bool sameparents(const bndlist& a, const bndlist& b) {
    if (a.count != b.count) return false;
    for (int32_t i = 0; i < a.count; ++i)
        if (a.items[i] != b.items[i]) return false;
    return true;
}

// The maps between the old family (old parents, then the node) and the new one. False when
// a given map is not one.
bool makemaps(const bndlist& oldparents, const bndlist& newparents, const int32_t* given,
              int32_t* oldtonew, int32_t* newtoold) {
    const int32_t oldcount = oldparents.count, newcount = newparents.count;
    for (int32_t j = 0; j <= newcount; ++j)
        newtoold[j] = -1;
    if (given) {
        for (int32_t i = 0; i < oldcount; ++i) {
            const int32_t to = given[i];
            if (to < -1 || to >= newcount || (to >= 0 && newtoold[to] != -1)) return false;
            oldtonew[i] = to;
            if (to >= 0) newtoold[to] = i;
        }
    } else {
        PositionsInList_bn(oldparents, newparents, oldtonew, newtoold);
    }
    oldtonew[oldcount] = newcount;
    newtoold[newcount] = oldcount;
    return true;
}

// The first added parent that closes a cycle without delay; NULL when none.
bnode* findcycle(bnode* node, const bndlist& newparents, const int32_t* newtoold) {
    const int64_t below = labeldescendants(node);
    for (int32_t j = 0; j < newparents.count; ++j)
        if (newtoold[j] == -1 && newparents.items[j]->label == below) return newparents.items[j];
    return nullptr;
}

// The first added parent that links to the node a second time; NULL when none.
bnode* finddoublelink(const bndlist& oldparents, const bndlist& newparents, const int32_t* newtoold) {
    const int64_t linked = label_some(oldparents, NewUniqueLabel_bn());
    for (int32_t j = 0; j < newparents.count; ++j) {
        if (newtoold[j] != -1) continue;
        bnode* parent = newparents.items[j];
        if (parent->label == linked) return parent;
        parent->label = linked;
    }
    return nullptr;
}

// 0 go on, -1 refused (reported).
int32_t checknewlinks(bnode* node, const bndlist& newparents, const bndlist& oldparents,
                      const int32_t* newtoold, int32_t cyclemode, int32_t doublemode) {
    if (cyclemode != NO_LINK_CHECK) {
        if (!validmode(cyclemode)) {
            if (modefails()) return -1;
        } else if (bnode* parent = findcycle(node, newparents, newtoold)) {
            if (cyclemode == REFUSE_LINK_CHECK) {
                showerror_sy(ERROR_SY(editreport::CycleRefused),
                             parent->var.name, node->var.name);
                return -1;
            }
            notewarning_sy(WARNING_SY(editreport::CycleWarning),
                           parent->var.name, node->var.name);
        }
    }
    if (doublemode != NO_LINK_CHECK) {
        if (!validmode(doublemode)) {
            if (modefails()) return -1;
        } else if (bnode* parent = finddoublelink(oldparents, newparents, newtoold)) {
            if (doublemode == REFUSE_LINK_CHECK) {
                showerror_sy(ERROR_SY(editreport::AlreadyConnected),
                             parent->var.name, node->var.name);
                return -1;
            }
            notewarning_sy(WARNING_SY(editreport::SecondLinkWarning),
                           parent->var.name, node->var.name);
        }
    }
    return 0;
}

// New delay arrays over the new parents: a kept link keeps its delays and (copied)
// equations, a new one has delay 0 and no equation. The old arrays stay in the step.
void carrydelays(bnode* node, const undorec* step, const int32_t* newtoold) {
    const int32_t dims = NetLayoutDims_bn(node->innet);
    const int32_t count = node->preds.count;
    const double* olddelays = static_cast<const double*>(step->data);
    exprn* const* oldeqns = static_cast<exprn* const*>(step->data2);
    node->delays = static_cast<double*>(step->data);  // none, or a marker shared as it is
    if (realblock_ut(olddelays)) {
        double* delays = static_cast<double*>(newzeromem_ut(static_cast<size_t>(count > 0 ? count * dims : 1), sizeof(double)));
        for (int32_t j = 0; j < count; ++j)
            if (newtoold[j] >= 0)
                for (int32_t d = 0; d < dims; ++d)
                    delays[j * dims + d] = olddelays[newtoold[j] * dims + d];
        node->delays = delays;
    }
    if (oldeqns) {
        exprn** eqns = static_cast<exprn**>(newzeromem_ut(static_cast<size_t>(count > 0 ? count * dims : 1), sizeof(exprn*)));
        for (int32_t j = 0; j < count; ++j)
            if (newtoold[j] >= 0)
                for (int32_t d = 0; d < dims; ++d) {
                    exprn* old = oldeqns[newtoold[j] * dims + d];
                    eqns[j * dims + d] = old == UNDEF_PTR ? old : DupExprn_pz(old);
                }
        node->delayeqns = eqns;
    }
}

// The view steps of a link change: the begin step of each visual node of the node, in the
// order made, then (begin false) the end step of each, on the same record.
void linkviewsteps(bnode* node, undorec* step, bool begin) {
    const viewservices_bn& views = ViewServices_bn();
    if (begin) {
        for (int32_t i = 0; i < views.NumVNodes_vn(node); ++i) {
            vnundorec* viewstep = nullptr;
            views.UndoStepLinksBegin_vn(views.NthVNode_vn(node, i), step->map, step->map2, &viewstep);
            AddViewStep_bn(step, viewstep);
        }
        return;
    }
    ReplayLinkViewSteps_bn(step, false);
}

// The relation could not be laid over the new parents: the node takes back its family and
// relation from the step, which is left holding nothing of them.
void takebackrelayout(bnode* node, undorec* step) {
    rel& relation = node->rel;
    rel& saved = *step->savedrel;
    const int32_t newcount = node->preds.count;
    FreeNameArray_bn(std::exchange(relation.inputs, saved.inputs), newcount);
    saved.inputs = nullptr;
    relation.FreeSavedTables();  // the new tables made so far
    relation.experience = std::exchange(saved.experience, nullptr);
    relation.functable = std::exchange(saved.functable, nullptr);
    relation.realfunctable = std::exchange(saved.realfunctable, nullptr);
    relation.probscurrent = saved.probscurrent;
    node->preds_self.freearray();
    installfamily(node, step->list);
    step->list = bndlist();
    relation.probs.TakePot(saved.probs);
    relation.probs.MakePotOwned();
    relation.chance = UNKNOWN_CHANCE;
    relation.probsokay = -1;
    node->delays = static_cast<double*>(std::exchange(step->data, nullptr));
    node->delayeqns = static_cast<exprn**>(std::exchange(step->data2, nullptr));
    SwapElimOrderWithStep_bn(step, node->innet);
}

// Tells the node's dialogs, on leaving the scope, that its links changed (or stayed).
struct LinksChangeNotice {
    bnode* node;
    ~LinksChangeNotice() { NotifyNodeDialogs_bn(node, DIALOG_LINKS_CHANGE, false, false); }
};

}  // namespace

int32_t ChangeNodeParents_bn(bnode* node, bndlist* newparents, int32_t* map, bool droptables,
                             int32_t cyclemode, int32_t doublemode, bool keepcompiled) {
    // The node's own list may be passed: it is read, never emptied, and a list on the
    // node's own array is copied before the node's array goes to the step.
    bndlist newlist = newparents == &node->preds ? node->preds : takelist(newparents);
    if (newlist.items && newlist.items == node->preds_self.items) {
        bndlist own = newlist;
        newlist = bndlist();
        newlist.reserve(own.count + 1);
        std::copy(own.items, own.items + own.count, newlist.items);
        newlist.count = own.count;
    }
    // The new array and the map are freed unless handed on.
    bnode** newarray = newlist.items;
    FreeHeldBuffer_bn<bnode*> newarrayguard(&newarray);
    FreeHeldBuffer_bn<int32_t> mapguard(&map);
    const bndlist oldparents = node->preds;

    for (int32_t j = 0; j < newlist.count; ++j) {
        if (ASSERT_GIVES_UP_SY(newlist.items[j])) return -1;
        if (!newlist.items[j]->var.ActsDiscrete()) droptables = true;
    }
    if (sameparents(oldparents, newlist)) return 1;
    // Open dialogs of the node hear of the change first and may cancel it; they hear that
    // it is over on every way out after that.
    if (!NotifyNodeDialogs_bn(node, DIALOG_LINKS_CHANGE, true, true)) return USER_ABORT;
    LinksChangeNotice endnotice{node};

    // The old family and the new one, as maps both ways.
    int32_t* oldtonew = newarray_ut<int32_t>(static_cast<size_t>(oldparents.count + 1));
    int32_t* newtoold = newarray_ut<int32_t>(static_cast<size_t>(newlist.count + 1));
    FreeHeldBuffer_bn<int32_t> oldtonewguard(&oldtonew), newtooldguard(&newtoold);
    if (!makemaps(oldparents, newlist, map, oldtonew, newtoold)) {
        ASSERT_SY(!"position map");
        return -1;
    }
    bool removed = false, added = false;
    for (int32_t i = 0; i < oldparents.count; ++i)
        if (oldtonew[i] == -1) removed = true;
    for (int32_t j = 0; j < newlist.count; ++j)
        if (newtoold[j] == -1) added = true;
    if (added && checknewlinks(node, newlist, oldparents, newtoold, cyclemode, doublemode) != 0) return -1;

    bnet* net = node->innet;
    undorec* step = NewStructureStep_bn(CHANGE_LINKS_UNDO, net, node);
    step->weight = UNDO_LEVEL_WEIGHT_bn;
    step->list = node->preds_self;
    step->data = std::exchange(node->delays, nullptr);
    step->data2 = std::exchange(node->delayeqns, nullptr);
    step->number = keepcompiled ? 1 : 0;
    if (!keepcompiled) TakeElimOrderIntoStep_bn(step, net);
    step->map = std::exchange(oldtonew, nullptr);
    step->map2 = std::exchange(newtoold, nullptr);
    step->savedrel = newsavedrelation();
    step->savedrel->chance = node->rel.chance;

    // The new list's array takes the node as its last entry.
    newlist.add(node);
    newarray = nullptr;
    installfamily(node, newlist);
    clearsampling(node);

    const bndlist oldfamilyparents = parentsof(step->list);
    if (rept* report = node->rel.ChangeParents(oldfamilyparents, &node->preds_self, &node->preds, step->map,
                                               step->map2, droptables, step->savedrel)) {
        takebackrelayout(node, step);
        FreeBasicOps2Undo_bn(step);
        DiscardUndoRecord_bn(step);
        return report->number < 0 ? report->number : -1;
    }
    linkviewsteps(node, step, true);
    UpdateChildLists_bn(node, oldfamilyparents, node->preds);
    carrydelays(node, step, step->map2);
    notelinks(net, keepcompiled);
    linkviewsteps(node, step, false);
    invalidatenet(net);
    NoteNodeChanged_bn(node, removed ? NOTE_DISCRETE : added ? NOTE_ADDITION : NOTE_ATTRIBUTE, 0);
    FinishUndoRecord_bn(step);
    return 0;
}

void ApplyLinksStep_bn(undorec* step) {
    bnode* node = step->bndmodf;
    if (ASSERT_GIVES_UP_SY(node && step->savedrel)) return;
    clearsampling(node);
    std::swap(step->map, step->map2);
    NotifyNodeDialogs_bn(node, DIALOG_LINKS_CHANGE, true, false);
    ReplayLinkViewSteps_bn(step, true);

    rel& relation = node->rel;
    rel& saved = *step->savedrel;
    swapfamily(node, step->list);
    SwapPot(relation.probs, saved.probs);
    std::swap(relation.experience, saved.experience);
    std::swap(relation.functable, saved.functable);
    std::swap(relation.realfunctable, saved.realfunctable);
    std::swap(relation.probscurrent, saved.probscurrent);
    std::swap(relation.inputs, saved.inputs);
    // The tables exchanged bring back the kind they were settled as, which a file written
    // after an undo or a redo keeps.
    std::swap(relation.chance, saved.chance);
    relation.probsokay = -1;
    void* delays = node->delays;
    node->delays = static_cast<double*>(step->data);
    step->data = delays;
    void* eqns = node->delayeqns;
    node->delayeqns = static_cast<exprn**>(step->data2);
    step->data2 = eqns;

    UpdateChildLists_bn(node, parentsof(step->list), node->preds);
    const bool keepcompiled = step->number != 0;
    if (!keepcompiled) SwapElimOrderWithStep_bn(step, node->innet);
    notelinks(node->innet, keepcompiled);
    ReplayLinkViewSteps_bn(step, false);
    NotifyNodeDialogs_bn(node, DIALOG_LINKS_CHANGE, false, false);
    invalidatenet(node->innet);
}

void FreeLinksStep_bn(undorec* step) {
    const int32_t numparents = step->list.count > 0 ? step->list.count - 1 : 0;
    freesavedrelation(step->savedrel, numparents);
    freedelays(std::exchange(step->data, nullptr));
    exprn** eqns = static_cast<exprn**>(std::exchange(step->data2, nullptr));
    FreeDelayEqns_pz(eqns, numparents * NetLayoutDims_bn(step->net));
    step->list.freearray();
    step->list = bndlist();
    freemem_ut(std::exchange(step->map, nullptr));
    freemem_ut(std::exchange(step->map2, nullptr));
    FreeStepElimOrder_bn(step);
    step->number = 0;
}

// ---- Switching parents ----

namespace {

enum SwitchKind : int32_t { UNSWITCHED = 0, DISCONNECTED = 2, DISCONNECTED_NAMED = 3, SWITCHED = 4 };

void freepaths(vnlink** paths, int32_t count) {
    if (!paths) return;
    for (int32_t i = 0; i < count; ++i)
        if (paths[i]) ViewServices_bn().FreeVLink_vn(paths[i]);
    freemem_ut(paths);
}

// Whether `candidate` can stand for parent `slot` of the node; reported (-3201) when not.
bool canstandfor(const bnode* candidate, const bnode* node, int32_t slot) {
    char reason[VARS_MATCH_MESG_LEN];
    if (CheckNodeVarsMatch_bn(candidate, node->preds.items[slot], reason)) return true;
    char newpart[MAX_NAME_LEN_SY + 16], oldpart[2 * MAX_NAME_LEN_SY + 32];
    snprintf(newpart, sizeof newpart, "node '%s'", candidate->var.name);
    const char* input = node->rel.inputs ? node->rel.inputs[slot] : nullptr;
    if (input)
        snprintf(oldpart, sizeof oldpart, "the '%s' parent of '%s'", input, node->var.name);
    else
        snprintf(oldpart, sizeof oldpart, "that parent of '%s'", node->var.name);
    // The reason names the two with "%s"; the names are put in as text, never as a format.
    std::string text = reason;
    for (const char* part : {newpart, oldpart}) {
        const size_t at = text.find("%s");
        if (at == std::string::npos) break;
        text.replace(at, 2, part);
    }
    showerror_sy(ERROR_SY(editreport::CantConnect), text.c_str());
    return false;
}

// Decides the kind of every position; a refused switch puts the old parent back in the new
// list. False when a bad mode stops the edit.
bool decideswitches(bnode* node, bndlist& newlist, int32_t* kinds, int32_t cyclemode, int32_t doublemode) {
    if (!validmode(cyclemode) && modefails()) return false;
    if (!validmode(doublemode) && modefails()) return false;
    int64_t below = 0, linked = 0;
    for (int32_t i = 0; i < newlist.count; ++i) {
        bnode* old = node->preds.items[i];
        bnode*& entry = newlist.items[i];
        kinds[i] = UNSWITCHED;
        if (!entry) {
            entry = old;
            if (!old->IsStub()) kinds[i] = DISCONNECTED;
            continue;
        }
        if (entry == old) continue;
        if (!canstandfor(entry, node, i)) {
            entry = old;
            continue;
        }
        if (cyclemode == WARN_LINK_CHECK || cyclemode == REFUSE_LINK_CHECK) {
            if (!below) below = labeldescendants(node);
            if (entry->label == below) {
                if (cyclemode == REFUSE_LINK_CHECK) {
                    showerror_sy(ERROR_SY(editreport::DirectedCycleRefused),
                                 entry->var.name, node->var.name);
                    entry = old;
                    continue;
                }
                notewarning_sy(WARNING_SY(editreport::DirectedCycleWarning),
                               entry->var.name, node->var.name);
            }
        }
        if (doublemode == WARN_LINK_CHECK || doublemode == REFUSE_LINK_CHECK) {
            if (!linked) linked = label2_some(node->preds, NewUniqueLabel_bn());
            if (entry->label2 == linked) {
                if (doublemode == REFUSE_LINK_CHECK) {
                    showerror_sy(ERROR_SY(editreport::AlreadyConnectedParent),
                                 entry->var.name, node->var.name);
                    entry = old;
                    continue;
                }
                notewarning_sy(WARNING_SY(editreport::SecondLinkOfParentWarning),
                               entry->var.name, node->var.name);
            }
            entry->label2 = linked;
        }
        kinds[i] = SWITCHED;
    }
    return true;
}

bool allnull(char* const* names, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (names[i]) return false;
    return true;
}

// Disconnected positions take placeholders copied from their old parents, each with a link
// name; the node gets names of its own first when some must be made (flag in step->number).
void disconnect(bnode* node, undorec* step, int32_t* kinds) {
    const int32_t count = node->preds.count;
    bool needsnames = false;
    for (int32_t i = 0; i < count; ++i)
        if (kinds[i] == DISCONNECTED && !(node->rel.inputs && node->rel.inputs[i])) needsnames = true;
    if (needsnames) {
        step->data = node->rel.inputs;
        step->number = 1;
        node->rel.inputs = CopyOrShareArray_bn(node->rel.inputs, count, 2);
        if (!node->rel.inputs) node->rel.inputs = static_cast<char**>(newzeromem_ut(static_cast<size_t>(count), sizeof(char*)));
    }
    const bool registered = node->innet != nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (kinds[i] != DISCONNECTED) continue;
        if (!node->rel.inputs || !node->rel.inputs[i]) kinds[i] = DISCONNECTED_NAMED;
        MakeParentStub_bn(node, i, registered);
    }
    if (step->number == 1 && allnull(node->rel.inputs, count)) {
        freemem_ut(node->rel.inputs);
        node->rel.inputs = nullptr;
    }
}

// A report thrown after the new parents went in: the node takes back its lists and names.
void takebackswitch(bnode* node, undorec* step, bool installed, bool childrenmoved) {
    if (!installed) return;
    if (childrenmoved) UpdateChildLists_bn(node, node->preds, parentsof(step->list));
    node->preds_self.freearray();
    installfamily(node, step->list);
    step->list = bndlist();
    if (step->list2.items) {
        node->rel.probs.ReplacePotNodes(step->list2, nullptr);
        step->list2.freearray();
        step->list2 = bndlist();
    }
    if (step->number == 1) {
        FreeNameArray_bn(node->rel.inputs, node->preds.count);
        node->rel.inputs = static_cast<char**>(std::exchange(step->data, nullptr));
        step->number = 0;
    }
    SwapElimOrderWithStep_bn(step, node->innet);
}

// Disconnected positions (kinds 2 and 3) hold the placeholders that switching made.
bool madestub(int32_t kind) { return kind == DISCONNECTED || kind == DISCONNECTED_NAMED; }

// While a switching step is undone, the placeholders it made are out of the net (the step
// holds them in its saved family, slot `index` 1); redone, they are the net's again.
void movemadestubs(undorec* step, bnet* net, bool out) {
    if (!net) return;
    const bndlist& family = out ? step->list : step->bndmodf->preds_self;
    for (int32_t i = 0; i < step->num2; ++i) {
        if (!madestub(step->map[i])) continue;
        bnode* stub = family.items[i];
        if (out) {
            if (net->nametable) removesymobj_sy(net->nametable, stub->var.name, stub);
            bndlist one;
            one.add(stub);
            RemoveNodesFrom_bn(one, &net->stubs);
            one.freearray();
        } else {
            net->stubs.add(stub);
            if (net->nametable) insertsym_sy(net->nametable, stub->var.name, stub, false);
        }
    }
    step->index = out ? 1 : 0;
}

}  // namespace

int32_t ReplaceParents_bn(bnode* node, bndlist* newparents, int32_t cyclemode, int32_t doublemode,
                          vnlink** paths) {
    bndlist newlist = takelist(newparents);
    const int32_t count = newlist.count;
    struct Owned {
        bndlist& list;
        vnlink**& paths;
        int32_t count;
        bool installed = false;
        ~Owned() {
            if (!installed) list.freearray();
            freepaths(paths, count);
        }
    } owned{newlist, paths, count};

    const bndlist& oldparents = node->preds;
    if (oldparents.count != count) {
        // A count that does not match can't be switched position by position.
        ASSERT_FAILED_SY("bnd->preds.num() == newpreds->num()");
        return -1;
    }
    if (count == 0) return 1;

    int32_t* kinds = newarray_ut<int32_t>(static_cast<size_t>(count));
    FreeHeldBuffer_bn<int32_t> kindsguard(&kinds);
    if (!decideswitches(node, newlist, kinds, cyclemode, doublemode)) return -1;
    bool changes = false;
    for (int32_t i = 0; i < count; ++i)
        if (kinds[i] == SWITCHED || kinds[i] == DISCONNECTED) changes = true;
    if (!changes) return 1;

    bnet* net = node->innet;
    undorec* step = NewStructureStep_bn(SWITCH_PARENTS_UNDO, net, node);
    step->num2 = count;
    step->map = std::exchange(kinds, nullptr);
    TakeElimOrderIntoStep_bn(step, net);
    const bndlist* order = static_cast<const bndlist*>(step->data3);
    const int32_t ordercapacity = order && order->capacity > 0 ? order->capacity : 0;
    step->weight = count * SWITCH_WEIGHT_PER_PARENT +
                   (ordercapacity + count + node->preds_self.capacity - 1) * 4 + UNDO_STEP_WEIGHT_bn;
    bool childrenmoved = false;
    const viewservices_bn& views = ViewServices_bn();
    for (int32_t i = 0; i < views.NumVNodes_vn(node); ++i) {
        vnundorec* viewstep = nullptr;
        views.UndoStepParentsBegin_vn(views.NthVNode_vn(node, i), step->map, &viewstep);
        AddViewStep_bn(step, viewstep);
    }
    try {
        step->list = node->preds_self;
        newlist.add(node);
        installfamily(node, newlist);
        owned.installed = true;
        clearsampling(node);
        node->rel.probs.ReplacePotNodes(node->preds_self, &step->list2);
        disconnect(node, step, step->map);
        UpdateChildLists_bn(node, parentsof(step->list), node->preds);
        childrenmoved = true;
        notelinks(net, false);
        for (int32_t i = 0; i < step->viewsteps.count; ++i)
            views.UndoStepParentsEnd_vn(nullptr, step->map, &step->viewsteps.items[i], owned.paths);
        invalidatenet(net);
        NoteNodeChanged_bn(node, NOTE_TABLE, 0);
    } catch (rept* report) {
        takebackswitch(node, step, owned.installed, childrenmoved);
        owned.installed = false;
        FreeViewSteps_bn(step);
        newlist = bndlist();  // the new array went with the take-back
        FreeBasicOps2Undo_bn(step);
        DiscardUndoRecord_bn(step);
        return reptcode_sy(report);
    }
    FinishUndoRecord_bn(step);
    return 0;
}

void ApplySwitchStep_bn(undorec* step) {
    bnode* node = step->bndmodf;
    if (ASSERT_GIVES_UP_SY(node)) return;
    clearsampling(node);
    ReplaySwitchViewSteps_bn(step, true);
    swapfamily(node, step->list);
    if (step->number == 1) {
        void* names = node->rel.inputs;
        node->rel.inputs = static_cast<char**>(step->data);
        step->data = names;
    }
    UpdateChildLists_bn(node, parentsof(step->list), node->preds);
    movemadestubs(step, node->innet, step->index == 0);
    SwapElimOrderWithStep_bn(step, node->innet);
    Potential& probs = node->rel.probs;
    probs.MakePotOwned();
    std::swap(probs.nodes, step->list2);
    notelinks(node->innet, false);
    ReplaySwitchViewSteps_bn(step, false);
    invalidatenet(node->innet);
}

void FreeSwitchStep_bn(undorec* step) {
    if (step->index == 1)  // undone: the placeholders it made are its own
        for (int32_t i = 0; i < step->num2 && step->list.items; ++i)
            if (madestub(step->map[i])) DeleteBNode_bn(step->list.items[i]);
    step->index = 0;
    step->list2.freearray();
    step->list2 = bndlist();
    step->list.freearray();
    step->list = bndlist();
    if (step->number == 1) FreeNameArray_bn(static_cast<char**>(step->data), step->num2);
    step->data = nullptr;
    step->number = 0;
    freemem_ut(std::exchange(step->map, nullptr));
    FreeStepElimOrder_bn(step);
}

// ---- Link delays ----

void SetNetNumDimns_bn(bnet* net, int32_t count) {
    if (!net || net->numdimensions == count) return;
    if (net->numdimensions == 0 && count == 1) {
        net->numdimensions = 1;
        return;
    }
    ASSERT_FAILED_SY("0");
}

namespace {

// Outside a net there is no context for the constants an equation may name: only a plain
// number gives a delay there.
double netlessdelay(const exprn* eqn) {
    if (!eqn || !eqn->isNum()) return 0.0;
    return eqn->getNum()->value;
}

bool allnone(exprn* const* eqns, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (eqns[i]) return false;
    return true;
}

// Where the node's equation array holds UNDEF_PTR, the link takes back the equation and
// delay the step holds, and the step keeps the marker in their place.
void takebackkept(bnode* node, undorec* step, int32_t count) {
    exprn** eqns = node->delayeqns;
    if (!eqns) return;
    exprn** saved = static_cast<exprn**>(step->data2);
    const double* saveddelays = realblock_ut(step->data) ? static_cast<const double*>(step->data) : nullptr;
    for (int32_t k = 0; k < count; ++k) {
        if (eqns[k] != UNDEF_PTR) continue;
        eqns[k] = saved ? std::exchange(saved[k], static_cast<exprn*>(UNDEF_PTR)) : nullptr;
        if (eqns[k] == UNDEF_PTR) eqns[k] = nullptr;
        if (realblock_ut(node->delays)) node->delays[k] = saveddelays ? saveddelays[k] : 0.0;
    }
}

}  // namespace

int32_t ChangeLinkDelays_bn(bnode* node, exprn** delayeqns, int32_t numdimns) {
    if (ASSERT_GIVES_UP_SY(node)) return -1;
    const int32_t numparents = node->preds.count;
    const int32_t numeqns = numparents * numdimns;
    // Count-guarding checks: going on would read past the array, whatever the answer.
    if (!(numdimns == 1 || (numdimns == 0 && !delayeqns))) {
        ASSERT_FAILED_SY("numdimns == 1 || numdimns == 0 && !newdelayeqns");
        return -1;
    }
    if (!(!delayeqns || blocksize_ut(delayeqns) >= static_cast<size_t>(numeqns) * sizeof(exprn*))) {
        ASSERT_FAILED_SY("!newdelayeqns || xsizeofd (newdelayeqns) >= numeqns * sizeof (exprn *)");
        return -1;
    }

    TidyDelayEqns_pz(delayeqns, numeqns);
    if (delayeqns && allnone(delayeqns, numeqns)) {
        freemem_ut(delayeqns);
        delayeqns = nullptr;
    }
    bnet* net = node->innet;
    const int32_t netdims = net ? net->numdimensions : 0;
    const bool nothingheld = !delayeqns && !node->delayeqns && !realblock_ut(node->delays);
    if (nothingheld || (delayeqns && numdimns == netdims && EqualDelayEqns_pz(delayeqns, node->delayeqns, numeqns))) {
        FreeDelayEqns_pz(delayeqns, numeqns);
        return 1;
    }

    undorec* step = NewStructureStep_bn(LINK_DELAYS_UNDO, net, node);
    step->weight = UNDO_LEVEL_WEIGHT_bn;
    step->num2 = numparents;
    step->index = netdims;
    step->data = std::exchange(node->delays, nullptr);
    step->data2 = std::exchange(node->delayeqns, nullptr);
    if (delayeqns && netdims < numdimns) SetNetNumDimns_bn(net, numdimns);

    node->delayeqns = delayeqns;
    if (delayeqns) {
        node->delays = static_cast<double*>(newzeromem_ut(static_cast<size_t>(numeqns > 0 ? numeqns : 1), sizeof(double)));
        // A delay refused by its evaluation keeps the value it had before the edit.
        const void* before = step->data;
        if (realblock_ut(before) && step->index == numdimns &&
            blocksize_ut(before) >= static_cast<size_t>(numeqns) * sizeof(double))
            std::memcpy(node->delays, before, static_cast<size_t>(numeqns) * sizeof(double));
        if (net) FillEqnContext_bn(net);
        for (int32_t k = 0; k < numeqns; ++k) {
            if (delayeqns[k] == UNDEF_PTR) continue;
            if (net)
                EvalLinkDelay_bn(node, k / numdimns, k % numdimns);
            else
                node->delays[k] = netlessdelay(delayeqns[k]);
        }
        takebackkept(node, step, numeqns);
    }
    if (net) {
        net->statsvalid = false;
        net->dagstate = DAG_TO_COMPUTE;
    }
    TellNodeViews_bn(node, step, LINK_DELAYS_CHANGE);
    NoteNodeChanged_bn(node, NOTE_DISCRETE, 0);
    FinishUndoRecord_bn(step);
    return 0;
}

void ApplyDelaysStep_bn(undorec* step) {
    bnode* node = step->bndmodf;
    if (ASSERT_GIVES_UP_SY(node)) return;
    // The saved arrays hold one entry per parent the node had: with another count they
    // can't be exchanged, whatever the answer.
    if (step->num2 != node->preds.count) {
        ASSERT_FAILED_SY("undo->num2 == bnd->preds.num()");
        return;
    }
    bnet* net = node->innet;
    if (net) std::swap(net->numdimensions, step->index);
    void* eqns = node->delayeqns;
    node->delayeqns = static_cast<exprn**>(step->data2);
    step->data2 = eqns;
    void* delays = node->delays;
    node->delays = static_cast<double*>(step->data);
    step->data = delays;
    takebackkept(node, step, step->num2 * NetLayoutDims_bn(net));
    if (net) {
        net->statsvalid = false;
        net->dagstate = DAG_TO_COMPUTE;
    }
    ReplayViewSteps_bn(step);
}

void FreeDelaysStep_bn(undorec* step) {
    FreeDelayEqns_pz(static_cast<exprn**>(std::exchange(step->data2, nullptr)), step->num2 * layoutdims_ut(step->index));
    freedelays(std::exchange(step->data, nullptr));
    step->num2 = 0;
    step->index = 0;
}
