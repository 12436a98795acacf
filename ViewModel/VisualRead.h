// The reader of the net file's visual blocks: a view's block in the net block (display
// settings, window data, `node` sub-blocks and its printer setting) and a node's view block
// (place, size, form, font, height and link sub-blocks). Every error is reported and its
// statement skipped; only a user halt or a spent memory reserve ends a block early. A node
// has at most one visual node per view: a block for a view it is already in is skipped.
#pragma once

#include <cstdint>

#include "ViewModel/ViewRecords.h"

struct fontspec_fc;

// Readers of the keywords a block may give, by slot (filled at start).
using VisualFieldReader_bn = void (*)();
extern VisualFieldReader_bn VNetFieldReaders_bn[NUM_VNET_FILE_FIELDS];
extern VisualFieldReader_bn VNodeFieldReaders_bn[NUM_VNODE_FILE_FIELDS];

// Start: fills the reader tables. Stop: nothing is held.
void InitVisualParseModule_vn(bool start);

// Reads the view block that follows the word `visual` in the net block of `net`, through
// the ';' after it; the view made is in the net's view list.
vnet* ReadVisualNetBlock_bn(bnet* net);
// Reads a visual-node block up to its '}'. In a node block (`innodeblock`) the header
// names a view of the net and `node` is the node being read; a name of no view leaves the
// parse error -183 pending for the node reader. In a view block the header names a node of
// the current view's net. None when the block made no visual node.
vnode* ReadVisualNodeBlock_bn(bnet* net, bnode* node, bool innodeblock);
// Reads the braces of a link sub-block after `link N`; a new record, or none.
vnlink* ReadVisualLinkBlock_bn(int32_t number);
// Reads a font value into the font description; false (after -1130) when malformed.
bool ReadFontValue_bn(fontspec_fc* spec);
// Reads a printer setting (the word `PrinterSetting` too unless `nameread`).
void ReadPrinterSetting_bn(PrinterSetting* setting, bool nameread);
// Reports a pending parse error with the block being read as its context.
void ReportVisualParseError_bn();
