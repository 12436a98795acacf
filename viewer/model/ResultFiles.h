// The result files of the working folder, written whole and read back: all simple paths
// between two nodes ("AllPaths.txt"), the k-subsets of the smallest-sets search
// ("SubSets.txt") and the non-adjacent pairs with their parents ("ParentsDSeparation.txt").
// Lines end in LF; what is read back is checked (node numbers against the node count,
// markers found) before it is used.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/model/NetRecords.h"
#include "viewer/model/NodeSet.h"
#include "viewer/model/ViewerFiles.h"
#include "viewer/model/ViewerState.h"

inline constexpr const char* kAllPathsFile = "AllPaths.txt";
inline constexpr const char* kSubSetsFile = "SubSets.txt";
inline constexpr const char* kPairsFile = "ParentsDSeparation.txt";

// Writes every simple path between X and Y in the net's skeleton, depth first, parents
// tried before children.
ViewerStatus WriteAllPaths(ViewerState& state, const NetWindow& window, int X, int Y);
// The recursive step: P is the path up to q, q not yet in it.
void PathSearch(const NodeArray& nodes, OutputFile& file, int q, int Y, const NodeSet& P);
// Writes, in lexicographic order, every k-subset of the positions 1 .. S.Count that
// extends P with positions from `first` on.
void WriteSubSets(OutputFile& file, const NodeSet& S, const NodeSet& P, int k, int first);
// Writes one line per ordered pair of distinct non-adjacent nodes, with the parents of the
// pair as its separating set.
ViewerStatus WritePairsList(ViewerState& state, const NetWindow& window);

// Writes a set's items, each as " n " and ", ", and ends the line.
void WriteNumberLine(OutputFile& file, const NodeSet& items);

// The combo text of a pairs-file line: the labels of X and Y padded to MaxNameLen and
// joined by " < -- > " in the order that sorts first. None when a marker is missing.
std::optional<std::string> PairText(ViewerServices& services, const NetWindow& window,
                                    const std::string& line);
// Appends the text unless the list holds it already.
void AddPairItem(std::vector<std::string>& list, const std::string& text);
// Reads the pairs file back into `items` (one text per pair, duplicates dropped),
// raising MaxStringPair to the longest. An empty file shows "File is Empty" and leaves
// `items` empty; lines without their markers are skipped.
ViewerStatus ReadPairsList(ViewerState& state, NetWindow& window, std::vector<std::string>& items);
// Reads the paths file back into the window's PathLines after the empty entry 0. An empty
// file shows "File is Empty".
ViewerStatus ReadPathLines(ViewerState& state, const NetWindow& window);

// True with the slot of b among a's Children when b is a child of a; else false, with the
// slot of a among b's Children when a is a child of b; when neither, the user is told the
// nodes are not related and slot is 0.
bool FindArcSlot(ViewerServices& services, const NodeArray& nodes, int a, int b, int& slot);

// One arrow of a path: the Children entry `slot` of `parent`, whose Arc draws it.
struct PathArc {
    int parent = 0;
    int slot = 0;
};
// The arrows along one line of the paths file, in order. A line that is no list of node
// numbers shows "An inappropriate line was found in the paths file" and gives none; a
// pair of unlinked nodes is told and skipped, the rest going on from its second node.
bool PathLineArcs(ViewerState& state, const NetWindow& window, const std::string& line,
                  std::vector<PathArc>& arcs);
