// The view's face to the net model and its access to it: graph-view neighbours, parents
// with placeholders and repeats, list conversions, the untitled nets, edits through the
// view, placing nodes through the programming interface, copies and the clipboard.

#include "Basic/Error.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Face/Clipboard.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Bn/api/NodeViewsApi.h"
#include "NetModel/NodeQueries.h"
#include "ViewModel/VNAccess.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNUtils.h"
#include "ViewFixture.h"
#include "support/GraphNets.h"

namespace {

// Adds nothing to ViewFixture; it gives these tests a suite of their own.
class VNBNFaceTest : public ViewFixture {};

TEST_F(VNBNFaceTest, NetViewParentsCountPlaceholdersAndRepeats) {
    vnet* view = NewView();
    bnode* a = Node(view, "a", 50, 50);
    bnode* c = Node(view, "c", 50, 150);
    AddParent_bn(a, c);
    AddParent_bn(a, c);  // a second link between the same two nodes
    vnode* vc = VNodeInView_vn(c, view);
    vnode* va = VNodeInView_vn(a, view);
    int32_t buffer[1];
    // On the way in count is the room in the buffer, on the way out the number of links found. Two
    // links don't fit in a buffer of one, so the indexes may come back in an allocated array,
    // which the caller has to free; hence the comparison with buffer below.
    int32_t count = 1;
    int32_t* indexes = vc->PredIndexesOf(va, buffer, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(indexes[0], 0);
    EXPECT_EQ(indexes[1], 1);
    if (indexes != buffer) freemem_ut(indexes);
    EXPECT_EQ(vc->LinkName(0), nullptr);

    // Switching to a null parent cuts the second link but keeps its slot. The count stays 2, Pred
    // gives null for that index, and the link is still there to be drawn. Callers that walk the
    // parents must expect such nulls.
    SwitchParent_bn(c, 1, nullptr, nullptr);
    EXPECT_EQ(vc->NumPreds(), 2);
    EXPECT_TRUE(vc->IsDisconn(1));
    EXPECT_FALSE(vc->IsDisconn(0));
    EXPECT_EQ(vc->Pred(1), nullptr);
    EXPECT_EQ(vc->Pred(0), va);
    EXPECT_EQ(vc->LinkDirection(0), 1);
    ASSERT_EQ(vc->numlinks, 2);
    EXPECT_NE(vc->links[1], nullptr);
}

TEST_F(VNBNFaceTest, GraphViewsCountEarlierAndLaterNeighbours) {
    vnet* view = NewView();
    bnode* n[4];
    const char* names[] = {"x", "p", "q", "r"};
    for (int32_t i = 0; i < 4; ++i)
        n[i] = Node(view, names[i], 50 + 80 * i, 50);
    // x stands at 5 in the elimination order, with p at 3, q at 8 and r at 1. Neighbours that come
    // earlier count as predecessors (p and r) and later ones as successors (q).
    n[0]->elimposn = 5;
    n[1]->elimposn = 3;
    n[2]->elimposn = 8;
    n[3]->elimposn = 1;
    n[0]->neighbors.freearray();
    // The count is set to zero as well before the list is filled again, so that the new neighbours
    // start at index 0.
    n[0]->neighbors.count = 0;
    for (int32_t i = 1; i < 4; ++i)
        n[0]->neighbors.add(n[i]);
    view->graphkind = MARKOV_GRAPH;
    vnode* vx = VNodeInView_vn(n[0], view);
    EXPECT_EQ(vx->NumPreds(), 2);
    EXPECT_EQ(vx->NumSuccs(), 1);
    EXPECT_EQ(vx->Pred(0), VNodeInView_vn(n[1], view));
    EXPECT_EQ(vx->Succ(0), VNodeInView_vn(n[2], view));
    EXPECT_EQ(vx->Pred(2), nullptr);  // past the count: none
    EXPECT_EQ(vx->LinkName(0), nullptr);
    EXPECT_EQ(vx->LinkDirection(0), 0);
    int32_t buffer[1];
    int32_t count = 1;
    vx->PredIndexesOf(VNodeInView_vn(n[3], view), buffer, &count);
    EXPECT_EQ(count, 1);
    // The index counts among the predecessors only: r is the third neighbour of x, but its second
    // predecessor.
    EXPECT_EQ(buffer[0], 1);

    view->graphkind = TRIANGULATED_GRAPH;
    // A negative count stands for no neighbours, and must not be used as a length.
    n[0]->elimneighbors.count = -1;
    EXPECT_EQ(vx->NumPreds(), 0);
    EXPECT_EQ(vx->NumSuccs(), 0);
    // The list and the graph kind are put back before the fixture takes the net apart.
    n[0]->elimneighbors.count = 0;
    view->graphkind = NET_GRAPH;
}

TEST_F(VNBNFaceTest, ListConversionsSkipNodesWithoutVisualNodes) {
    vnet* view = NewView();
    // Nodes X and Y belong to a net that isn't shown in this view, so they have no visual node
    // here.
    GraphNet other(env, "Other");
    bndlist nodes;
    nodes.add(Node(view, "a", 50, 50));
    nodes.add(other.Node("X"));
    nodes.add(Node(view, "b", 150, 50));
    nodes.add(other.Node("Y"));
    nodes.add(Node(view, "c", 250, 50));
    vnodelist vnodes;
    VNodesOfNodes_vn(&vnodes, &nodes, view);
    ASSERT_EQ(vnodes.count, 3);
    // The converted list closes up over X, so its second entry is the third node, b. Indexes in
    // the two lists therefore don't match.
    EXPECT_EQ(vnodes.items[1]->real, nodes.items[2]);
    bndlist back;
    RealNodesOfVNodes_vn(&vnodes, &back);
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.items[2], nodes.items[4]);
    vnodes.freearray();
    nodes.freearray();
    back.freearray();
}

TEST_F(VNBNFaceTest, UntitledNetsCountToNinetyNineAndWrap) {
    // The counter outlives a single net, so without the reset the names would depend on which
    // tests ran before.
    ResetUntitledCounter_vn();
    vnet* first = NewView();
    EXPECT_STREQ(first->rlnet->name, "Untitled_0");
    EXPECT_STREQ(first->rlnet->filename, "Untitled-1");
    EXPECT_FALSE(first->NetModified());
    EXPECT_EQ(first->numnodecolors, 8);
    EXPECT_EQ(first->newnodemodel[2], PrototypeNode_vn(2));
    // The loop makes 98 nets, 99 with the first. The next has the name number 99, while its file
    // name, one ahead and counted modulo 100, wraps to 0.
    for (int32_t i = 2; i < 100; ++i)
        NewView();
    vnet* hundredth = NewView();
    EXPECT_STREQ(hundredth->rlnet->filename, "Untitled-0");
    EXPECT_STREQ(hundredth->rlnet->name, "Untitled_99");
}

TEST_F(VNBNFaceTest, PrototypesHaveTheirKindsStatesAndRelations) {
    // Index 0 has no prototype and quietly gives null, whereas 5 is past the last one and is
    // reported as an internal error.
    EXPECT_EQ(PrototypeNode_vn(0), nullptr);
    EXPECT_EQ(PrototypeNode_vn(2)->kind, DECISION_NODE);
    EXPECT_EQ(PrototypeNode_vn(2)->var.numstates, 2);
    EXPECT_STREQ(PrototypeNode_vn(1)->var.states[1], "false");
    EXPECT_EQ(PrototypeNode_vn(3)->var.measure, RATIO);
    EXPECT_EQ(PrototypeNode_vn(4)->kind, CONSTANT_NODE);
    // The report has to be announced before the call that causes it.
    ExpectInternalErrors(1);
    EXPECT_EQ(PrototypeNode_vn(5), nullptr);
}

TEST_F(VNBNFaceTest, AddingLinksFromSeveralParentsLinksThemToTheFirstChildOnly) {
    vnet* view = NewView();
    bnode* p1 = Node(view, "p", 50, 50);
    bnode* p2 = Node(view, "q", 150, 50);
    bnode* c[3] = {Node(view, "c", 50, 150), Node(view, "d", 150, 150), Node(view, "e", 250, 150)};
    vnodelist parents, children;
    parents.add(VNodeInView_vn(p1, view));
    parents.add(VNodeInView_vn(p2, view));
    for (bnode* child : c)
        children.add(VNodeInView_vn(child, view));
    // With more than one parent, only the first child is linked. It gets both parents, and its
    // visual node gets a link for each.
    AddVLinks_vn(&parents, &children);
    EXPECT_EQ(c[0]->preds.count, 2);
    EXPECT_EQ(c[1]->preds.count, 0);
    EXPECT_EQ(VNodeInView_vn(c[0], view)->numlinks, 2);
    parents.freearray();
    children.freearray();
}

TEST_F(VNBNFaceTest, NodeCenterOnANetWithoutViewsMakesOne) {
    GraphNet bare(env, "Bare");
    bnode* a = bare.Node("A");
    bnode* b = bare.Node("B");
    bare.Link(a, b);
    // A null view means the net's own view, and since there is none yet, one is made. It has
    // visual nodes for all the net's nodes, so a gets one too although only b is placed.
    SetNodeCenter_bn(b, nullptr, 120, 90);
    ASSERT_NE(bare.net->visnet, nullptr);
    ASSERT_EQ(bare.net->visnet->count, 1);
    vnet* view = bare.net->visnet->items[0];
    EXPECT_EQ(view->nodes.count, 2);
    EXPECT_NE(VNodeInView_vn(a, view), nullptr);
    int32_t x = 0, y = 0;
    GetNodeCenter_bn(b, nullptr, &x, &y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 90);
    // A node passed as a view must be recognised and refused with an error.
    SetNodeCenter_bn(b, reinterpret_cast<vnet*>(a), 10, 10);
    EXPECT_EQ(lasterror_sy(env)->number, -5567);
    // The negative x is refused before anything moves, so the centre read below is still at 120.
    SetNodeCenter_bn(b, nullptr, -4, 10);
    EXPECT_EQ(lasterror_sy(env)->number, -5568);
    GetNodeCenter_bn(b, nullptr, &x, &y);
    EXPECT_EQ(x, 120);
}

TEST_F(VNBNFaceTest, DuplicatesAreOffsetAndPastesCentreOnTheLastClick) {
    vnet* view = NewView();
    bnode* a = Node(view, "a", 100, 100);
    bnode* b = Node(view, "b", 200, 100);
    AddParent_bn(a, b);
    vnodelist selected;
    selected.add(VNodeInView_vn(a, view));
    selected.add(VNodeInView_vn(b, view));
    vnodelist copies;
    // Each copy is moved by the same 30, 40: a goes from 100, 100 to 130, 140, and b from x = 200
    // to 230. The link between the two is copied with them, so the new a has one child.
    DuplicateVNodes_vn(&copies, &selected, view, 30, 40);
    ASSERT_EQ(copies.count, 2);
    EXPECT_EQ(copies.items[0]->center.x, 130);
    EXPECT_EQ(copies.items[0]->center.y, 140);
    EXPECT_EQ(copies.items[1]->center.x, 230);
    EXPECT_EQ(copies.items[0]->real->succs.count, 1);
    EXPECT_EQ(view->nodes.count, 4);
    EXPECT_EQ(view->nodes.last(), copies.items[1]);  // above all others

    EXPECT_TRUE(ClipboardNetEmpty_vn());
    CopyVNodesToClipboard_vn(&copies, view);
    EXPECT_FALSE(ClipboardNetEmpty_vn());
    EXPECT_EQ(ClipboardNet_vn()->nodes.count, 2);
    // Sets the last click, which becomes the middle of the box around both pasted nodes, not the
    // centre of either one.
    view->gobackring[0] = coord{500, 400};
    PasteVNodes_vn(view);
    ASSERT_EQ(view->selectnodes.count, 2);
    const rect box = VNodesBounds_vn(&view->selectnodes, false);
    // Halving whole-number bounds can be off by one, hence the tolerance.
    EXPECT_NEAR((box.left + box.right) / 2, 500, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2, 400, 1);
    EXPECT_EQ(view->rlnet->nodes.count, 6);
    copies.freearray();
}

// A parent and child pasted into a net that draws its nodes in another form take that
// form, and their link runs from the parent's outline there to the child's, not from where
// the copied parent's outline was.
TEST_F(VNBNFaceTest, APasteIntoANetOfAnotherFormFitsItsLinksToTheNewOutlines) {
    vnet* from = NewView();
    from->SetDefDispForm(BELIEFBARS_NODEDISP);
    bnode* a = Node(from, "a", 100, 100);
    bnode* b = Node(from, "b", 100, 300);
    AddParent_bn(a, b);
    vnodelist both;
    both.add(VNodeInView_vn(a, from));
    both.add(VNodeInView_vn(b, from));
    CopyVNodesToClipboard_vn(&both, from);
    both.freearray();
    vnet* to = NewView();
    to->SetDefDispForm(SHAPE_NODEDISP);
    to->gobackring[0] = coord{300, 300};
    PasteVNodes_vn(to);
    ASSERT_EQ(to->selectnodes.count, 2);
    // The order of the pasted nodes isn't assumed: the one with a parent is the child.
    vnode* child = to->selectnodes.items[0]->NumPreds() == 1 ? to->selectnodes.items[0] : to->selectnodes.items[1];
    vnode* parent = child == to->selectnodes.items[0] ? to->selectnodes.items[1] : to->selectnodes.items[0];
    ASSERT_EQ(child->NumPreds(), 1);
    ASSERT_NE(child->Link(0), nullptr);
    const vnlink* link = child->Link(0);
    // Accepts a point up to 2 units outside the bounds, enough for rounding but not for an end
    // left at the other form's outline.
    auto near = [](coord p, const rect& r) {
        return p.x >= r.left - 2 && p.x <= r.right + 2 && p.y >= r.top - 2 && p.y <= r.bottom + 2;
    };
    // A path of numsegs segments has numsegs + 1 points, so the index numsegs is its end.
    const coord start = link->path[0], end = link->path[link->numsegs];
    EXPECT_TRUE(near(start, parent->bounds)) << "the link starts at " << start.x << "," << start.y << ", the parent is "
                                             << parent->bounds.left << "," << parent->bounds.top << " - "
                                             << parent->bounds.right << "," << parent->bounds.bottom;
    EXPECT_TRUE(near(end, child->bounds)) << "the link ends at " << end.x << "," << end.y;
}

TEST_F(VNBNFaceTest, LinkDelaysAreAskedParsedAndSetOnEverySelectedLink) {
    vnet* view = NewView();
    bnode* a = Node(view, "a", 50, 50);
    bnode* b = Node(view, "b", 50, 150);
    AddParent_bn(a, b);
    vlinklist links;
    links.add(VNodeInView_vn(b, view), 0);
    // Both flags are needed for the question to be asked at all; once they are cleared, the call
    // reports an internal error and gives -1.
    env->HasUserInteraction = 1;
    env->UserInteraction = 1;
    // One answer for each call: 2 is a delay, the unknown name fails in the parser, "1 < 2" parses
    // but is refused as a delay, and null is a cancelled dialog. Cancelling isn't an error, so it
    // gives 0, and the delay stays 2 after all three.
    display.ScriptTexts({"2", "nosuchname", "1 < 2", nullptr});
    EXPECT_EQ(SetVLinksDelay_vn(&links, view), 0);
    ASSERT_TRUE(realblock_ut(b->delays));
    EXPECT_EQ(b->delays[0], 2);
    EXPECT_LT(SetVLinksDelay_vn(&links, view), 0);  // the parser's report
    EXPECT_EQ(SetVLinksDelay_vn(&links, view), -2321);
    EXPECT_EQ(SetVLinksDelay_vn(&links, view), 0);  // cancelled
    EXPECT_EQ(b->delays[0], 2);
    env->HasUserInteraction = 0;
    env->UserInteraction = 0;
    ExpectInternalErrors(1);
    EXPECT_EQ(SetVLinksDelay_vn(&links, view), -1);
    links.freearray();
}

TEST_F(VNBNFaceTest, NewViewsShareTheStandardColours) {
    vnet* plain = NewVNet_vn(nullptr, nullptr);
    ASSERT_EQ(plain->numnodecolors, 1);
    // Compares addresses, not shades: the views point to the standard brushes and don't have
    // copies.
    EXPECT_EQ(plain->nodecolors[0], IvoryColor_fc);
    EXPECT_EQ(plain->linkcolors[0], BlackColor_fc);
    EXPECT_EQ(plain->pagebreakcolor, PaleBlueColor_fc);
    // Freeing a view must leave the shared brushes alone, as the next view uses them again.
    FreeVNet_vn(plain, false);
    vnet* view = NewView();
    const brush* expected[] = {IvoryColor_fc, WhiteColor_fc, CyanColor_fc, PaleGreenColor_fc,
                               LightGrayColor_fc, YellowColor_fc, CyanColor_fc, RedColor_fc};
    ASSERT_EQ(view->numnodecolors, 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(view->nodecolors[i], expected[i]) << i;
    EXPECT_EQ(view->linkcolors[1], DarkRedColor_fc);
    ASSERT_NE(view->nodefont, nullptr);
    EXPECT_EQ(FontSize_fc(view->nodefont), 10);
    EXPECT_EQ(FontSize_fc(view->linkfont), 9);
}

TEST_F(VNBNFaceTest, NodesNamedOnTheClipboardBecomeTheSelection) {
    vnet* view = NewView();
    bnode* a = Node(view, "a", 50, 50);
    bnode* b = Node(view, "b", 150, 50);
    Node(view, "c", 250, 50);
    // The list has an unknown name, which is skipped, and names a twice, which selects it once.
    const std::string text = std::string(a->var.name) + ", nosuch, " + b->var.name + ", " + a->var.name;
    CopyText_fc(text.c_str(), true);
    // Node a is selected beforehand to show that it neither drops out nor appears twice when its
    // name comes up.
    VNodeInView_vn(a, view)->Select();
    SelectNodesNamedInClipboard_vn(view);
    ASSERT_EQ(view->selectnodes.count, 2);
    EXPECT_EQ(view->selectnodes.items[0]->real, a);
    EXPECT_EQ(view->selectnodes.items[1]->real, b);
}

}  // namespace
