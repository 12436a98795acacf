// The viewer's log, "OutPutK_ROD.txt" in the working folder: extended, never overwritten;
// a start line and an empty line each time the viewer starts, then one line per user
// action on a net window. Each line is written through at once.
#pragma once

#include <string>

#include "viewer/model/ViewerState.h"

inline constexpr const char* kLogFile = "OutPutK_ROD.txt";

// Opens the log for appending and writes the start line and an empty line.
ViewerStatus OpenViewerLog(ViewerState& state);
// Appends "Net: " caption event text.
ViewerStatus LogEvent(ViewerState& state, const std::string& caption, const std::string& eventText);
