// The tip shown where the mouse rests in a net window: the hint of a node's drawer for
// the point (or the node's label when its text is too small to read), else the name of
// the link there and of its parent.

#include <cstdint>
#include <string>

#include "Bn/core/NodeLabels.h"
#include "NetModel/Node.h"
#include "Face/Fonts.h"
#include "ViewModel/GridAndHits.h"
#include "ViewModel/NodeDrawers.h"
#include "ViewModel/ViewRecords.h"
#include "Win_Face/Toolbar.h"

namespace {

// Below this size on the screen (points times the magnification) a node's own text
// cannot be read, so the tip shows its label.
constexpr double READABLE_SIZE = 7.0;
// A link's tip covers the point widened by this much on each side.
constexpr int32_t LINK_TIP_REACH = 5;

void nodetip(vnet* view, vnode* vnd, int32_t x, int32_t y) {
    const font* fo = vnd->font ? vnd->font : view->nodefont;
    const double size = fo ? FontSize_fc(fo) : 0.0;
    if (size * view->magnification >= READABLE_SIZE) {
        char hint[HINT_TEXT_LEN_vn] = "";
        rect box = vnd->bounds;
        vnd->HintAt(x, y, hint, &box);
        if (hint[0]) ShowTip_fc(view->Window, &box, hint);
        return;
    }
    char label[NODE_LABEL_BUF_LEN_vn];
    ShowTip_fc(view->Window, &vnd->bounds, VNodeLabel_vn(vnd->RealNode(), view, true, label));
}

// "name = parent", the name alone, or "From parent".
std::string linktext(const vnode* vnd, int32_t index) {
    const char* name = vnd->LinkName(index);
    const bnode* child = vnd->RealNode();
    const bnode* parent = child && index >= 0 && index < child->preds.count ? child->preds.items[index] : nullptr;
    const char* parentname = parent ? parent->var.name : nullptr;
    const bool named = name && *name;
    const bool fromnamed = parentname && *parentname;
    if (named && fromnamed) return std::string(name) + " = " + parentname;
    if (named) return name;
    if (fromnamed) return std::string("From ") + parentname;
    return {};
}

}  // namespace

void vnet::ShowHoverTip(int32_t x, int32_t y) {
    if (!Window) return;
    vnode* vnd = nullptr;
    if (VNodeAt_vn(x, y, &nodes, &vnd)) {
        nodetip(this, vnd, x, y);
        return;
    }
    linkhit_vn hit;
    if (!LinkAt_vn(x, y, nullptr, &nodes, this, &hit)) return;
    const std::string text = linktext(hit.vnd, hit.index);
    if (text.empty()) return;
    const rect box{x - LINK_TIP_REACH, y - LINK_TIP_REACH, x + LINK_TIP_REACH, y + LINK_TIP_REACH};
    ShowTip_fc(Window, &box, text.c_str());
}
