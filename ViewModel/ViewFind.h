// Finding text in a view's nodes: the process-wide search string, the match of a text in
// a node's fields, Find, Find Next (which wraps round to the first node), Find All and
// Match Search String. A view's `findnext` is where its next Find Next starts; an index
// past the node list (nodes deleted since) starts again at the first node.
#pragma once

#include <cstddef>

struct bnode;
struct vnet;

// The search string of Find and Match Search String, kept between windows; none at start.
extern char* FindString_pz;
// Replaces the search string with a copy (NULL: none).
void SetFindString_vn(const char* text);

// The longest search text asked for, in bytes.
constexpr size_t MAX_FIND_TEXT_vn = 1024;

// The first field of the node that holds the text: "name", "title", and unless `namesonly`
// "state-name", "state-title" or "comment"; NULL when none does. Without `exactcase` the
// text must be lower case already and the fields are compared without regard to case.
const char* FindTextInNode_vn(const bnode* node, const char* lowertext, bool namesonly,
                              bool exactcase);

void FindCommand_vn(vnet* view);
void FindNext_vn(vnet* view);
void FindAll_vn(vnet* view, bool addtoselection, bool onlyselected);
void SelectMatching_vn(vnet* view, bool addtoselection, bool onlyselected);
