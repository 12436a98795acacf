// The report texts, exactly, on a small compiled decision net with a title, groups, an
// equation and findings read from a case file, under a fixed clock and time zone; and the
// beliefs report on a shared net.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/inference/Compile.h"
#include "Bn/api/CompileApi.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/io/CaseCommands.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetReports.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "NetModel/NodeGroups.h"
#include "NetModel/NodeQueries.h"
#include "support/ApiFixture.h"
#include "support/SharedNetTwins.h"
#include "support/TempDir.h"

namespace {

// Rain and its child Wet; a decision Go with the utility Joy over Rain and Go; Cold with
// an equation and Rain's states. Go's expected utilities: go 0.2 x -10 + 0.8 x 5 = 2, stay 0; with Wet = wet,
// P(Rain = yes) = 0.18 / 0.42 and go gives -10 x 3/7 + 5 x 4/7 = -10/7.
const char* const TINY_NET = R"(// ~->[DNET-1]->~
bnet Tiny {
autoupdate = TRUE;
node Rain {kind = NATURE; discrete = TRUE; states = (yes, no); title = "Raining"; parents = (); probs = (0.2, 0.8);};
node Wet {kind = NATURE; discrete = TRUE; states = (wet, dry); parents = (Rain); probs = ((0.9, 0.1), (0.3, 0.7));};
node Go {kind = DECISION; discrete = TRUE; states = (go, stay); parents = ();};
node Joy {kind = UTILITY; discrete = FALSE; parents = (Rain, Go); functable = ((-10, 0), (5, 0));};
node Cold {kind = NATURE; discrete = TRUE; states = (yes, no); parents = (Rain); probs = ((0.5, 0.5), (0.5, 0.5));
  equation = "P (Cold | Rain) = 0.5";};
};
)";

// Each test gets its own freshly read TINY_NET, uncompiled, with time zone and change time pinned
// so that dates in the expected texts come out the same on any machine. Tests that need beliefs
// call Compile() themselves, and ReadCase() when they need findings. The static helpers turn
// report output into std::string for exact comparison.
class NetReportsTest : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        const char* tz = std::getenv("TZ");
        // The value is copied before setenv below, since the pointer from getenv may no longer be
        // valid once the environment changes.
        savedtz_ = tz ? tz : "";
        // Tells an unset TZ from an empty one, so that TearDown can unset the variable instead of
        // leaving it set to "".
        hadtz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // The C library takes up the new TZ here; TearDown calls it again after restoring the old
        // value.
        tzset();
        inchanrec_sy* chan = openinchan_sy(TINY_NET, nullptr, FROM_STRING);
        net = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        // A failure here skips the test body, but TearDown still runs, which is why it checks
        // `net` for null.
        ASSERT_NE(net, nullptr);
        net->whenchanged = 1700000000;  // 23/11/14 22:13 UTC
    }
    void TearDown() override {
        if (net) FreeNetWithViews_bn(net);
        list.freearray();
        if (hadtz_)
            setenv("TZ", savedtz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        ApiFixture::TearDown();
    }

    bnode* Node(const char* name) const { return FindNodeNamed_bn(name, net); }
    // Every call refills the one member list and returns a reference to it, so a reference kept
    // from an earlier call shows the nodes of the latest one.
    bndlist& List(std::initializer_list<const char*> names) {
        list.clear();
        for (const char* name : names) list.add(Node(name));
        return list;
    }
    // The reports print blanks for values that are not yet known, so this checks that propagation
    // has finished. A failed ASSERT leaves only this helper; the test itself goes on.
    void Compile() { CompileNet_bn(net); ASSERT_EQ(net->JuncStep, PROPAGATED_JS); }
    // Reads case `number` (from 1) of a file written with the given text as findings.
    void ReadCase(const std::string& text, const char* number) {
        const std::string path = dir.file("cases.cas");
        WriteWholeFile(path, text);
        // The command asks for its input through the display, so the answers must be queued before
        // it runs: first the path, then the case. The tests pass "7", which is the IDnum of the
        // file's first row.
        display.ScriptTexts({path.c_str(), number});
        ReadCaseCommand_bn(net, nullptr, false);
    }
    std::string Beliefs(const bndlist& nodes, bool labels, bool transposed, bool links, bool tabs) {
        // A null buffer of size 0 asks only for the size needed, which counts the closing zero
        // byte.
        const int64_t size = ReportBeliefs_bn(nullptr, 0, nodes, labels, transposed, links, tabs, nullptr);
        std::vector<char> buffer(static_cast<size_t>(size));
        const int64_t written = ReportBeliefs_bn(buffer.data(), buffer.size(), nodes, labels, transposed, links, tabs, nullptr);
        // The filling call returns the length without the closing zero, hence one less than the
        // measured size. Both calls must get the same nodes and flags for this to hold.
        EXPECT_EQ(written + 1, size);
        return std::string(buffer.data(), static_cast<size_t>(written));
    }
    // Takes over the report's heap text: copies it, then frees it, so the caller must not use the
    // pointer again. A null gives "<null>", which makes a failed comparison readable.
    static std::string Taken(char* text) {
        std::string out = text ? text : "<null>";
        freemem_ut(text);
        return out;
    }
    static std::string Text(CharBuf& buf) { return buf.empty() ? std::string() : std::string(buf.c_str()); }

    TempDir dir;
    bnet* net = nullptr;
    bndlist list;
    std::string savedtz_;
    bool hadtz_ = false;
};

// The two forms of the statistics' name line, and the case named with its number.
TEST_F(NetReportsTest, StatisticsLineUpTheirColumns) {
    ShowMessages(true);
    Compile();
    const std::string before = Taken(ReportNetStats_bn(net));
    ReadCase("IDnum\tWet\n7\twet\n9\tdry\n", "7");
    // Set again so that the exact text below does not depend on whether reading a case touches the
    // change time.
    net->whenchanged = 1700000000;
    // The counts follow from TINY_NET. The 4 links are Rain to Wet, Joy and Cold, and Go to Joy;
    // over 5 nodes they form a tree, so there are no loops and one network. The 10 probabilities
    // are 2 for Rain, 4 for Wet and 4 for Cold. Go has no parents, hence a single decision
    // condition.
    EXPECT_EQ(Taken(ReportNetStats_bn(net)),
              "----------------------------------------------------\n"
              "Tiny                    Last modified 23/11/14 22:13\n"
              "\n"
              "        5   Nodes          (not including constants)\n"
              "        1   Decision nodes\n"
              "        1   Utility nodes\n"
              "        0   Constant nodes\n"
              "            ----------------------------------------\n"
              "        4   Links                 (not disconnected)\n"
              "        0   Disconnected links\n"
              "        0   Time delay links\n"
              "        0   Directed cycles         (without delays)\n"
              "        0   Loops     (disregarding link directions)\n"
              "        1   Separate networks   (ignoring constants)\n"
              "            ----------------------------------------\n"
              "       10   Conditional probabilities total\n"
              "        1   Decision conditions\n"
              "            ----------------------------------------\n"
              "            Case name: cases.cas\n"
              "        1   Findings nodes (not including constants)\n"
              "        0   Negative or likelihood findings nodes\n"
              "----------------------------------------------------\n");
    EXPECT_NE(before.find("Case name: <none>\n        0   Findings nodes"), std::string::npos);

    // No new display texts are needed to step to the next case. This report counts cases from 0
    // and leaves out the number for the first, so the first row showed just the file name and the
    // second shows [1].
    ReadCaseCommand_bn(net, nullptr, true);  // the second case: number 1
    EXPECT_NE(Taken(ReportNetStats_bn(net)).find("            Case name: cases.cas [1]\n"), std::string::npos);

    ChangeNetName_bn(net, newstr_ut("A_name_of_twenty_five_chr"));
    net->whenchanged = 1700000000;
    const std::string stats = Taken(ReportNetStats_bn(net));
    // The name line starts at offset 53, after 52 dashes and a line end. A 25-character name runs
    // past column 24, where "Last modified" would start, so those words are dropped while the date
    // keeps to the right edge.
    EXPECT_EQ(stats.substr(53, stats.find('\n', 53) - 53), "A_name_of_twenty_five_chr             23/11/14 22:13");
    net->whenchanged = 0;
    // A change time of 0 means no date is written: the 27 characters are the 25 of the name, its
    // line end and the blank line after it.
    EXPECT_EQ(Taken(ReportNetStats_bn(net)).substr(53, 27), "A_name_of_twenty_five_chr\n\n");
}

TEST_F(NetReportsTest, BeliefsPlainAndTransposed) {
    ShowMessages(true);
    Compile();
    ReadCase("IDnum\tWet\n7\twet\n9\tdry\n", "7");
    const bndlist& all = List({"Wet", "Joy", "Go", "Cold", "Rain"});  // Joy is skipped
    // Nodes come out in alphabetical order whatever the order of the list, with the title in place
    // of the name where there is one. Values are rounded to five significant digits, so 3/7 gives
    // 0.42857.
    EXPECT_EQ(Beliefs(all, true, false, false, false),
              "Cold\nyes   0.5\nno    0.5\n\n"
              "Go\ngo     -1.4286\nstay   0\n\n"
              "Raining\nyes   0.42857\nno    0.57143\n\n"
              "Wet\nwet   1\ndry   0\n\n");
    EXPECT_EQ(Beliefs(all, false, false, false, false),
              "0.5\n0.5\n\n-1.4286\n0\n\n0.42857\n0.57143\n\n1\n0\n\n");
    // Cold and Raining share their states and so one header.
    EXPECT_EQ(Beliefs(all, true, true, false, false),
              "\n"
              "         go          stay        \n"
              "Go       -1.4286     0           \n"
              "\n"
              "         wet         dry         \n"
              "Wet      1           0           \n"
              "\n"
              "         yes         no          \n"
              "Cold     0.5         0.5         \n"
              "Raining  0.42857     0.57143     \n");
    // With tabs, each cell ends in a tab and nothing is padded, so rows end in a tab as well.
    EXPECT_EQ(Beliefs(all, true, true, false, true),
              "\n\tgo\tstay\t\nGo\t-1.4286\t0\t\n\n\twet\tdry\t\nWet\t1\t0\t\n"
              "\n\tyes\tno\t\nCold\t0.5\t0.5\t\nRaining\t0.42857\t0.57143\t\n");
    // Without labels the headers and the blank lines between groups go too, leaving one row per
    // node in the same order.
    EXPECT_EQ(Beliefs(all, false, true, false, true), "-1.4286\t0\t\n1\t0\t\n0.5\t0.5\t\n0.42857\t0.57143\t\n");
}

// Uncompiled, the values are unavailable, but link formulas are written all the same.
TEST_F(NetReportsTest, UnavailableValuesAndLinkFormulas) {
    const bndlist& two = List({"Rain", "Go"});
    // The state labels keep their padding, three more than the longest state name, even with no
    // value after them: "go" is filled to 7 because of "stay".
    EXPECT_EQ(Beliefs(two, true, false, false, false), "Go\ngo     \nstay   \n\nRaining\nyes   \nno    \n\n");
    EXPECT_EQ(Beliefs(two, false, true, false, false),
              "                        \n                        \n");
    // States are numbered from 0 in a formula. A decision uses UTIL and a nature node BEL, and the
    // formula holds the node's name, Rain, though the label above it is the title.
    EXPECT_EQ(Beliefs(two, true, false, true, false),
              "Go\ngo     =Tarvek|'Tiny'!'UTIL(Go,#0)'\nstay   =Tarvek|'Tiny'!'UTIL(Go,#1)'\n\n"
              "Raining\nyes   =Tarvek|'Tiny'!'BEL(Rain,#0)'\nno    =Tarvek|'Tiny'!'BEL(Rain,#1)'\n\n");
    // A quote in the file name is doubled; a line end makes the net's name stand in.
    const struct {
        const char* filename;
        const char* formula;
    } cases[] = {
        {"/nets/it's.dne", "=Tarvek|'/nets/it''s.dne'!'BEL(Rain,#1)'"},
        {"/nets/a'!'x\n.dne", "=Tarvek|'Tiny'!'BEL(Rain,#1)'"},
    };
    for (const auto& c : cases) {
        // The old name is freed before it is replaced, and the new one is a heap copy because the
        // next round frees it in the same way.
        freemem_ut(net->filename);
        net->filename = newstr_ut(c.filename);
        CharBuf formula;
        BeliefLinkFormula_bn(Node("Rain"), 1, &formula);
        EXPECT_EQ(Text(formula), c.formula);
    }
}

// Labels of 50 characters of two bytes each: the size is measured, never estimated, and
// a short buffer is filled to its end and no further.
TEST_F(NetReportsTest, SizeQueryMeasuresAndShortBuffersAreCut) {
    std::string title;
    for (int i = 0; i < 60; ++i) title += "\xc3\xa9";
    ChangeNodeTitle_bn(Node("Rain"), newstr_ut(title.c_str()));
    const bndlist& rain = List({"Rain"});
    const std::string text = Beliefs(rain, true, false, false, false);
    // The label is cut by characters, not bytes: 50 of the 60 are kept, which is 100 of the 120
    // bytes, and no two-byte character is split.
    EXPECT_EQ(text, title.substr(0, 100) + "\nyes   \nno    \n\n");
    char small[8];
    std::memset(small, 'x', sizeof small);
    // A capacity of 5 leaves room for 4 bytes of text, here two whole characters, and the closing
    // zero. The return value is what was written, not what would have been needed.
    EXPECT_EQ(ReportBeliefs_bn(small, 5, rain, true, false, false, false, nullptr), 4);
    EXPECT_EQ(std::string(small, 5), text.substr(0, 4) + '\0');
    // The buffer is longer than the size passed and prefilled with 'x', so a write past the fifth
    // byte would show here.
    EXPECT_EQ(small[5], 'x');
}

TEST_F(NetReportsTest, NodeTables) {
    EXPECT_EQ(Taken(NodeTableText_bn(Node("Go"), true, false)), "\nNo relation table for node Go.\n");
    EXPECT_EQ(Taken(NodeTableText_bn(Node("Wet"), true, false)),
              "  Wet:\n  wet        dry        Rain\n  0.9        0.1        yes\n  0.3        0.7        no\n\n");
    // There is one row for each combination of parent states, the last parent changing fastest,
    // which is also the order of the nested `functable`.
    EXPECT_EQ(Taken(NodeTableText_bn(Node("Joy"), true, false)),
              "  Joy        Rain Go\n  -10        yes  go\n  0          yes  stay\n  5          no   go\n"
              "  0          no   stay\n\n");
}

TEST_F(NetReportsTest, ElimOrderEquationsGroupsAndFindings) {
    ShowMessages(true);
    Compile();
    CharBuf text;
    ReportElimOrder_bn(&text, net, true, false, nullptr);
    ReportElimOrder_bn(&text, net, true, true, nullptr);
    ReportElimOrder_bn(&text, net, false, false, nullptr);
    // Joy, the utility node, has no place in the order. The three calls give it on one line with
    // spaces, on one line with tabs, and one node to a line.
    EXPECT_EQ(Text(text), "Wet Cold Rain Go\nWet\tCold\tRain\tGo\nWet\nCold\nRain\nGo\n");

    text.clear();
    ReportEquations_bn(&text, List({"Rain", "Cold"}), true, true);
    ReportEquations_bn(&text, List({"Rain", "Cold"}), false, false);
    // The first call writes the equation in its converted form and also names the node that has
    // none; the second writes it as the net file gave it and passes over Rain.
    EXPECT_EQ(Text(text), "P (Cold | Rain) = _BernoulliDist (_not (Cold), 0.5)\n\nNo equation for node Rain.\n\nP (Cold | Rain) = 0.5\n\n");

    text.clear();
    nodegroup* weather = NewNodeGroup_bn("Weather", net);
    AddNodesToGroup_bn(weather, List({"Rain", "Wet"}));
    nodegroup* choice = NewNodeGroup_bn("Choice", net);
    // This refills the list that was used for Weather. The group must hold its own record of its
    // nodes, as the expected text still shows Rain and Wet.
    AddNodesToGroup_bn(choice, List({"Go"}));
    ReportGroups_bn(net, &text, true, ", ");
    EXPECT_EQ(Text(text), "Weather: Rain, Wet\nChoice: Go\n");

    ReadCase("IDnum\tWet\n7\twet\n9\tdry\n", "7");
    text.clear();
    const bndlist& three = List({"Wet", "Rain", "Go"});
    ReportFindings_bn(&text, three, true, false, false, false, nullptr);
    ReportFindings_bn(&text, three, false, true, false, false, nullptr);
    ReportFindings_bn(&text, three, true, true, true, true, nullptr);
    // This report counts cases from 1, so the first row is [1] here. The layouts are one node to a
    // line with titles, padded columns with names, and tabbed columns holding only the node that
    // has a finding.
    EXPECT_EQ(Text(text),
              "cases.cas [1]  ID# 7.000000\nGo = \nRaining = \nWet = wet\n"
              "cases.cas [1]  ID# 7.000000\nGo  Rain  Wet  \n          wet  \n"
              "cases.cas [1]  ID# 7.000000\nWet\t\nwet\t\n");
}

// The beliefs of a shared net, compiled with its findings, against its beliefs file.
TEST_F(NetReportsTest, SharedNetBeliefsAgreeWithTheirFile) {
    // This net is separate from the fixture's `net`, so TearDown does not free it; the test does
    // so at its end, along with its own list.
    bnet* asia = ReadTextNet(SharedNetPath("asia", ".dne"));
    ASSERT_NE(asia, nullptr);
    CompileNet_bn(asia);
    bndlist one;
    one.add(FindNodeNamed_bn("lung_cancer", asia));
    const int64_t size = ReportBeliefs_bn(nullptr, 0, one, false, true, false, true, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    ReportBeliefs_bn(text.data(), text.size(), one, false, true, false, true, nullptr);
    // The string was sized to include the closing zero, so c_str() is used to compare only up to
    // it; comparing `text` itself would count that extra byte.
    EXPECT_EQ(text.c_str(), std::string("0.055\t0.945\t\n"));
    one.freearray();
    FreeTestNet(asia);
}

}  // namespace
