// The DSC reader: shared nets written as DSC text (a `default` row, then every row) read
// back to the same tables and beliefs, and the damaged files: blocks that end early, rows
// out of range or short, counts no table could hold.

#include <gtest/gtest.h>

#include "Basic/File.h"
#include "Basic/SpecialVals.h"
#include "Bn/io/foreign/DSCNet.h"
#include "support/ForeignReads.h"
#include "support/ForeignWriters.h"

namespace {

class DSCSharedNetsTest : public ForeignReadTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DSCSharedNetsTest, WrittenAsDscReadsBackTheSameNet) {
    const std::string name = GetParam();
    twin = ReadTextNet(SharedNetPath(name, ".dne"));
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(ReadText(DscText(twin), name + ".dsc", DSC_FILETYPE), nullptr);
    ExpectNoErrors();
    EXPECT_STREQ(net->name, name.c_str());
    ExpectSameNet(net, twin);
    ExpectTwinBeliefs(net, twin, name);
}

INSTANTIATE_TEST_SUITE_P(Nets, DSCSharedNetsTest,
                         ::testing::Values("asia", "alarm", "insurance", "hailfinder"),
                         [](const auto& info) { return std::string(info.param); });

const char* const TWO_NODES = "network \"two nets\" {\n"
                              "node A { name : \"The A\"; type : discrete [ 2 ] = { \"yes\", \"no\" }; }\n"
                              "node B { type = discrete [3] = { \"lo\", \"mid\", \"hi\", }; position : (300, 100); }\n";

// Row order is file order: `default` then one row, or rows then `default` over them all.
TEST_F(ForeignReadTest, DscRowsAreSetInFileOrder) {
    ReadText(std::string(TWO_NODES) +
                 "probability (A) { 0.3, 0.7; }\n"
                 "probability (B | A) { default : 0.2, 0.3, 0.5; (1) : 1, 0, 0; }\n}\n",
             "rows.dsc", DSC_FILETYPE);
    ExpectNoErrors();
    EXPECT_STREQ(net->name, "two_nets");
    const bnode* b = Node("B");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->var.numstates, 3);  // the trailing comma adds no state
    EXPECT_STREQ(b->var.states[2], "hi");
    EXPECT_STREQ(Node("A")->title, "The A");
    const float want[] = {0.2f, 0.3f, 0.5f, 1, 0, 0};
    for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(b->rel.probs.table[c], want[c]) << c;

    ReadText(std::string(TWO_NODES) +
                 "probability (B | A) { (1) : 1, 0, 0; default : 0.2, 0.3, 0.5; }\n}\n",
             "rows.dsc", DSC_FILETYPE);
    EXPECT_FLOAT_EQ(Node("B")->rel.probs.table[3], 0.2f);
}

// Damaged blocks: each gives its report, leaves undefined what it didn't give, and the
// reading goes on (a block whose '{' is missing is skipped with the next braces).
TEST_F(ForeignReadTest, DscFaultsEndTheirBlockOnly) {
    struct Case {
        const char* block;
        int32_t number;
    } cases[] = {
        {"probability (Z) { 0.5, 0.5; }", -4016},
        {"probability A) { 0.5, 0.5; }", -4015},
        {"probability (B | Z) { default : 1, 0, 0; }", -4018},
        {"probability (B ; A) { default : 1, 0, 0; }", -4019},
        {"probability (B | A) default : 1, 0, 0; }", -4020},
        {"probability (B | A) { sometimes : 1, 0, 0; }", -4022},
        {"probability (B | A) { [0] : 1, 0, 0; }", -4023},
        {"probability (B | A) { (2) : 1, 0, 0; }", -4021},
        {"probability (B | A) { (-1) : 1, 0, 0; }", -4021},
        {"probability (B | A) { () : 1, 0, 0; }", -1064},
        {"probability (B | A) { (0) : 1, 0; }", -4034},
        {"probability (B | A) { (0) 1, 0, 0; }", -4024},
        {"node C { type : discrete [ 0 ] = { }; }", -1167},
        {"node C { type : discrete [ 100000 ] = { }; }", -1186},
        {"node C { type : discrete [ 2000000000 ] = { }; }", -1186},
        {"node C { type : discrete [ 2 ] = { \"x\" }; }", -4010},
        {"node C { type : discrete 2 ] = { }; }", -4008},
        {"node C { type : bogus; }", -4011},
        {"node C { colour : red; }", -4012},
        {"node C { type discrete; }", -4007},
        {"node C type : discrete; }", -4005},
        {"gadget G { }", -4027},
        {"node C { type : continuous; } probability (C) { 1; }", 0},  // refused by the table setter,
    };
    for (const Case& c : cases) {
        const std::string text = std::string(TWO_NODES) + c.block + "\nnode Next { }\nnode After { }\n}\n";
        ASSERT_NE(ReadText(text, "damaged.dsc", DSC_FILETYPE), nullptr) << c.block;
        if (c.number) {
            EXPECT_TRUE(Has(c.number)) << c.block;
        }
        EXPECT_NE(Node("After"), nullptr) << c.block;
        const bnode* b = Node("B");
        ASSERT_NE(b, nullptr) << c.block;
        if (b->rel.probs.IsAllocated() && b->preds.count == 1) {
            EXPECT_EQ(b->rel.probs.table[3], UNDEF_FLT) << c.block;  // never given: undefined
        }
    }
}

TEST_F(ForeignReadTest, DscNamesOfOneLegalFormAreTheirOwnNodes) {
    for (const SameLegalNameCase& c : SAME_LEGAL_NAMES) {
        const std::string a = std::string("node ") + c.a + " { type : discrete [2] = { lo, hi }; }\n";
        const std::string b = std::string("node ") + c.b + " { type : discrete [2] = { lo, hi }; }\n";
        ReadText("network N {\n" + (c.bfirst ? b + a : a + b) +
                     "node C { type : discrete [2] = { no, yes }; }\n"
                     "probability (" + c.a + ") { 0.2, 0.8; }\n"
                     "probability (C | " + c.b + ") { (0) : 0.9, 0.1; (1) : 0.3, 0.7; }\n"
                     "probability (" + c.b + ") { 0.6, 0.4; }\n}\n",
                 "same.dsc", DSC_FILETYPE);
        ExpectEachNameItsOwnNode(c);
    }
}

// A file that is wrong in its structure says so where it is wrong, and the blocks around
// the fault read as written: a node declared again keeps its first declaration (no second
// node of that name), a second network header passes on to the block after it.
TEST_F(ForeignReadTest, DscMisplacedDeclarationsAreWarnedAtTheirLine) {
    ReadText("network N {\n"
             "node A { type : discrete [2] = { lo, hi }; }\n"
             "node A { type : discrete [3] = { x, y, z }; }\n"
             "probability (A) { 0.2, 0.8; }\n}\n",
             "twice.dsc", DSC_FILETYPE);
    EXPECT_EQ(Count(-4109), 1);
    ExpectNoErrors();
    EXPECT_NE(TextOf(-4109).find("line 3"), std::string::npos) << TextOf(-4109);
    ASSERT_EQ(net->nodes.count, 1);
    EXPECT_EQ(Node("A")->var.numstates, 2);
    EXPECT_EQ(Beliefs("A"), (std::vector<float>{0.2f, 0.8f}));

    ReadText("belief network \"N\"\n"
             "node A { type : discrete [2] = { lo, hi }; }\n"
             "belief network \"M\"\n"
             "node B { type : discrete [2] = { lo, hi }; }\n"
             "probability (A) { 0.2, 0.8; }\n"
             "probability (B) { 0.6, 0.4; }\n",
             "headers.dsc", DSC_FILETYPE);
    ASSERT_EQ(Count(-4110), 1);
    EXPECT_NE(TextOf(-4110).find("line 3"), std::string::npos) << TextOf(-4110);
    ExpectNoErrors();
    EXPECT_STREQ(net->name, "N");
    EXPECT_EQ(Beliefs("B"), (std::vector<float>{0.6f, 0.4f}));
}

// An infinity is no probability: refused as a number past the range is, in either sign,
// at its line, and its entry stays undefined.
TEST_F(ForeignReadTest, DscInfiniteProbabilitiesAreRefused) {
    const struct {
        const char* row;
        int refused;  // the entry
    } cases[] = {{"inf, 0.5", 0}, {"0.5, -inf", 1}, {"1e400, 0.5", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ReadText(std::string("network N {\nnode A { type : discrete [2] = { lo, hi }; }\nprobability (A) { ") + c.row +
                     "; }\n}\n",
                 "inf.dsc", DSC_FILETYPE);
        EXPECT_TRUE(Has(-4002));
        EXPECT_NE(TextOf(-4002).find("line 3"), std::string::npos) << TextOf(-4002);
        const bnode* a = Node("A");
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->rel.probs.IsAllocated());
        EXPECT_EQ(a->rel.probs.table[c.refused], UNDEF_FLT);
    }
}

// A parent's state number that is not a whole number is refused at its line, as a word
// that is no number is, and no row is set from it: rounded, it would name a row the file
// never named, or a state the parent does not have.
TEST_F(ForeignReadTest, DscParentStatesAreWholeNumbers) {
    for (const char* state : {"0.5", "-0.5", "1e-320", "1.9", "inf"}) {
        SCOPED_TRACE(state);
        ReadText(std::string("network N {\n"
                             "node A { type : discrete [2] = { lo, hi }; }\n"
                             "node B { type : discrete [2] = { lo, hi }; }\n"
                             "probability (B | A) { (0) : 0.2, 0.8;\n"
                             "  (") + state + ") : 0.9, 0.1; }\n"
                 "node C { }\n}\n",
                 "whole.dsc", DSC_FILETYPE);
        EXPECT_EQ(Count(-4031), 1);
        EXPECT_NE(TextOf(-4031).find("line 5"), std::string::npos) << TextOf(-4031);
        EXPECT_FALSE(Has(-4021));
        const bnode* b = Node("B");
        ASSERT_TRUE(b && b->rel.probs.IsAllocated());
        EXPECT_NEAR(b->rel.probs.table[0], 0.2, 1e-6);
        EXPECT_EQ(b->rel.probs.table[2], UNDEF_FLT);
        EXPECT_NE(Node("C"), nullptr);
    }
    ReadText("network N {\nnode A { type : discrete [2] = { lo, hi }; }\n"
             "node B { type : discrete [2] = { lo, hi }; }\n"
             "probability (B | A) { (0.0) : 0.2, 0.8; (1) : 0.9, 0.1; }\n}\n",
             "whole.dsc", DSC_FILETYPE);
    ExpectNoErrors();
    EXPECT_NEAR(Node("B")->rel.probs.table[2], 0.9, 1e-6);
}

TEST_F(ForeignReadTest, DscWithoutNetworkGivesAnEmptyNet) {
    ASSERT_NE(ReadText("node A { }", "none.dsc", DSC_FILETYPE), nullptr);
    EXPECT_TRUE(Has(-4025));
    EXPECT_EQ(net->nodes.count, 0);
}

TEST_F(ForeignReadTest, DscTruncatedFileKeepsWhatWasRead) {
    twin = ReadTextNet(SharedNetPath("alarm", ".dne"));
    const std::string whole = DscText(twin);
    for (size_t cut : {whole.size() / 4, whole.size() / 2, whole.size() - 7}) {
        ASSERT_NE(ReadText(whole.substr(0, cut), "cut.dsc", DSC_FILETYPE), nullptr);
        EXPECT_GT(net->nodes.count, 0);
    }
}

}  // namespace
