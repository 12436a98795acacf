// The view's net commands. Node and link lists live in scope guards, so a report thrown by
// the model (which the dispatcher catches) frees them too; flags borrowed from the net are
// put back the same way.

#include "ViewModel/ViewCommands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/edit/DecomposeLinks.h"
#include "Bn/edit/EqnDecompose.h"
#include "Bn/io/LearnCases.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/StateMaps.h"
#include "Bn/edit/TableOps.h"
#include "Bn/edit/TimeExpand.h"
#include "Bn/edit/Undo.h"
#include "Bn/evidence/Case.h"
#include "Bn/inference/Absorb.h"
#include "Bn/inference/Barren.h"
#include "Bn/core/DConnect.h"
#include "Bn/inference/ImpossHunt.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/OptimizeDecisions.h"
#include "Bn/inference/SensitivityReport.h"
#include "Bn/inference/Simulate.h"
#include "Bn/io/NetTest.h"
#include "Bn/io/ProcessCases.h"
#include "NetModel/GraphSearch.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeGroups.h"
#include "NetModel/NodeQueries.h"
#include "Face/CommandNumbers.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "Bn/inference/EqnToTable.h"
#include "Bn/equations/NodeEquations.h"
#include "ViewModel/LinkPaths.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewModelReports.h"
#include "ViewModel/ViewRecords.h"

namespace {

// ---- Remembered answers ----

char lastgroupname[GROUP_NAME_BYTES_bn] = "";
// Offered as the default by Expand Time and replaced only once that question is answered, so a
// cancel keeps the earlier time.
double lastexpansiontime = 10;
// Held as a double because the number question reads and writes one, but stored rounded down, so
// after the first answer it is a whole number.
double lastsamplespercell = 10;
bool lastsamplinguncertainty = false;

// ---- Scope guards ----

struct ownednodes {
    // The guard owns the list's array, not the nodes in it, which stay with the net.
    bndlist list;
    ownednodes() = default;
    ~ownednodes() { list.freearray(); }
    // Copying is barred because two guards holding the same array would both free it.
    ownednodes(const ownednodes&) = delete;
    ownednodes& operator=(const ownednodes&) = delete;
};

// The base part is complete before this constructor's body runs, so if filling the list throws,
// the base destructor still frees what was gathered. The same holds for selectedorall.
struct selectednodes : ownednodes {
    explicit selectednodes(const vnet* view) { RealNodesOfVNodes_vn(&view->selectnodes, &list); }
};

struct selectedorall : ownednodes {
    explicit selectedorall(const vnet* view) { SelectedOrAllNodes_vn(view, &list); }
};

// The net's flag for refreshing views after automatic updating, on for the scope.
struct refreshviews {
    bnet* net;
    // The flag's value before the scope, put back by the destructor. It is read through a null
    // check, so a view without a net gives a guard that does nothing.
    bool was;
    explicit refreshviews(bnet* n) : net(n), was(n && n->autoupdatemode) {
        if (net) net->autoupdatemode = true;
    }
    ~refreshviews() {
        if (net) net->autoupdatemode = was;
    }
    refreshviews(const refreshviews&) = delete;
    refreshviews& operator=(const refreshviews&) = delete;
};

// A report that ends a command as an error of severity above 4 is passed up.
void passup(rept* report) {
    // Null and reports of lesser severity fall through and the command goes on; throwing unwinds
    // the caller's scope guards, which free their lists.
    if (report && report->severity >= ERROR_SEV) throwrept_sy(report);
}

// ---- Select by criteria ----

// Each node once: the parents (or children) of the nodes, else of the links.
void neighbours(const bndlist& nodes, const LinkList& links, bool parents, bndlist* out) {
    // A fresh label marks the nodes already taken, so no marks need clearing first. If A and B are
    // both selected and share the parent P, the first visit stamps P and the second finds the
    // stamp and skips it.
    const int64_t label = NewUniqueLabel_bn();
    auto take = [&](bnode* node) {
        if (!node || node->IsStub() || node->label == label) return;
        node->label = label;
        out->add(node);
    };
    // Nodes take precedence: the selected links count only when the node list is empty, even if
    // the selected nodes turn out to have no neighbours.
    if (!nodes.empty()) {
        for (int32_t i = 0; i < nodes.count; ++i) {
            const bndlist& next = parents ? nodes.items[i]->preds : nodes.items[i]->succs;
            for (int32_t k = 0; k < next.count; ++k)
                take(next.items[k]);
        }
        return;
    }
    for (int32_t i = 0; i < links.count; ++i)
        take(parents ? links.ParentOf(i) : links.items[i].node);
}

// The start nodes and all their ancestors (or descendants).
void lineage(const bndlist& nodes, bool ancestors, bndlist* out) {
    // The output list doubles as the search's seed and is extended in place, which is why the
    // start nodes end up in the result too.
    out->copy(nodes);
    constexpr int64_t NO_TARGET = 2;  // a stamp no node carries
    if (ancestors)
        FindParentPath_bn(out, NewUniqueLabel_bn(), NO_TARGET);
    else
        FindChildPath_bn(out, NewUniqueLabel_bn(), NO_TARGET);
}

// True for the commands that test nodes for a property and so can search the whole view; the other
// criteria start from the selection and would mean nothing without one. SelectByCriteria_vn uses
// this to choose the source list.
bool searchesall(int32_t command) {
    return command == cmd::SelectIncompleteCpts || command == cmd::SelectWithEquations ||
           command == cmd::SelectWithFindings || command == cmd::SelectLikelihoodFindings;
}

// Finds the nodes or links of a criteria command; false for a command it does not know.
bool findbycriteria(int32_t command, bnet* net, const bndlist& source, const LinkList& selected, bndlist* nodes,
                    LinkList* links) {
    // Each case fills either the node list or the link list, never both. True means only that the
    // command is known: the lists may still be empty, which selectfound reports as no match.
    switch (command) {
        case cmd::SelectIncompleteCpts: NodesLackingTables_bn(source, nodes); return true;
        case cmd::SelectWithEquations: CollectEquationNodes_bn(source, true, nodes); return true;
        case cmd::SelectWithFindings: AppendFindingNodes_bn(nodes, source); return true;
        case cmd::SelectLikelihoodFindings: CollectLikelihoodNodes_bn(nodes, source); return true;
        case cmd::SelectEffectedBy: FindDConnectedBoth_bn(source, nodes, false, false); return true;
        case cmd::SelectParents: neighbours(source, selected, true, nodes); return true;
        case cmd::SelectAncestors: lineage(source, true, nodes); return true;
        case cmd::SelectChildren: neighbours(source, selected, false, nodes); return true;
        case cmd::SelectDescendents: lineage(source, false, nodes); return true;
        // Every link enters some node, so asking for the links into all the net's nodes gives all
        // links; the selection plays no part in this case or the next two.
        case cmd::SelectAllLinks: LinksIntoNodes_bn(links, net->nodes); return true;
        case cmd::SelectDisconnectedLinks: StubLinksOfNodes_bn(links, net->nodes); return true;
        case cmd::SelectIneffectualLinks: CollectIneffectiveLinks_bn(links, net->nodes, 2); return true;
        case cmd::SelectEnteringLinks: LinksIntoNodes_bn(links, source); return true;
        case cmd::SelectExitingLinks: LinksFromNodes_bn(links, source, bndlist()); return true;
        case cmd::SelectInterconnectingLinks: LinksWithinNodes_bn(links, source); return true;
        case cmd::SelectCycleContaining:
            // Only the first selected link is searched for a cycle. With no link selected nothing
            // is found, yet the command still counts as known.
            if (selected.count > 0) FindCycleThroughLink_bn(links, selected.items[0]);
            return true;
        default: return false;
    }
}

// Turns net nodes or links into their visual counterparts in this view and selects those. Links
// are looked at only when no node was found.
void selectfound(vnet* view, const bndlist& nodes, const LinkList& links) {
    if (!nodes.empty()) {
        vnodelist vnodes;
        VNodesOfNodes_vn(&vnodes, &nodes, view);
        // Taken before the list is handed over, so the message does not depend on what the call
        // leaves in it. It counts visual nodes, which need not equal the number of net nodes
        // found.
        const int32_t count = vnodes.count;
        SetNodeSelection_vn(&vnodes);
        ConsolePrintf_fc("%d nodes selected.\n", count);
    } else if (links.count > 0) {
        vlinklist vlinks;
        VLinksOfLinks_vn(&vlinks, &links, view);
        const int32_t count = vlinks.count;
        SetLinkSelection_vn(&vlinks);
        ConsolePrintf_fc("%d links selected.\n", count);
    } else {
        ConsolePrintf_fc("None match criteria, so none selected.\n");
    }
}

// ---- Groups ----

// Asks for a group name, the last one as default; false on cancel.
bool askgroupname(char* name) {
    // The buffer goes in holding the default and comes back holding the answer, so it must have
    // room for GROUP_NAME_BYTES_bn bytes, as both callers provide.
    std::snprintf(name, GROUP_NAME_BYTES_bn, "%s", lastgroupname);
    bool cancelled = false;
    AskText_fc(name, GROUP_NAME_BYTES_bn, 2, &cancelled, "Enter name of group");
    // Leaving here keeps the remembered name as it was, whatever the user had typed before
    // cancelling.
    if (cancelled) return false;
    std::snprintf(lastgroupname, sizeof lastgroupname, "%s", name);
    return true;
}

// ---- Equation to Table ----

void equationstotables(vnet* view) {
    // Works in three stages: gather the nodes with equations, check them all and learn whether any
    // needs sampling, then ask the sampling questions once and convert the whole list. Problems
    // leave by throwing, and RelationCommand_vn catches them.
    selectedorall nodes(view);
    ownednodes withequations;
    CollectEquationNodes_bn(nodes.list, false, &withequations.list);
    if (withequations.list.empty()) {
        // An empty selection means the whole view was searched, so the message speaks of the net;
        // otherwise it speaks of the selected nodes.
        if (view->selectnodes.empty())
            throwrept_sy(notice_sy(NOTICE_SY(viewmodelreport::NoNodeEquations)));
        throwrept_sy(notewarning_sy(WARNING_SY(viewmodelreport::NoSelectedEquations)));
    }
    // Runs before the range check, so the check sees equations that have just been parsed; an
    // error here ends the command before any table is changed.
    passup(ReparseNodeEquations_bn(withequations.list));
    bool sampling = false;
    for (int32_t i = 0; i < withequations.list.count; ++i) {
        int32_t count = 0;
        passup(CheckEqnToTableRanges_bn(withequations.list.items[i], &count));
        // One node with a count above 0 is enough to ask the questions for the whole list: counts
        // of 0, 3 and 0 leave this true.
        sampling |= count > 0;
    }
    // These values go to the conversion unasked when no node needs sampling.
    int32_t samples = 1;
    bool uncertainty = false;
    if (sampling) {
        // A local copy takes the answer, so a cancel leaves the remembered number alone. The upper
        // limit is the largest int32_t, which keeps the later cast in range.
        double asked = lastsamplespercell;
        if (!AskNumber_fc(&asked, nullptr, 1, 2147483647.0, false, "Enter number of samples per cell")) return;
        // Fractions are dropped before storing: an answer of 10.7 is kept, used and next offered
        // as 10.
        lastsamplespercell = std::floor(asked);
        lastsamplinguncertainty =
            AskYesNo_fc(lastsamplinguncertainty, "Include uncertainty due to the sampling process?");
        samples = static_cast<int32_t>(lastsamplespercell);
        uncertainty = lastsamplinguncertainty;
    }
    EquationsToTables_bn(withequations.list, samples, uncertainty, true);
}

// Unlike equationstotables, this reports an empty result directly instead of throwing, so its
// caller needs no catch.
void decomposeequations(vnet* view) {
    selectedorall nodes(view);
    ownednodes withequations;
    CollectEquationNodes_bn(nodes.list, false, &withequations.list);
    if (!withequations.list.empty()) {
        DecomposeNodes_bn(withequations.list);
    } else if (view->selectnodes.empty()) {
        notice_sy(NOTICE_SY(viewmodelreport::NoNodeEquationsToDecompose));
    } else {
        notewarning_sy(WARNING_SY(viewmodelreport::NoSelectedEquationsToDecompose));
    }
}

// ---- Network commands ----

bool hastimelinks(const bnet* net) {
    // The number of dimensions sets how many equation entries belong to each parent and to each
    // node below.
    const int32_t dims = NetLayoutDims_bn(net);
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        // Delay equations lie in one flat array with an entry per parent and dimension: 3 parents
        // in 2 dimensions give indices 0 to 5. The array itself is tested in the loop condition,
        // so a node without one is skipped before any entry is read.
        for (int32_t k = 0; realblock_ut(node->delayeqns) && k < node->preds.count * dims; ++k)
            if (realblock_ut(node->delayeqns[k])) return true;
        // Persistence equations belong to the node itself, so there is one entry per dimension,
        // whatever the number of parents.
        for (int32_t k = 0; realblock_ut(node->persisteqns) && k < dims; ++k)
            if (realblock_ut(node->persisteqns[k])) return true;
    }
    return false;
}

// The order of the selection matters: its first node is the query, and the rest are the nodes
// whose findings are varied against it.
void sensitivity(vnet* view) {
    if (view->selectnodes.empty()) {
        showerror_sy(ERROR_SY(viewmodelreport::NoNodesForSensitivity));
        return;
    }
    bnode* query = view->selectnodes.items[0]->RealNode();
    ownednodes findings;
    // With the query alone selected, every nature node of the net stands in as a finding node, the
    // query included if it is one.
    if (view->selectnodes.count == 1) {
        const bnet* net = query->innet;
        for (int32_t i = 0; i < net->nodes.count; ++i)
            if (net->nodes.items[i]->kind == NATURE_NODE) findings.list.add(net->nodes.items[i]);
    } else {
        for (int32_t i = 1; i < view->selectnodes.count; ++i)
            findings.list.add(view->selectnodes.items[i]->RealNode());
    }
    try {
        ReportFindingSensitivity_bn(query, findings.list);
    } catch (rept*) {
        // Already reported where it was made; the command ends quietly.
    }
}

}  // namespace

// ---- Select by criteria ----

void SelectByCriteria_vn(vnet* view, int32_t command, bool onlyselected) {
    bnet* net = view->GetRealNet();
    if (!net) return;
    ownednodes source;
    // Both lists must be read from the view before ClearSelection empties the selections they come
    // from.
    RealNodesOfVNodes_vn(searchesall(command) && !onlyselected ? &view->nodes : &view->selectnodes, &source.list);
    LinkList selected;
    RealLinksOfVLinks_vn(&view->selectlinks, &selected);
    // Clearing comes before the search, so a search that finds nothing, or a command that is not
    // known, leaves nothing selected.
    view->ClearSelection();
    ownednodes nodes;
    LinkList links;
    if (!findbycriteria(command, net, source.list, selected, &nodes.list, &links)) {
        NotYetAvailable_fc();
        return;
    }
    selectfound(view, nodes.list, links);
}

void SelectGroupNodes_vn(vnet* view) {
    bnet* net = view->GetRealNet();
    char name[GROUP_NAME_BYTES_bn];
    // A cancel returns before the selection is cleared, so the user keeps it.
    if (!net || !askgroupname(name)) return;
    view->ClearSelection();
    const nodegroup* group = FindGroupNamed_bn(net, name);
    // An unknown name is treated as an empty group, so the user is told that nothing matches
    // rather than shown an error.
    selectfound(view, group ? group->members : bndlist(), LinkList());
}

void SelectBarrenNodes_vn(vnet* view) {
    bnet* net = view->GetRealNet();
    if (!net) return;
    selectedorall nodes(view);
    // Barren nodes are stamped across the whole net, since being barren depends on the net and not
    // on the selection; the gathered list is then cut down to the nodes carrying that label.
    const int64_t barren = MarkBarrenInNet_bn(net, NewUniqueLabel_bn());
    KeepLabelled_bn(barren, &nodes.list);
    view->ClearSelection();
    vnodelist vnodes;
    VNodesOfNodes_vn(&vnodes, &nodes.list, view);
    SetNodeSelection_vn(&vnodes);
}

void DeleteBarrenNodes_vn(vnet* view) {
    bnet* net = view->GetRealNet();
    if (!net) return;
    bndlist* barren = BarrenNodesOfNet_bn(net);
    // The list object itself sits in a block from the project's allocator, so the guard takes
    // three steps in order: the array, the object's destructor, then the block. Using delete here
    // would mismatch the allocation.
    struct freed {
        bndlist* list;
        ~freed() {
            list->freearray();
            list->~bndlist();
            freemem_ut(list);
        }
    } guard{barren};
    // The guard runs after this call, so the list stays valid while its nodes are being deleted.
    if (!barren->empty()) DeleteNodes_bn(*barren);
}

void DecomposeOverLinks_vn(vnet* view) {
    if (!view->selectnodes.empty()) showerror_sy(ERROR_SY(viewmodelreport::LinksOnlyOperation));
    LinkList links;
    RealLinksOfVLinks_vn(&view->selectlinks, &links);
    // The links are already copied into the local list, so the selection can go before the
    // decomposing alters the links it refers to.
    view->ClearSelection();
    if (links.count == 0) return;
    SortLinks_bn(&links);
    DecomposeNodesOverLinks_bn(links);
}

// ---- Groups, kinds, absorbing ----

void GroupCommand_vn(vnet* view, int32_t command) {
    bnet* net = view->GetRealNet();
    char name[GROUP_NAME_BYTES_bn];
    if (!net || !askgroupname(name)) return;
    selectednodes nodes(view);
    nodegroup* group = FindGroupNamed_bn(net, name);
    // Only removal is told apart; any other command number adds. Removing from an unknown group is
    // an error, while adding to one offers to create it.
    if (command == cmd::RemoveFromGroup) {
        if (group)
            RemoveNodesFromGroup_bn(group, nodes.list);
        else
            showerror_sy(ERROR_SY(viewmodelreport::GroupUnknown), name);
        return;
    }
    if (!group) {
        // A refusal leaves the net without the group, though the name typed is still the next
        // default.
        if (!AskYesNo_fc(true, "Create new node group '%s'?", name)) return;
        group = NewNodeGroup_bn(name, net);
    }
    AddNodesToGroup_bn(group, nodes.list);
}

void ChangeSelectedKinds_vn(vnet* view, int32_t command) {
    int32_t kind = NATURE_NODE;
    switch (command) {
        case cmd::AddNatureNode: kind = NATURE_NODE; break;
        case cmd::AddDecisionNode: kind = DECISION_NODE; break;
        case cmd::AddUtilityNode: kind = UTILITY_NODE; break;
        case cmd::AddConstantNode: kind = CONSTANT_NODE; break;
        // Leaves before any guard is built, so an unknown command touches neither the nodes nor
        // the net's flag.
        default: return;
    }
    selectednodes nodes(view);
    // One guard spans the whole loop, and its destructor puts the flag back even if changing one
    // of the kinds throws.
    refreshviews refresh(view->GetRealNet());
    for (int32_t i = 0; i < nodes.list.count; ++i)
        ChangeNodeKind_bn(nodes.list.items[i], kind);
}

void AbsorbSelection_vn(vnet* view) {
    // Declared before the node list, so it is destroyed after it and covers the whole absorbing
    // step.
    MarksDown_vn marks(view);
    selectednodes nodes(view);
    if (!nodes.list.empty()) AbsorbNodeList_bn(&nodes.list);
}

// ---- Relation commands ----

bool RelationCommand_vn(vnet* view, int32_t command) {
    // True means the command belongs here, not that it succeeded: a cancelled question or a
    // reported error also gives true. The braces around the cases give each node list its own
    // scope, since C++ forbids jumping past an initialised variable to a later case.
    switch (command) {
        case cmd::RemoveRelation: { selectedorall nodes(view); DeleteNodeListTables_bn(nodes.list); return true; }
        case cmd::Fade: { selectedorall nodes(view); AdjustProbsCommand_bn(&nodes.list, FADE_PROBS); return true; }
        case cmd::Soften: { selectedorall nodes(view); AdjustProbsCommand_bn(&nodes.list, SOFTEN_PROBS); return true; }
        case cmd::Harden: { selectedorall nodes(view); AdjustProbsCommand_bn(&nodes.list, HARDEN_PROBS); return true; }
        case cmd::UniformProbabilities: { selectedorall nodes(view); SetUniformTables_bn(nodes.list); return true; }
        case cmd::Randomize: { selectedorall nodes(view); RandomizeTables_bn(nodes.list); return true; }
        case cmd::CheckImpossibleConditions: {
            selectedorall nodes(view);
            FindImpossErrorsInNodes_bn(nodes.list);
            return true;
        }
        case cmd::DecomposeEquations: decomposeequations(view); return true;
        case cmd::EquationToTable:
            try {
                equationstotables(view);
            } catch (rept*) {
                // Reported where it was made; the command ends quietly.
            }
            return true;
        case cmd::IncorporateCase: {
            selectedorall nodes(view);
            double degree = 1;
            // Declining the question skips the learning, and the tables stay as they were.
            if (AskLearningDegree_bn(&degree)) LearnFindingsAsCase_bn(nodes.list, degree);
            return true;
        }
        case cmd::IncorporateCaseFile: { selectedorall nodes(view); IncorpCaseFileCmd_bn(nodes.list); return true; }
        default: return false;
    }
}

// ---- Network commands ----

bnet* ExpandTimeCommand_vn(vnet* view) {
    bnet* net = view->GetRealNet();
    if (!net || ASSERT_GIVES_UP_SY(env_sy && env_sy->HasUserInteraction == 1)) return nullptr;
    // Without any delay or persistence equation there is nothing to unroll over time, so the user
    // is told before being asked for a length.
    if (!hastimelinks(net)) {
        showerror_sy(ERROR_SY(viewmodelreport::NothingToExpand));
        return nullptr;
    }
    double total = lastexpansiontime;
    if (!AskNumber_fc(&total, nullptr, 0, INFINITY_DBL, false, "Enter total time of expansion")) return nullptr;
    lastexpansiontime = total;
    bnet* expanded = ExpandTime_bn(net, total, view, 40, 0, false);
    // The expansion may return no net, or one without visual nets, so both are tested on each pass
    // before the count is read.
    for (int32_t i = 0; expanded && expanded->visnet && i < expanded->visnet->count; ++i)
        expanded->visnet->items[i]->OpenWindow();
    return expanded;
}

bool HasFindingsToRemove_vn(const vnet* view) {
    const bnet* net = view->rlnet;
    // With nothing selected the net-wide test settles the answer; with a selection it only rules
    // out the simple case, and the nodes are then checked one by one.
    if (!net || !NetHasFindings_bn(net)) return false;
    if (view->selectnodes.empty()) return true;
    for (int32_t i = 0; i < view->selectnodes.count; ++i) {
        // A visual node may have no real node behind it; such nodes are passed over.
        const bnode* node = view->selectnodes.items[i]->real;
        if (node && node->kind != CONSTANT_NODE && HoldsFinding_bn(node->finding)) return true;
    }
    return false;
}

bool NetworkCommand_vn(vnet* view, int32_t command) {
    bnet* net = view->GetRealNet();
    // A view without a net gives the same answer as an unknown command.
    if (!net) return false;
    switch (command) {
        case cmd::AutomaticUpdating:
            ChangeNetAutoUpdate_bn(net, !net->autoupdate);
            // Read after the change above, so the warning comes only when updating has just been
            // switched on for a net that is not compiled, which a JuncStep of 0 or less shows.
            if (net->autoupdate && net->JuncStep <= 0)
                notewarning_sy(WARNING_SY(viewmodelreport::BeliefsNotCompiled),
                               net->name ? net->name : "");
            return true;
        case cmd::Update: UpdateBeliefs_bn(net, true, true, true); return true;
        case cmd::MostProbableExpl: ChangeNetMPEMode_bn(net, !net->mpemode); return true;
        case cmd::RemoveFindings:
            if (HasFindingsToRemove_vn(view)) {
                selectedorall nodes(view);
                RetractListFindings_bn(nodes.list);
            }
            return true;
        case cmd::AddCaseFileNodes: AddCaseFileNodesCmd_bn(net); return true;
        // This call returns its report instead of throwing it, so passup turns an error into a
        // throw.
        case cmd::AddNoForgetLinks: passup(AddNoForgetLinks_bn(net)); return true;
        case cmd::OptimizeDecisions: OptimizeDecisions_bn(net->nodes); view->Redraw(); return true;
        case cmd::ExpandTime: ExpandTimeCommand_vn(view); return true;
        // Takes the selected nodes only, as simulating cases does; an empty selection is passed on
        // as an empty list, not widened to all nodes.
        case cmd::TestUsingCases: { selectednodes nodes(view); TestWithCasesCmd_bn(nodes.list); return true; }
        case cmd::ProcessCases: ProcessCasesCmd_bn(net); return true;
        case cmd::SensitivityToFindings: sensitivity(view); return true;
        case cmd::SimulateCases: { selectednodes nodes(view); SimulateCasesCmd_bn(nodes.list); return true; }
        default: return false;
    }
}

// ---- Graph views ----

void GraphViewCommand_vn(vnet* view, int32_t command) {
    bnet* net = view->GetRealNet();
    // Any command other than the two named falls back to the plain net.
    const int32_t kind = command == cmd::MarkovNet      ? MARKOV_GRAPH
                         : command == cmd::Triangulated ? TRIANGULATED_GRAPH
                                                        : NET_GRAPH;
    if (!net) return;
    // Both derived graphs come from compiling, so this is checked before anything in the view
    // changes; the plain net can be shown at any time.
    if (kind != NET_GRAPH && net->JuncStep <= 0) {
        showerror_sy(ERROR_SY(viewmodelreport::GraphNotCompiled),
                     kind == MARKOV_GRAPH ? "Markov net" : "triangulation");
        return;
    }
    ClearUndoHistory_bn(-3, net);
    // Links of one graph mean nothing in another.
    ClearLinkSelection_vn(view);
    // The old links are freed while graphkind still names the graph they were made for. Only then
    // does the kind change, after which the nodes are sized and the links routed for the new
    // graph.
    FreeVNodesLinks_vn(&view->nodes);
    view->graphkind = kind;
    // The triangulated view numbers its nodes by the compile's elimination order, which
    // is kept as the compile left it.
    if (kind == TRIANGULATED_GRAPH && view->defdispform == BELIEFBARS_NODEDISP) view->SetDefDispForm(LABELBOX_NODEDISP);
    SizeVNodes_vn(&view->nodes);
    RouteVNodesLinks_vn(&view->nodes);
    view->Redraw();
}

// These values repeat the initialisers at the top of the file, so a changed default must be
// changed in both places.
void ResetViewCommandAnswers_vn() {
    lastgroupname[0] = '\0';
    lastexpansiontime = 10;
    lastsamplespercell = 10;
    lastsamplinguncertainty = false;
}
