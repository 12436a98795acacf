// The compile driver, the checks before compiling and the programming-interface entry.
// The driver only raises a net from level 0 to 1: every error returns before the clique
// list is handed to the net, and the level is set last.
#include "Bn/inference/Compile.h"

#include "Basic/CharBuf.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Product.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/core/DConnect.h"
#include "Bn/inference/ElimOrder.h"
#include "Bn/inference/InferenceReports.h"
#include "NetModel/ElimOrderCheck.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/JuncTree.h"
#include "Bn/core/ConditionText.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/TableLayout.h"
#include "Face/Messages.h"
#include "Bn/equations/DetermNode.h"

namespace {

// Turns a net into a junction tree and, through CompileNetAndUpdate_bn, runs the automatic belief
// update after it. CompileJunctionTree_bn wraps `compile`, which checks the non-constant nodes,
// sets the utility nodes apart, settles an elimination order and has `buildtree` make the cliques.
// The steps hand results on through the net and its nodes (`hasdecnutil`, `elimorder`, labels,
// home cliques) as well as through arguments, so their order matters. A null report means go on;
// any other travels up to CompileJunctionTree_bn, which puts the net back to its uncompiled state.
const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }
const char* nameof(const bnet* net) { return net->name ? net->name : ""; }

bool isreal(const bnode* node) { return !node->IsStub(); }

// ---- Checks of the structure ----

rept* checknode(const bnode* node) {
    const int32_t kind = node->kind;
    // Constant nodes are refused here too, so a caller must leave them out of the list, as
    // `compile` does.
    if (kind != NATURE_NODE && kind != DECISION_NODE && kind != UTILITY_NODE)
        return makeerror_sy(ERROR_SY(inferencereport::UncompilableKind), nameof(node));
    // Utility nodes need no states of their own; a nature or decision node needs at least one.
    if (kind != UTILITY_NODE && node->var.numstates <= 0)
        return makeerror_sy(ERROR_SY(inferencereport::Undiscretized), nameof(node));
    // All parents are tested for stubs before any parent's kind is read, so a disconnected link is
    // reported as such.
    for (int32_t i = 0; i < node->preds.count; ++i)
        if (!isreal(node->preds.items[i]))
            return makeerror_sy(ERROR_SY(inferencereport::DisconnectedLink), nameof(node));
    // The message names the utility parent, not the node being checked.
    for (int32_t i = 0; i < node->preds.count; ++i)
        if (node->preds.items[i]->kind == UTILITY_NODE)
            return makeerror_sy(ERROR_SY(inferencereport::UtilityWithChild), nameof(node->preds.items[i]));
    if (node->preds.has_repeats())
        return makeerror_sy(ERROR_SY(inferencereport::LinksFromOneParent), nameof(node));
    return nullptr;
}

// Parents outside the list must be constant nodes with their value set; those that are
// take it as their current state.
rept* checkoutsideparents(const bndlist& nodes) {
    // A fresh label on every listed node makes the membership test below one comparison per link
    // instead of a search of the list.
    const int64_t inlist = label_all(nodes, NewUniqueLabel_bn());
    for (int32_t n = 0; n < nodes.count; ++n) {
        const bnode* node = nodes.items[n];
        for (int32_t i = 0; i < node->preds.count; ++i) {
            bnode* parent = node->preds.items[i];
            if (parent->label == inlist) continue;
            if (parent->kind != CONSTANT_NODE)
                return makeerror_sy(ERROR_SY(inferencereport::ParentOutsideNet),
                                    nameof(parent), nameof(node));
            // A negative finding state means that no value has been set.
            if (parent->finding.state < 0)
                return makeerror_sy(ERROR_SY(inferencereport::ConstantWithoutValue),
                                    nameof(parent), nameof(node));
            // Written while the scan goes on, so constants met before a later fault keep the state
            // given here.
            parent->state39 = parent->finding.state;
        }
    }
    return nullptr;
}

// Tells two kinds of cycle apart by counting twice: first with time-delayed links, then without
// them. If A links to B and only the link back from B to A is delayed, the first count finds a
// cycle and the second none, so the time-delay message is given, naming the link from the first
// count.
rept* checkcycles(const bndlist& nodes) {
    bnode* child = nullptr;
    bnode* parent = nullptr;
    if (CountDirectedCycles_bn(nodes, true, true, &child, &parent) == 0) return nullptr;
    bnode* undelayedchild = nullptr;
    bnode* undelayedparent = nullptr;
    if (CountDirectedCycles_bn(nodes, false, true, &undelayedchild, &undelayedparent) > 0)
        return makeerror_sy(ERROR_SY(inferencereport::CycleThroughLink), nameof(undelayedparent),
                            nameof(undelayedchild));
    return makeerror_sy(ERROR_SY(inferencereport::TimeDelayedCycle),
                        nameof(parent), nameof(child));
}

// ---- Checks of the tables ----

// One run of the table checks: a yes to any question lets every later node pass.
struct tablecheck {
    bool strict;
    // Set by the first yes; it ends the loop in `checktables`, so later nodes are neither checked
    // nor asked about.
    bool accepted = false;

    // Strict mode refuses; lenient mode asks, and a yes is remembered.
    bool refuses(const char* question, const bnode* node) {
        if (strict) return true;
        // A no comes back as a refusal, which the caller turns into the same error strict mode
        // gives without asking.
        accepted = AskYesNo_fc(false, question, nameof(node));
        return !accepted;
    }
    rept* utility(bnode* node);
    rept* nature(bnode* node);
};

bool hasequation(const bnode* node) { return node->rel.equation || node->rel.pfunc; }

// A question is asked only when an equation exists but no complete table does. With neither,
// strict mode fails and lenient mode passes the node silently.
rept* tablecheck::utility(bnode* node) {
    if (IsFuncRealsComplete_bn(node)) return nullptr;
    if (hasequation(node)) {
        if (refuses("Node '%s' has not yet had its equation converted to a table (so entries will just be "
                    "considered 0).  Continue?",
                    node))
            return makeerror_sy(ERROR_SY(inferencereport::EquationNotConverted),
                                nameof(node));
        return nullptr;
    }
    if (strict) return makeerror_sy(ERROR_SY(inferencereport::NoDeterministicTable), nameof(node));
    return nullptr;
}

// The parent configuration of a CPT cell, as a condition text.
void missingconfigtext(const bnode* node, int32_t cell, CharBuf* out) {
    // At least 1, so that the division below is defined.
    const int32_t numstates = node->var.numstates > 0 ? node->var.numstates : 1;
    // One element more than the parents, so a node without parents still asks for a non-empty
    // array.
    intstate* states = newarray_ut<intstate>(static_cast<size_t>(node->preds.count + 1));
    // Cells of one parent configuration lie together, one per state of the node: with 3 states,
    // cell 7 belongs to configuration 7 / 3 = 2. If the index can't be converted, `out` is left as
    // it was.
    if (IndexToConfig_bn(cell / numstates, node->preds, states)) ConditionText_bn(states, node, out);
    freemem_ut(states);
}

// CheckProbs gives both the verdict and, on failure, where it failed: -2 stands for no table at
// all, other values are used as the index of the first undefined cell.
rept* tablecheck::nature(bnode* node) {
    int32_t firstundefined = -1;
    if (CheckProbs(node->rel, &firstundefined)) return nullptr;
    if (firstundefined == -2) {
        if (hasequation(node)) {
            if (refuses("Node '%s' has not yet had its equation converted to CPTs (so they will just be "
                        "considered uniform).  Continue?",
                        node))
                return makeerror_sy(ERROR_SY(inferencereport::EquationsNotConverted),
                                    nameof(node));
            return nullptr;
        }
        if (strict) return makeerror_sy(ERROR_SY(inferencereport::NoRelationTable), nameof(node));
        return nullptr;
    }
    // Lenient mode lets a partly filled CPT pass without a question.
    if (!strict) return nullptr;
    CharBuf config;
    missingconfigtext(node, firstundefined, &config);
    return makeerror_sy(ERROR_SY(inferencereport::IncompleteRelationTable),
                        nameof(node), config.c_str());
}

rept* checktables(const bndlist& nodes, bool strict) {
    tablecheck check{strict};
    for (int32_t i = 0; i < nodes.count && !check.accepted; ++i) {
        bnode* node = nodes.items[i];
        rept* fault = nullptr;
        // Decision nodes match neither branch and pass without a table check.
        if (node->kind == UTILITY_NODE) fault = check.utility(node);
        else if (node->kind == NATURE_NODE) fault = check.nature(node);
        if (fault) return fault;
    }
    return nullptr;
}

// ---- The driver's steps ----

// -2074 after a user abort, -2073 once the memory reserve is spent; else NULL.
rept* interrupted() {
    // The abort is tested first, so it is the one reported when both conditions hold.
    if (abortstate_ut == USER_ABORT) return showerror_sy(ERROR_SY(inferencereport::CompilingAborted));
    if (!memreserve_ut) return NOMEMORY_SY(inferencereport::CompileMemory, 0);
    return nullptr;
}

// Reports below error severity, such as warnings, don't count, nor does null.
bool isfault(const rept* report) { return report && report->severity >= ERROR_SEV; }

// The net's stored order when it still fits the net, else a new one stored undoably.
void ensureelimorder(bnet* net, const bndlist& nodes, bool optimize) {
    // A negative count means no order is stored. With `optimize` even a fitting order is passed
    // over and searched for anew.
    if (net->elimorder.count >= 0 && !optimize) {
        rept* fault = CheckElimOrder_bn(net->elimorder, net);
        if (!fault) return;
        // The report only answered whether the order fits; it is freed here and never reaches the
        // user.
        deleterept_sy(fault);
    }
    bndlist order = FindElimOrder_bn(nodes, optimize);
    // On a negative result the array still belongs to this function and is freed; otherwise it is
    // left to the net.
    if (ChangeNetElimOrder_bn(net, &order, optimize) < 0) order.freearray();
}

void printsizes(const bnet* net, const cliquelist* cliques) {
    if (!net->env || net->env->HasUserInteraction != 1) return;
    const double total = SumCliqueSizes_bn(cliques, nullptr);
    const double free = SumFreeCliqueSizes_bn(cliques);
    ConsolePrintf_fc("Compiled to %d cliques, with total table size (including sepsets) of %g",
                     static_cast<int>(cliques ? cliques->count : 0), total);
    if (free != total) ConsolePrintf_fc(" with current findings %g)", free);
    else ConsolePrintf_fc(".\n");
}

// Triangulates along the net's order and builds the tree; NULL or the search's error.
rept* buildtree(bnet* net, const bndlist& nodes, const bndlist& utilnodes, cliquelist** out) {
    FillInElimOrder_bn(net->elimorder);
    rept* fault = MaxCardinalitySearch_bn(nodes, true);
    // The search's "no action" report counts as success.
    if (fault == noaction_sy) fault = nullptr;
    if (fault) return fault;
    bndlist ordered;
    const bool numbered = OrderByIndex_bn(&ordered, nodes);
    cliquelist* cliques = numbered ? BuildCliques_bn(ordered) : NewCliqueList_bn();
    ordered.freearray();
    if (!numbered) {
        DeleteCliqueList_bn(cliques);
        return intfailure_sy;
    }
    // Sorting comes before the join tree is built, so the tree is made over the sorted list. Only
    // nets with decision or utility nodes need it.
    if (net->hasdecnutil == 1) SortCliques_bn(cliques);
    BuildJoinTree_bn(cliques);
    AssignHomeCliques_bn(nodes, utilnodes, cliques);
    *out = cliques;
    return nullptr;
}

rept* compile(bnet* net, bool optimize, bool strict, bool report) {
    FindSubnets_bn(net);
    OrderSubnets_bn(net);
    // Must precede the tests of `hasdecnutil` below and in `buildtree`.
    UpdateHasDecisions_bn(net);
    if (rept* fault = interrupted()) return fault;

    bndlist nodes;
    bndlist utilnodes;
    struct lists {
        bndlist& a;
        bndlist& b;
        // Frees both arrays on every return path. The members are references, so the arrays are
        // seen as they stand at the end, after any growth.
        ~lists() {
            a.freearray();
            b.freearray();
        }
    } owner{nodes, utilnodes};
    nodes.reserve(net->nodes.count);
    // Constants stay out of the compiled nodes; they are met again only as parents, in
    // `checkoutsideparents`.
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (net->nodes.items[i]->kind != CONSTANT_NODE) nodes.add(net->nodes.items[i]);

    const int32_t mode = strict ? STRICT_COMPILE_CHECK : LENIENT_COMPILE_CHECK;
    if (rept* fault = CheckNetForCompile_bn(nodes, mode)) {
        remessage_sy(fault, DIALOG_BOX, "can't compile net '%s', because %s", nameof(net),
                     fault->text ? fault->text : "");
        return fault;
    }
    if (net->hasdecnutil == 1 && optimize)
        return makeerror_sy(ERROR_SY(inferencereport::OptimizingWithDecisions),
                            nameof(net));
    if (rept* fault = interrupted()) return fault;

    // Called while `nodes` still holds the utility nodes, which the loop below takes out.
    BuildNeighbourSets_bn(nodes, false);
    int32_t kept = 0;
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (node->kind == UTILITY_NODE) utilnodes.add(node);
        else nodes.items[kept++] = node;
    }
    nodes.count = kept;

    ensureelimorder(net, nodes, optimize);
    if (rept* fault = interrupted()) return fault;

    cliquelist* cliques = nullptr;
    if (rept* fault = buildtree(net, nodes, utilnodes, &cliques)) return fault;
    if (rept* fault = interrupted()) {
        // The nodes of both lists were given home cliques in this list, so the pointers are
        // cleared before it is deleted. The net doesn't own the list yet, so it has to be freed
        // here.
        for (const bndlist* list : {&nodes, &utilnodes})
            for (int32_t i = 0; i < list->count; ++i) list->items[i]->homecliq = nullptr;
        DeleteCliqueList_bn(cliques);
        return fault;
    }
    if (report) printsizes(net, cliques);
    // From here the net holds the cliques; no step that can return an error follows.
    SetNetCliques_bn(net, cliques);
    net->JuncStep = HAS_JUNC_TREE_JS;
    return nullptr;
}

}  // namespace

// The checks build on each other: the node checks rule out stub parents before the later ones
// follow links. Any mode other than STRICT_COMPILE_CHECK is treated as lenient.
rept* CheckNetForCompile_bn(const bndlist& nodes, int32_t mode) {
    for (int32_t i = 0; i < nodes.count; ++i)
        if (rept* fault = checknode(nodes.items[i])) return fault;
    if (rept* fault = checkoutsideparents(nodes)) return fault;
    if (rept* fault = checkcycles(nodes)) return fault;
    return checktables(nodes, mode == STRICT_COMPILE_CHECK);
}

rept* CompileJunctionTree_bn(bnet* net, bool optimize, bool strict, bool report) {
    if (ASSERT_GIVES_UP_SY(net)) return intfailure_sy;
    // The old tree goes first; otherwise the level test below would return with it still in place.
    if (optimize) FreeJunctionTree_bn(net);
    if (net->JuncStep > NOT_COMPILED_JS) return nullptr;
    rept* fault = compile(net, optimize, strict, report);
    if (fault) FreeJunctionTree_bn(net);
    return fault;
}

// Strict, so incomplete tables give errors and no question is put to the user. Only a report of
// error severity keeps the update from running.
rept* CompileNetAndUpdate_bn(bnet* net) {
    rept* fault = CompileJunctionTree_bn(net, false, true, false);
    if (isfault(fault)) return fault;
    return AutoUpdateBeliefs_bn(net, true);
}
