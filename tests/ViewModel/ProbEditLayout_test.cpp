// The table editor's layout numbers, computed by hand for text 6 pixels a character, a
// title font 12 pixels high and scroll bars 15 thick: the natural size and its clamp to
// 550 x 396, the gap of 10 or 30, growth by 5 (parent columns) and 3 (value columns) in
// rounds, and the shrinking of a window too narrow.

#include "ViewModel/ProbEditLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "NetModel/Node.h"
#include "ViewModel/ProbEditTable.h"
#include "support/GraphNets.h"
#include "support/StartedEnvFixture.h"
#include "support/StateSnapshot.h"

namespace {

struct EditorDeleter {
    void operator()(ProbEdit* ed) const { FreeProbEdit_vn(ed); }
};
using Editor = std::unique_ptr<ProbEdit, EditorDeleter>;

bool samerect(const rect& a, const rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ProbEditLayoutTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        graph = std::make_unique<GraphNet>(env, "Home");
        measures.titleheight = 12;
        measures.scrollbar = 15;
        measures.valuewidth = [](const char* text) { return static_cast<int32_t>(6 * strlen(text)); };
        measures.parentwidth = measures.valuewidth;
    }
    void TearDown() override {
        graph.reset();
        StartedEnvFixture::TearDown();
    }
    Editor Open(bnode* node) {
        Editor ed(NewProbEdit_vn(node));
        EXPECT_TRUE(LoadNodeTable_vn(node, ed.get()));
        return ed;
    }

    std::unique_ptr<GraphNet> graph;
    ProbEditMeasures_vn measures;
};

// B (states "state0", "state1", 36 pixels) under A: value cells 60 ("123456789" + 6), the
// parent column 44 ("state0" + 8) with the margin 5, so t = 49 and the value grid 135.
TEST_F(ProbEditLayoutTest, SmallNodeInItsNaturalWindow) {
    bnode* a = graph->Node("A");
    bnode* b = graph->Node("B");
    graph->Link(a, b);
    Editor ed = Open(b);
    ProbEditLayout_vn natural = LayoutProbEdit_vn(ed.get(), measures, 0, 0);
    EXPECT_EQ(natural.naturalwidth, 358);  // 49 + 135 + 29 = 213, at least 358
    EXPECT_EQ(natural.naturalheight, 12 + 101 + 15 + 19 * 2 + 40);
    int32_t w = 0, h = 0;
    ProbEditOpeningSize_vn(natural, &w, &h);
    EXPECT_EQ(w, 358);
    EXPECT_EQ(h, 206);

    ProbEditLayout_vn at = LayoutProbEdit_vn(ed.get(), measures, w, h);
    EXPECT_EQ(at.gap, 10);
    EXPECT_EQ(at.parentgridwidth, 49);
    EXPECT_EQ(at.valuegridwidth, 135);
    EXPECT_EQ(at.width, 358);
    EXPECT_EQ(at.height, 206);
    EXPECT_TRUE(samerect(at.parentgrid, {19, 113, 68, 206}));
    EXPECT_TRUE(samerect(at.valuegrid, {78, 113, 213, 206}));
    EXPECT_TRUE(samerect(at.valuetitles, {78, 96, 213, 108}));
    EXPECT_TRUE(samerect(at.apply, {210, 16, 268, 36}));
    EXPECT_TRUE(samerect(at.close, {284, 51, 342, 71}));

    // Too narrow: the parent grid keeps its widest column, the value grid one cell.
    ProbEditLayout_vn narrow = LayoutProbEdit_vn(ed.get(), measures, 150, 100);
    EXPECT_EQ(narrow.parentgridwidth, 49);
    EXPECT_EQ(narrow.valuegridwidth, 75);
    EXPECT_EQ(narrow.width, 358);
    EXPECT_EQ(narrow.height, 113 + 74);  // grids at least S + 59 tall
}

// Long labels: the parent column wants 122 (its widest state label 114 + 8) and the
// value cells 90; with 296 pixels spare the gap is 30 and ten rounds of growth reach both.
TEST_F(ProbEditLayoutTest, SpareWidthWidensTheGapAndGrowsColumnsInRounds) {
    bnode* p = graph->Node("P", NATURE_NODE, 2);
    p->var.states = statesnapshot::NamesOf({"parentstatelongname", "p2"});  // 114 + 8 = 122
    bnode* node = graph->Node("Long", NATURE_NODE, 3);
    node->var.states = statesnapshot::NamesOf({"alphabetagamma", "b", "c"});  // 84 + 6 = 90
    graph->Link(p, node);
    Editor ed = Open(node);
    ProbEditLayout_vn at = LayoutProbEdit_vn(ed.get(), measures, 600, 300);
    EXPECT_EQ(at.naturalwidth, 358);  // 80 + 195 + 29 = 304
    EXPECT_EQ(at.gap, 30);
    EXPECT_EQ(at.wantedparentwidths[0], 122);
    EXPECT_EQ(at.parentwidths[0], 122);
    EXPECT_EQ(at.valuecellwidth, 90);
    EXPECT_EQ(at.parentgridwidth, 127);
    EXPECT_EQ(at.valuegridwidth, 285);
    EXPECT_TRUE(samerect(at.valuegrid, {176, 113, 461, 300}));
    EXPECT_TRUE(samerect(at.okay, {387, 16, 445, 36}));
    EXPECT_EQ(at.width, 600);
}

TEST_F(ProbEditLayoutTest, WithoutParentsTheValueGridHasTheMargin) {
    bnode* alone = graph->Node("Alone", NATURE_NODE, 2);
    Editor ed = Open(alone);
    ProbEditLayout_vn at = LayoutProbEdit_vn(ed.get(), measures, 358, 206);
    EXPECT_EQ(at.parentmargin, 0);
    EXPECT_EQ(at.valuemargin, 5);
    EXPECT_EQ(at.parentgridwidth, 0);
    EXPECT_EQ(at.valuegridwidth, 60 * 2 + 15 + 5);
}

TEST_F(ProbEditLayoutTest, LargeTablesOpenAtMost550By396) {
    bnode* node = graph->Node("Nine", NATURE_NODE, 9);
    for (const char* name : {"P", "Q", "R"})
        graph->Link(graph->Node(name, NATURE_NODE, 4), node);
    Editor ed = Open(node);
    ProbEditLayout_vn natural = LayoutProbEdit_vn(ed.get(), measures, 0, 0);
    EXPECT_EQ(natural.naturalwidth, 137 + 555 + 29);
    EXPECT_EQ(natural.naturalheight, 12 + 101 + 15 + 19 * 64 + 40);
    int32_t w = 0, h = 0;
    ProbEditOpeningSize_vn(natural, &w, &h);
    EXPECT_EQ(w, 550);
    EXPECT_EQ(h, 396);
}

}  // namespace
