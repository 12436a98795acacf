// Operations on a view's selection: what each leaves selected, the links they change, the
// offsets of Duplicate, what Copy takes, and the links added to a selection.

#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/Undo.h"
#include "ViewModel/SelectionOps.h"
#include "ViewModel/VNSelect.h"
#include "ViewFixture.h"

namespace {

// Every test starts from the same four nodes and two links, and reads the outcome from the parent
// lists and from what the view has selected afterwards.
class SelectionOpsTest : public ViewFixture {
  protected:
    // a -> b -> c, d apart.
    void SetUp() override {
        ViewFixture::SetUp();
        view = NewView();
        view->SetDrawingSize(1000, 800);
        a = Node(view, "a", 100, 100);
        b = Node(view, "b", 100, 250);
        c = Node(view, "c", 100, 400);
        d = Node(view, "d", 300, 100);
        AddParent_bn(a, b);
        AddParent_bn(b, c);
        // Forgets the set-up's own edits, so that Undo in a test can take back only the operation
        // tested.
        ClearUndoHistory_bn(0, view->rlnet);
    }
    vnode* V(bnode* node) const { return VNodeInView_vn(node, view); }
    // Replaces the whole selection, links included, and doesn't add to it.
    void Select(std::initializer_list<bnode*> nodes) {
        view->ClearSelection();
        for (bnode* node : nodes)
            V(node)->Select();
    }
    // Joins the parents' names in link order, with "-" for a placeholder left by a cut link: "ac"
    // is a, then c. An empty string means no parent slots at all. One-letter names keep the result
    // unambiguous.
    static std::string Parents(const bnode* node) {
        std::string out;
        for (int32_t i = 0; i < node->preds.count; ++i)
            out += node->preds.items[i]->IsStub() ? std::string("-") : std::string(node->preds.items[i]->var.name);
        return out;
    }
    int lasterror() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }

    vnet* view = nullptr;
    bnode *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(SelectionOpsTest, DeletingNodesSelectsTheLinksTheirSurvivingChildrenKeep) {
    Select({a, b});
    view->hilited = HILITED;
    view->DeleteSelection();
    EXPECT_EQ(view->rlnet->nodes.count, 2);
    // Node c keeps the slot of its deleted parent as a placeholder, and that link becomes the
    // selection. The link from a to b has gone with its child. One Undo brings both nodes back.
    EXPECT_EQ(Parents(c), "-");
    ASSERT_EQ(view->selectlinks.count, 1);
    EXPECT_EQ(view->selectlinks.items[0].vnd, V(c));
    EXPECT_TRUE(view->selectnodes.empty());
    EXPECT_EQ(view->hilited, HILITE_LATER);
    view->Undo();
    EXPECT_EQ(view->rlnet->nodes.count, 4);
    EXPECT_EQ(Parents(c), "b");
}

TEST_F(SelectionOpsTest, LinkOperationsActOnTheSelectedLinks) {
    view->ClearSelection();
    SelectLink_vn(V(c), 0);
    view->DisconnectSelection();
    EXPECT_EQ(Parents(c), "-");
    EXPECT_EQ(view->selectlinks.count, 1);  // the selection stays
    view->Undo();
    EXPECT_EQ(Parents(c), "b");

    // Acts on the link still selected from above. Turning b -> c round makes c a parent of b, and
    // c takes over b's parent a, so b has "ac" and c has "a".
    view->ReverseSelection();
    EXPECT_EQ(Parents(b), "ac");
    EXPECT_EQ(Parents(c), "a");  // reversal hands the old parent on
    EXPECT_TRUE(view->selectlinks.empty());
    view->Undo();

    SelectLink_vn(V(b), 0);
    view->DeleteSelection();
    // Deleting a link removes its slot, where disconnecting it would leave "-".
    EXPECT_EQ(Parents(b), "");
    EXPECT_TRUE(view->selectlinks.empty());
}

TEST_F(SelectionOpsTest, DisconnectingNodesCutsTheirParentsAndKeepsThemSelected) {
    Select({b, c});
    view->DisconnectSelection();
    EXPECT_EQ(Parents(b), "-");
    EXPECT_EQ(Parents(c), "-");
    EXPECT_EQ(view->selectnodes.count, 2);
}

TEST_F(SelectionOpsTest, DuplicateOffsetsByAGridStepUntilADragSetsTheOffset) {
    // The step is cut to whole units, so 6.7 moves the copies by 6. Using the grid step doesn't
    // set dupoffset, which keeps NO_DUPOFFSET until a drag gives a distance.
    view->gridspace[0] = 6.7;
    view->gridspace[1] = 5;
    Select({a, d});
    view->DuplicateSelection();
    ASSERT_EQ(view->selectnodes.count, 2);
    EXPECT_EQ(view->selectnodes.items[0]->center.x, V(a)->center.x + 6);
    EXPECT_EQ(view->selectnodes.items[0]->center.y, V(a)->center.y + 5);
    EXPECT_EQ(view->dupoffset.x, NO_DUPOFFSET);
    EXPECT_EQ(view->rlnet->nodes.count, 6);

    Select({d});
    DuplicateSelectionBy_vn(view, 40, 0);  // a Ctrl-drag's release
    Select({a});
    // The distance 40, 0 of the drag is used again here, though another node is now selected.
    view->DuplicateSelection();
    ASSERT_EQ(view->selectnodes.count, 1);
    EXPECT_EQ(view->selectnodes.items[0]->center.x, V(a)->center.x + 40);
    EXPECT_EQ(view->selectnodes.items[0]->center.y, V(a)->center.y);
}

TEST_F(SelectionOpsTest, DuplicateAndCopyRefuseLinksAndGoOnWithTheNodes) {
    view->ClearSelection();
    SelectLink_vn(V(c), 0);
    view->DuplicateSelection();
    EXPECT_EQ(lasterror(), -2221);
    EXPECT_EQ(view->rlnet->nodes.count, 4);
    view->CopySelection();  // nothing selected but a link: every node goes
    EXPECT_EQ(lasterror(), -2222);
    ASSERT_NE(ClipboardNet_vn(), nullptr);
    EXPECT_EQ(ClipboardNet_vn()->nodes.count, 4);

    Select({a, b});
    view->CopySelection();
    EXPECT_EQ(ClipboardNet_vn()->nodes.count, 2);
    // A paste is placed around the newest entry of this ring.
    view->gobackring[view->gobacknewest] = coord{600, 600};
    view->PasteSelection();
    EXPECT_EQ(view->rlnet->nodes.count, 6);
    ASSERT_EQ(view->selectnodes.count, 2);
    FreeClipboardNet_vn();
}

TEST_F(SelectionOpsTest, ALinkToOrFromASelectedNodeExtendsToTheWholeSelection) {
    Select({a, c, d});
    AddLinkBetween_vn(V(a), V(b), true);
    // Each selected node becomes a parent of b. Node a was one already and isn't linked twice.
    EXPECT_EQ(Parents(b), "acd");
    view->Undo();

    Select({c, d});
    AddLinkBetween_vn(V(a), V(c), true);  // the child is selected: a feeds c and d
    // The new parent goes after the existing one, so a follows b.
    EXPECT_EQ(Parents(c), "ba");
    EXPECT_EQ(Parents(d), "a");
    view->Undo();

    // With false the selection is ignored: c and d are still selected, but only d gets the link.
    AddLinkBetween_vn(V(a), V(d), false);
    EXPECT_EQ(Parents(d), "a");
    EXPECT_EQ(Parents(c), "b");
}

}  // namespace
