// A view of a test net whose visual nodes are placed by hand: a centre and a size, with
// bounds made from them as a node's own bounds are. The view goes with its net.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"
#include "Basic/Strings.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewRecords.h"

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
