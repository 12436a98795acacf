// Undoable edits of a node's identity and descriptive attributes: name, kind, title,
// comment, author, user fields and the names of its parent links. Each returns 1 when
// nothing changed, 0 when the edit was made (the old value kept in an undo step, or freed
// while undo is off or the node is in no net) and -1 when it was refused (node unchanged,
// no step), unless said otherwise. Text and array arguments are taken over by the edit
// (freed when unchanged); refused ones stay the caller's.
#pragma once

#include <cstdint>

struct bnode;
struct rept;
struct undorec;
struct userfields;

// The net's name table follows the node's name. Returns the standard "No action required"
// for the same name, the unshown report -3063 when the name is refused (the name stays the
// caller's), and none when done.
rept* ChangeNodeName_bn(bnode* node, char* name);
// Clears the net's elimination order (kept in the step); changing to or from CONSTANT is a
// change of structure. A node in no net just takes the kind: no step, no order.
int ChangeNodeKind_bn(bnode* node, int32_t kind);
// "" counts as none.
int ChangeNodeTitle_bn(bnode* node, char* title);
int ChangeNodeComment_bn(bnode* node, char* comment);
// The author text is interned; the node holds the shared copy.
int ChangeNodeAuthor_bn(bnode* node, char* author);
// Stores a copy of `length` bytes under the name (NULL data removes the field). Always a
// change; -1 (no step) for a length the user-field store refuses.
int ChangeNodeUserField_bn(bnode* node, const char* name, const char* data, int32_t length);
// The node's list takes over the contents of `fields`, which is left empty for the caller
// to dispose of. Always 0.
int ChangeNodeUserFields_bn(bnode* node, userfields* fields);
// One name per parent (NULL, or all names absent, removes them). Registered name arrays are
// shared rather than kept private.
int ChangeLinkNames_bn(bnode* node, char** names);
// The name of parent slot `position` (NULL removes it); `skip` leaves tests of the name
// check out and makes a refusal -2002. A position outside the parent slots is an internal
// error (-1).
int ChangeLinkName_bn(bnode* node, int32_t position, char* name, int32_t skip);

// The net's name table drops `oldname` (when it maps to the node) and maps the node's
// current name to it.
void RenameInNameTable_bn(bnode* node, const char* oldname);
// Frees the node's probability sampling structure, which is rebuilt from its relation.
void ClearSampleBounds_bn(bnode* node);

// The apply and release dispatchers of the node attribute and table codes; false for any
// other code. Every edit of this module and of the table edits registers them before it
// opens a step.
bool UndoNodeAttrs_bn(undorec* step);
bool FreeNodeAttrsUndo_bn(undorec* step);
void RegisterNodeAttrsUndo_bn();
