// Adding and removing nodes: each edit and its undo and redo restore the node and
// placeholder lists, child lists, name table and elimination order; refusals leave the net
// as it was; the steps flip between their two codes and free node records only while
// they hold them out of the net.

#include "Bn/edit/NetNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Face/CommandNames.h"
#include "support/GraphNetFixture.h"

namespace {

// What adding and removing may touch, compared field by field.
struct NetSnapshot {
    std::vector<bnode*> nodes, stubs, order;
    int32_t ordercount;
    std::vector<std::vector<bnode*>> children, parents;  // of every node ever seen
    std::vector<bnode*> found;                            // the name table's answer per name

    bool operator==(const NetSnapshot&) const = default;
};

std::string names(const std::vector<bnode*>& nodes) {
    std::string text = "[";
    for (const bnode* node : nodes)
        text += std::string(node ? node->var.name : "null") + " ";
    return text + "]";
}

void PrintTo(const NetSnapshot& shot, std::ostream* out) {
    *out << "nodes " << names(shot.nodes) << " stubs " << names(shot.stubs) << " order " << shot.ordercount
         << names(shot.order) << " found " << names(shot.found);
    for (size_t i = 0; i < shot.children.size(); ++i)
        *out << " / children " << names(shot.children[i]) << " parents " << names(shot.parents[i]);
}

class NetNodesTest : public GraphNetFixture {
  protected:
    void SetUp() override {
        GraphNetFixture::SetUp();
        a = graph->Node("A");
        b = graph->Node("B");
        s = graph->Stub("S");
        graph->Link(a, b);
        graph->Link(s, b);
        net->elimorder = bndlist();
        net->elimorder.add(b);
        net->elimorder.add(a);
        known = {a, b, s};
    }

    // A new node outside the net with the given parents.
    bnode* loose(const char* name, std::initializer_list<bnode*> parents) {
        bnode* node = NewBNode_bn(nullptr, newstr_ut(name));
        node->kind = NATURE_NODE;
        node->var.discrete = DISCRETE;
        node->var.numstates = 2;
        for (bnode* parent : parents) AppendParent_bn(node, parent);
        known.push_back(node);
        return node;
    }
    bnode* loosestub(const char* name) {
        bnode* stub = NewStubNode_bn(newstr_ut(name));
        stub->var.numstates = 2;
        known.push_back(stub);
        return stub;
    }

    NetSnapshot snapshot() const {
        NetSnapshot shot{Members(net->nodes), Members(net->stubs), Members(net->elimorder), net->elimorder.count,
                         {}, {}, {}};
        for (bnode* node : known) {
            shot.children.push_back(SortedMembers(node->succs));
            shot.parents.push_back(Members(node->preds));
            shot.found.push_back(FindNodeNamed_bn(node->var.name, net));
        }
        return shot;
    }

    bnode *a = nullptr, *b = nullptr, *s = nullptr;
    std::vector<bnode*> known;
};

TEST_F(NetNodesTest, AddingUndoneAndRedoneFlipsTheStep) {
    bnode* t = loosestub("T");
    bnode* c = loose("C", {a, t});
    bnode* d = loose("D", {c, b});
    const NetSnapshot before = snapshot();
    bndlist nodes = ListOf({c, d}), stubs = ListOf({t});
    EXPECT_EQ(AddNodesToNet_bn(&nodes, &stubs, net, 0, 0, 0, false, nullptr), nullptr);
    EXPECT_EQ(nodes.items, nullptr);  // the arrays went to the step
    const NetSnapshot after = snapshot();
    EXPECT_EQ(after.nodes, (std::vector<bnode*>{a, b, c, d}));
    EXPECT_EQ(after.stubs, (std::vector<bnode*>{s, t}));
    EXPECT_EQ(after.ordercount, -1);
    std::vector<bnode*> children{b, c};
    std::sort(children.begin(), children.end());
    EXPECT_EQ(SortedMembers(a->succs), children);
    EXPECT_EQ(FindNodeNamed_bn("D", net), d);
    EXPECT_EQ(FindNodeNamed_bn("T", net), t);
    EXPECT_EQ(FindNodeNamed_bn("A", net), a);  // the table names the nodes already there too
    ASSERT_NE(net->undos, nullptr);
    undorec* step = net->undos;
    EXPECT_EQ(step->code, ADD_NODES_UNDO);

    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(step->code, REMOVE_NODES_UNDO);
        EXPECT_EQ(FindNodeNamed_bn("C", net), nullptr);
        ASSERT_TRUE(RedoLast_bn(net, maxtik_ut));
        EXPECT_EQ(snapshot(), after);
        EXPECT_EQ(step->code, ADD_NODES_UNDO);
    }
    // Left undone: the step holds C, D and T and frees them with the history.
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
}

TEST_F(NetNodesTest, RemovingUndoneAndRedone) {
    bnode* c = graph->Node("C");
    graph->Link(b, c);
    known.push_back(c);
    const NetSnapshot before = snapshot();
    bndlist nodes = ListOf({b, c}), stubs = ListOf({s});
    ASSERT_EQ(RemoveNodesFromNet_bn(&nodes, &stubs, net, nullptr), nullptr);
    const NetSnapshot after = snapshot();
    EXPECT_EQ(after.nodes, std::vector<bnode*>{a});
    EXPECT_TRUE(after.stubs.empty());
    EXPECT_TRUE(a->succs.empty());
    EXPECT_EQ(FindNodeNamed_bn("B", net), nullptr);
    EXPECT_EQ(b->preds.count, 2);  // the removed node keeps its parents
    EXPECT_EQ(net->undos->code, REMOVE_NODES_UNDO);

    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(RedoLast_bn(net, maxtik_ut));
    EXPECT_EQ(snapshot(), after);
    // Released while the step holds the nodes out of the net: freed with it (the sanitizer
    // sees any leak or a second free when the net goes).
    FreeUndoHistory_bn(net);
    EXPECT_EQ(Members(net->nodes), std::vector<bnode*>{a});
}

// The step's code follows what it holds, but its Undo and Redo name what the user did:
// nodes added are "add node(s)" before and after an undo, removed ones "remove node(s)".
TEST_F(NetNodesTest, UndoAndRedoNameTheEditWhicheverWayTheStepFlipped) {
    struct Row {
        const char* name;
        bool adding;
        int32_t command;
        const char* messages;
    };
    const Row rows[] = {
        {"added", true, ADD_NODES_UNDO, "Undoing add node(s).\nRedoing add node(s).\nUndoing add node(s).\n"},
        {"removed", false, REMOVE_NODES_UNDO,
         "Undoing remove node(s).\nRedoing remove node(s).\nUndoing remove node(s).\n"},
    };
    InitCommandNames_fc();
    ShowMessages(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        display.messages.clear();
        bndlist nodes = row.adding ? ListOf({loose("C", {a})}) : ListOf({b}), stubs;
        if (row.adding) {
            ASSERT_EQ(AddNodesToNet_bn(&nodes, &stubs, net, 0, 0, 0, false, nullptr), nullptr);
        } else {
            stubs = ListOf({s});
            ASSERT_EQ(RemoveNodesFromNet_bn(&nodes, &stubs, net, nullptr), nullptr);
        }
        undorec* step = net->undos;
        EXPECT_EQ(UndoStepCommand_bn(step), row.command);
        ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, true));
        EXPECT_NE(step->code, row.command) << "the step holds the other way now";
        EXPECT_EQ(UndoStepCommand_bn(step), row.command);
        ASSERT_TRUE(RedoLast_bn(net, maxtik_ut));
        EXPECT_EQ(UndoStepCommand_bn(step), row.command);
        ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, true));
        EXPECT_EQ(display.messages, row.messages);
    }
}

TEST_F(NetNodesTest, ReleasedAfterUndoLeavesTheNodesToTheNet) {
    bndlist nodes = ListOf({b}), stubs = ListOf({s});
    ASSERT_EQ(RemoveNodesFromNet_bn(&nodes, &stubs, net, nullptr), nullptr);
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    FreeUndoHistory_bn(net);  // a step of code 5000 now: it frees only its arrays
    EXPECT_EQ(TYPEOF(b), BNODE_TYPE);
    EXPECT_EQ(TYPEOF(s), STUB_TYPE);
    EXPECT_EQ(FindNodeNamed_bn("B", net), b);
}

TEST_F(NetNodesTest, NodesListedTwiceStandOnce) {
    bnode* c = loose("C", {a});
    bndlist added = ListOf({c, c});
    AddNodesToNet_bn(&added, nullptr, net, 0, 0, 0, false, nullptr);
    EXPECT_EQ(Members(net->nodes), (std::vector<bnode*>{a, b, c}));
    EXPECT_EQ(a->succs.count, 2);
    bndlist removed = ListOf({b, c, b}), stubs = ListOf({s, s});
    ASSERT_EQ(RemoveNodesFromNet_bn(&removed, &stubs, net, nullptr), nullptr);
    EXPECT_EQ(Members(net->nodes), std::vector<bnode*>{a});
    FreeUndoHistory_bn(net);  // each record freed once (the sanitizer sees a second free)
}

TEST_F(NetNodesTest, RefusalsLeaveTheNetAsItWas) {
    bnode* outside = loose("Out", {});
    bnode* outsidestub = loosestub("OutStub");
    struct Case {
        std::vector<bnode*> nodes, stubs;
        int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {{a}, {}, -3204, "Couldn't remove nodes from net 'Net', because node 'A' to be removed has child 'B' which is not being removed"},
        // A placeholder that a node staying in the net still uses.
        {{}, {s}, -3204, "Couldn't remove nodes from net 'Net', because node 'S' to be removed has child 'B' which is not being removed"},
        {{outside}, {}, -3205, "Couldn't remove nodes from net 'Net', because trying to remove nodes that aren't in the net"},
        {{}, {outsidestub}, -3206, "Couldn't remove nodes from net 'Net', because trying to remove stubs that aren't in the net"},
    };
    const NetSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bndlist nodes, stubs;
        for (bnode* node : c.nodes) nodes.add(node);
        for (bnode* stub : c.stubs) stubs.add(stub);
        rept* report = RemoveNodesFromNet_bn(&nodes, &stubs, net, nullptr);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->number, c.number);
        EXPECT_STREQ(report->text, c.text);
        EXPECT_EQ(net->undos, nullptr);
        EXPECT_EQ(snapshot(), before);
        nodes.freearray();  // a refused list stays the caller's
        stubs.freearray();
    }
    DeleteBNode_bn(outside);
    DeleteBNode_bn(outsidestub);
}

TEST_F(NetNodesTest, UndoOffFreesWhatTheStepWouldHold) {
    NumUndos_bn = 0;
    bnode* c = loose("C", {a});
    bndlist added = ListOf({c});
    AddNodesToNet_bn(&added, nullptr, net, 0, 0, 0, false, nullptr);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(net->elimorder.count, -1);
    bndlist removed = ListOf({b, c}), stubs = ListOf({s});
    ASSERT_EQ(RemoveNodesFromNet_bn(&removed, &stubs, net, nullptr), nullptr);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(Members(net->nodes), std::vector<bnode*>{a});
    EXPECT_TRUE(a->succs.empty());
    NumUndos_bn = 5;
}

}  // namespace
