// All smallest separating sets of two nodes inside their ancestral set: the candidate
// subsets of each size are written to "SubSets.txt" and read back, size by size, until a
// size gives at least one set that separates the pair.
#pragma once

#include <string>
#include <vector>

#include "viewer/model/NetRecords.h"
#include "viewer/model/ViewerState.h"

// Fills `lstMinSets` with one line per smallest separating set of X and Y, in the
// lexicographic order of the candidates' positions: the labels joined by " , " and
// followed by one blank.
ViewerStatus XY_AllMin_D_Separation(ViewerState& state, const NetWindow& window, int X, int Y,
                                    std::vector<std::string>& lstMinSets);
