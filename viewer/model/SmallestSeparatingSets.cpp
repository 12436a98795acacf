/*
 * Looks for the smallest separating sets of a pair by trying sizes from 1 upwards and stopping
 * after the first size that yields one. For each size the subsets are written to a file as
 * positions, read back and tested one by one. The ancestral set, the candidates and the arc list
 * are built once per pair and shared by all the tests through PairSearch. When no size succeeds,
 * the list stays empty and the status is still Continue.
 */
#include "viewer/model/SmallestSeparatingSets.h"

#include "viewer/model/DSeparation.h"
#include "viewer/model/FileOpeners.h"
#include "viewer/model/NetGraph.h"
#include "viewer/model/ResultFiles.h"
#include "viewer/model/ViewerText.h"

namespace {

std::string LabelsLine(const NodeArray& nodes, const NodeSet& Z) {
    std::string line;
    for (int i = 1; i <= Z.Count; ++i)
        line += (i > 1 ? " , " : "") + nodes[Z.item(i)].Label;
    return line + " ";
}

ViewerStatus WriteSubSetsFile(ViewerState& state, const std::string& path, const NodeSet& C,
                              int k) {
    OutputFile file;
    ViewerStatus status = OpenOutputFile(state, file, path);
    if (status != ViewerStatus::Continue) return status;
    WriteSubSets(file, C, EmptySet, k, 1);
    return CloseOutputFile(state, file);
}

struct PairSearch {
    const NodeArray& nodes;
    int X;
    int Y;
    NodeSet An; // ancestral set of the pair
    NodeSet C;  // candidates: An less X and Y
    ArcList L;
};

// Tests every subset listed in the open file; true when one separates the pair. Lines whose
// positions are not candidates are skipped.
bool TestSubsets(PairSearch& search, InputFile& file, std::vector<std::string>& lstMinSets) {
    bool found = false;
    std::string line;
    std::vector<int> positions;
    while (file.readLine(line)) {
        if (!ReadNumberList(line, search.C.Count, positions)) continue;
        NodeSet Z;
        // The numbers are positions in C, not node numbers: with C holding 4, 9, 12, the line for
        // positions 1 and 3 gives Z = 4, 12.
        for (int n : positions)
            AddNode(search.C.item(n), Z);
        if (!IsMember(search.Y, SeparatedFrom(search.nodes, search.X, Z, search.An, search.L)))
            continue;
        // The loop goes on after a hit, so that every separating set of this size is listed.
        lstMinSets.push_back(LabelsLine(search.nodes, Z));
        found = true;
    }
    return found;
}

} // namespace

ViewerStatus XY_AllMin_D_Separation(ViewerState& state, const NetWindow& window, int X, int Y,
                                    std::vector<std::string>& lstMinSets) {
    lstMinSets.clear();
    PairSearch search{NetOf(state, window).Nodes, X, Y, {}, {}, {}};
    AncestralSet(search.nodes, SingleNodeSet(X), SingleNodeSet(Y), search.An);
    search.C = search.An;
    // X and Y may not be part of their own separating set, but they stay in An, from which the arc
    // list is built.
    RemoveNode(X, search.C);
    RemoveNode(Y, search.C);
    BuildArcList(search.nodes, search.L, search.An);
    std::string path = PathInFolder(state.WorkFolder, kSubSetsFile);
    for (int k = 1; k <= search.C.Count; ++k) {
        // The file is closed again before this returns, so the open below reads the finished list
        // for this k.
        ViewerStatus status = WriteSubSetsFile(state, path, search.C, k);
        if (status != ViewerStatus::Continue) return status;
        InputFile file;
        status = OpenInputFile(state, file, path);
        if (status != ViewerStatus::Continue) return status;
        if (file.atEnd()) {
            state.services.messageBox(
                "File with minimal sets is Empty.\nproblem in XY_AllMin_D_Separation", "",
                MsgIcon::None, MsgButtons::Ok);
            break;
        }
        if (TestSubsets(search, file, lstMinSets)) break;
    }
    return ViewerStatus::Continue;
}
