// The Compile command of a view: the net compiled (optimizing or not), the view turned to
// belief bars when no view of the net shows beliefs yet, and the beliefs updated when the
// net updates by itself. The programming interface's text calls use it too.
#pragma once

struct rept;
struct vnet;

// The fault that ended it (severity 5 or more), else none.
rept* CompileNetView_vn(vnet* view, bool optimize);
// Whether any view of the view's net shows a node in a belief form (7, 8 or 9).
bool NetShowsBeliefs_vn(const vnet* view);
