// Opening and closing the viewer's files with the messages the user sees when that fails.
// A failure to open the input file or to open, write or close an output file ends the
// viewer: the opener shows its message and answers EndViewer; the caller closes its files.
#pragma once

#include <string>

#include "viewer/model/ViewerFiles.h"
#include "viewer/model/ViewerState.h"

ViewerStatus OpenInputFile(ViewerState& state, InputFile& file, const std::string& path);
// Starts a file that replaces the one at `path` when CloseOutputFile succeeds.
ViewerStatus OpenOutputFile(ViewerState& state, OutputFile& file, const std::string& path);
ViewerStatus OpenAppendFile(ViewerState& state, OutputFile& file, const std::string& path);
// Finishes an output file; a failed write or close shows the output error.
ViewerStatus CloseOutputFile(ViewerState& state, OutputFile& file);
// Writes what is buffered in an appending file (the log), showing the output error when a
// write failed.
ViewerStatus FlushOutputFile(ViewerState& state, OutputFile& file);
