// Compiling from a view: label boxes turn to belief bars unless some view of the net shows
// beliefs already, and an automatically updating net has current beliefs afterwards.

#include "NetModel/Net.h"
#include "ViewModel/BeliefDrawers.h"
#include "ViewModel/CompileView.h"
#include "DrawerNets.h"

namespace {

// Checks what compiling from a view does to the view's default display form, its nodes' parts and
// the net's beliefs. Each test reads the same two-node net, shows it as label boxes and calls
// CompileNetView_vn, expecting null back. The tests differ in what is set before that call:
// nothing more, one node already on a meter, or automatic updating off.
class CompileViewTest : public DrawerNetFixture {};

const char* const TWO = R"(
node A {kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.3, 0.7);};
node B {kind = NATURE; discrete = TRUE; states = (b0, b1); parents = (A); probs = ((0.9, 0.1), (0.2, 0.8));};
)";

TEST_F(CompileViewTest, LabelBoxesBecomeBeliefBarsWithCurrentBeliefs) {
    vnet* view = ReadNodes(TWO);
    ShowAs(view, LABELBOX_NODEDISP);
    vnode* b = VNode(view, "B");
    EXPECT_EQ(CompileNetView_vn(view, false), nullptr);
    EXPECT_EQ(view->defdispform, BELIEFBARS_NODEDISP);
    ASSERT_EQ(b->parts.count, 1);
    EXPECT_EQ(b->parts.items[0]->Kind(), BELIEFBARS_PART);
    int32_t width = 0, height = 0;
    b->parts.items[0]->GetSize(&width, &height);
    // The node must have taken the size of its new part, not kept that of the label box.
    EXPECT_EQ(b->size.x, width);
    EXPECT_EQ(b->size.y, height);
    EXPECT_TRUE(b->real->beliefvalid);
    // Sums over the states of A: 0.27 + 0.14 = 0.41 for b0.
    EXPECT_NEAR(b->real->belief[0], 0.3 * 0.9 + 0.7 * 0.2, 1e-6);
    EXPECT_EQ(display.messages.find("Compiling..."), std::string::npos);
}

TEST_F(CompileViewTest, AViewShowingBeliefsKeepsEveryViewsDefaultAndOptimizingSaysSo) {
    vnet* view = ReadNodes(TWO);
    ShowAs(view, LABELBOX_NODEDISP);
    ShowMessages(true);
    // Changes this one node only, so the view's default is still the label box when the compile
    // looks for shown beliefs.
    VNode(view, "A")->SetDispForm(BELIEFMETER_NODEDISP);
    EXPECT_TRUE(NetShowsBeliefs_vn(view));
    EXPECT_EQ(CompileNetView_vn(view, true), nullptr);
    EXPECT_EQ(view->defdispform, LABELBOX_NODEDISP);
    EXPECT_NE(display.messages.find("\nCompiling...  Press Ctrl + Left Mouse Button when below values are satisfactory.\n\n"),
              std::string::npos);
}

TEST_F(CompileViewTest, ANetWithoutAutomaticUpdatingIsOnlyCompiled) {
    vnet* view = ReadNodes(TWO);
    view->rlnet->autoupdate = false;
    ShowAs(view, LABELBOX_NODEDISP);
    EXPECT_EQ(CompileNetView_vn(view, false), nullptr);
    // The net is compiled, yet the beliefs below stay invalid because nothing asked for them.
    EXPECT_GT(view->rlnet->JuncStep, 0);
    EXPECT_FALSE(VNode(view, "B")->real->beliefvalid);
    EXPECT_EQ(view->defdispform, BELIEFBARS_NODEDISP);
}

}  // namespace
