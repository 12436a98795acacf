// Drawing a view: the whole net in its window, on a printer page or into a picture; single
// visual nodes and links; erasing before a change; selection marks; the XOR feedback of a
// drag; page breaks; and the node drawers' drawing. Everything draws into the current
// context, which each entry first makes the view's window when it draws on the screen.
#pragma once

#include <cstdint>

#include "Basic/Coord.h"

struct brush;
struct vnet;
struct vlinklist;
struct vnode;
struct vnodelist;
struct vnpart;

// True while a printer page or a picture is drawn.
bool DrawingOutput_vn();
// Draws the view's nodes and links that meet `area` (logical units) in its window, after
// painting the area with the erase colour: the window's update.
void DrawViewIn_vn(vnet* view, const rect& area);

void DrawVNode_vn(vnode* vnd, bool linksin, bool linksout, const rect* clip);
void EraseVNode_vn(vnode* vnd, bool asbox, bool linksin, bool linksout);
// Draws link i of the node, or the same path in the erase colour.
void DrawVLink_vn(vnode* vnd, int32_t i, bool erase);
void DrawLinksIn_vn(vnode* vnd, const rect* clip);
void DrawLinksOut_vn(vnode* vnd);
// The node's links from parents that are placeholders or carry the mark `label`.
void DrawLinksFromMarked_vn(vnode* vnd, int32_t label, const rect* clip);
// True when the form has a drawer (and the node was drawn by it, or there is no window).
bool DrawWithDrawer_vn(vnode* vnd, int32_t form);

// Selection marks: none as the colour inverts them (drawing twice removes them); the erase
// colour paints them over.
void DrawNodeMarks_vn(const vnodelist* list, const brush* color);
void DrawLinkMarks_vn(const vlinklist* list, const brush* color);
void DrawVNodeMark_vn(vnode* vnd, const brush* color);
void DrawVLinkMark_vn(vnode* vnd, int32_t i, const brush* color);
// The node's outline in the colour (inverted) or painted over (erase colour); false when it
// has no drawer; true when there is no window.
bool DrawVNodeOutline_vn(vnode* vnd, const brush* color);
// XOR feedback while dragging: the node's outline and link ends moved by (dx, dy); a
// second identical call removes it.
void DragVNodeOutline_vn(vnode* vnd, int32_t dx, int32_t dy, bool linksin, bool linksout, const vnodelist* moving);
void DrawVLinkEndXor_vn(vnode* vnd, int32_t i, bool lastseg);

// The drawers' drawing in the view's window.
void DrawPartInWindow_vn(vnpart* part);
void DrawPartOutlineInWindow_vn(vnpart* part, const brush* color);
void RedrawPartValuesInWindow_vn(vnpart* part);
