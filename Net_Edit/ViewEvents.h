// The rules the view's dispatcher (`HandleViewEvent_vn`, Net_Edit/NetWindow.h) applies
// around every event and command: which leave the selection marks as they are, and which
// a graph view (Markov net, triangulated) serves without first turning back into the net
// view.
#pragma once

#include <cstdint>

// Window, mouse, key and file events (below 300, but Get Case) and a few commands keep
// the marks; every other command runs with them taken down and asks for them again.
bool KeepsSelectionMarks_vn(int32_t kind);
// The window's own events, scrolling, fonts, printing, copying, the graph views
// themselves, the styles and zooms, and the events that do nothing (a resting mouse, a
// release, closing) are served by a graph view as it is.
bool GraphViewServes_vn(int32_t kind);
