// Making, copying and freeing views, visual nodes and link records; the height order of a
// view's visual nodes; joints and bounds of link records; unique labels; the module's start
// with the default fonts and the template view of a file's visual block. Heights stay in
// 1..INT32_MAX: a sum that would pass it renumbers the view 1..n first.
#pragma once

#include <cstdint>

#include "ViewModel/ViewRecords.h"

// ---- Views ----

// A view made as a copy of the template's settings, or with the defaults; the name text is
// taken over (none: "V%ld" with the next view number).
vnet* NewVNet_vn(const vnet* templateview, char* name);
// Destroys a view and everything it owns; with detach it first leaves its net's view list
// and its visual nodes leave their nodes' lists.
void FreeVNet_vn(vnet* view, bool detach);

// ---- Visual nodes ----

vnode* NewVNode_vn(vnet* view, bnode* node);
vnode* CopyVNode_vn(const vnode* vnd);
void FreeVNode_vn(vnode* vnd, bool freelinks, bool unlink);
void InsertVNodeByHeight_vn(vnode* vnd);
void RaiseVNodes_vn(vnodelist* vnodes, bool redraw);
void CopyVNodesForNode_vn(const vnodelist* vns, bnode* newnode, vnodelist* out);
void FreeVNodeList_vn(vnodelist* list, bool unlink);
void FreeVNodesLinks_vn(vnodelist* list);
// Frees the link records of one visual node and its array.
void FreeVNodeLinks_vn(vnode* vnd);
// The node gets a zeroed link array of `count` entries (its old one must be gone).
void NewVNodeLinkArray_vn(vnode* vnd, int32_t count);
void LinksLeavingSet_vn(const vnodelist* from, const vnodelist* within, vlinklist* out);

// ---- Link records ----

vnlink* NewVLink_vn(int32_t numsegs);
void InitVLink_vn(vnlink* link);
vnlink* DupVLink_vn(const vnlink* link);
void FreeVLink_vn(vnlink* link);
vnlink* InsertVLinkJoint_vn(const vnlink* link, int32_t seg, int32_t x, int32_t y);
void RemoveVLinkJoint_vn(vnlink* link, int32_t joint);
void VLinkBounds_vn(vnlink* link);
void RenewVLink_vn(vnode* vnd, int32_t parent);

// ---- Labels ----

int32_t NewVNLabel_vn();
int32_t MarkVNodes_vn(const vnodelist* vnodes, int32_t label);
// Test hook: the next label the counter gives.
void SetVNLabelCounter_vn(int32_t next);

// ---- Printer settings ----

PrinterSetting* NewPrinterSetting_vn();
PrinterSetting* CopyPrinterSetting_vn(const PrinterSetting* setting);
void FreePrinterSetting_vn(PrinterSetting* setting);
// The page of a printer setting in drawing units at the resolution: no printer answers
// here, so 7.5 x 10 inches (landscape swaps them).
coord PrinterPageSize_vn(const PrinterSetting* setting, double resolution);

// ---- Module ----

// The template of a file's visual block (named "Empty") and its visual node; the default
// fonts ("Geneva" 10 and 9).
extern vnet* FileTemplateView_vn;
extern vnode* TemplateVNode_vn;
extern font* DefaultNodeFont_vn;
extern font* DefaultLinkFont_vn;
void InitViewUtilsModule_vn(bool start);
// Test hook: the view-name counter starts again at 1.
void ResetViewNameCounter_vn();
