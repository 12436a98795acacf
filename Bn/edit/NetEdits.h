// Undoable edits of a net's own attributes: name, automatic updating, the most probable
// explanation mode, elimination order, title, comment and one user field. Each returns 1
// when nothing changed, 0 when the edit was made (the old value kept in an undo step, or
// freed while undo is off) and -1 when it was refused (the net as it was, no step opened).
#pragma once

#include <cstdint>

struct bndlist;
struct bnet;
struct bnode;
struct userfields;

// The name is taken over (freed when unchanged); a refused name stays the caller's.
int ChangeNetName_bn(bnet* net, char* name);
// The same check and notices, but no undo step: naming a net after the file it is saved as
// is part of the save, not an edit, and must not cost the history its steps to redo.
int NameNetAfterFile_bn(bnet* net, char* name);
int ChangeNetAutoUpdate_bn(bnet* net, bool autoupdate);
// Not a modification of the net: its beliefs are renewed instead.
int ChangeNetMPEMode_bn(bnet* net, bool mpemode);
// `order` NULL (or count -1) removes the order. The edit takes over the array of the
// caller's list record and leaves the record empty; a refused order stays the caller's.
// The change is noted only with `countaschange`.
int ChangeNetElimOrder_bn(bnet* net, bndlist* order, bool countaschange);
// The text is taken over; "" counts as none.
int ChangeNetTitle_bn(bnet* net, char* title);
int ChangeNetComment_bn(bnet* net, char* comment);
// Stores a copy of `length` bytes of data under the name (NULL data removes the field).
// Always a change; -1 for a length the user-field store refuses.
int ChangeNetUserField_bn(bnet* net, const char* name, const char* data, int32_t length);

// The user-field change of nets and nodes alike: the field's old value and its place (where
// undoing a removal puts it back) go into a step of `code` opened on `net` for `node` (none
// for the net's own fields), and `fields` takes a copy of the data. -1 with no step for a
// length the user-field store refuses, else 0; the caller notes the change.
int ChangeUserField_bn(userfields& fields, bnet* net, bnode* node, int32_t code, const char* name,
                       const char* data, int32_t length);

// What a change of the mode, and its undo, does to the net's beliefs.
void RenewNetBeliefs_bn(bnet* net);
