// The programming interface to a node's equation text: setting it (parsed and bound at
// once, undoable) and reading it.
#pragma once

struct bnode;

// Sets the node's equation from a copy of text; NULL, empty or blank text removes it. A
// text that does not parse or bind is shown and leaves the node as it was.
void SetNodeEquation_bn(bnode* node, const char* text);
// The node's own equation text (lent), "" when it has none, "error" when refused.
const char* GetNodeEquation_bn(const bnode* node);
