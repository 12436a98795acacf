/*
 * Wraps the opening, flushing and closing of files so that a failure shows one message and comes
 * back as EndViewer. Nothing is thrown or closed for other files here, so callers must act on the
 * status.
 */
#include "viewer/model/FileOpeners.h"

namespace {

ViewerStatus ShowOutputError(ViewerState& state, const std::string& path) {
    state.services.messageBox("Error opening output file '" + path + "'.\n" +
                                  "Make sure the output file isn't read-only,\n" +
                                  "and isn't being used.",
                              "Output Error", MsgIcon::Warning, MsgButtons::OkCancel);
    return ViewerStatus::EndViewer; // whichever button was pressed
}

} // namespace

ViewerStatus OpenInputFile(ViewerState& state, InputFile& file, const std::string& path) {
    if (file.open(path)) return ViewerStatus::Continue;
    state.services.messageBox("Error opening the input file '" + path + "'.\n" +
                                  "Check the input file is in the program directory.",
                              "Input Error", MsgIcon::None, MsgButtons::Ok);
    return ViewerStatus::EndViewer;
}

ViewerStatus OpenOutputFile(ViewerState& state, OutputFile& file, const std::string& path) {
    // Output goes through state.writeBytes, for replacing and appending files alike.
    if (file.openReplacing(path, state.writeBytes)) return ViewerStatus::Continue;
    return ShowOutputError(state, path);
}

ViewerStatus OpenAppendFile(ViewerState& state, OutputFile& file, const std::string& path) {
    if (file.openAppending(path, state.writeBytes)) return ViewerStatus::Continue;
    return ShowOutputError(state, path);
}

ViewerStatus CloseOutputFile(ViewerState& state, OutputFile& file) {
    // Copied before the close, so the error message doesn't depend on what close leaves in the
    // file object.
    std::string path = file.path();
    if (file.close()) return ViewerStatus::Continue;
    return ShowOutputError(state, path);
}

ViewerStatus FlushOutputFile(ViewerState& state, OutputFile& file) {
    if (file.flush()) return ViewerStatus::Continue;
    std::string path = file.path();
    // The file is given up before the message appears, and the path is copied ahead of that.
    file.abandon();
    return ShowOutputError(state, path);
}
