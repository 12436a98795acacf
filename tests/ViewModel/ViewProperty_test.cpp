// Random net edits (reversals among them) with random undo and redo on a net with two views: after every step the
// views hold one visual node per node with a link record per parent and pass the view
// check, and undoing everything gives back the views as they were at the start.

#include <random>
#include <string>

#include "Basic/Error.h"
#include "Bn/api/ReversalApi.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/Undo.h"
#include "ViewModel/VNetCheck.h"
#include "ViewFixture.h"
#include "ViewSnapshot.h"

namespace {

class ViewPropertyTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        savedlevels = NumUndos_bn;
        NumUndos_bn = 100000;  // the whole run stays undoable
    }
    void TearDown() override {
        NumUndos_bn = savedlevels;
        ViewFixture::TearDown();
    }

    // Every node has exactly one visual node in each view, in its node list, with one
    // link record per parent; the views hold nothing else.
    void ExpectWhole(const vnet* view) {
        const bnet* net = view->rlnet;
        ASSERT_EQ(view->nodes.count, net->nodes.count);
        for (int32_t i = 0; i < net->nodes.count; ++i) {
            const bnode* node = net->nodes.items[i];
            int32_t mine = 0;
            for (int32_t k = 0; node->vns && k < node->vns->count; ++k)
                if (node->vns->items[k]->net == view) ++mine;
            ASSERT_EQ(mine, 1) << node->var.name;
            const vnode* vnd = VNodeInView_vn(node, view);
            ASSERT_TRUE(view->nodes.has_member(vnd));
            ASSERT_EQ(vnd->numlinks, node->preds.count) << node->var.name;
            for (int32_t j = 0; j < vnd->numlinks; ++j)
                ASSERT_NE(vnd->links[j], nullptr) << node->var.name << " link " << j;
        }
        for (int32_t i = 1; i < view->nodes.count; ++i)
            ASSERT_LE(view->nodes.items[i - 1]->height, view->nodes.items[i]->height);
        const rept* before = lasterror_sy(env);
        EXPECT_TRUE(CheckVNet_vn(const_cast<vnet*>(view), false, false, false, true));
        EXPECT_EQ(lasterror_sy(env), before) << (lasterror_sy(env) ? lasterror_sy(env)->text : "");
    }

    int32_t savedlevels = 0;
};

TEST_F(ViewPropertyTest, RandomEditsUndoAndRedoKeepBothViewsWhole) {
    vnet* view = NewView();
    bnet* net = view->rlnet;
    for (int32_t i = 0; i < 4; ++i)
        Node(view, ("s" + std::to_string(i)).c_str(), 60 + 90 * i, 80);
    vnet* second = AddView(view, "second");
    ClearUndoHistory_bn(0, net);
    const ViewShot first[2] = {TakeViewShot(view), TakeViewShot(second)};

    std::mt19937 random(33);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    int32_t names = 0;
    for (int32_t step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const int32_t count = net->nodes.count;
        bnode* x = count > 0 ? net->nodes.items[pick(count)] : nullptr;
        bnode* y = count > 0 ? net->nodes.items[pick(count)] : nullptr;
        // Links only go from earlier to later nodes of the net's list: never a cycle.
        auto earlier = [&](const bnode* p, const bnode* c) {
            for (int32_t i = 0; i < count; ++i) {
                if (net->nodes.items[i] == p) return true;
                if (net->nodes.items[i] == c) return false;
            }
            return false;
        };
        switch (pick(11)) {
        case 0:
        case 1: Node(view, ("n" + std::to_string(names++)).c_str(), pick(900) + 20, pick(600) + 20); break;
        case 2:
            if (x && y && x != y && earlier(x, y)) AddParent_bn(x, y);
            break;
        case 3:
            if (y && y->preds.count > 0) DeleteLinkAt_bn(pick(y->preds.count), y);
            break;
        case 4:
            if (y && y->preds.count > 0) {
                const int32_t slot = pick(y->preds.count);
                SwitchParent_bn(y, slot, x && x != y && earlier(x, y) ? x : nullptr, nullptr);
            }
            break;
        case 5:
            if (x) ChangeNodeName_bn(x, newstr_ut(("r" + std::to_string(names++)).c_str()));
            break;
        case 6:
            if (x && x->succs.count == 0) {
                bndlist gone;
                gone.add(x);
                DeleteNodes_bn(gone);
                gone.freearray();
            }
            break;
        case 7:
            if (x) ChangeNodeKind_bn(x, x->kind == NATURE_NODE ? DECISION_NODE : NATURE_NODE);
            break;
        case 10:  // the first link between nature nodes from a random node on
            for (int32_t k = 0; k < count; ++k) {
                bnode* child = net->nodes.items[(k + pick(count)) % count];
                bnode* parent = child->preds.count > 0 ? child->preds.items[0] : nullptr;
                if (!parent || parent->IsStub() || parent->kind != NATURE_NODE || child->kind != NATURE_NODE)
                    continue;
                ReverseLink_bn(parent, child);
                break;
            }
            break;
        case 8: (pick(2) ? view : second)->Undo(); break;
        case 9: (pick(2) ? view : second)->Redo(); break;
        }
        ExpectWhole(view);
        ExpectWhole(second);
        if (HasFatalFailure()) return;
    }
    while (net->undos)
        view->Undo();
    EXPECT_EQ(TakeViewShot(view).nodes, first[0].nodes);
    EXPECT_EQ(TakeViewShot(second).nodes, first[1].nodes);
    EXPECT_EQ(TakeViewShot(view).stamp, first[0].stamp);
}

}  // namespace
