// The programming interface's table operations.
#pragma once

struct bnode;

// Fades the node's CPT by `degree` (0 to 1) as one undoable step. The degree is refused at
// every level (-5516, reported from QuickCheck up), as is a NULL or damaged node; a node
// without a CPT table gives -5518.
void FadeProbs_bn(bnode* node, double degree);
