// Pictures of a net view: the selected nodes, or the whole view, onto the clipboard.
#pragma once

struct vnet;
struct vnodelist;

// A picture of the listed visual nodes (the whole view when none) to the clipboard.
void CopyPicture_vn(vnet* view, const vnodelist* vnodes);
