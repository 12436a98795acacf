// The writer of the net file's visual blocks, in the forms the reader takes: one block per
// view in the net block, one per visual node in its node's block, link sub-blocks and the
// printer setting. A statement is written only where its value differs from what the
// reader starts from; the words of display forms, node labels and link joins are shared
// with the reader. Writing changes nothing but a view's `filehasvis` (its display
// information is now in a file).
#pragma once

#include <cstdint>

#include "ViewModel/ViewRecords.h"

constexpr int32_t NUM_NODE_LABELINGS_vn = 4;
constexpr int32_t NUM_LINK_JOINS_vn = 3;

// The words of the values, by value.
extern const char* const DispFormNames_bn[NUM_NODEDISPS_vn];
extern const char* const NodeLabelingNames_bn[NUM_NODE_LABELINGS_vn];
extern const char* const LinkJoinNames_bn[NUM_LINK_JOINS_vn];

// Writers of the keywords a block may hold, by slot (filled at start).
using VNetFieldWriter_bn = void (*)(const vnet* view, const char* indent);
using VNodeFieldWriter_bn = void (*)(const vnode* vnd, const char* indent);
extern VNetFieldWriter_bn VNetFieldWriters_bn[NUM_VNET_FILE_FIELDS];
extern VNodeFieldWriter_bn VNodeFieldWriters_bn[NUM_VNODE_FILE_FIELDS];

// Fills the writer tables.
void InitVisualPrintModule_vn();

// The blocks of every view of the net, each after a blank line, at the indent. Nothing is
// asked: a view whose `filehasvis` is off is written, and keeps it on, as a save that nobody
// answers takes it, unless the save's question was answered no (`visdeclined`, which holds
// for this write alone).
void WriteNetVisuals_bn(bnet* net, const char* indent);
void WriteVisualNetBlock_bn(vnet* view, const char* indent);
void WritePrinterSetting_bn(const PrinterSetting* setting, const char* indent);
// The block of one visual node at the indent; nothing when its view's `filehasvis` is off.
void WriteVisualNodeBlock_bn(const vnode* vnd, const char* indent);
// The sub-block of link `parent` (index from 0), when any of its statements is due.
void WriteVisualLinkBlock_bn(const vnode* vnd, int32_t parent, const char* indent);
