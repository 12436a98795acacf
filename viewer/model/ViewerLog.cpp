/*
 * Appends lines to the log held in the viewer state and flushes after each one, so text does not
 * wait in the buffer. OpenViewerLog has to come first, because print ignores text while the log is
 * not open.
 */
#include "viewer/model/ViewerLog.h"

#include "viewer/model/FileOpeners.h"

namespace {

ViewerStatus WriteLogLine(ViewerState& state, const std::string& line) {
    state.Log.print(line);
    state.Log.endLine();
    return FlushOutputFile(state, state.Log);
}

} // namespace

ViewerStatus OpenViewerLog(ViewerState& state) {
    ViewerStatus status =
        OpenAppendFile(state, state.Log, PathInFolder(state.WorkFolder, kLogFile));
    // Any other status goes straight to the caller, and no start line is attempted.
    if (status != ViewerStatus::Continue) return status;
    status = WriteLogLine(state, "Starting: Date (mm-dd-yy):  " + state.services.dateText() +
                                     "; Time:  " + state.services.timeText());
    if (status != ViewerStatus::Continue) return status;
    return WriteLogLine(state, "");
}

ViewerStatus LogEvent(ViewerState& state, const std::string& caption,
                      const std::string& eventText) {
    return WriteLogLine(state, "Net: " + caption + eventText);
}
