// View undo: the view steps of net edits done, undone and redone on a net with two views,
// the one history of net and view records, pruning, and records applied twice.

#include <functional>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/api/ReversalApi.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/Undo.h"
#include "NetModel/NodeQueries.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/VNodeMoves.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewUndo.h"
#include "ViewFixture.h"
#include "ViewSnapshot.h"

namespace {

class ViewUndoTest : public ViewFixture {
  protected:
    // a -> c <- b, d apart, in two views.
    void SetUp() override {
        ViewFixture::SetUp();
        Build();
    }
    void Build() {
        view = NewView();
        net = view->rlnet;
        a = Node(view, "a", 60, 60);
        b = Node(view, "b", 200, 60);
        c = Node(view, "c", 130, 200);
        d = Node(view, "d", 300, 200);
        AddParent_bn(a, c);
        AddParent_bn(b, c);
        second = AddView(view, "second");
        ClearUndoHistory_bn(0, net);
    }
    std::vector<ViewShot> Shots() const { return {TakeViewShot(view), TakeViewShot(second)}; }
    int lasterror() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }

    vnet* view = nullptr;
    vnet* second = nullptr;
    bnet* net = nullptr;
    bnode *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

struct EditCase {
    const char* name;
    std::function<void()> edit;
};

TEST_F(ViewUndoTest, EveryNetEditWithViewStepsUndoesAndRedoesInBothViews) {
    const EditCase cases[] = {
        {"add node (5000)", [this] { Node(view, "e", 400, 300); }},
        {"remove node (5020)",
         [this] {
             bndlist gone;
             gone.add(d);
             DeleteNodes_bn(gone);
             gone.freearray();
         }},
        {"remove node with children (5020, 5700)",
         [this] {
             bndlist gone;
             gone.add(a);
             DeleteNodes_bn(gone);
             gone.freearray();
         }},
        {"add link (5600)", [this] { AddParent_bn(d, c); }},
        {"delete link (5600)", [this] { DeleteLinkAt_bn(0, c); }},
        {"switch parent (5700)", [this] { SwitchParent_bn(c, 1, d, nullptr); }},
        {"disconnect (5700)", [this] { SwitchParent_bn(c, 0, nullptr, nullptr); }},
        {"rename (4050)", [this] { ChangeNodeName_bn(c, newstr_ut("cee_long_name")); }},
        {"reverse link (1455)", [this] { ReverseLink_bn(a, c); }},
    };
    for (const EditCase& test : cases) {
        SCOPED_TRACE(test.name);
        Build();
        const auto before = Shots();
        test.edit();
        const auto after = Shots();
        EXPECT_NE(before, after);
        view->Undo();
        EXPECT_EQ(Shots(), before);
        view->Redo();
        EXPECT_EQ(Shots(), after);
        second->Undo();
        EXPECT_EQ(Shots(), before);
    }
}

TEST_F(ViewUndoTest, NetAndViewRecordsFormOneHistory) {
    vnundorec* move = NewVNUndoRecord_vn(MOVE_VNUNDO, view, true);
    ASSERT_EQ(view->undolist, move);
    ChangeNodeName_bn(d, newstr_ut("dee"));
    view->Undo();
    EXPECT_STREQ(d->var.name, "d");
    EXPECT_EQ(view->undolist, move);
    view->Undo();
    EXPECT_EQ(view->undolist, nullptr);
    EXPECT_EQ(view->redolist, move);
    view->Redo();
    EXPECT_EQ(view->undolist, move);
    EXPECT_STREQ(d->var.name, "d");
    view->Redo();
    EXPECT_STREQ(d->var.name, "dee");
}

TEST_F(ViewUndoTest, NothingToUndoOrRedoNamesTheNet) {
    const std::string named = "for net '" + std::string(net->name) + "'";
    view->Undo();
    EXPECT_EQ(lasterror(), -2223);
    EXPECT_NE(std::string(lasterror_sy(env)->text).find(named), std::string::npos) << lasterror_sy(env)->text;
    view->Redo();
    EXPECT_EQ(lasterror(), -2224);
    EXPECT_NE(std::string(lasterror_sy(env)->text).find(named), std::string::npos) << lasterror_sy(env)->text;
}

TEST_F(ViewUndoTest, UndoneRemovalRestoresHeightAndPlaceAndDroppedLinksStayDropped) {
    vnode* vc = VNodeInView_vn(c, view);
    const ViewShot before = TakeViewShot(view);
    SelectLink_vn(vc, 0);
    SelectLink_vn(vc, 1);
    DeleteLinkAt_bn(0, c);  // the selected link from a goes
    ASSERT_EQ(view->selectlinks.count, 1);
    EXPECT_EQ(view->selectlinks.items[0].parent, 0);  // b's link moved down
    view->Undo();
    EXPECT_EQ(view->selectlinks.count, 1);
    EXPECT_EQ(view->selectlinks.items[0].parent, 1);
    view->ClearSelection();

    vnode* vd = VNodeInView_vn(d, view);
    const int32_t height = vd->height;
    const coord place = vd->center;
    bndlist gone;
    gone.add(d);
    DeleteNodes_bn(gone);
    gone.freearray();
    EXPECT_FALSE(view->nodes.has_member(vd));
    EXPECT_TRUE(view->removedvnodes.has_member(vd));
    view->Undo();
    EXPECT_EQ(vd->height, height);
    EXPECT_EQ(vd->center.x, place.x);
    EXPECT_EQ(vd->center.y, place.y);
    EXPECT_TRUE(view->nodes.has_member(vd));
    EXPECT_EQ(TakeViewShot(view).nodes, before.nodes);
}

TEST_F(ViewUndoTest, TwentyFullRecordsFitAndTheNextTrimsTheOldestWithTheNetsOlderOnes) {
    ChangeNodeName_bn(d, newstr_ut("dee"));  // a net record older than every view record
    vnundorec* oldest = nullptr;
    for (int32_t i = 0; i < 20; ++i) {
        vnundorec* record = NewVNUndoRecord_vn(MOVE_VNUNDO, view, true);
        if (i == 0) oldest = record;
    }
    ASSERT_NE(net->undos, nullptr);
    int32_t count = 0;
    for (vnundorec* r = view->undolist; r; r = r->next)
        ++count;
    EXPECT_EQ(count, 20);
    NewVNUndoRecord_vn(MOVE_VNUNDO, view, true);
    count = 0;
    bool oldestkept = false;
    for (vnundorec* r = view->undolist; r; r = r->next) {
        ++count;
        oldestkept |= r == oldest;
    }
    EXPECT_EQ(count, 20);
    EXPECT_FALSE(oldestkept);
    EXPECT_EQ(net->undos, nullptr);
}

TEST_F(ViewUndoTest, ARecordAppliedTwiceChangesNothing) {
    vnundorec* record = NewVNUndoRecord_vn(MOVE_VNUNDO, view, true);
    vnundorec* first = NewVNUndoRecord_vn(RESHAPE_VNUNDO, view, false);
    vnundorec* last = NewVNUndoRecord_vn(RESHAPE_VNUNDO, view, false);
    first->next = last;
    record->children = first;
    const ViewShot before = TakeViewShot(view);
    ApplyVNUndoRecord_vn(record);
    ApplyVNUndoRecord_vn(record);
    EXPECT_EQ(TakeViewShot(view), before);
    EXPECT_EQ(record->children, first);
    EXPECT_EQ(first->next, last);
}

// An undone move puts the nodes back under the nodes they were under, heights and all, and
// a redone one lifts them again: a history undone and redone gives back the drawing order.
TEST_F(ViewUndoTest, AnUndoneMoveGivesBackTheDrawingOrder) {
    vnodelist moved;
    moved.add(VNodeInView_vn(a, view));
    moved.add(VNodeInView_vn(c, view));
    const ViewShot before = TakeViewShot(view);
    MoveVNodesUndoable_vn(&moved, 30, 10);
    const ViewShot after = TakeViewShot(view);
    ASSERT_EQ(view->nodes.last(), moved.items[1]) << "the move did not lift the nodes";
    view->Undo();
    EXPECT_EQ(TakeViewShot(view).nodes, before.nodes);
    view->Redo();
    EXPECT_EQ(TakeViewShot(view).nodes, after.nodes);
    view->Undo();
    EXPECT_EQ(TakeViewShot(view).nodes, before.nodes);
    moved.freearray();
}

// Compiling draws every node as belief bars, with no step of the history. The links of a node
// renamed before, and a link removed before, meet their nodes' new outlines when the rename
// or the removal is undone, and again when it is redone: a plain link stays plain, where an
// end fitted alone would stop a unit short of plain and be written to the file as a path.
TEST_F(ViewUndoTest, LinksMeetNodesThatChangedShapeSinceTheStep) {
    const auto plainlinks = [this] {
        std::vector<std::string> notplain;
        for (int32_t i = 0; i < view->nodes.count; ++i)
            for (int32_t j = 0; j < view->nodes.items[i]->numlinks; ++j)
                if (!view->nodes.items[i]->LinkIsPlain(j))
                    notplain.push_back(std::string(view->nodes.items[i]->NodeName()) + " " + std::to_string(j));
        return notplain;
    };
    const auto compiledlook = [this] {
        view->SetDefDispForm(BELIEFBARS_NODEDISP);
        view->NoteChangeAll(true, 0, ALL_VNODE_CHANGES);
    };
    const EditCase cases[] = {
        {"a rename (4050)", [this] { ChangeNodeName_bn(c, newstr_ut("cee_with_a_long_name")); }},
        {"a removed link (5600)", [this] { DeleteLinkAt_bn(0, c); }},
    };
    // Places of d, the child of c, at several angles, so that the rounding of an end fitted
    // alone shows.
    const coord places[] = {{300, 200}, {97, 301}, {208, 383}, {319, 465}, {356, 260}};
    for (const EditCase& test : cases) {
        for (const coord at : places) {
            SCOPED_TRACE(std::string(test.name) + " with d at " + std::to_string(at.x) + "," + std::to_string(at.y));
            Build();
            VNodeInView_vn(d, view)->MoveToPoint(at.x, at.y);
            AddParent_bn(c, d);
            ClearUndoHistory_bn(0, net);
            ASSERT_EQ(plainlinks(), std::vector<std::string>{});
            test.edit();
            compiledlook();
            ASSERT_EQ(plainlinks(), std::vector<std::string>{});
            view->Undo();
            EXPECT_EQ(plainlinks(), std::vector<std::string>{}) << "undone";
            view->Redo();
            EXPECT_EQ(plainlinks(), std::vector<std::string>{}) << "redone";
        }
    }
}

}  // namespace
