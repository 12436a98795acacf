/*
 * Checks the text files the viewer writes its results to and reads back: paths between two nodes,
 * subsets, and non-adjacent pairs. Most tests load a net, call the writer, then compare the file's
 * text or pass it to the matching reader. For the shared nets the expected paths come from a
 * second parser and search in this file, so that two separate computations are held against each
 * other. Nodes are numbers from 1 here as in the viewer, and each line written ends in CR LF.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "ViewerModelFixture.h"
#include "viewer/model/DSeparation.h"
#include "viewer/model/ResultFiles.h"

namespace {

// The skeleton of a net file read on its own: node lines in order, parents in their line's
// order, children in the order of the children's node lines.
struct Skeleton {
    // Entry 0 is filled in all three lists so that they count from 1 like the viewer's nodes.
    std::vector<std::string> names{""};
    std::vector<std::vector<int>> parents{{}}, children{{}};
};

Skeleton ReadSkeleton(const std::string& path) {
    Skeleton net;
    std::ifstream in(path);
    // Kept as names until the whole file is read, since a parent's node line may come after its
    // child's. The empty first list stands beside the unused name 0 and would take a parents line
    // found before the first node.
    std::vector<std::vector<std::string>> parentNames{{}};
    std::regex nodeLine(R"(^node (\w+) \{)"), parentsLine(R"(^\s*parents = \(([^)]*)\);)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, nodeLine)) {
            net.names.push_back(m[1]);
            parentNames.emplace_back();
        } else if (std::regex_search(line, m, parentsLine)) {
            std::string list = m[1];
            std::regex name(R"(\w+)");
            for (auto it = std::sregex_iterator(list.begin(), list.end(), name);
                 it != std::sregex_iterator(); ++it)
                parentNames.back().push_back(it->str());
        }
    }
    int n = static_cast<int>(net.names.size()) - 1;
    net.parents.resize(n + 1);
    net.children.resize(n + 1);
    for (int v = 1; v <= n; ++v)
        for (const std::string& p : parentNames[v])
            net.parents[v].push_back(static_cast<int>(
                std::find(net.names.begin(), net.names.end(), p) - net.names.begin()));
    for (int v = 1; v <= n; ++v)
        for (int p : net.parents[v])
            net.children[p].push_back(v);
    return net;
}

// Every simple path from x to y, depth first, parents before children, as the file writes it.
std::string PathsText(const Skeleton& net, int x, int y) {
    std::string text;
    // path is the way from x to the current node and the walk's only memory. A node is added
    // before the walk goes on from it and taken off afterwards, so it is barred from this path but
    // free for the next.
    std::vector<int> path{x};
    std::function<void(int)> walk = [&](int v) {
        if (v == y) {
            for (int w : path)
                text += " " + std::to_string(w) + " , ";
            text += "\r\n";
            return;
        }
        // In the diamond 1 -> 2 -> 4, 1 -> 3 -> 4, the walk from 1 to 4 takes child 2, finds its
        // parent 1 on the path, goes to 4 and writes 1, 2, 4; then it backs up to 1 and writes 1,
        // 3, 4 through child 3.
        for (const std::vector<int>* next : {&net.parents[v], &net.children[v]})
            for (int w : *next) {
                if (std::find(path.begin(), path.end(), w) != path.end()) continue;
                path.push_back(w);
                walk(w);
                path.pop_back();
            }
    };
    walk(x);
    return text;
}

class ResultFilesTest : public ViewerModelTest {
  protected:
    std::string Read(const char* name) { return ReadWholeFile(work.file(name)); }
};

TEST_F(ResultFilesTest, AllPathsOfSharedNetsMatchAnIndependentEnumeration) {
    struct Case {
        const char* net;
        std::vector<std::pair<int, int>> pairs;
    } cases[] = {
        {"asia.dne", {{1, 7}, {7, 1}, {4, 8}, {2, 3}, {1, 4}}},
        {"alarm.dne", {{1, 37}, {5, 20}, {30, 2}, {12, 13}}},
    };
    for (const Case& c : cases) {
        std::string path = std::string(TARVEK_NETS_DIR) + "/" + c.net;
        ASSERT_EQ(LoadFile(path), ViewerStatus::Continue);
        Skeleton skeleton = ReadSkeleton(path);
        // Both numberings must agree, or the pairs below would mean different nodes to the two
        // searches.
        ASSERT_EQ(static_cast<int>(skeleton.names.size()) - 1, window.NumOfNodes);
        for (auto [x, y] : c.pairs) {
            ASSERT_EQ(WriteAllPaths(state, window, x, y), ViewerStatus::Continue);
            std::string expected = PathsText(skeleton, x, y);
            // Without this, two empty texts would count as a match.
            EXPECT_FALSE(expected.empty()) << c.net << " " << x << " " << y;
            EXPECT_EQ(Read(kAllPathsFile), expected) << c.net << " " << x << " " << y;
        }
    }
}

TEST_F(ResultFilesTest, PathLinesAreWrittenByteForByteAndReadBack) {
    // a -> d -> b: the path from a to b is 1, 4, 2.
    ASSERT_EQ(LoadText("node a {\nnode b {\nparents = (d);\nnode c {\nnode d {\nparents = (a);\n"),
              ViewerStatus::Continue);
    ASSERT_EQ(WriteAllPaths(state, window, 1, 2), ViewerStatus::Continue);
    EXPECT_EQ(Read(kAllPathsFile), " 1 ,  4 ,  2 , \r\n");
    ASSERT_EQ(ReadPathLines(state, window), ViewerStatus::Continue);
    // Entry 0 is left empty so that lines count from 1, and the CR LF is gone from the line read.
    EXPECT_EQ(net().PathLines, (std::vector<std::string>{"", " 1 ,  4 ,  2 , "}));

    // No path to c: an empty file, told when read back.
    ASSERT_EQ(WriteAllPaths(state, window, 1, 3), ViewerStatus::Continue);
    EXPECT_EQ(Read(kAllPathsFile), "");
    ASSERT_EQ(ReadPathLines(state, window), ViewerStatus::Continue);
    EXPECT_EQ(net().PathLines, std::vector<std::string>{""});
    EXPECT_EQ(screen.texts(), std::vector<std::string>{"File is Empty"});
}

TEST_F(ResultFilesTest, DiamondPathsBothWays) {
    ASSERT_EQ(LoadText("node a {\nnode b {\nparents = (a);\nnode c {\nparents = (a);\n"
                       "node d {\nparents = (b, c);\n"),
              ViewerStatus::Continue);
    ASSERT_EQ(WriteAllPaths(state, window, 1, 4), ViewerStatus::Continue);
    EXPECT_EQ(Read(kAllPathsFile), " 1 ,  2 ,  4 , \r\n 1 ,  3 ,  4 , \r\n");
    ASSERT_EQ(WriteAllPaths(state, window, 4, 1), ViewerStatus::Continue);
    EXPECT_EQ(Read(kAllPathsFile), " 4 ,  2 ,  1 , \r\n 4 ,  3 ,  1 , \r\n");
}

TEST_F(ResultFilesTest, SubsetsInLexicographicOrder) {
    struct Case {
        int n, k;
        std::string text;
    } cases[] = {
        {3, 2, " 1 ,  2 , \r\n 1 ,  3 , \r\n 2 ,  3 , \r\n"},
        {3, 3, " 1 ,  2 ,  3 , \r\n"},
        {4, 1, " 1 , \r\n 2 , \r\n 3 , \r\n 4 , \r\n"},
        {2, 3, ""},
    };
    for (const Case& c : cases) {
        OutputFile file;
        ASSERT_TRUE(file.openReplacing(work.file(kSubSetsFile), nullptr));
        NodeSet S;
        FillAllNodes(S, c.n);
        WriteSubSets(file, S, EmptySet, c.k, 1);
        ASSERT_TRUE(file.close());
        EXPECT_EQ(Read(kSubSetsFile), c.text) << c.n << " " << c.k;
    }
}

TEST_F(ResultFilesTest, AsiaPairsFileAndPairTexts) {
    ASSERT_EQ(LoadFile(std::string(TARVEK_NETS_DIR) + "/asia.dne"), ViewerStatus::Continue);
    ASSERT_EQ(WritePairsList(state, window), ViewerStatus::Continue);
    std::string text = Read(kPairsFile);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(lines.size(), 40u); // 56 ordered pairs less 16 adjacent
    EXPECT_EQ(lines[0], "Node X , (%Xb), smoking, (%Xe),  Nodes Z , (%Zb), , (%Ze), Nodes Y , "
                        "(%Yb), visit_to_Asia, (%Ye) ");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Node X , (%Xb), lung_cancer, (%Xe),  Nodes Z , (%Zb), smoking | , (%Ze), "
                        "Nodes Y , (%Yb), bronchitis, (%Ye) "),
              lines.end());

    std::vector<std::string> items;
    ASSERT_EQ(ReadPairsList(state, window, items), ViewerStatus::Continue);
    EXPECT_EQ(items.size(), 20u);
    // Both orders give one text, padded to the widest label (tuberculos_or_cancer, 20 bytes).
    const std::string padded = "bronchitis          ";
    EXPECT_NE(std::find(items.begin(), items.end(), padded + " < -- > lung_cancer         "),
              items.end());
    // Two names of 20 bytes around the 8 bytes of " < -- > ": 48 in all.
    EXPECT_EQ(window.MaxStringPair.size(), 20u + 8 + 20);
    EXPECT_TRUE(screen.shown.empty());
}

TEST_F(ResultFilesTest, PairTextsAndItems) {
    // Names are padded to three bytes here. X = b and Y = a come out as a before b, so the two
    // orders of a pair give one text; long has four bytes and is kept whole. A line whose name
    // lacks its closing mark, or has the marks in reverse, gives no text.
    window.MaxNameLen = 3 * RecordingServices::kTwipsPerByte;
    struct Case {
        std::string line;
        std::optional<std::string> text;
    } cases[] = {
        {"Node X , (%Xb), b, (%Xe),  Nodes Z , (%Zb), , (%Ze), Nodes Y , (%Yb), a, (%Ye) ",
         "a   < -- > b  "},
        {"Node X , (%Xb), long, (%Xe),  Nodes Z , (%Zb), , (%Ze), Nodes Y , (%Yb), x, (%Ye) ",
         "long < -- > x  "},
        {"Node X , (%Xb), b, (%Xe),  Nodes Z , (%Zb), , (%Ze), Nodes Y , (%Yb), a", std::nullopt},
        {"(%Xe), (%Xb)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PairText(screen, window, c.line), c.text) << c.line;

    std::vector<std::string> items{"x"};
    AddPairItem(items, "y");
    AddPairItem(items, "x");
    EXPECT_EQ(items, (std::vector<std::string>{"x", "y"}));
}

TEST_F(ResultFilesTest, NetWithoutNonAdjacentPairs) {
    ASSERT_EQ(LoadText("node a {\nnode b {\nparents = (a);\n"), ViewerStatus::Continue);
    ASSERT_EQ(WritePairsList(state, window), ViewerStatus::Continue);
    EXPECT_EQ(Read(kPairsFile), "");
    // An old item shows that the list is emptied even when the file has nothing to put in its
    // place.
    std::vector<std::string> items{"stale"};
    ASSERT_EQ(ReadPairsList(state, window, items), ViewerStatus::Continue);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(screen.texts(), std::vector<std::string>{"File is Empty"});
}

TEST_F(ResultFilesTest, PathLinesGiveTheArrowsAlongThem) {
    // a -> d -> b, and c -> d.
    ASSERT_EQ(
        LoadText("node a {\nnode b {\nparents = (d);\nnode c {\nnode d {\nparents = (a, c);\n"),
        ViewerStatus::Continue);
    // An arc is named by its parent and the child's place in that parent's list, whichever way the
    // path runs: 2, 4, 3 goes against both arrows and still gives 4 with its child 2, and 3 with
    // its child 4. Two unrelated neighbours cost a message and their arc, but the rest of the line
    // is used; a line of the wrong form or with a number outside 1 to 4 is refused with no arcs.
    struct Case {
        std::string line;
        bool read;
        std::vector<std::pair<int, int>> arcs; // parent, child slot
        std::vector<std::string> messages;
    } cases[] = {
        {" 1 ,  4 ,  2 , ", true, {{1, 1}, {4, 1}}, {}},
        {" 2 ,  4 ,  3 , ", true, {{4, 1}, {3, 1}}, {}},
        {" 1 ,  2 ,  4 , ", true, {{4, 1}}, {"The Nodes a and b Are not related"}},
        {" 3 , ", true, {}, {}},
        {" 1 ,  9 , ", false, {}, {"An inappropriate line was found in the paths file"}},
        {" 0 ,  1 , ", false, {}, {"An inappropriate line was found in the paths file"}},
        {"1 4 2", false, {}, {"An inappropriate line was found in the paths file"}},
        {" 1 , x , ", false, {}, {"An inappropriate line was found in the paths file"}},
        {" 1 ,  4 ,  2", false, {}, {"An inappropriate line was found in the paths file"}},
        {"", false, {}, {"An inappropriate line was found in the paths file"}},
    };
    for (const Case& c : cases) {
        screen.shown.clear();
        // Starts with an arc that no case expects, so a call that left old arcs in the list would
        // show, also where the line is refused.
        std::vector<PathArc> arcs{{7, 7}};
        EXPECT_EQ(PathLineArcs(state, window, c.line, arcs), c.read) << c.line;
        std::vector<std::pair<int, int>> got;
        for (const PathArc& arc : arcs)
            got.push_back({arc.parent, arc.slot});
        EXPECT_EQ(got, c.arcs) << c.line;
        EXPECT_EQ(screen.texts(), c.messages) << c.line;
    }
    int slot = -1;
    // The result is true when the first node is the parent. For 4 and 3 it is false, but slot is
    // still set, to 4's place among 3's children.
    EXPECT_FALSE(FindArcSlot(screen, nodes(), 4, 3, slot)); // 4 is the child of 3
    EXPECT_EQ(slot, 1);
    EXPECT_TRUE(FindArcSlot(screen, nodes(), 4, 2, slot));
    EXPECT_EQ(slot, 1);
}

} // namespace
