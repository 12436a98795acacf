// The node's finding menu popped up over the active net window: the entries come from the
// view model's finding menu, which enters the chosen finding and asks what else it needs.

#include "Net_Edit/NodeMenu.h"

#include "ViewModel/NodeFindings.h"
#include "Win_Face/FaceMenus.h"

namespace {

struct popupat {
    bnode* node;
    int32_t x, y;
};

// The entry chosen (from 0), or -1 when the menu was dismissed. While it shows, its check
// mark follows the node's finding, which a client may change meanwhile; a node whose entries
// changed (its states) keeps the mark where it was, and its pick is refused.
int32_t popup(const nodefindingmenu_vn& menu, void* context) {
    const auto* at = static_cast<const popupat*>(context);
    int32_t shown = menu.checked + 1;
    auto currentnow = [&] {
        nodefindingmenu_vn now;
        if (NodeFindingMenuEntries_vn(at->node, &now) && now.entries == menu.entries) shown = now.checked + 1;
        return shown;
    };
    bool chosen = false;
    const int32_t entry = PopUpMenuSelect_fc(menu.entries.c_str(), menu.checked + 1, at->x, at->y, &chosen, currentnow);
    return chosen ? entry - 1 : -1;
}

}  // namespace

void NodeFindingMenu_vn(bnode* node, int32_t x, int32_t y) {
    popupat at{node, x, y};
    EnterNodeFindingBy_vn(node, popup, &at);
}
