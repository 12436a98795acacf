// The node's finding menu popped up over the active net window: the entries come from the
// view model's finding menu, which enters the chosen finding and asks what else it needs.

#include "Net_Edit/NodeMenu.h"

#include "Net_Edit/model/NodeFindings.h"
#include "Win_Face/FaceMenus.h"

namespace {

struct popupat {
    int32_t x, y;
};

// The entry chosen (from 0), or -1 when the menu was dismissed.
int32_t popup(const nodefindingmenu_vn& menu, void* context) {
    const auto* at = static_cast<const popupat*>(context);
    bool chosen = false;
    const int32_t entry = PopUpMenuSelect_fc(menu.entries.c_str(), menu.checked + 1, at->x, at->y, &chosen);
    return chosen ? entry - 1 : -1;
}

}  // namespace

void NodeFindingMenu_vn(bnode* node, int32_t x, int32_t y) {
    popupat at{x, y};
    EnterNodeFindingBy_vn(node, popup, &at);
}
