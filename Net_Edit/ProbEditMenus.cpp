// The table editor's menus: the "Node:" popup's list and switching to another node, and
// the menus of the parent grid's titles (how parents are labelled) and cells (how states
// are labelled, and moving to the row of another state of that parent).

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "Basic/Memory.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/TableLayout.h"
#include "Net_Edit/GridScreen.h"
#include "Net_Edit/ProbEditParts.h"
#include "Net_Edit/ProbEditWindow.h"
#include "ViewModel/ViewDialogs.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceMenus.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Popups.h"

namespace {

// Each menu is built as newline-separated text, and the entry number that comes back, counted from
// 1, is turned into an action. ParentGridMenu_vn leads to the title or the cell menu: a choice of
// labelling sets the editor's flags and rebuilds it, while a choice of state only scrolls and
// selects. For the node popup, FillNodePopupList_vn records the node behind each entry in
// `popupnodes`, and SwitchProbEditNode_vn looks the choice up there, so the list must be filled
// first.
constexpr int32_t INPUT_ENTRY = 1, NAME_ENTRY = 2, TITLE_ENTRY = 3;
// The separator takes entry 4, so state 0 is entry 5 and state 2 is entry 7.
constexpr int32_t STATE_NAME_ENTRY = 1, LEVELS_ENTRY = 3, FIRST_STATE_ENTRY = 5;  // 2: the state titles

// Keeps one text to one menu line: a line break inside a title would add an entry and shift the
// number of each one after it.
std::string menuline(const char* text) {
    std::string line = text ? text : "";
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    // A leading backslash is doubled so that a text starting with \- isn't read as a separator.
    if (!line.empty() && line[0] == '\\') line.insert(0, "\\");
    return line;
}

bool byname(const bnode* a, const bnode* b) { return strcasecmp(a->var.name, b->var.name) < 0; }

std::vector<bnode*> nodesofkind(const bnet* net, int32_t kind) {
    std::vector<bnode*> found;
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (net->nodes.items[i]->kind == kind) found.push_back(net->nodes.items[i]);
    return found;
}

// Shows the node being edited as the popup's choice again.
void choosecurrent(ProbEditWindow_vn* w) {
    // Entries count from 1, the vector from 0. Separators are null and so never match the node.
    for (size_t i = 0; i < w->popupnodes.size(); ++i)
        if (w->popupnodes[i] == w->ed->node && w->nodepopup) SetPopupChoice_fc(w->nodepopup, static_cast<int32_t>(i) + 1);
}

void relayout(ProbEditWindow_vn* w) { ReloadProbEdit_vn(w, w->ed->node, 3, true); }

void titlemenu(ProbEditWindow_vn* w, int32_t column, const rect& at) {
    ProbEdit* ed = w->ed;
    const bnode* parent = ed->node->preds.items[column];
    const char* const* inputs = ed->node->rel.inputs;
    // A missing array or an unnamed input gives a blank entry, which keeps the numbering fixed.
    const char* input = realblock_ut(inputs) && inputs[column] ? inputs[column] : "";
    char title[STATE_LABEL_BUF_bn];
    std::string list = menuline((std::string("Input:  ") + input).c_str());
    list += "\n" + menuline((std::string("Name:  ") + parent->var.name).c_str());
    list += "\n" + menuline((std::string("Title:    ") + ProbEditNodeTitle_vn(parent, title, STATE_LABEL_BUF_bn - 1)).c_str());
    // Input names win over the other flag, so `parentnames` may be true while entry 1 is the
    // current one.
    const int32_t current = ed->inputnames ? INPUT_ENTRY : ed->parentnames ? NAME_ENTRY : TITLE_ENTRY;
    SetDrawWindow_fc(w->dlog);
    bool chosen = false;
    const int32_t entry = PopUpMenuSelect_fc(list.c_str(), current, at.left, at.top, &chosen);
    if (!chosen || entry == current) return;
    ed->inputnames = entry == INPUT_ENTRY;
    // Choosing Input leaves `parentnames` as it was. Name or Title is also stored in the setting
    // outside this editor.
    if (entry != INPUT_ENTRY) ed->parentnames = ParentNamesSetting_vn = entry == NAME_ENTRY;
    relayout(w);
}

// Moves to the row of the clicked row's configuration with the parent in `state`, keeping
// the row where the clicked one stood.
void gotostate(ProbEditWindow_vn* w, int32_t column, int32_t row, intstate state, bool shift) {
    ProbEdit* ed = w->ed;
    const bndlist& parents = ed->node->preds;
    // The row is decoded into the editor's own `parentstates` array, one state is replaced, and
    // the result is encoded again, so the other parents keep their states.
    if (!IndexToConfig_bn(row, parents, ed->parentstates)) return;
    ed->parentstates[column] = state;
    const int32_t target = ConfigIndex_bn(parents, ed->parentstates);
    DialogGrid_vn* values = ValueGridOf_vn(w);
    DialogGrid_vn* pgrid = ParentGridOf_vn(w);
    if (!values) return;
    // With first visible row 10, clicked row 12 and target 20, the grid scrolls to 18, leaving the
    // target two rows down, as the clicked one was.
    const int32_t first = values->grid.visible.y0 + (target - row);
    values->grid.ScrollTo(values->grid.visible.x0, first);
    // The top row is read back from the value grid rather than taken from `first`, so both grids
    // line up wherever the scroll ended.
    if (pgrid) pgrid->grid.ScrollTo(pgrid->grid.visible.x0, values->grid.visible.y0);
    const cellrect_vn sel = values->grid.selection;
    if (shift && !sel.IsEmpty()) {
        // Shift extends from the selection's farther end; y1 is exclusive. With rows 4 to 8
        // selected, target 10 keeps 4 and selects 4 to 10, while target 5 keeps 8 and selects 5 to
        // 8.
        const int32_t farther = std::abs(target - sel.y0) > std::abs(target - (sel.y1 - 1)) ? sel.y0 : sel.y1 - 1;
        values->grid.SelectRowsBetween(farther, target);
    } else {
        values->grid.SelectRows(target, target + 1);
    }
}

void cellmenu(ProbEditWindow_vn* w, int32_t column, int32_t row, bool shift, const rect& at) {
    ProbEdit* ed = w->ed;
    const bnode* parent = ed->node->preds.items[column];
    if (!IndexToConfig_bn(row, ed->node->preds, ed->parentstates)) return;
    const intstate state = ed->parentstates[column];
    char name[STATE_LABEL_BUF_bn], title[STATE_LABEL_BUF_bn], level[STATE_LABEL_BUF_bn], label[STATE_LABEL_BUF_bn];
    StateNameOrLabel_bn(state, parent, name, STATE_LABEL_BUF_bn - 1, true);
    StateNameOrLabel_bn(state, parent, title, STATE_LABEL_BUF_bn - 1, false);
    // The level text can be null, which shows as a blank entry.
    const char* levels = StateLevelText_bn(state, parent, ShortIntervalWords_bn, level);
    std::string list = menuline((std::string("Name:   ") + name).c_str());
    list += "\n" + menuline((std::string("Title:     ") + title).c_str());
    list += "\n" + menuline((std::string("Levels:  ") + (levels ? levels : "")).c_str());
    list += "\n\\-";
    for (intstate s = 0; s < parent->var.numstates; ++s)
        list += "\n" + menuline(ProbEditStateLabel_vn(ed, parent, s, label));
    SetDrawWindow_fc(w->dlog);
    bool chosen = false;
    const int32_t current = FIRST_STATE_ENTRY + state;
    const int32_t entry = PopUpMenuSelect_fc(list.c_str(), current, at.left, at.top, &chosen);
    if (!chosen) return;
    // Choosing the state already shown isn't skipped: the target is then the clicked row itself,
    // which gets selected.
    if (entry >= FIRST_STATE_ENTRY) return gotostate(w, column, row, entry - FIRST_STATE_ENTRY, shift);
    // The old flags are kept so that the editor is rebuilt only when a choice really changes the
    // labels.
    const bool levelsbefore = ed->statelevels, namesbefore = ed->statenames;
    if (entry == LEVELS_ENTRY) {
        ed->statelevels = true;
    } else {
        ed->statelevels = false;
        // Only this branch touches `statenames`, so turning levels on keeps the earlier choice
        // between names and titles.
        ed->statenames = StateNamesSetting_vn = entry == STATE_NAME_ENTRY;
    }
    if (ed->statelevels != levelsbefore || ed->statenames != namesbefore) relayout(w);
}

}  // namespace

void FillNodePopupList_vn(ProbEditWindow_vn* w, std::string* list, int32_t* chosen) {
    const bnet* net = w->ed->node->innet;
    w->popupnodes.clear();
    list->clear();
    *chosen = 1;
    if (!net) return;
    // Decision nodes come first and stay in the net's order; only the other two groups are sorted
    // by name.
    std::vector<bnode*> groups[3] = {nodesofkind(net, DECISION_NODE), nodesofkind(net, UTILITY_NODE),
                                     nodesofkind(net, NATURE_NODE)};
    std::stable_sort(groups[1].begin(), groups[1].end(), byname);
    std::stable_sort(groups[2].begin(), groups[2].end(), byname);
    for (const std::vector<bnode*>& group : groups) {
        if (group.empty()) continue;
        if (!w->popupnodes.empty()) {
            *list += "\n\\-";
            // The null keeps `popupnodes` in step with the menu lines: with decisions D and E and
            // nature node A, the vector is D, E, null, A, and A is entry 4.
            w->popupnodes.push_back(nullptr);
        }
        for (bnode* node : group) {
            if (!list->empty()) *list += "\n";
            *list += menuline(node->var.name);
            w->popupnodes.push_back(node);
            // Taken after the push, the size is the node's entry number counted from 1.
            if (node == w->ed->node) *chosen = static_cast<int32_t>(w->popupnodes.size());
        }
    }
}

void SwitchProbEditNode_vn(ProbEditWindow_vn* w) {
    const int32_t entry = w->nodepopup ? PopupChoice_fc(w->nodepopup) : 0;
    // No popup, a number out of range and a separator all end as null, which the next test treats
    // as no switch.
    bnode* target = entry >= 1 && entry <= static_cast<int32_t>(w->popupnodes.size()) ? w->popupnodes[entry - 1] : nullptr;
    bnode* old = w->ed->node;
    if (!target || target == old) return choosecurrent(w);
    if (!CheckTableEditable_vn(target)) return choosecurrent(w);
    // A node already open in another editor is brought to the front there, and this popup returns
    // to its own node.
    if (void* other = FindViewDialog_vn(DialogViewOf_vn(target), target, PROBEDIT_TYPE)) {
        BringWindowToFront_fc(static_cast<window_fc*>(NodeDialogWindow_vn(other)));
        return choosecurrent(w);
    }
    const int32_t result = ReloadProbEdit_vn(w, target, 1, false);
    if (result == -12) return choosecurrent(w);
    // A node that would not load: the editor goes back to its old one, or closes.
    if (result < 0 && ReloadProbEdit_vn(w, old, 0, false) < 0) CloseProbEdit_vn(w->ed, false);
}

void ParentGridMenu_vn(ProbEditWindow_vn* w, int32_t column, int32_t row, bool shift) {
    DialogGrid_vn* g = ParentGridOf_vn(w);
    if (!g || column < 0 || column >= w->ed->node->preds.count) return;
    // A title has no cell of its own, so its menu takes left and right from the column's first
    // visible cell, top and bottom from the title strip.
    if (row < 0) {
        const rect cell = g->grid.CellRect(column, g->grid.visible.y0);
        return titlemenu(w, column, {cell.left, g->grid.titlestrip.top, cell.right, g->grid.titlestrip.bottom});
    }
    cellmenu(w, column, row, shift, g->grid.CellRect(column, row));
}
