// Whole nets and their text net files: reading a file into a net ready for use (file name,
// views, consistency check, subnets, unmodified stamps) and saving a net so that a failed
// save never touches the file it was to replace. Every save writes a new file created
// exclusively beside the target, syncs it and renames it over the target in one step.
#pragma once

#include <cstdint>
#include <string>

struct bnet;
struct filespec;

// What a read makes besides the model.
enum NetReadMode_bn : int32_t {
    READ_MODEL_ONLY = 0,   // every `visual` block is passed over
    READ_WITH_VIEWS = 1,
    READ_FOR_WINDOWS = 2,  // also a default view when the file has none, and the windows
};

// Files below this many bytes are read into memory, larger ones through a file channel.
constexpr int64_t NET_MEMORY_READ_LIMIT_bn = 800000;

// A caller's own step in a save: run once the net is tidied and checked and the target found
// fit, before any file is made, so that a program ended at a question leaves nothing behind.
// The view model's save asks its display question there; the save itself asks nothing.
using SaveQuestions_bn = void (*)(bnet* net);

// Saves the net, asking for the file (through the face's save question) when `saveas` is set,
// when the name starts with "Untitled", or when the file name came from a foreign file and
// such a file exists; `questions`, when given, runs as above. The name used is `filename`'s
// text when given and not empty, else the net's file name, else the net's name in the folder
// last used; `filename` receives the path finally used. A cancelled question leaves the abort
// state -3999 and writes nothing.
void SaveNetFile_bn(bnet* net, std::string* filename, bool saveas, SaveQuestions_bn questions = nullptr);
// The save proper, which asks nothing: a view whose display information is not yet in a file
// has it written, as a save that nobody answers takes it, unless its question was answered
// no. Every report it raises is shown and caught; on failure the net keeps its file name and
// stays modified. A file spec tied to an open file is written into it.
void WriteNetFile_bn(bnet* net, filespec* file, SaveQuestions_bn questions = nullptr);

// Reads a net (see NetReadMode_bn) checked and repaired. Windows are the view model's: the
// engine opens none. None when no net could be read.
bnet* ReadNetFile_bn(filespec* file, int32_t mode);
// ReadNetFile_bn of the file at `path`.
bnet* ReadNetFileAt_bn(const char* path, int32_t mode);
// The read proper, with the check and its repair as asked. A report thrown while the net
// is prepared ends the preparation: the net read so far is returned.
bnet* ReadNetFromFile_bn(filespec* file, int32_t mode, bool check, bool repair);
