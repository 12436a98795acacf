// The window's views of the result files: the numbered path buttons, the pairs list, the
// list of smallest separating sets, and the highlighting of one path on the drawing.
#pragma once

#include "viewer/DisplayNet.h"

#include <string>
#include <vector>

// Reads "AllPaths.txt" into the window's PathLines and shows one numbered button per path.
void ShowPaths(frmDisplayNet& w);
// Redraws in `colour` every arrow along one line of "AllPaths.txt"; a pair of nodes the
// line holds without a link between them draws nothing.
void HighlightPath(frmDisplayNet& w, const std::string& line, pf::ColorValue colour);
// Reads "ParentsDSeparation.txt" into the pairs list and sizes and places its frame.
void ShowPairsList(frmDisplayNet& w);
// Shows the smallest separating sets' frame sized to its widest line.
void ShowMinimalSets(frmDisplayNet& w);
