// Node labels by each labelling, cleaned and numbered, and sorting by them.

#include <gtest/gtest.h>

#include <string>

#include "Bn/core/NodeLabels.h"
#include "NetModel/NodeList.h"
#include "support/EnvFixture.h"
#include "support/HandNodes.h"

namespace {

class NodeLabelsTest : public EnvFixture {
  protected:
    // With the default graph kind of 0 the expected labels carry no elimination number.
    std::string Label(const bnode* node, int32_t labeling, int32_t graphkind = 0, bool clean = false) {
        char buf[NODE_LABEL_BUF_LEN_vn];
        return NodeLabelText_vn(node, labeling, graphkind, clean, buf);
    }
    HandNodes nodes_;
};

TEST_F(NodeLabelsTest, EachLabellingOfTitledAndUntitledNodes) {
    bnode* titled = nodes_.Make("Rain", {});
    titled->title = const_cast<char*>("Is it raining");
    const bnode* bare = nodes_.Make("Wet", {});
    struct Case {
        int32_t labeling;
        const char* titledlabel;
        const char* barelabel;
    } cases[] = {
        {NAME_LABELING, "Rain", "Wet"},
        {TITLE_LABELING, "Is it raining", "Wet"},
        {NAMETITLE_LABELING, "Rain: Is it raining", "Wet"},
        {TITLENAME_LABELING, "Is it raining (Rain)", "Wet"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Label(titled, c.labeling), c.titledlabel) << c.labeling;
        EXPECT_EQ(Label(bare, c.labeling), c.barelabel) << c.labeling;
    }
    // The title is a literal that the node doesn't own, so it is taken off before the fixture's
    // nodes are torn down.
    titled->title = nullptr;
}

TEST_F(NodeLabelsTest, LongTitlesAreCutAndRunsOfControlsCleaned) {
    const std::string longtitle(400, 'x');
    bnode* node = nodes_.Make("N", {});
    node->title = const_cast<char*>(longtitle.c_str());
    // The title is cut to 256 characters before the name is added, so the name in brackets
    // survives whole.
    EXPECT_EQ(Label(node, TITLENAME_LABELING), std::string(256, 'x') + " (N)");
    // The run of three control characters becomes a single blank, and the delete character 0x7f
    // counts as a control too.
    const std::string messy = "two\r\n\tlines\x7f!";
    node->title = const_cast<char*>(messy.c_str());
    EXPECT_EQ(Label(node, TITLE_LABELING, 0, true), "two lines !");
    EXPECT_EQ(Label(node, TITLE_LABELING, 0, false), messy);
    node->title = const_cast<char*>(longtitle.c_str());
    EXPECT_EQ(Label(node, TITLE_LABELING, TRIANGULATED_GRAPH_vn).size(), 290u + 2);  // "/0"
    // A negative elimination position adds no suffix; 0 does, as the "/0" above shows.
    node->elimposn = -1;
    EXPECT_EQ(Label(node, NAME_LABELING, TRIANGULATED_GRAPH_vn), "N");
    node->elimposn = 12;
    EXPECT_EQ(Label(node, NAME_LABELING, TRIANGULATED_GRAPH_vn), "N/12");
    node->title = nullptr;
}

TEST_F(NodeLabelsTest, SortsByLabelBytes) {
    bnode* b = nodes_.Make("b", {});
    bnode* a = nodes_.Make("a", {});
    bnode* z = nodes_.Make("Z", {});
    bnode* u = nodes_.Make("u", {});
    // The labels sort as "A", "Z", "a" and then the accented title. Its first byte is 0xC3, which
    // a signed comparison would take as negative and put first.
    u->title = const_cast<char*>("\xc3\xa9t\xc3\xa9");  // above ASCII as unsigned bytes
    b->title = const_cast<char*>("A");
    bndlist list;
    for (bnode* n : {u, b, a, z}) list.add(n);
    SortNodesByLabel_vn(&list, nullptr);
    const bnode* want[] = {b, z, a, u};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.items[i], want[i]) << i;
    list.freearray();
    u->title = b->title = nullptr;
}

}  // namespace
