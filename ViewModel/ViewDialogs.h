// The dialog list of a view: a node's properties dialogs (type 40) and table editors
// (type 41) are kept, unowned, in the list of the first view of the node's net, and a
// view is not freed while its list holds any. Both records begin with the type tag, the
// window and the node, so either kind is read through the same calls.
#pragma once

#include <cstdint>

struct bnet;
struct bnode;
struct vnet;

// The view whose list keeps the dialogs of the node: its net's first view; none.
vnet* DialogViewOf_vn(const bnode* node);
// The real node of a dialog record of either kind; none for anything else.
bnode* NodeDialogNode_vn(const void* record);
// The record's window (none headless).
void* NodeDialogWindow_vn(const void* record);
void AddViewDialog_vn(vnet* view, void* record);
// False when the list did not hold it.
bool RemoveViewDialog_vn(vnet* view, const void* record);
// The first record of that type (40 or 41) for the node in the view's list; none.
void* FindViewDialog_vn(const vnet* view, const bnode* node, int32_t type);
// Whether any view of the net has a dialog of that type (40 or 41) in its list.
bool NetHasViewDialog_vn(const bnet* net, int32_t type);
// Before a change that needs the record's unapplied changes applied or dropped: with nobody
// to ask (a client's call), the change is refused with a report naming the node and the
// change, so the client is never answered with a silent failure. True when refused.
bool RefuseUnaskedApply_vn(const bnode* node, const char* holder, const char* before);
