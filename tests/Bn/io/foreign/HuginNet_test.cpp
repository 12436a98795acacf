// The Hugin reader: the shared nets against their twin text net files and exact beliefs,
// both sources (memory and file), and the damaged or unusual files a reader meets: old
// format, faults that stop one block but not the reading, counts as experience, state
// names that are not legal, utility and decision blocks, limited notices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/File.h"
#include "Bn/io/foreign/HuginNet.h"
#include "NetModel/Relation.h"
#include "support/ForeignReads.h"

namespace {

class HuginSharedNetsTest : public ForeignReadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HuginSharedNetsTest, ReadsTheTwinNetAndItsBeliefs) {
    const std::string name = GetParam();
    twin = ReadTextNet(SharedNetPath(name, ".dne"));
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(ReadPath(SharedNetPath(name, ".net"), HUGIN_FILETYPE), nullptr);
    ExpectNoErrors();
    EXPECT_STREQ(net->name, name.c_str());
    EXPECT_EQ(std::string(net->filename), SharedNetPath(name, ".dne"));
    EXPECT_FALSE(net->IsModified());
    EXPECT_TRUE(net->filenameunconfirmed);  // another net may own that file
    ExpectSameNet(net, twin);
    ExpectTwinBeliefs(net, twin, name);
}

INSTANTIATE_TEST_SUITE_P(Nets, HuginSharedNetsTest,
                         ::testing::Values("asia", "alarm", "insurance", "hailfinder", "pigs"),
                         [](const auto& info) { return std::string(info.param); });

// pigs writes its states "0", "1", "2": the names become legal, the titles keep the text.
TEST_F(ForeignReadTest, IllegalStateNamesKeepTheTextAsTitles) {
    ASSERT_NE(ReadPath(SharedNetPath("pigs", ".net"), HUGIN_FILETYPE), nullptr);
    const bnode* node = net->nodes.items[0];
    ASSERT_GE(node->var.numstates, 1);
    EXPECT_STREQ(node->var.states[0], "N0");
    ASSERT_NE(node->var.statetitles, nullptr);
    EXPECT_STREQ(node->var.statetitles[0], "0");
}

// The memory source and the file source give the same net.
TEST_F(ForeignReadTest, FileSourceGivesTheSameNetAsMemory) {
    twin = ReadTextNet(SharedNetPath("alarm", ".dne"));
    const int64_t limit = ForeignMemSourceLimit_bn;
    ForeignMemSourceLimit_bn = 0;
    ReadPath(SharedNetPath("alarm", ".net"), HUGIN_FILETYPE);
    ForeignMemSourceLimit_bn = limit;
    ASSERT_NE(net, nullptr);
    ExpectNoErrors();
    ExpectSameNet(net, twin);
}

TEST_F(ForeignReadTest, UnopenableFileGivesNoNet) {
    EXPECT_EQ(ReadPath(dir.file("missing.net"), HUGIN_FILETYPE), nullptr);
}

TEST_F(ForeignReadTest, OldFormatGivesAnEmptyNet) {
    ASSERT_NE(ReadText("class Asia { node a { states = (\"x\"); } }", "old.net", HUGIN_FILETYPE), nullptr);
    EXPECT_TRUE(Has(-4004));
    EXPECT_EQ(net->nodes.count, 0);
}

// Row totals become experience (rounded within 0.0004); totals of 1 leave none.
TEST_F(ForeignReadTest, CountsBecomeExperience) {
    ReadText("net { }\n"
             "node a { states = (\"x\" \"y\"); }\n"
             "node b { states = (\"x\" \"y\"); }\n"
             "potential (a) { data = (0.25 0.75); }\n"
             "potential (b | a) { data = ((2.5 7.5) (9.9999 0.0002)); }\n",
             "counts.net", HUGIN_FILETYPE);
    ExpectNoErrors();
    const bnode* a = Node("a");
    const bnode* b = Node("b");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(realblock_ut(a->rel.experience));
    ASSERT_TRUE(realblock_ut(b->rel.experience));
    EXPECT_EQ(b->rel.experience[0], 10.0f);
    EXPECT_EQ(b->rel.experience[1], 10.0f);
    EXPECT_NEAR(b->rel.probs.table[0], 0.25, 1e-6);
    EXPECT_NEAR(b->rel.probs.table[2], 9.9999 / 10.0001, 1e-6);
}

// A learned net: B's rows for C = c1 were never seen in the data, so they are zero counts.
// The same net as a text net file and as a DSC file, written with probabilities; by hand,
// every case with C = c1 has probability 0, so C is certainly c0, A keeps its prior
// (0.75, 0.25) and B is 0.75 x (0.75, 0.25) + 0.25 x (0.5, 0.5).
const char* const LEARNED_HUGIN =
    "net { }\n"
    "node A { states = (\"a0\" \"a1\"); }\n"
    "node C { states = (\"c0\" \"c1\"); }\n"
    "node B { states = (\"b0\" \"b1\"); }\n"
    "potential (A) { data = (6 2); }\n"
    "potential (C) { data = (1 1); }\n"
    "potential (B | A C) { data = (((3 1) (0 0)) ((2 2) (0 0))); }\n";
const char* const LEARNED_DNE =
    "// ~->[DNET-1]->~\n"
    "bnet learned {\n"
    "node A { kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.75, 0.25); };\n"
    "node C { kind = NATURE; discrete = TRUE; states = (c0, c1); parents = (); probs = (0.5, 0.5); };\n"
    "node B { kind = NATURE; discrete = TRUE; states = (b0, b1); parents = (A, C);\n"
    "  probs = (((0.75, 0.25), (0, 0)), ((0.5, 0.5), (0, 0))); };\n"
    "};\n";
const char* const LEARNED_DSC =
    "network learned {\n"
    "node A { type : discrete [2] = { a0, a1 }; }\n"
    "node C { type : discrete [2] = { c0, c1 }; }\n"
    "node B { type : discrete [2] = { b0, b1 }; }\n"
    "probability (A) { 0.75, 0.25; }\n"
    "probability (C) { 0.5, 0.5; }\n"
    "probability (B | A, C) { (0, 0) : 0.75, 0.25; (0, 1) : 0, 0; (1, 0) : 0.5, 0.5; (1, 1) : 0, 0; }\n"
    "}\n";

// Rows of zero counts are no experience, not a fault: the net compiles, one notice counts
// the node's empty rows, and the three forms of the net give the beliefs found by hand.
TEST_F(ForeignReadTest, RowsOfZeroCountsReadAsTheOtherFormsReadThem) {
    const std::vector<std::vector<float>> expected = {
        {0.75f, 0.25f}, {1.0f, 0.0f}, {0.75f * 0.75f + 0.25f * 0.5f, 0.75f * 0.25f + 0.25f * 0.5f}};
    const auto expectbeliefs = [&](const char* form) {
        SCOPED_TRACE(form);
        const char* names[] = {"A", "C", "B"};
        for (size_t i = 0; i < 3; ++i) {
            const std::vector<float> got = Beliefs(names[i]);
            ASSERT_EQ(got.size(), 2u) << names[i];
            EXPECT_NEAR(got[0], expected[i][0], 1e-6) << names[i];
            EXPECT_NEAR(got[1], expected[i][1], 1e-6) << names[i];
        }
    };

    ReadText(LEARNED_HUGIN, "learned.net", HUGIN_FILETYPE);
    ExpectNoErrors();
    EXPECT_EQ(Count(-2592), 1);
    EXPECT_EQ(TextOf(-2592).rfind("2 of the 4 rows of counts of node 'B' are all zeros", 0), 0u) << TextOf(-2592);
    // The notice says what such a row declares, and the update names the condition the net
    // makes possible.
    EXPECT_NE(TextOf(-2592).find("declare their parent conditions impossible"), std::string::npos) << TextOf(-2592);
    const bnode* b = Node("B");
    ASSERT_TRUE(b && realblock_ut(b->rel.experience));
    EXPECT_EQ(std::vector<float>(b->rel.experience, b->rel.experience + 4), (std::vector<float>{4, 0, 4, 0}));
    expectbeliefs("Hugin");
    EXPECT_EQ(Count(-2489), 1);
    EXPECT_NE(TextOf(-2489).find("node B"), std::string::npos) << TextOf(-2489);
    EXPECT_NE(TextOf(-2489).find("Condition is [A=a0,C=c1]"), std::string::npos) << TextOf(-2489);

    ReadText(LEARNED_DSC, "learned.dsc", DSC_FILETYPE);
    ExpectNoErrors();
    expectbeliefs("DSC");

    const std::string dne = dir.file("learned.dne");
    WriteWholeFile(dne, LEARNED_DNE);
    FreeTestNet(net);
    net = ReadTextNet(dne);
    ASSERT_NE(net, nullptr);
    expectbeliefs("text net file");
}

// A node declared twice keeps its first declaration, with a warning at the second, and
// the next node is the file's own; a second potential for a node is warned of too.
TEST_F(ForeignReadTest, ANodeDeclaredTwiceKeepsTheFirst) {
    ReadText("net { }\n"
             "node A { label = \"first\"; states = (\"x\" \"y\"); }\n"
             "node A { label = \"second\"; states = (\"p\" \"q\" \"r\"); }\n"
             "node B { label = \"bee\"; states = (\"u\" \"v\"); }\n"
             "potential (A) { data = (0.5 0.5); }\n"
             "potential (B | A) { data = ((1 1) (1 1)); }\n"
             "potential (B | A) { data = ((0.2 0.8) (0.6 0.4)); }\n",
             "twice.net", HUGIN_FILETYPE);
    ExpectNoErrors();
    ASSERT_EQ(net->nodes.count, 2);
    const bnode* a = Node("A");
    const bnode* b = Node("B");
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a->title, "first");
    EXPECT_EQ(a->var.numstates, 2);
    EXPECT_STREQ(b->title, "bee");
    EXPECT_EQ(Count(-4109), 1);
    EXPECT_NE(TextOf(-4109).find("line 3"), std::string::npos) << TextOf(-4109);
    EXPECT_EQ(Count(-2593), 1);
    EXPECT_NE(TextOf(-2593).find("line 7"), std::string::npos) << TextOf(-2593);
    const std::vector<float> beliefs = Beliefs("B");
    ASSERT_EQ(beliefs.size(), 2u);
    EXPECT_NEAR(beliefs[0], 0.5 * 0.2 + 0.5 * 0.6, 1e-6);
}

// Names with one legal form: each node is named uniquely, the potential head finds the
// first by that form; the text read is the title.
TEST_F(ForeignReadTest, NodeNamesTakeTheirLegalForm) {
    ReadText("net { }\n"
             "node \"my node\" { states = (\"a b\" \"c\" \"\"); }\n"
             "potential (my_node) { data = (1 1 2); }\n",
             "names.net", HUGIN_FILETYPE);
    const bnode* node = Node("my_node");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->title, "my node");
    ASSERT_EQ(node->var.numstates, 3);
    EXPECT_STREQ(node->var.states[0], "a_b");
    EXPECT_NEAR(node->rel.probs.table[2], 0.5, 1e-6);
}

// Names of one legal form in either order: each potential lands on the node made from the
// text that heads it, not on the node its legal form names.
TEST_F(ForeignReadTest, NamesOfOneLegalFormAreTheirOwnNodes) {
    for (const SameLegalNameCase& c : SAME_LEGAL_NAMES) {
        const std::string a = std::string("node ") + c.a + " { states = (\"lo\" \"hi\"); }\n";
        const std::string b = std::string("node ") + c.b + " { states = (\"lo\" \"hi\"); }\n";
        ReadText("net { }\n" + (c.bfirst ? b + a : a + b) +
                     "node C { states = (\"no\" \"yes\"); }\n"
                     "potential (" + c.a + ") { data = (0.2 0.8); }\n"
                     "potential (C | " + c.b + ") { data = ((0.9 0.1) (0.3 0.7)); }\n"
                     "potential (" + c.b + ") { data = (0.6 0.4); }\n",
                 "same.net", HUGIN_FILETYPE);
        ExpectEachNameItsOwnNode(c);
    }
}

// A damaged block ends that block only (a missing '{' may take the next block with it);
// the reading goes on.
TEST_F(ForeignReadTest, FaultsEndTheirBlockOnly) {
    struct Case {
        const char* body;
        int32_t number;
    } cases[] = {
        {"potential a | b) { data = (1 1); }", -1168},
        {"potential (zz) { data = (1 1); }", -1169},
        {"potential (a ; b) { data = (1 1); }", -1170},
        {"potential (a | b ; ) { data = (1 1); }", -1171},
        {"potential (a | zz) { data = (1 1); }", -1172},
        {"node c states = (\"x\"); }", -1173},
        {"node c { states (\"x\"); }", -1178},
        {"node c { frobnicate = 3; }", -1174},
        {"gizmo g { }", -1175},
        {"net { HRUNTIME_Grid_X = \"0\"; }", -1167},
        {"net { HRUNTIME_Font_Size = \"1e300\"; }", -1167},
        {"net { HRUNTIME_Font_Italic = \"yes\"; }", -1166},
        {"net { HRUNTIME_Font_Weight = \"heavy\"; }", -1167},
        {"node c { states = (); }", -1167},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("net { }\nnode a { states = (\"x\" \"y\"); }\n"
                                             "node b { states = (\"x\" \"y\"); }\n") +
                                 c.body + "\nnode next { }\nnode last { }\n";
        ASSERT_NE(ReadText(text, "damaged.net", HUGIN_FILETYPE), nullptr) << c.body;
        EXPECT_TRUE(Has(c.number)) << c.body;
        EXPECT_NE(Node("last"), nullptr) << c.body;
    }
}

TEST_F(ForeignReadTest, AutoUpdateOnlyFromAFileWithoutFaults) {
    ReadText("net { HRUNTIME_Propagate_Auto = \"0\"; }", "auto.net", HUGIN_FILETYPE);
    EXPECT_FALSE(net->autoupdate);
    ReadText("net { node_size = (50 50) HRUNTIME_Propagate_Auto = \"0\"; }", "auto.net", HUGIN_FILETYPE);
    EXPECT_TRUE(Has(-1179));
    EXPECT_TRUE(net->autoupdate);
}

TEST_F(ForeignReadTest, UnknownFieldNoticesAreLimited) {
    std::string text = "net { }\n";
    for (int i = 0; i < 5; ++i) text += "node n" + std::to_string(i) + " { subtype = x; }\n";
    ReadText(text, "limited.net", HUGIN_FILETYPE);
    EXPECT_EQ(Count(-1174), 3);
    EXPECT_EQ(TextOf(-1174).rfind("unknown or ignored field", 0), 0u);
    EXPECT_EQ(net->nodes.count, 5);
}

TEST_F(ForeignReadTest, DecisionAndUtilityBlocks) {
    ReadText("net { }\n"
             "decision d { states = (\"go\" \"stay\"); }\n"
             "utility u { }\n"
             "potential (u | d) { data = (10 -5); }\n",
             "decide.net", HUGIN_FILETYPE);
    ExpectNoErrors();
    const bnode* d = Node("d");
    const bnode* u = Node("u");
    ASSERT_TRUE(d && u);
    EXPECT_EQ(d->kind, DECISION_NODE);
    EXPECT_EQ(u->kind, UTILITY_NODE);
    ASSERT_NE(u->rel.realfunctable, nullptr);
    EXPECT_EQ(u->rel.realfunctable[0], 10.0f);
    EXPECT_EQ(u->rel.realfunctable[1], -5.0f);
}

// Repeated state names become distinct legal names, the texts their titles; a utility
// node refuses states, and takes no titles either. A file that breaks off right after
// the list leaves nothing behind (the sanitizer sees leaks).
TEST_F(ForeignReadTest, RepeatedStateNamesAreMadeDistinctAndRefusedStatesGetNoTitles) {
    for (const char* tail : {"; }\n", "; potential (c"}) {
        SCOPED_TRACE(tail);
        const std::string states = std::string(" { states = (\"1\" \"1\")") + tail;
        ReadText("net { }\nnode c" + states, "repeat.net", HUGIN_FILETYPE);
        ASSERT_NE(net, nullptr);
        const bnode* c = Node("c");
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->var.numstates, 2);
        EXPECT_STRNE(c->var.states[0], c->var.states[1]);
        ASSERT_NE(c->var.statetitles, nullptr);
        EXPECT_STREQ(c->var.statetitles[0], "1");
        EXPECT_STREQ(c->var.statetitles[1], "1");

        ReadText("net { }\nutility u" + states, "utility.net", HUGIN_FILETYPE);
        ASSERT_NE(net, nullptr);
        const bnode* u = Node("u");
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->var.numstates, 0);
        EXPECT_EQ(u->var.statetitles, nullptr);
    }
}

// A parent named again is linked once, with a warning each time, so the table stays its
// size; a parent that would make the table larger than any table can be is refused at once
// with the memory report, keeping the links made before it.
TEST_F(ForeignReadTest, RepeatedParentsAreLinkedOnceAndHugeTablesRefusedAtOnce) {
    std::string text = "net { }\nnode A { states = (\"x\" \"y\"); }\nnode B { states = (\"x\" \"y\"); }\n";
    for (int i = 0; i < 24; ++i) text += "potential (B | A) { data = ((1 1) (1 1)); }\n";
    text += "potential (B | A A) { }\n";
    ASSERT_NE(ReadText(text, "repeats.net", HUGIN_FILETYPE), nullptr);
    const bnode* b = Node("B");
    ASSERT_EQ(b->preds.count, 1);
    EXPECT_EQ(b->preds.items[0], Node("A"));
    EXPECT_EQ(Count(-1182), 25);
    EXPECT_EQ(TextOf(-1182).rfind("node 'A' is already a parent of node 'B', so it is linked once, while reading", 0), 0u);

    std::string states = "(";
    for (int i = 0; i < 1000; ++i) states += " \"s" + std::to_string(i) + "\"";
    states += ")";
    text = "net { }\nnode c { states = (\"x\" \"y\"); }\n";
    for (const char* wide : {"p", "q", "r"}) text += std::string("node ") + wide + " { states = " + states + "; }\n";
    text += "potential (c | p q r) { }\nnode last { }\n";
    ASSERT_NE(ReadText(text, "huge.net", HUGIN_FILETYPE), nullptr);
    EXPECT_TRUE(Has(-1183));
    EXPECT_EQ(Node("c")->preds.count, 2);
    EXPECT_NE(Node("last"), nullptr);
}

// A truncated file keeps what was read before the damage.
TEST_F(ForeignReadTest, TruncatedFileKeepsWhatWasRead) {
    const std::string whole = ReadWholeFile(SharedNetPath("asia", ".net"));
    for (size_t cut : {whole.size() / 3, whole.size() / 2, whole.size() - 5}) {
        ASSERT_NE(ReadText(whole.substr(0, cut), "cut.net", HUGIN_FILETYPE), nullptr);
        EXPECT_GT(net->nodes.count, 0);
    }
}

}  // namespace
