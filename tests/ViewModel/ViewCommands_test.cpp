// The view's net commands: selection by criteria from nodes or links, groups and In Group,
// barren nodes, kinds at once, relation and network commands with their refusals, and the
// graph views, which keep the compile's elimination order.

#include <string>

#include "Basic/Error.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/edit/StateMaps.h"
#include "Bn/edit/Undo.h"
#include "Bn/evidence/Findings.h"
#include "Bn/inference/Compile.h"
#include "NetModel/NodeGroups.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/ViewCommands.h"
#include "ViewFixture.h"

namespace {

// Fixture with one view of four nodes. The commands are judged by the selection they leave, the
// text they show and the last error number.
class ViewCommandsTest : public ViewFixture {
  protected:
    // a -> b -> c, a -> c, d apart.
    void SetUp() override {
        ViewFixture::SetUp();
        // Messages must be shown for Said() to find them in the display's text.
        ShowMessages(true);
        ResetViewCommandAnswers_vn();
        view = NewView();
        net = view->rlnet;
        a = Node(view, "a", 100, 100);
        b = Node(view, "b", 100, 250);
        c = Node(view, "c", 300, 400);
        d = Node(view, "d", 400, 100);
        // The order of these calls fixes c's link slots: b is added first and gets slot 0, a gets
        // slot 1. The tests rely on this when they write c#0 for b -> c and c#1 for a -> c.
        AddParent_bn(a, b);
        AddParent_bn(b, c);
        AddParent_bn(a, c);
        // Forgets the undo steps of building the net, so a test starts with an empty history.
        ClearUndoHistory_bn(0, net);
    }
    vnode* V(bnode* node) const { return VNodeInView_vn(node, view); }
    // Replaces the selection, in the order given. Each node must have a visual node in the view,
    // since the result of V() is used without a test for null.
    void Select(std::initializer_list<bnode*> nodes) {
        view->ClearSelection();
        for (bnode* node : nodes)
            V(node)->Select();
    }
    // Node names are joined without a separator in the order of the selection, so "ba" and "ab"
    // differ. Links follow as child#slot with blanks between them, as in "c#0 c#1".
    std::string Selected() const {
        std::string out;
        for (int32_t i = 0; i < view->selectnodes.count; ++i)
            out += view->selectnodes.items[i]->NodeName();
        for (int32_t i = 0; i < view->selectlinks.count; ++i)
            out += std::string(i ? " " : "") + view->selectlinks.items[i].vnd->NodeName() + "#" +
                   std::to_string(view->selectlinks.items[i].parent);
        return out;
    }
    // Searches all the text gathered so far, so a message from an earlier step in the same test
    // also counts.
    bool Said(const std::string& text) const { return display.messages.find(text) != std::string::npos; }
    int lasterror() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }

    vnet* view = nullptr;
    bnet* net = nullptr;
    bnode *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

struct CriteriaCase {
    const char* name;
    int32_t command;
    std::initializer_list<const char*> selected;  // node names; "c#0" selects that link
    const char* expected;                        // nodes by name, or links as "child#slot"
};

TEST_F(ViewCommandsTest, SelectionByCriteriaFromNodesOrLinks) {
    // The same command can start from links or nodes. Command 1235 gives only b from link c#0, but
    // both parents, in slot order, from node c.
    const CriteriaCase cases[] = {
        {"parents of a link", 1235, {"c#0"}, "b"},
        {"parents of nodes", 1235, {"c"}, "ba"},
        {"ancestors", 1237, {"c"}, "cba"},
        {"children of a link", 1240, {"c#1"}, "c"},
        {"descendants", 1242, {"a"}, "abc"},
        {"entering", 1265, {"c"}, "c#0 c#1"},
        {"exiting", 1267, {"b"}, "c#0"},
        {"interconnecting", 1270, {"a", "b"}, "b#0"},
        {"all links", 1250, {}, "b#0 c#0 c#1"},
        {"with findings, none", 1225, {}, ""},
    };
    for (const CriteriaCase& test : cases) {
        SCOPED_TRACE(test.name);
        view->ClearSelection();
        for (const char* name : test.selected) {
            const std::string text(name);
            // A text such as "c#0" is split into the child's name and a slot of one digit.
            // Anything else is taken as a node's name.
            if (text.size() > 2 && text[1] == '#')
                SelectLink_vn(V(FindNodeNamed_vn(text.substr(0, 1).c_str(), net)), text[2] - '0');
            else
                V(FindNodeNamed_vn(name, net))->Select();
        }
        SelectByCriteria_vn(view, test.command, false);
        EXPECT_EQ(Selected(), test.expected);
    }
    EXPECT_TRUE(Said("None match criteria, so none selected.\n"));
    EXPECT_TRUE(Said("3 links selected.\n"));

    // Only d has a finding while a is selected. A search of the whole net replaces the selection
    // with d; a search of the selected nodes finds nothing and leaves it empty.
    EnterStateFinding_bn(d, 0, false);
    Select({a});
    SelectByCriteria_vn(view, 1225, false);  // searches every node
    EXPECT_EQ(Selected(), "d");
    Select({a});
    SelectByCriteria_vn(view, 1225, true);  // only the selected
    EXPECT_EQ(Selected(), "");
}

TEST_F(ViewCommandsTest, GroupsAreMadeOnlyWhenTheUserAgreesAndInGroupSelectsTheirNodes) {
    Select({a, c});
    // The user names the group but answers No to creating it, so no group may remain. The answer
    // and the name are scripted again for the second try.
    ScriptAnswers({DisplayAnswer_fc::No});
    display.ScriptTexts({"mine"});
    GroupCommand_vn(view, 1500);
    EXPECT_EQ(FindGroupNamed_bn(net, "mine"), nullptr);
    ASSERT_FALSE(CallsOf(DisplayKind_fc::YesNo).empty());
    EXPECT_NE(CallsOf(DisplayKind_fc::YesNo).back().text.find("Create new node group 'mine'?"), std::string::npos);

    ScriptAnswers({DisplayAnswer_fc::Yes});
    display.ScriptTexts({"mine"});
    GroupCommand_vn(view, 1500);
    const nodegroup* group = FindGroupNamed_bn(net, "mine");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->members.count, 2);

    // No group called "other" was made, so command 1510 ends in an error.
    display.ScriptTexts({"other"});
    GroupCommand_vn(view, 1510);
    EXPECT_EQ(lasterror(), -2566);

    // The selection is emptied first, so that "ac" can come only from the group's members. An
    // unknown group name later clears it again.
    view->ClearSelection();
    display.ScriptTexts({"mine"});
    SelectGroupNodes_vn(view);
    EXPECT_EQ(Selected(), "ac");
    EXPECT_TRUE(Said("2 nodes selected.\n"));
    display.ScriptTexts({"nosuch"});
    SelectGroupNodes_vn(view);
    EXPECT_EQ(Selected(), "");
    EXPECT_TRUE(Said("None match criteria, so none selected.\n"));
}

TEST_F(ViewCommandsTest, KindsAtOnceBorrowTheRefreshFlagAndBarrenNodesAreSelected) {
    // The flag starts off and must be off again after the command, while the selected a and d
    // change kind and the unselected b does not.
    net->autoupdatemode = false;
    Select({a, d});
    ChangeSelectedKinds_vn(view, 1320);
    EXPECT_EQ(a->kind, DECISION_NODE);
    EXPECT_EQ(d->kind, DECISION_NODE);
    EXPECT_EQ(b->kind, NATURE_NODE);
    EXPECT_FALSE(net->autoupdatemode);
    ChangeSelectedKinds_vn(view, 1310);
    EXPECT_EQ(a->kind, NATURE_NODE);

    // With a finding at b, neither c nor d has a finding at or below it, so both are barren. The
    // nodes a and b are not, since b carries the finding and a is its parent.
    EnterStateFinding_bn(b, 0, false);
    view->ClearSelection();
    SelectBarrenNodes_vn(view);
    EXPECT_EQ(Selected(), "cd");
}

TEST_F(ViewCommandsTest, RelationAndNetworkCommandsRefuseAsTheySay) {
    view->ClearSelection();
    // The result is true even when a command ends in a notice or an error; the numbers 3200 and
    // 650 give false.
    EXPECT_TRUE(RelationCommand_vn(view, 3120));  // no equations: a notice ends it quietly
    EXPECT_TRUE(Said("[2304]"));
    EXPECT_TRUE(RelationCommand_vn(view, 3140));
    EXPECT_TRUE(RelationCommand_vn(view, 3122));
    EXPECT_TRUE(Said("[2306]"));
    EXPECT_FALSE(RelationCommand_vn(view, 3200));

    EXPECT_TRUE(NetworkCommand_vn(view, 666));
    EXPECT_EQ(lasterror(), -2338);
    // Automatic updating starts off so that the command's effect is visible. It is switched on
    // although the net is not compiled, and a message says so.
    net->autoupdate = false;
    EXPECT_TRUE(NetworkCommand_vn(view, 600));
    EXPECT_TRUE(net->autoupdate);
    EXPECT_TRUE(Said("hasn't been recently compiled"));
    EXPECT_FALSE(NetworkCommand_vn(view, 650));

    // The refusal also empties the selection.
    Select({b});
    DecomposeOverLinks_vn(view);
    EXPECT_EQ(lasterror(), -2064);
    EXPECT_TRUE(view->selectnodes.empty());
}

TEST_F(ViewCommandsTest, GraphViewsNeedACompiledNetAndKeepTheEliminationOrder) {
    // Before a compile the command is refused and the view keeps showing the net graph.
    GraphViewCommand_vn(view, 815);
    EXPECT_EQ(lasterror(), -2129);
    EXPECT_NE(std::string(lasterror_sy(env)->text).find("triangulation"), std::string::npos);
    EXPECT_EQ(view->graphkind, NET_GRAPH);

    // The net must have tables before it can be compiled. The list is a copy of the net's node
    // list and is freed here once the tables are set.
    bndlist all;
    all.copy(net->nodes);
    SetUniformTables_bn(all);
    all.freearray();
    ASSERT_EQ(CompileJunctionTree_bn(net, false, true, true), nullptr);
    // Taken after the compile, this position must be the same once the view shows the triangulated
    // graph.
    const int32_t position = c->elimposn;
    view->defdispform = BELIEFBARS_NODEDISP;
    GraphViewCommand_vn(view, 815);
    EXPECT_EQ(view->graphkind, TRIANGULATED_GRAPH);
    EXPECT_EQ(view->defdispform, LABELBOX_NODEDISP);
    EXPECT_EQ(c->elimposn, position);
    EXPECT_GE(c->elimposn, 0);
    EXPECT_GT(V(c)->NumPreds() + V(c)->NumSuccs(), 0);
    // Going back to the net graph gives c its two parent links again.
    GraphViewCommand_vn(view, 805);
    EXPECT_EQ(view->graphkind, NET_GRAPH);
    EXPECT_EQ(V(c)->numlinks, 2);
}

}  // namespace
