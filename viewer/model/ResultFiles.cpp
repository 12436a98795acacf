/*
 * Each writer opens a file of the work folder, prints it line by line and answers with the status
 * of closing it; the readers take the same lines apart again, so the printed format and the
 * parsing must change together. An open that does not answer Continue ends the procedure at once.
 * Path lines hold node numbers, subset lines hold positions in a set, and pair lines hold labels
 * between markers. The two recursive searches extend a private copy of the set built so far, so
 * one branch does not disturb the next.
 */
#include "viewer/model/ResultFiles.h"

#include "viewer/model/DSeparation.h"
#include "viewer/model/FileOpeners.h"
#include "viewer/model/NetGraph.h"
#include "viewer/model/ViewerText.h"

namespace {

void ShowOk(ViewerServices& services, const std::string& text) {
    services.messageBox(text, "", MsgIcon::None, MsgButtons::Ok);
}

std::string ResultPath(const ViewerState& state, const char* name) {
    return PathInFolder(state.WorkFolder, name);
}

} // namespace

void WriteNumberLine(OutputFile& file, const NodeSet& items) {
    // Every item brings its own comma, the last one too: the set 3, 7 becomes " 3 ,  7 , ". An
    // empty set gives an empty line.
    for (int i = 1; i <= items.Count; ++i)
        file.print(" " + std::to_string(items.item(i)) + " , ");
    file.endLine();
}

// ---- All paths

void PathSearch(const NodeArray& nodes, OutputFile& file, int q, int Y, const NodeSet& P) {
    // A copy for this call, so that every neighbour tried below starts from the same prefix.
    NodeSet path = P;
    AddNode(q, path);
    // The branch ends at Y, so Y is the last number of each line; when X and Y are equal the file
    // gets one line with that single node.
    if (q == Y) {
        WriteNumberLine(file, path);
        return;
    }
    // Checked against the path with q in it, so that a node naming itself as parent ends.
    const NodeRec& node = nodes[q];
    for (int d = 1; d <= node.ParentCount; ++d)
        if (!IsMember(node.parent(d).Node, path))
            PathSearch(nodes, file, node.parent(d).Node, Y, path);
    for (int f = 1; f <= node.ChildCount; ++f)
        if (!IsMember(node.child(f).Node, path))
            PathSearch(nodes, file, node.child(f).Node, Y, path);
}

ViewerStatus WriteAllPaths(ViewerState& state, const NetWindow& window, int X, int Y) {
    OutputFile file;
    ViewerStatus status = OpenOutputFile(state, file, ResultPath(state, kAllPathsFile));
    if (status != ViewerStatus::Continue) return status;
    PathSearch(NetOf(state, window).Nodes, file, X, Y, EmptySet);
    return CloseOutputFile(state, file);
}

// ---- Subsets

void WriteSubSets(OutputFile& file, const NodeSet& S, const NodeSet& P, int k, int first) {
    // With three positions and k = 2 the lines come out as 1 2, 1 3, 2 3. Passing i + 1 down keeps
    // the positions ascending, which is why no subset appears twice in another order. A branch
    // that runs out of positions before reaching k writes nothing.
    NodeSet current = P;
    if (current.Count == k) {
        WriteNumberLine(file, current);
        return;
    }
    for (int i = first; i <= S.Count; ++i) {
        if (IsMember(i, current)) continue;
        AddNode(i, current);
        WriteSubSets(file, S, current, k, i + 1);
        // Takes the position just added off the end again, so the next round extends P and not the
        // previous choice.
        RemoveNode(current.item(current.Count), current);
    }
}

// ---- Pairs

namespace {

// The markers and the ", " on either side of the two labels are what MarkedText counts on when the
// line is read back; the Z part is not parsed by PairText.
void WritePairLine(OutputFile& file, const NodeArray& nodes, int X, int Y, const NodeSet& Z) {
    file.print("Node X , (%Xb), " + nodes[X].Label + ", (%Xe),  Nodes Z , (%Zb), ");
    for (int i = 1; i <= Z.Count; ++i)
        file.print(nodes[Z.item(i)].Label + " | ");
    file.print(", (%Ze), Nodes Y , (%Yb), " + nodes[Y].Label + ", (%Ye) ");
    file.endLine();
}

// The text between "<begin>, " and ", <end>", trimmed; none when the markers are missing
// or out of order.
std::optional<std::string> MarkedText(const std::string& line, const std::string& begin,
                                      const std::string& end) {
    std::size_t b = line.find(begin);
    std::size_t e = line.find(end);
    // The begin marker (5 characters) and ", " take 7, and the ", " before the end marker takes 2
    // more. In "(%Xb), Rain, (%Xe)" b is 0 and e is 13, so 4 characters are taken from position 7.
    // The e < b + 9 test also keeps the unsigned length from wrapping round; e equal to b + 9
    // gives an empty label.
    if (b == std::string::npos || e == std::string::npos || e < b + 9) return std::nullopt;
    return TrimBlanks(std::string_view(line).substr(b + 7, e - b - 9));
}

// Pads with blanks until the text is at least `width` wide; a font whose blank measures
// nothing stops the padding.
std::string PadToWidth(ViewerServices& services, std::string text, float width) {
    float now = services.textWidth(text);
    // The whole text is measured again after each blank, so the result can pass `width` by part of
    // a blank. Text that is already wide enough comes back unchanged.
    while (now < width) {
        text += ' ';
        float wider = services.textWidth(text);
        if (!(wider > now)) break;
        now = wider;
    }
    return text;
}

} // namespace

ViewerStatus WritePairsList(ViewerState& state, const NetWindow& window) {
    OutputFile file;
    ViewerStatus status = OpenOutputFile(state, file, ResultPath(state, kPairsFile));
    if (status != ViewerStatus::Continue) return status;
    const NodeArray& nodes = NetOf(state, window).Nodes;
    for (int X = 1; X <= window.NumOfNodes; ++X)
        for (int Y = 1; Y <= window.NumOfNodes; ++Y) {
            // Both orders of a pair are written, 1 with 3 and later 3 with 1; PairText turns the
            // two lines into the same text and AddPairItem keeps one.
            if (Y == X || AreAdjacent(nodes, X, Y)) continue;
            NodeSet Z;
            ParentsOfPair(nodes, Z, X, Y);
            WritePairLine(file, nodes, X, Y, Z);
        }
    return CloseOutputFile(state, file);
}

std::optional<std::string> PairText(ViewerServices& services, const NetWindow& window,
                                    const std::string& line) {
    std::optional<std::string> X = MarkedText(line, "(%Xb)", "(%Xe)");
    std::optional<std::string> Y = MarkedText(line, "(%Yb)", "(%Ye)");
    if (!X || !Y) return std::nullopt;
    std::string x = PadToWidth(services, *X, window.MaxNameLen);
    std::string y = PadToWidth(services, *Y, window.MaxNameLen);
    std::string a = x + " < -- > " + y;
    std::string b = y + " < -- > " + x;
    // The choice depends only on the two texts, not on which label was X, and this is what lets
    // duplicates be found by plain comparison.
    return b < a ? b : a;
}

void AddPairItem(std::vector<std::string>& list, const std::string& text) {
    for (const std::string& item : list)
        if (item == text) return;
    list.push_back(text);
}

ViewerStatus ReadPairsList(ViewerState& state, NetWindow& window, std::vector<std::string>& items) {
    InputFile file;
    ViewerStatus status = OpenInputFile(state, file, ResultPath(state, kPairsFile));
    if (status != ViewerStatus::Continue) return status;
    // Cleared only once the file is open, so a failed open leaves the caller's list as it was.
    items.clear();
    if (file.atEnd()) {
        ShowOk(state.services, "File is Empty");
        return ViewerStatus::Continue;
    }
    std::string line;
    while (file.readLine(line)) {
        std::optional<std::string> text = PairText(state.services, window, line);
        if (!text) continue;
        // Compares character counts, not measured widths, and starts from the value the window
        // already holds, so a shorter list does not lower it.
        if (window.MaxStringPair.size() < text->size()) window.MaxStringPair = *text;
        AddPairItem(items, *text);
    }
    return ViewerStatus::Continue;
}

// ---- Paths read back

ViewerStatus ReadPathLines(ViewerState& state, const NetWindow& window) {
    std::vector<std::string>& lines = NetOf(state, window).PathLines;
    // Reset before the open, so a failed open leaves no paths of an earlier run; line n of the
    // file then lands at index n.
    lines.assign(1, std::string());
    InputFile file;
    ViewerStatus status = OpenInputFile(state, file, ResultPath(state, kAllPathsFile));
    if (status != ViewerStatus::Continue) return status;
    if (file.atEnd()) {
        ShowOk(state.services, "File is Empty");
        return ViewerStatus::Continue;
    }
    std::string line;
    while (file.readLine(line))
        lines.push_back(line);
    return ViewerStatus::Continue;
}

// False has two meanings that the caller tells apart by `slot`: nonzero for a link running from b
// to a, 0 for no link. The children of a are looked through first.
bool FindArcSlot(ViewerServices& services, const NodeArray& nodes, int a, int b, int& slot) {
    for (int s = 1; s <= nodes[a].ChildCount; ++s)
        if (nodes[a].child(s).Node == b) {
            slot = s;
            return true;
        }
    for (int s = 1; s <= nodes[b].ChildCount; ++s)
        if (nodes[b].child(s).Node == a) {
            slot = s;
            return false;
        }
    slot = 0;
    ShowOk(services, "The Nodes " + nodes[a].Label + " and " + nodes[b].Label + " Are not related");
    return false;
}

bool PathLineArcs(ViewerState& state, const NetWindow& window, const std::string& line,
                  std::vector<PathArc>& arcs) {
    arcs.clear();
    std::vector<int> path;
    if (!ReadNumberList(line, window.NumOfNodes, path)) {
        ShowOk(state.services, "An inappropriate line was found in the paths file");
        return false;
    }
    const NodeArray& nodes = NetOf(state, window).Nodes;
    // A line of n nodes gives at most n - 1 arrows; a single node gives none and still answers
    // true.
    for (std::size_t i = 1; i < path.size(); ++i) {
        int a = path[i - 1], b = path[i];
        int slot = 0;
        // An arrow is filed under its parent, whichever way the path walks it. For the path 2, 1,
        // 3 with 1 the parent of both, the entries are 1 with the slot of 2, then 1 with the slot
        // of 3.
        if (FindArcSlot(state.services, nodes, a, b, slot))
            arcs.push_back(PathArc{a, slot});
        else if (slot != 0)
            arcs.push_back(PathArc{b, slot});
    }
    return true;
}
