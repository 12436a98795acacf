// The notices the net model gives a node's dialogs: each names the node's visual node in
// its net's first view, a change of parents is announced before (and may be cancelled
// there, changing nothing) and reported after, and undo announces its replay the same way.

#include <gtest/gtest.h>

#include <vector>

#include "Bn/api/NodeApi.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/Undo.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ViewServices.h"
#include "ViewModel/VNAccess.h"
#include "ViewFixture.h"

namespace {

// Records the notices sent while parents or states are edited and undone, and compares them, in
// order, with the expected list. The fixture puts its own recorder into the view services table,
// so an edit through the net model ends up in the notices list. The answer the recorder returns
// decides whether an edit that asks may go on. Both the list and the answer are shared by the
// tests and reset in SetUp.
struct Notice {
    int32_t kind;
    vnode* vnd;
    bool begin;
    bool ask;
    bool operator==(const Notice&) const = default;
};

std::vector<Notice> notices;
bool answer = true;

// A plain function, because the services table takes a function pointer; hence its state lives
// outside the fixture. It gives the same answer to notices that do not ask.
bool record(int32_t kind, vnode* vnd, bool begin, bool ask) {
    notices.push_back({kind, vnd, begin, ask});
    return answer;
}

class DialogNoticesTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // Starts from the services in use and replaces one entry, so the others go on working as
        // before.
        table = ViewServices_bn();
        table.NotifyNodeDialogs_vn = record;
        RegisterViewServices_bn(&table);
        notices.clear();
        answer = true;
        view = NewView();
        a = Node(view, "A", 100, 100);
        b = Node(view, "B", 200, 200);
        bvnode = VNodeInView_vn(b, view);
        ASSERT_NE(bvnode, nullptr);
    }
    void TearDown() override {
        // Puts the regular services back before the base teardown, so that it runs without the
        // recorder and the table in this fixture is no longer the registered one.
        RegisterViewModel_vn();
        ViewFixture::TearDown();
    }

    viewservices_bn table{};
    vnet* view = nullptr;
    bnode* a = nullptr;
    bnode* b = nullptr;
    vnode* bvnode = nullptr;
};

TEST_F(DialogNoticesTest, ParentChangesAreAnnouncedBeforeAndAfterAndOnUndo) {
    EXPECT_EQ(AddLink_bn(a, b), 0);
    EXPECT_EQ(notices, (std::vector<Notice>{{DIALOG_LINKS_CHANGE, bvnode, true, true},
                                            {DIALOG_LINKS_CHANGE, bvnode, false, false}}));
    notices.clear();
    // The replay is announced with ask false, unlike the edit itself.
    ASSERT_TRUE(UndoLast_bn(view->rlnet, zerotik_ut, false));
    EXPECT_EQ(b->preds.count, 0);
    EXPECT_EQ(notices, (std::vector<Notice>{{DIALOG_LINKS_CHANGE, bvnode, true, false},
                                            {DIALOG_LINKS_CHANGE, bvnode, false, false}}));
}

TEST_F(DialogNoticesTest, ACancelledNoticeLeavesTheParentsAsTheyWere) {
    answer = false;
    EXPECT_LT(AddLink_bn(a, b), 0);
    EXPECT_EQ(b->preds.count, 0);
    EXPECT_EQ(a->succs.count, 0);
    // The opening notice stands alone: a cancelled change gets no closing one.
    EXPECT_EQ(notices, (std::vector<Notice>{{DIALOG_LINKS_CHANGE, bvnode, true, true}}));
}

TEST_F(DialogNoticesTest, StateEditsNameTheNodesVisualNode) {
    ASSERT_EQ(ChangeNodeStates_bn(b, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), STATE_EDIT_DONE_bn);
    EXPECT_EQ(notices, (std::vector<Notice>{{DIALOG_STATES_CHANGE, bvnode, true, false},
                                            {DIALOG_STATES_CHANGE, bvnode, false, false}}));
    notices.clear();
    ASSERT_TRUE(UndoLast_bn(view->rlnet, zerotik_ut, false));
    EXPECT_EQ(b->var.numstates, 2);
    // Stops the test here on a wrong count, so the index below stays within the list.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].vnd, bvnode);
}

}  // namespace
