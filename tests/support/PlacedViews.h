// A view of a test net whose visual nodes are placed by hand: a centre and a size, with
// bounds made from them as a node's own bounds are. The view goes with its net.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"
#include "Basic/Strings.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Net_Edit/model/VNBNFace.h"
#include "Net_Edit/model/VNUtils.h"
#include "Net_Edit/model/ViewRecords.h"

// Whether the view model makes real fonts and colours for its views; until its face
// references are wired to the face, they are empty.
inline bool ViewFaceWired() { return DefaultNodeFont_vn != nullptr; }

// Until then, the view's empty fonts and colours become the face's permanent ones (never
// freed, so shared safely), as do the defaults the checks repair with.
inline void FillFaceFields(vnet* view) {
    if (ViewFaceWired()) return;
    auto fill = [](brush** entries, int32_t count, brush* color) {
        for (int32_t i = 0; i < count; ++i)
            if (!entries[i]) entries[i] = color;
    };
    fill(view->nodecolors, view->numnodecolors, IvoryColor_fc);
    fill(view->linkcolors, view->numlinkcolors, BlackColor_fc);
    if (!view->backcolor) view->backcolor = WhiteColor_fc;
    if (!view->pagebreakcolor) view->pagebreakcolor = BlackColor_fc;
    if (!view->nodefont) view->nodefont = DefaultFont__fc;
    if (!view->linkfont) view->linkfont = DefaultFont__fc;
}

struct PlacedView {
    vnet* view;

    // A view without a grid (so that places stay as given) in the net's view list.
    explicit PlacedView(bnet* net, const char* name = "V") : view(NewVNet_vn(nullptr, newstr_ut(name))) {
        view->AttachRealNet(nullptr, net);
        view->usegrid = false;
    }

    // The node's visual node in the view, attached, at (x, y) with the size given.
    vnode* Place(bnode* node, int32_t x, int32_t y, int32_t width = 40, int32_t height = 20) const {
        vnode* vnd = NewVNode_vn(view, node);
        AttachVNode_vn(vnd);
        vnd->center = coord{x, y};
        vnd->size = coord{width, height};
        vnd->bounds.fromcenter(x, y, width, height);
        return vnd;
    }

    // An unplaced visual node of the given size.
    vnode* Unplaced(bnode* node, int32_t width = 40, int32_t height = 20) const {
        vnode* vnd = NewVNode_vn(view, node);
        AttachVNode_vn(vnd);
        vnd->size = coord{width, height};
        return vnd;
    }
};
