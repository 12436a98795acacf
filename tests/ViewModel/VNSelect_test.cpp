// The selection marks follow the selection while they show: a screen that counts each
// mark's inversions sees, after any change, exactly the selected nodes and links marked,
// so that taking the marks down (inverting them all once more) leaves nothing behind.

#include <functional>
#include <map>
#include <utility>

#include "Bn/edit/NodeGroupOps.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/ViewScreen.h"
#include "ViewFixture.h"

namespace {

// Each mark's parity: odd while it shows.
class MarkScreen : public ViewScreen_vn {
  public:
    // A missing key starts at 0 in the map, so the first inversion gives 1, an odd count, and the
    // mark shows; the second gives 2 and it is gone.
    void InvertNodeMark(vnode* vnd) override { ++nodes[vnd]; }
    void InvertLinkMark(vnode* vnd, int32_t i) override { ++links[{vnd, i}]; }
    // Inverts the mark of each selected node and link once, through the two methods above, so
    // drawing a selection twice cancels out. A call without invert leaves the counts alone.
    void DrawSelectionMarks(vnet* view, bool invert) override {
        if (!invert) return;
        for (int32_t i = 0; i < view->selectnodes.count; ++i)
            InvertNodeMark(view->selectnodes.items[i]);
        for (int32_t i = 0; i < view->selectlinks.count; ++i)
            InvertLinkMark(view->selectlinks.items[i].vnd, view->selectlinks.items[i].parent);
    }
    // What shows, against the view's selection.
    bool MatchesSelection(const vnet* view) const {
        // Covers what was inverted at some time: an odd count must mean selected, an even one
        // unselected. This catches marks left behind on nodes that were dropped.
        for (const auto& [vnd, count] : nodes)
            if ((count % 2 == 1) != vnd->IsSelected()) return false;
        for (const auto& [link, count] : links)
            if ((count % 2 == 1) != link.first->IsLinkSelected(link.second)) return false;
        // The loops above see only what has an entry. A selected node that was not inverted at all
        // would slip past them, so each one must be present here; its parity has then been checked
        // already.
        for (int32_t i = 0; i < view->selectnodes.count; ++i)
            if (!nodes.count(view->selectnodes.items[i])) return false;
        for (int32_t i = 0; i < view->selectlinks.count; ++i)
            if (!links.count({view->selectlinks.items[i].vnd, view->selectlinks.items[i].parent})) return false;
        return true;
    }
    std::map<const vnode*, int> nodes;
    // A link is keyed by the node it leads to and its index among that node's links, the same pair
    // that the view's link selection holds.
    std::map<std::pair<const vnode*, int32_t>, int> links;
};

class VNSelectTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        view = NewView();
        a = VNodeInView_vn(Node(view, "a", 100, 100), view);
        b = VNodeInView_vn(Node(view, "b", 100, 250), view);
        c = VNodeInView_vn(Node(view, "c", 300, 250), view);
        // The chain a to b to c gives b and c one incoming link each, which the steps address as
        // index 0.
        AddParent_bn(a->RealNode(), b->RealNode());
        AddParent_bn(b->RealNode(), c->RealNode());
        SetViewScreen_vn(&screen);
    }
    void TearDown() override {
        // The screen is a member of this fixture, so the global pointer to it is cleared before
        // the base class tears down and before the screen itself goes.
        SetViewScreen_vn(nullptr);
        ViewFixture::TearDown();
    }

    MarkScreen screen;
    vnet* view = nullptr;
    vnode *a = nullptr, *b = nullptr, *c = nullptr;
};

// The steps build on each other: the screen and selection carry over, so their order matters. For
// example, node a counts 1 after the first step, must stay odd when selected again, and must be
// even once unselected.
TEST_F(VNSelectTest, EveryChangeWhileMarksShowKeepsTheMarksOnTheSelection) {
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a node selected", [&] { a->Select(); }},
        {"selected again", [&] { a->Select(); }},
        {"a second node", [&] { b->Select(); }},
        {"one unselected", [&] { a->Unselect(); }},
        {"unselected again", [&] { a->Unselect(); }},
        {"a link, dropping the nodes", [&] { SelectLink_vn(b, 0); }},
        {"a second link", [&] { SelectLink_vn(c, 0); }},
        {"a link unselected", [&] { UnselectLink_vn(b, 0); }},
        {"a node, dropping the links", [&] { c->Select(); }},
        {"a list added", [&] {
             vnodelist list;
             list.add(a);
             // Node c is still selected from the step before, so its mark must not be inverted off
             // when the list names it again.
             list.add(c);
             SelectVNodes_vn(&list);
             list.freearray();
         }},
        {"inverted", [&] { view->InvertSelection(); }},
        {"all", [&] { view->SelectAll(); }},
        {"cleared", [&] { view->ClearSelection(); }},
        {"a list into an empty selection", [&] {
             vnodelist list;
             list.add(b);
             SelectVNodes_vn(&list);
             list.freearray();
         }},
        {"links set, dropping the node", [&] {
             vlinklist list;
             list.add(c, 0);
             SetLinkSelection_vn(&list);
         }},
        {"a node list set", [&] {
             // The link set by the preceding step is cleared by hand, so this step does not show
             // whether setting a node list drops links by itself.
             ClearLinkSelection_vn(view);
             vnodelist list;
             list.add(a);
             SetNodeSelection_vn(&list);
         }},
    };
    // Nothing is selected yet, so showing the marks adds no counts; the true answer means that
    // they were not showing before.
    ASSERT_TRUE(view->ShowMarks());
    for (const Step& step : steps) {
        step.change();
        EXPECT_TRUE(screen.MatchesSelection(view)) << step.what;
        EXPECT_TRUE(view->selectnodes.empty() || view->selectlinks.empty()) << step.what;
    }
    // Taken down, nothing shows; changes made then draw nothing.
    view->HideMarks();
    b->Select();
    // This link stays selected to the end, so a mark drawn for it while marks are hidden would
    // leave its count odd below.
    SelectLink_vn(c, 0);
    for (const auto& [vnd, count] : screen.nodes) EXPECT_EQ(count % 2, 0) << vnd->NodeName();
    for (const auto& [link, count] : screen.links) EXPECT_EQ(count % 2, 0) << link.first->NodeName();
}

}  // namespace
