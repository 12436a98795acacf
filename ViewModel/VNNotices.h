// What the net model tells the views after it changed nodes or beliefs: dialogs warned
// before links, states or discreteness change (through the view screen), visual
// nodes reshaped or refreshed, and belief values marked for the next paint of the windows
// that show them.
#pragma once

#include <cstdint>

struct bndlist;
struct bnet;
struct bnode;
struct vnode;

bool NotifyNodeDialogs_vn(int32_t kind, vnode* vnd, bool begin, bool ask);
// Closes every node dialog and table editor of the visual node's node in its view.
void CloseNodeDialogs_vn(vnode* vnd);
void ReshapeVNodes_vn(bnode* node, bool renewwidths);
void RefreshVNodes_vn(bnode* node);
void ReshapeVNodesLinks_vn(bnode* node);
void RedrawNodeValues_vn(const bndlist* nodes);
// Frees the net when no view of it is left; true when it was freed.
bool FreeNetIfNoViews_vn(bnet* net);
