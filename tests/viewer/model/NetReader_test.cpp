/*
 * Runs the net reader over whole texts and files and checks the node records, the window's counts
 * and the messages left on the screen. A status tells the outcomes apart: Continue for a net that
 * was read and also for an empty file, UnloadWindow for a net past a limit, EndViewer for input
 * that cannot be opened. Most tests compare exact contents; the one on random texts checks only
 * that counts and node numbers stay in bounds.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "ViewerModelFixture.h"
#include "viewer/model/NetReader.h"

namespace {

class NetReaderTest : public ViewerModelTest {
  protected:
    // One text per node: name|title|label|X|Y|parent names.
    std::vector<std::string> Describe() {
        // Parents are written by name, which checks that each stored number leads to the right
        // record. Coordinates go through the stream's default format, so one read from 1e3 shows
        // as 1000.
        std::vector<std::string> all;
        for (int i = 1; i <= window.NumOfNodes; ++i) {
            const NodeRec& node = nodes()[i];
            std::ostringstream text;
            text << node.Name << '|' << node.Title << '|' << node.Label << '|' << node.X << '|'
                 << node.Y << '|';
            for (int d = 1; d <= node.ParentCount; ++d)
                text << (d > 1 ? "," : "") << nodes()[node.parent(d).Node].Name;
            all.push_back(text.str());
        }
        return all;
    }
};

// The first character decides. A line led by a tab loses its whole run of leading tabs and blanks;
// a line led by blanks loses only those, so a tab behind them stays in front of the keyword.
// Trailing blanks are cut, and a tab inside the text is kept.
TEST(TabsToSpacesTest, RemovesTabLedIndentationOnly) {
    struct Case {
        std::string line, prepared;
    } cases[] = {
        {"\t\tnode a {", "node a {"},
        {"\t \t center = (1, 2);  ", "center = (1, 2);"},
        {"  \tcenter = (1, 2);", "\tcenter = (1, 2);"}, // blank first: the tab stays
        {"a\tb ", "a\tb"},
        {"\t", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TabsToSpaces(c.line), c.prepared) << c.line;
}

TEST_F(NetReaderTest, ReadsNodesFieldsAndLinksFromFiles) {
    // A parent may be named before its own node line, as b is by a, while a name without a node,
    // such as zz, is dropped without a message. A coordinate that is no number becomes 0 on its
    // own: (abc, 1e3) gives 0 and 1000. Without the comma, as in (5 6), both stay 0.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> nodes;
    } cases[] = {
        {"net fields and a net title before the first node are ignored; title or name as label",
         "bnet t {\ntitle = \"Net Title\";\nparents = (zz);\ncenter = (5, 6);\n"
         "node a {\n\tparents = ();\n\ttitle = \"Alpha\";\n\tvisual V1 {\n\t\tcenter = (120, "
         "340);\n"
         "\t\t};\n\t};\nnode b {\n\tparents = (a, zz);\n\t};\n};\n",
         {"a|Alpha|Alpha|120|340|", "b||b|0|0|a"}},
        {"indentation: tab first is removed, blank first keeps its tab and the line is ignored",
         "node a {\n  \tcenter = (1, 2);\n\t \t center = (7, 8);\n  parents = (b);\nnode b {\n",
         {"a||a|7|8|b", "b||b|0|0|"}},
        {"empty parentheses; names compare exactly, case included",
         "node B {\nparents = ();\nnode a {\nparents = (b, B , C);\nnode c {\nparents = ( );\n",
         {"B||B|0|0|", "a||a|0|0|B", "c||c|0|0|"}},
        {"a label is fixed at the centre line from the title read before it",
         "node a {\ncenter = (1, 2);\ntitle = \"Late\";\nnode b {\ntitle = \"Early\";\n",
         {"a|Late|a|1|2|", "b|Early|Early|0|0|"}},
        {"bounded fields: missing or misplaced delimiters",
         "node lone\ntitle = \"No semi\"\nnode x}{ \ntitle = \";x\";\nparents = (lone;\n"
         "node c {\ncenter = (5 6);\nnode d {\ncenter = (abc, 1e3);\nnode e {\ncenter = ,(9) 3;\n",
         {"lone|No semi|No semi|0|0|", "x}|;x|;x|0|0|", "c||c|0|0|", "d||d|0|1000|", "e||e|0|0|"}},
        {"numbers: sign, point and exponent in the C locale; no words",
         "node a {\ncenter = (-12.5, +3e1);\nnode b {\ncenter = (inf, nan);\n",
         {"a||a|-12.5|30|", "b||b|0|0|"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(LoadText(c.text), ViewerStatus::Continue) << c.what;
        EXPECT_EQ(Describe(), c.nodes) << c.what;
    }
    EXPECT_TRUE(screen.shown.empty());
}

TEST_F(NetReaderTest, LineEndsAndWidestLabel) {
    std::string text = "node a {\n\ttitle = \"Alpha\";\n\tcenter = (1, 2);\n\t};\nnode bb {\n"
                       "\tparents = (a);\n\t};\n";
    std::vector<std::string> read;
    // The same text is read with LF, CR LF and CR. The LF reading comes first and becomes the
    // measure for the other two; the fixed list at the end then shows that it was itself right.
    for (std::string end : {"\n", "\r\n", "\r"}) {
        std::string converted;
        for (char ch : text)
            converted += ch == '\n' ? end : std::string(1, ch);
        ASSERT_EQ(LoadText(converted), ViewerStatus::Continue);
        std::vector<std::string> now = Describe();
        if (read.empty()) read = now;
        EXPECT_EQ(now, read) << "line end of " << end.size() << " bytes";
        // "Alpha" is the widest label, counted whether fixed at a centre or at its end.
        EXPECT_EQ(window.MaxNameLen, 5 * RecordingServices::kTwipsPerByte);
    }
    EXPECT_EQ(read, (std::vector<std::string>{"a|Alpha|Alpha|1|2|", "bb||bb|0|0|a"}));
}

TEST_F(NetReaderTest, ChildrenFollowTheChildrensLinesParentsTheParentsLine) {
    // The file puts c2 before c1, so p's children are 2 and then 4, while c2's parents keep the
    // order written in its line, 3 and then 1, although p is the lower number.
    ASSERT_EQ(LoadText("node p {\nnode c2 {\nparents = (q, p);\nnode q {\nnode c1 {\n"
                       "parents = (p, q);\n"),
              ViewerStatus::Continue);
    const NodeRec& p = nodes()[1];
    ASSERT_EQ(p.ChildCount, 2);
    EXPECT_EQ(p.child(1).Node, 2);
    EXPECT_EQ(p.child(2).Node, 4);
    const NodeRec& c2 = nodes()[2];
    ASSERT_EQ(c2.ParentCount, 2);
    EXPECT_EQ(c2.parent(1).Node, 3);
    EXPECT_EQ(c2.parent(2).Node, 1);
}

TEST_F(NetReaderTest, EmptyFileIsToldAndReadsNothing) {
    EXPECT_EQ(LoadText(""), ViewerStatus::Continue);
    EXPECT_EQ(window.NumOfNodes, 0);
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(screen.shown[0].text, "Error reading net file. \nFile is empty?");
    EXPECT_EQ(screen.shown[0].title, "Reading net Error");
    EXPECT_EQ(screen.shown[0].icon, MsgIcon::Warning);
}

std::string NodesText(int n, const std::string& parentsOfLast) {
    // The parents line follows the last node line, so it belongs to node n. NodesText(3, "n1, n2")
    // makes n3 the child of n1 and n2; an empty list gives "parents = ();" and no links.
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "node n" + std::to_string(i) + " {\n";
    return text + "parents = (" + parentsOfLast + ");\n";
}

std::string Names(int from, int to) {
    std::string names;
    for (int i = from; i <= to; ++i)
        names += (i > from ? ", n" : "n") + std::to_string(i);
    return names;
}

TEST_F(NetReaderTest, NetsPastTheLimitsAreRefusedWhole) {
    struct Case {
        const char* what;
        std::string text;
        ViewerStatus status;
        std::string message;
    } cases[] = {
        {"50 nodes", NodesText(50, ""), ViewerStatus::Continue, ""},
        {"51 nodes", NodesText(51, ""), ViewerStatus::UnloadWindow, " Too Many Nodes in this net"},
        {"20 parents", NodesText(21, Names(1, 20)), ViewerStatus::Continue, ""},
        {"21 parents", NodesText(22, Names(1, 21)), ViewerStatus::UnloadWindow,
         " Too Many Links for node n22 in this net"},
        {"21 children",
         [] {
             // Each child has one parent, so top's list of children is the only one to pass 20.
             std::string text = "node top {\n";
             for (int i = 1; i <= 21; ++i)
                 text += "node c" + std::to_string(i) + " {\nparents = (top);\n";
             return text;
         }(),
         ViewerStatus::UnloadWindow, " Too Many Links for node top in this net"},
        {"more than 255 links",
         [] {
             // Forty nodes, each with at most 20 parents and at most 20 children, stay inside the
             // limits per node, but 20 times 20 gives 400 links, so only the total is too large.
             std::string text = NodesText(20, "");
             for (int i = 21; i <= 40; ++i)
                 text += "node n" + std::to_string(i) + " {\nparents = (" + Names(1, 20) + ");\n";
             return text;
         }(),
         ViewerStatus::UnloadWindow, "Too Many Arcs in this net"},
    };
    for (const Case& c : cases) {
        screen.shown.clear();
        EXPECT_EQ(LoadText(c.text), c.status) << c.what;
        if (c.message.empty()) {
            EXPECT_TRUE(screen.shown.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(screen.shown.size(), 1u) << c.what;
        EXPECT_EQ(screen.shown[0].text, c.message);
        // Refused before anything was linked, and no 51st node stored.
        for (int i = 1; i <= kMaxNodes; ++i)
            EXPECT_EQ(nodes()[i].ParentCount, 0) << c.what;
    }
}

TEST_F(NetReaderTest, InputThatCannotBeOpenedEndsTheViewer) {
    // The second path is the work folder itself: it exists but cannot be read as a file, and it
    // gets the same message as a missing one.
    for (std::string path : {work.file("missing.dne"), work.path()}) {
        screen.shown.clear();
        EXPECT_EQ(LoadFile(path), ViewerStatus::EndViewer);
        ASSERT_EQ(screen.shown.size(), 1u);
        EXPECT_EQ(screen.shown[0].text,
                  "Error opening the input file '" + path +
                      "'.\nCheck the input file is in the program directory.");
        EXPECT_EQ(screen.shown[0].title, "Input Error");
    }
}

TEST_F(NetReaderTest, MarkerFileDecidesTheFlag) {
    // An empty file will do, since the flag depends on the file being there and not on its
    // content.
    WriteWholeFile(work.file("marker"), "");
    CheckMarkerFile(state, work.file("marker"));
    EXPECT_FALSE(state.MarkerMissing);
    CheckMarkerFile(state, work.file("no-marker"));
    EXPECT_TRUE(state.MarkerMissing);
    CheckMarkerFile(state); // the build's default names a file nothing creates
    EXPECT_TRUE(state.MarkerMissing);
    EXPECT_FALSE(MarkerFilePath().empty());
}

TEST_F(NetReaderTest, GarbageKeepsTheRecordsWithinTheirLimits) {
    // The pieces are keywords, delimiters and short names, so that chance texts can form node,
    // title and parents lines. The NUL byte is built with a count because a plain "\0" literal
    // would convert to an empty string.
    const std::vector<std::string> pieces{
        "node ", "parents", " = ", "(",  ")",  ",",  "\"", ";",  "center", "title",
        "{",     "\t",      " ",   "\r", "\n", "n1", "n2", "n3", "9e99",   std::string(1, '\0'),
        "\xff"};
    std::mt19937 rng(48);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int i = std::uniform_int_distribution<int>(0, 2000)(rng); i > 0; --i)
            text += pieces[piece(rng)];
        ViewerStatus status = LoadText(text);
        if (status != ViewerStatus::Continue) continue;
        ASSERT_LE(window.NumOfNodes, kMaxNodes);
        int links = 0;
        for (int i = 1; i <= window.NumOfNodes; ++i) {
            const NodeRec& node = nodes()[i];
            ASSERT_LE(node.ParentCount, kMaxLinks);
            ASSERT_LE(node.ChildCount, kMaxLinks);
            links += node.ParentCount;
            for (int d = 1; d <= node.ParentCount; ++d) {
                ASSERT_GE(node.parent(d).Node, 1);
                ASSERT_LE(node.parent(d).Node, window.NumOfNodes);
            }
        }
        ASSERT_LE(links, kMaxArcs);
    }
}

TEST_F(NetReaderTest, SharedNetsReadWithNamesAsLabels) {
    ASSERT_EQ(LoadFile(std::string(TARVEK_NETS_DIR) + "/asia.dne"), ViewerStatus::Continue);
    ASSERT_EQ(window.NumOfNodes, 8);
    // Entry 5 is node 6, since the list counts from 0. The node has neither title nor centre, so
    // its label is its name and its place 0, 0.
    EXPECT_EQ(Describe()[5],
              "tuberculos_or_cancer||tuberculos_or_cancer|0|0|tuberculosis,lung_cancer");
    ASSERT_EQ(LoadFile(std::string(TARVEK_NETS_DIR) + "/alarm.dne"), ViewerStatus::Continue);
    EXPECT_EQ(window.NumOfNodes, 37);
    int links = 0;
    for (int i = 1; i <= 37; ++i)
        links += nodes()[i].ParentCount;
    EXPECT_EQ(links, 46);
}

} // namespace
