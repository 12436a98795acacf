// The Ergo reader and the XML refusal: asia written as an Ergo file without extension is
// recognised by its content and gives the beliefs of asia; damaged files end the reading
// with their report and keep what was read.

#include <gtest/gtest.h>

#include "Basic/File.h"
#include "support/ForeignReads.h"
#include "support/ForeignWriters.h"

namespace {

TEST_F(ForeignReadTest, ErgoFileIsRecognisedByContentAndRead) {
    twin = ReadTextNet(SharedNetPath("asia", ".dne"));
    ASSERT_NE(twin, nullptr);
    const std::string path = dir.file("asia");
    WriteWholeFile(path, ErgoText(twin));
    env->rootgroup->clearmembers();
    int32_t type = UNKNOWN_FILETYPE;
    ASSERT_EQ(filetype_ut(path.c_str(), &type, nullptr), 0);
    EXPECT_EQ(type, ERGO_FILETYPE);
    EXPECT_TRUE(Has(-2319));
    ASSERT_NE(ReadPath(path, type), nullptr);
    ExpectNoErrors();
    EXPECT_EQ(std::string(net->filename), path + ".dne");
    ExpectSameNet(net, twin);
    ExpectTwinBeliefs(net, twin, "asia");
}

TEST_F(ForeignReadTest, ErgoFaultsEndTheReading) {
    struct Case {
        const char* text;
        int32_t number;
        int32_t nodes;  // made before the fault
    } cases[] = {
        {"2\r\n2\t2\n0\n1 0\n", -2316, 2},
        {"2\r\n2\t2\n0\n1 3\n", -2316, 2},
        {"2\r\n2\t2\n0\n1 1\n2 0.5 0.5\n3 0.1 0.9 0.2\n", -2317, 2},
        {"2\r\n2\t0\n", -1167, 1},
        {"2\r\n2\t99999999999\n", -1186, 1},
        {"2\r\n2\tmany\n", -1167, 1},
        {"2\r\n2\t2\n0\n", -4108, 2},
        // 10,000 states under three parents of 10,000: the count no 32-bit product holds.
        {"4\r\n10000\t10000\t10000\t10000\n0\n0\n0\n3 1 2 3\n2 0.5", -2317, 4},
    };
    for (const Case& c : cases) {
        ASSERT_NE(ReadText(c.text, "damaged", ERGO_FILETYPE), nullptr) << c.text;
        EXPECT_TRUE(Has(c.number)) << c.text;
        EXPECT_EQ(net->nodes.count, c.nodes) << c.text;
    }
}

// A name the model refuses becomes its legal form, titled with the word read.
TEST_F(ForeignReadTest, ErgoNamesTakeTheirLegalForm) {
    ReadText("2\r\n2\t2\n0\n1 1\n2 0.4 0.6\n4 0.1 0.9 0.8 0.2\nwhy? rain\nyes no+ wet dry\n10 20 30 40\n",
             "names", ERGO_FILETYPE);
    ExpectNoErrors();
    const bnode* node = Node("why_");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->title, "why?");
    const bnode* rain = Node("rain");
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->preds.count, 1);
    EXPECT_NEAR(rain->rel.probs.table[2], 0.8, 1e-6);
    EXPECT_STREQ(node->var.states[1], "no_");
    ASSERT_NE(node->var.statetitles, nullptr);
    EXPECT_STREQ(node->var.statetitles[1], "no+");
}

// An empty state name (a quoted "") has no legal form to cut from it: it gets a letter, and
// the reading goes on.
TEST_F(ForeignReadTest, ErgoEmptyStateNamesGetALetter) {
    ReadText("2\r\n2\t2\n0\n1 1\n2 0.4 0.6\n4 0.1 0.9 0.8 0.2\na b\n\"\" yes \"\" \"\"\n10 20 30 40\n",
             "empty", ERGO_FILETYPE);
    const bnode* a = Node("a");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->var.states[0], "N");
    EXPECT_STREQ(a->var.states[1], "yes");
    EXPECT_NE(Node("b"), nullptr);
}

TEST_F(ForeignReadTest, XmlIsRefused) {
    ASSERT_NE(ReadText("<?xml version=\"1.0\"?><net/>", "net.xml", XML_FILETYPE), nullptr);
    EXPECT_TRUE(Has(-4033));
    EXPECT_EQ(TextOf(-4033), "can not yet parse XML files");
    EXPECT_EQ(net->nodes.count, 0);
    EXPECT_STREQ(net->name, "net");
}

}  // namespace
