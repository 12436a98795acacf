// Change notices: every model edit ends with one, which keeps the net's change stamps (the
// current stamp differs from the saved one exactly while the net is modified; the second
// stamp moves with every change, findings included), who and when changed the net and the
// node, clears the statistics, retitles the views on the first change and lets automatic
// belief updating run. Also the notices that reach every view of a net.
#pragma once

#include <cstdint>

struct bnet;
struct bnode;

// Kinds of change the edits pass; only none and findings are treated specially here.
enum ChangeKind_bn : int32_t {
    NOTE_NONE = 0,      // not noted at all
    NOTE_ATTRIBUTE = 1, // names, texts, user fields, orders of parents or states
    NOTE_FINDING = 2,   // findings, whole cases, sampled values
    NOTE_KIND = 3,      // a node's kind; the structure-change notice
    NOTE_ADDITION = 4,  // nodes, parents or states added
    NOTE_REMOVAL = 5,   // nodes removed, states merged, levels without tables
    NOTE_TABLE = 6,     // CPT, function tables, experience, equation
    NOTE_DISCRETE = 7,  // discreteness, levels with tables, states or parents dropped
};

// The process-wide name of the current user, recorded with every change (empty: nobody
// sets it).
const char* CurrentUserName_bn();

// Notes a change of the node (nothing for NULL or kind 0): its `whenchanged` becomes `time`
// (0: now) and `whochanged` the current user, then the change is noted on its net.
void NoteNodeChanged_bn(bnode* node, int32_t kind, int64_t time);
// Notes a change of the net (nothing for NULL or kind 0). A finding renews only the second
// stamp; any other kind renews the current and second stamps. Always: statistics stale,
// who and when (0: now) recorded, automatic belief updating run.
void NoteNetChanged_bn(bnet* net, int32_t kind, int64_t time);

// Every view of the net resets its window title (which shows whether the net is modified).
void UpdateViewTitles_vn(bnet* net);
// Every view of the net redraws its window.
void RedrawNetViews_vn(bnet* net);
