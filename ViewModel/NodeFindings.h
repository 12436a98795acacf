// Entering a finding on a node the quick way: the entries of the node's finding menu (the
// kinds of finding and its states, for nodes of at most 50 states) with the one showing the
// current finding, what each entry enters, the likelihood prompts, the state-name prompt of
// nodes with more states, and the real-value prompt. The pop-up itself belongs to the net
// window, which passes its choice in; the net's view-refresh flag is borrowed for the
// entry and given back on every way out.
#pragma once

#include <cstdint>
#include <string>

struct bnode;

// Nodes of more states get the state-name or value prompt instead of a menu.
constexpr int32_t MAX_MENU_STATES_vn = 50;

struct nodefindingmenu_vn {
    std::string entries;     // newline-separated, for the pop-up; "\-" is a separator
    int32_t checked = -1;    // the entry that shows the current finding
    int32_t firststate = 0;  // the entry of state 0
    bool numeric = false;    // "Numeric Value" comes first
};

// The menu of a node of at most 50 states; false for a node of more (or none).
bool NodeFindingMenuEntries_vn(const bnode* node, nodefindingmenu_vn* menu);

// The pop-up: the chosen entry (from 0), or -1 when dismissed.
using NodeMenuChooser_vn = int32_t (*)(const nodefindingmenu_vn& menu, void* context);
// Every step of the node's finding menu around the pop-up: a utility node is refused
// (-2209), a continuous node without states and nodes of more than 50 states are asked
// instead, and an error that came back is shown in a message box at the end.
void EnterNodeFindingBy_vn(bnode* node, NodeMenuChooser_vn choose, void* context);

// Asks for a real value of the node: "Enter value of 'Pressure' in bar" for the prefix
// "Enter value of ". 0 with `value` set; -1 when cancelled (or not asked), `value` as it was.
int32_t AskNodeValue_vn(bnode* node, double* value, bool acceptundefined, const char* prefix);
