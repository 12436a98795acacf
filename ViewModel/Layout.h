// Automatic layout: visual nodes put on a circle, the rectangular grid layout with its
// local search, and the place of a node being added. None of it records view undo. While
// the grid layout runs, each node of its set holds its cell in `index67` and the set's
// visit label in `label`; cells number row by row (column k mod columns, row k div columns).
#pragma once

#include <cstdint>
#include <vector>

#include "Basic/Coord.h"

struct bnode;
struct vnet;
struct vnodelist;

// The bounding rectangle of the centres (all zero for an empty list), and the integer
// averages of the widths and heights (the list must not be empty).
rect VNodesCenterBounds_vn(const vnodelist* list);
coord VNodesAverageSize_vn(const vnodelist* list);

// Puts the visual nodes of one view on a circle around the middle of `area` (cut to the
// drawing), clockwise from 3 o'clock, snapping the moved ones; over 25 nodes the grid
// layout takes over. With `limitradius` the ellipse stays inside the area; without it the
// circle widens (and moves down and right, clear of the area's top and left) where the
// largest boxes would meet on it. With `onlyunplaced` only coordinates still -1 change.
// Every node's bounds are renewed.
void PlaceVNodesOnCircle_vn(const vnodelist* list, rect area, bool limitradius,
                            bool onlyunplaced);

// The grid of a layout: its cells, each with its node (or NULL) and cached cost (0 unknown).
struct layoutgrid_vn {
    int32_t columns = 1;
    int32_t rows = 1;
    std::vector<bnode*> nodes;
    std::vector<int32_t> costs;

    int32_t cells() const { return static_cast<int32_t>(nodes.size()); }
    int32_t column(int32_t cell) const { return cell % columns; }
    int32_t row(int32_t cell) const { return cell / columns; }
};

// The link-length cost of `node` standing in (column, row): its parents and children that
// carry `label`, each placed by its cell (`index67`).
int32_t LayoutCost_vn(const bnode* node, int32_t column, int32_t row, const layoutgrid_vn& grid,
                      int64_t label);

// Lays the visual nodes of one view out on a grid and improves it by random swaps until
// the rate of improving steps falls under 1 in `stopfactor` + 3 (0: until the user halts).
// With `keepplaced` only nodes without a position take their cell's place. Constant nodes
// keep their places and their links do not count.
void GridLayout_vn(const vnodelist* list, bool keepplaced, int32_t stopfactor);

// The place of new node `index` of `count` in the view: mode 0 none (-1, -1), 1 the point,
// 3 the middle of the window's area ((0, 0) without a window), 4 to 6 in a row centred on
// the point, 60 above it or 60 below it; 2 and others are internal errors (2 as 4, others
// the point).
coord NewNodePosition_vn(vnet* view, int32_t mode, int32_t x, int32_t y, int32_t index,
                         int32_t count);
