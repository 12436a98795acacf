// The view's commands that act on the net: selecting nodes and links by criteria, barren
// nodes, decomposing over links, node groups, kinds applied at once, absorbing, the
// relation (table) commands with Equation to Table's questions, the network commands,
// sensitivity to findings and the graph views. Each gathers its nodes from the view's
// selection (or all nodes), calls the net model, and lets the model's notices redraw;
// every list made here is freed on every way out. The group name, the expansion time and
// Equation to Table's two answers asked last are kept for the whole run.
#pragma once

#include <cstdint>

struct bnet;
struct vnet;

// Select by criteria: 1218 to 1275 and 1030 to 1036; the others answer that the feature
// is missing. With `onlyselected` the search commands 1218, 1220, 1225 and 1227 look only
// at the selected nodes.
void SelectByCriteria_vn(vnet* view, int32_t command, bool onlyselected);
// 1208: selects the nodes of a group named by the user.
void SelectGroupNodes_vn(vnet* view);
// 1058 selects the barren nodes among the selected (or all); 685 deletes the net's.
void SelectBarrenNodes_vn(vnet* view);
void DeleteBarrenNodes_vn(vnet* view);
// 680: each child's relation decomposed over the selected links into it.
void DecomposeOverLinks_vn(vnet* view);
// 1500 adds the selected nodes to a named group (made on request), 1510 removes them.
void GroupCommand_vn(vnet* view, int32_t command);
// 1310, 1320, 1330, 1340 applied at once: the selected nodes become nature, decision,
// utility or constant nodes.
void ChangeSelectedKinds_vn(vnet* view, int32_t command);
// 1600 applied at once: the selected nodes are absorbed.
void AbsorbSelection_vn(vnet* view);
// The relation commands 3100 to 3310 but View / Edit (3110), whose table editors the net
// window opens; false for any other command.
bool RelationCommand_vn(vnet* view, int32_t command);
// The network commands 600 to 668 but Compile (650, 652); false for any other command.
bool NetworkCommand_vn(vnet* view, int32_t command);
// Whether Remove Findings (620) has something to remove: a node other than a constant one
// among the selected (all of the view's when none is) holds a finding. Without, the command
// is greyed and does nothing, so that it leaves no empty step to undo.
bool HasFindingsToRemove_vn(const vnet* view);
// Expand Time (660): the expanded net, which the caller shows (none when refused or
// cancelled).
bnet* ExpandTimeCommand_vn(vnet* view);
// 805, 810 and 815: the net, its Markov net or its triangulated graph.
void GraphViewCommand_vn(vnet* view, int32_t command);

// Test hook: the remembered answers back to their start values.
void ResetViewCommandAnswers_vn();
