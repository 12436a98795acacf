// The text of a node's finding: as it goes into a case file (state names or "#" numbers,
// numbers that read back exactly, the missing-data character for none) and as reports show
// it (state labels, numbers as "%g"). A likelihood is written as an interval of an ordered
// node's states (">a<b"), as the list of its entries "(s x, t)", or as the list of the
// states it excludes or weakens after "~".
#pragma once

struct CharBuf;
struct bnode;

// Appends the case-file text of the node's finding.
void FindingToCaseText_bn(const bnode* node, CharBuf* buffer);
// Appends the report text of the node's finding, or `none` (nothing for NULL) when it has
// none.
void FindingToText_bn(const bnode* node, CharBuf* buffer, const char* none);
