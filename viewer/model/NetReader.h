// The viewer's own reader of text net files: from the first line that begins with "node "
// it keeps each node's name, parents text, title and centre, fixes each node's label, and
// then links parents and children. The limits (50 nodes, 20 parents and 20 children a
// node, 255 links) are checked before anything beyond them is stored; a net past them is
// refused whole, with a message and the UnloadWindow status.
#pragma once

#include <string>

#include "viewer/model/NetRecords.h"
#include "viewer/model/ViewerFiles.h"
#include "viewer/model/ViewerState.h"

// The line without its leading tabs and blanks (as long as it begins with a tab) and
// without blanks at either end. `tab` is the tab character.
std::string TabsToSpaces(std::string line, char tab = '\t');

// Takes one prepared line into the nodes: a node line adds a node (`count` + 1, none past
// 50); parents, title and center lines fill the fields of node `count`. `centreSeen` is set
// for a centre line and left alone otherwise.
void ParseNetLine(NodeArray& nodes, const std::string& line, int& count, bool& centreSeen);

// Reads the open net file into the window's net record, setting NumOfNodes and raising
// MaxNameLen to the widest label. An empty file shows its message and reads nothing; a
// 51st node line answers UnloadWindow.
ViewerStatus ReadNet(ViewerState& state, NetWindow& window, InputFile& file);

// Builds every node's Parents and Children from its ParentsText; a name matching no node is
// skipped. A node that would get a 21st parent or child, or a net of more than 255 links,
// is refused: nothing is linked and the answer is UnloadWindow.
ViewerStatus LinkNodes(ViewerServices& services, NodeArray& nodes, int count);

// MarkerMissing = the marker file cannot be opened for reading.
void CheckMarkerFile(ViewerState& state, const std::string& markerPath);
void CheckMarkerFile(ViewerState& state);

// The fixed folders used when the marker file is present, and the marker's path, as the
// build gives them.
std::string MarkerFilePath();
std::string FixedWorkFolder();
std::string FixedApplicationFolder();
std::string FixedNetsFolder();
