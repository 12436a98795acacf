// Node labels through a view: the view's labelling and graph kind decide the label, and
// sorting by label follows them.

#include "Basic/Strings.h"
#include "Bn/core/NodeLabels.h"
#include "Bn/edit/NodeEdits.h"
#include "NetModel/NodeList.h"
#include "ViewFixture.h"

namespace {

// Builds labels for two nodes while the view's labelling and graph kind are changed directly, then
// sorts a list by those labels. Label and sort order are worked out from the view's current
// settings on each call, so a changed field takes effect at once.
class ViewLabelsTest : public ViewFixture {};

TEST_F(ViewLabelsTest, TheViewsLabellingAndGraphKindMakeTheLabel) {
    vnet* view = NewView();
    bnode* rain = Node(view, "Rain", 50, 50);
    bnode* wet = Node(view, "Wet", 150, 50);
    ChangeNodeTitle_bn(rain, newstr_ut("Zero rain"));
    ChangeNodeTitle_bn(wet, newstr_ut("Any wet"));
    char buf[NODE_LABEL_BUF_LEN_vn];
    const struct {
        int32_t labeling;
        int32_t graphkind;
        const char* label;
    } cases[] = {
        {NAME_LABELING, 0, "Rain"},
        {TITLE_LABELING, 0, "Zero rain"},
        {NAMETITLE_LABELING, 0, "Rain: Zero rain"},
        {TITLENAME_LABELING, 0, "Zero rain (Rain)"},
        {NAME_LABELING, TRIANGULATED_GRAPH_vn, "Rain/3"},
    };
    // Set for all the cases, yet it shows as \"/3\" only in the triangulated graph.
    rain->elimposn = 3;
    for (const auto& c : cases) {
        view->nodelabeling = c.labeling;
        view->graphkind = c.graphkind;
        EXPECT_STREQ(VNodeLabel_vn(rain, view, false, buf), c.label) << c.labeling << " " << c.graphkind;
    }

    bndlist list;
    list.add(rain);
    list.add(wet);
    // The last case left the triangulated kind set, which would add positions to the labels being
    // sorted.
    view->graphkind = 0;
    view->nodelabeling = TITLE_LABELING;
    // Titles put wet first and names put rain first, so each sort has to reverse the list it is
    // given.
    SortNodesByLabel_vn(&list, view);
    EXPECT_EQ(list.items[0], wet);  // "Any wet" before "Zero rain"
    view->nodelabeling = NAME_LABELING;
    SortNodesByLabel_vn(&list, view);
    EXPECT_EQ(list.items[0], rain);
    list.freearray();
}

}  // namespace
