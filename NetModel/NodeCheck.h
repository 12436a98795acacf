// Consistency check of node records and parent placeholders, field by field, with
// optional repair; only the fields the given flags mark present are examined, and the
// owning net never is (the net check judges that).
#pragma once

#include <cstdint>

struct bnode;
struct rel;
struct rept;

// Without repair, with the flags of the node's kind: (node, false, true, true) from the
// programming interface's complete check level.
bool CheckNode_bn(bnode* node, bool show, bool checkfindings, bool checkviews);
// With repair; a definition node without its own field flags is -1470 and not examined.
bool CheckNodeFields_bn(bnode* node, bool show, bool repair, bool quietrepair,
                        bool checkfindings, bool checkviews);
// The check itself; NULL flags examine no field.
bool CheckNodeRecord_bn(bnode* node, bool show, bool repair, bool quietrepair,
                        const int32_t* flags, bool checkfindings, bool checkviews);
// The relation's CPT through the table validator, with its probscurrent flag.
rept* CheckNodeProbs_bn(rel* relation, bool named, bool repair, bool quietrepair,
                        bool ignorezerosums, bool ignorenegatives, bool* hasundefs);
// Labels the node and, recursively, every node of its `definenodes` not yet labelled.
void LabelDefinitions_bn(bnode* node, int64_t label);
