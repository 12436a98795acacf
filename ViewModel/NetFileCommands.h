// The person's half of saving and opening a net file, above the engine's pure write and
// read: a save asks for its file when it has none to use and whether each view's display
// information goes in, and a net read for windows gets a window for every view.
#pragma once

#include <cstdint>
#include <string>

struct bnet;

// The view's Save and Save As, and the save after a yes to "Save changes ...?": the engine's
// save (SaveNetFile_bn, which asks for the file) with the display question asked once the
// net is checked and before any file is made. A cancelled question leaves the abort state.
void SaveNetFile_vn(bnet* net, std::string* filename, bool saveas);

// The engine's read of the file at `path` (ReadNetFileAt_bn); in mode 2 (READ_FOR_WINDOWS)
// a window then opens for every view of the net read.
bnet* ReadNetFileAt_vn(const char* path, int32_t mode);
