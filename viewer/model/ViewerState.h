// The viewer's process-wide state, owned by the program (tests make their own): the four
// window slots' net records, the working folder, the marker flag, the free slots, the
// count of windows opened and the log. Nets[0] is unused; a window's slot indexes Nets.
#pragma once

#include <array>
#include <string>

#include "viewer/model/NetRecords.h"
#include "viewer/model/NodeSet.h"
#include "viewer/model/ViewerFiles.h"
#include "viewer/model/ViewerServices.h"

struct ViewerState {
    explicit ViewerState(ViewerServices& screen) : services(screen) {}

    ViewerServices& services;
    std::array<NetRec, kMaxWindows + 1> Nets{};
    std::string WorkFolder; // no trailing '/'
    bool MarkerMissing = true;
    NodeSet FreeWindowSlots = EmptySet;
    int WindowsOpened = 0;
    OutputFile Log;        // open for appending from start to end
    WriteBytes writeBytes; // empty: the system's writes
};

inline NetRec& NetOf(ViewerState& state, const NetWindow& window) {
    return state.Nets.at(window.WindowIndex);
}
