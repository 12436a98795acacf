// Parent edits: new parent lists carry every CPT entry to its hand-computed place (added
// parents repeat rows, removed ones are read at their state39), the cycle and double-link
// checks, the take-back when the relation can't be re-laid, switching parents position by
// position, link delays with kept entries, and do, undo and redo of each code compared
// field by field with a snapshot.

#include "Bn/edit/Parents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/edit/NetNodes.h"
#include "NetModel/Node.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/expr/Equation.h"
#include "support/GraphNetFixture.h"
#include "support/UndoSteps.h"

namespace {

// Everything a link edit of one node may touch.
struct LinkSnapshot {
    // Nodes are held as pointers and compared by identity, so an undo passes just when it brings
    // back the very same node objects, not equal copies of them.
    std::vector<bnode*> netnodes, netstubs, parents, cptnodes, order;
    std::vector<float> table;
    std::vector<std::string> inputs;
    std::vector<double> delays, delayeqns;
    // One entry for each node of net->nodes, in the net's order. Each entry is sorted, so an undo
    // may put a child back at another place in its parent's list without failing the comparison.
    std::vector<std::vector<bnode*>> children;
    int32_t ordercount, dims;
    int32_t chance;  // the relation's kind, which the file writes once it is settled

    // Compares field by field, floats exactly. A new field joins the comparison by itself, but not
    // the text that PrintTo writes.
    bool operator==(const LinkSnapshot&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints both sides of a failed comparison
// with it. The net's nodes, its stubs and the children are left out, so two snapshots that differ
// just there print the same text.
void PrintTo(const LinkSnapshot& shot, std::ostream* out) {
    auto names = [](const std::vector<bnode*>& nodes) {
        std::string text;
        for (const bnode* node : nodes) text += std::string(node->var.name) + " ";
        return text;
    };
    *out << "parents " << names(shot.parents) << "cpt " << names(shot.cptnodes) << "cells";
    for (float cell : shot.table) *out << " " << cell;
    *out << " inputs";
    for (const std::string& name : shot.inputs) *out << " " << name;
    *out << " delays";
    for (double delay : shot.delays) *out << " " << delay;
    *out << " eqns";
    for (double value : shot.delayeqns) *out << " " << value;
    *out << " order " << shot.ordercount << " dims " << shot.dims << " kind " << shot.chance;
}

// Gives each kind of slot its own number: -1 for no equation, -2 for the UNDEF_PTR marker, else
// the constant. The marker is not a real expression, so it must be caught before the pointer is
// followed. Delays in these tests are zero or more, so the two negative values can't be mistaken
// for one.
double eqnvalue(const exprn* eqn) {
    if (!eqn) return -1;
    if (eqn == UNDEF_PTR) return -2;
    return eqn->getNum()->value;
}

// The array and its expressions are on the heap because an accepted ChangeLinkDelays_bn takes them
// over. After a refusal they are still the caller's to free.
exprn** equations(std::initializer_list<double> values) {
    exprn** eqns = newarray_ut<exprn*>(values.size());
    size_t i = 0;
    for (double value : values) eqns[i++] = NewNumExprn_pz(value);
    return eqns;
}

// A has 2 states, B has 3 and C has 2. With the parents' counts unequal, a table laid out in the
// wrong parent order puts entries in visibly wrong cells.
class ParentsTest : public GraphNetFixture {
  protected:
    void SetUp() override {
        GraphNetFixture::SetUp();
        a = graph->Node("A", NATURE_NODE, 2);
        b = graph->Node("B", NATURE_NODE, 3);
        c = graph->Node("C", NATURE_NODE, 2);
        // A filled elimination order lets a test see whether an edit drops it. It starts with two
        // nodes, so a count of -1 afterwards can come only from the edit.
        net->elimorder = bndlist();
        net->elimorder.add(a);
        net->elimorder.add(c);
    }

    // The node's CPT over its family, cell i holding i.
    static void numbercells(bnode* node) {
        // To be called after the links are made, since the table is laid out over the parents
        // present at that moment. Small whole numbers are exact in a float, so the tests can
        // compare moved cells with EXPECT_EQ.
        GraphNet::GiveCPT(node, 0);
        for (int i = 0; i < node->rel.probs.size; ++i) node->rel.probs.table[i] = static_cast<float>(i);
    }
    // Callers keep the pointer from before an edit and compare it with the one after: the same
    // pointer means that the edit filed nothing of this severity or above.
    static rept* lastreport(environ_pz* env, int32_t severity) {
        return env->rootgroup->findprev(nullptr, -1, -1, severity, NOT_SHOWN, DIALOG_BOX);
    }

    LinkSnapshot snapshot(const bnode* node) const {
        LinkSnapshot shot;
        shot.netnodes = Members(net->nodes);
        shot.netstubs = Members(net->stubs);
        shot.parents = Members(node->preds);
        shot.cptnodes = Members(node->rel.probs.nodes);
        // A node without a table gives an empty vector, so losing the table and having it zeroed
        // are told apart. The loops below treat absent name, delay and equation arrays in the same
        // way.
        if (node->rel.probs.table)
            shot.table.assign(node->rel.probs.table, node->rel.probs.table + node->rel.probs.size);
        for (int32_t i = 0; node->rel.inputs && i < node->preds.count; ++i)
            shot.inputs.push_back(node->rel.inputs[i] ? node->rel.inputs[i] : "(none)");
        for (int32_t i = 0; node->delays && i < node->preds.count; ++i) shot.delays.push_back(node->delays[i]);
        for (int32_t i = 0; node->delayeqns && i < node->preds.count; ++i)
            shot.delayeqns.push_back(eqnvalue(node->delayeqns[i]));
        for (int32_t i = 0; i < net->nodes.count; ++i) shot.children.push_back(SortedMembers(net->nodes.items[i]->succs));
        shot.order = Members(net->elimorder);
        // Kept beside the members because a dropped order has a count of -1, which a vector of
        // members can't express.
        shot.ordercount = net->elimorder.count;
        shot.dims = net->numdimensions;
        shot.chance = node->rel.chance;
        return shot;
    }

    // Undoes and redoes the newest step twice, comparing with the snapshots each time.
    void roundtrip(const bnode* node, const LinkSnapshot& before, const LinkSnapshot& after) {
        // Ends with the step done again, so a test may go on with UndoLast_bn to take the same
        // step back once more.
        ExpectUndoRedoTwice(net, [&] { return snapshot(node); }, before, after);
    }

  public:
    using GraphNetFixture::net;  // for the table of edits
    bnode *a = nullptr, *b = nullptr, *c = nullptr;
};

// ---- Every structural code ----

TEST_F(ParentsTest, EveryCodeRoundTrips) {
    // The edits capture nothing and reach the nodes through the fixture they are handed, because
    // the loop builds new nodes for each case after this table is set up.
    struct Case {
        const char* what;
        int32_t code;
        std::function<void(ParentsTest&)> edit;
    };
    const Case cases[] = {
        {"reorder, keeping the compilation", CHANGE_LINKS_UNDO,
         [](ParentsTest& t) {
             bndlist list = ListOf({t.b, t.a});
             ASSERT_EQ(ChangeNodeParents_bn(t.c, &list, nullptr, false, 2, 2, true), 0);
             // The last argument, true here, keeps the elimination order with all three nodes in
             // it. ReorderingMovesEveryEntryToItsPlace passes false and finds the count at -1.
             EXPECT_EQ(t.net->elimorder.count, 3);
         }},
        {"drop a parent and its tables", CHANGE_LINKS_UNDO,
         [](ParentsTest& t) {
             bndlist list = ListOf({t.b});
             ASSERT_EQ(ChangeNodeParents_bn(t.c, &list, nullptr, true, 2, 2, false), 0);
         }},
        {"switch a parent", SWITCH_PARENTS_UNDO,
         [](ParentsTest& t) {
             // The list is matched to the parents by position: the null cuts A off and leaves a
             // placeholder in its slot, while B stays where it was.
             bndlist list = ListOf({nullptr, t.b});
             ASSERT_EQ(ReplaceParents_bn(t.c, &list, 2, 2, nullptr), 0);
         }},
        {"delays", LINK_DELAYS_UNDO, [](ParentsTest& t) { ASSERT_EQ(ChangeLinkDelays_bn(t.c, equations({1, 2}), 1), 0); }},
        {"add a node", ADD_NODES_UNDO,
         [](ParentsTest& t) {
             // C's own links don't change in this case. The step shows in the snapshot through the
             // net's node list and the entry that D adds to the children.
             bnode* d = NewBNode_bn(nullptr, newstr_ut("D"));
             bndlist list = ListOf({d});
             AddNodesToNet_bn(&list, nullptr, t.net, 0, 0, 0, false, nullptr);
         }},
        {"remove the child", REMOVE_NODES_UNDO,
         [](ParentsTest& t) {
             // C is out of the net afterwards, yet the snapshot still reads it, so the undo step
             // has to keep the removed node alive.
             bndlist list = ListOf({t.c});
             ASSERT_EQ(RemoveNodesFromNet_bn(&list, nullptr, t.net, nullptr), nullptr);
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        // The assignment destroys the previous graph, so net, a, b and c would dangle if they
        // weren't set again right below. A new net also means that the newest undo step can come
        // only from this case's edit.
        graph = std::make_unique<GraphNet>(env);
        net = graph->net;
        a = graph->Node("A", NATURE_NODE, 2);
        b = graph->Node("B", NATURE_NODE, 3);
        c = graph->Node("C", NATURE_NODE, 2);
        graph->Link(a, c);
        graph->Link(b, c);
        numbercells(c);
        c->rel.chance = CHANCE;  // settled, as compiling settles it
        net->elimorder = ListOf({a, b, c});
        const LinkSnapshot before = snapshot(c);
        // An ASSERT that fails inside the edit leaves just the lambda, not this test. The null
        // check that follows then keeps the loop from reading a step that was never made.
        one.edit(*this);
        ASSERT_NE(net->undos, nullptr);
        EXPECT_EQ(net->undos->code, one.code);
        // The second snapshot is taken while the arguments are evaluated, before roundtrip undoes
        // anything, so it shows the state right after the edit.
        roundtrip(c, before, snapshot(c));
    }
}

// ---- New parent lists ----

TEST_F(ParentsTest, ReorderingMovesEveryEntryToItsPlace) {
    graph->Link(a, c);
    graph->Link(b, c);
    numbercells(c);  // cell (a, b, c) = a*6 + b*2 + c
    const LinkSnapshot before = snapshot(c);
    const tik stamp = net->curstamp;
    bndlist reordered = ListOf({b, a});
    ASSERT_EQ(ChangeNodeParents_bn(c, &reordered, nullptr, false, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, false), 0);
    EXPECT_EQ(Members(c->rel.probs.nodes), (std::vector<bnode*>{b, a, c}));
    // In the new order B steps by 4 (2 states of A times 2 of C) and A by 2. For example (a 1, b
    // 0, c 1) was cell 6 + 0 + 1 = 7 and must now be in cell 0 + 2 + 1 = 3, still holding 7.
    for (int av = 0; av < 2; ++av)
        for (int bv = 0; bv < 3; ++bv)
            for (int cv = 0; cv < 2; ++cv)
                EXPECT_EQ(c->rel.probs.table[bv * 4 + av * 2 + cv], static_cast<float>(av * 6 + bv * 2 + cv));
    // The new parent list must change the net's stamp, and because the call didn't ask to keep the
    // compilation, the elimination order goes too.
    EXPECT_NE(net->curstamp, stamp);
    EXPECT_EQ(net->elimorder.count, -1);
    ASSERT_NE(net->undos, nullptr);
    EXPECT_EQ(net->undos->code, CHANGE_LINKS_UNDO);
    roundtrip(c, before, snapshot(c));
}

TEST_F(ParentsTest, AddedParentRepeatsTheRows) {
    graph->Link(a, c);
    numbercells(c);  // cell (a, c) = a*2 + c
    const LinkSnapshot before = snapshot(c);
    bndlist more = ListOf({a, b});
    ASSERT_EQ(ChangeNodeParents_bn(c, &more, nullptr, false, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, false), 0);
    // The expected value doesn't depend on bv: the row for a = 1, c = 1 held 3 and now stands in
    // cells 7, 9 and 11, once for each state of B.
    for (int av = 0; av < 2; ++av)
        for (int bv = 0; bv < 3; ++bv)
            for (int cv = 0; cv < 2; ++cv)
                EXPECT_EQ(c->rel.probs.table[av * 6 + bv * 2 + cv], static_cast<float>(av * 2 + cv));
    EXPECT_EQ(Members(b->succs), std::vector<bnode*>{c});
    roundtrip(c, before, snapshot(c));
}

TEST_F(ParentsTest, RemovedParentIsReadAtItsState39) {
    graph->Link(a, c);
    graph->Link(b, c);
    numbercells(c);
    // With A taken out, the rows for its state 1 are the ones that survive. They start at old cell
    // 6, so new cell 5 (b 2, c 1) takes the value 6 + 4 + 1 = 11.
    a->state39 = 1;
    const LinkSnapshot before = snapshot(c);
    bndlist fewer = ListOf({b});
    ASSERT_EQ(ChangeNodeParents_bn(c, &fewer, nullptr, false, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, false), 0);
    for (int bv = 0; bv < 3; ++bv)
        for (int cv = 0; cv < 2; ++cv)
            EXPECT_EQ(c->rel.probs.table[bv * 2 + cv], static_cast<float>(6 + bv * 2 + cv));
    EXPECT_TRUE(a->succs.empty());
    roundtrip(c, before, snapshot(c));
    // The step holds the table over A, B, C until the history goes.
}

TEST_F(ParentsTest, SameParentsChangeNothing) {
    graph->Link(a, c);
    bndlist same = ListOf({a});
    // The call takes over the map even when it finds nothing to do, so the test must not free it
    // afterwards.
    int32_t* map = newarray_ut<int32_t>(1);
    map[0] = 0;
    EXPECT_EQ(ChangeNodeParents_bn(c, &same, map, false, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, false), 1);
    EXPECT_EQ(net->undos, nullptr);  // and the list and map are freed (the sanitizer sees leaks)
    // Here the list passed in is the node's own. The result is again 1 for no change, and the list
    // must not be freed like the one above, since the node still uses it.
    EXPECT_EQ(ChangeNodeParents_bn(c, &c->preds, nullptr, false, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, false), 1);
    EXPECT_EQ(Members(c->preds), std::vector<bnode*>{a});
}

TEST_F(ParentsTest, AListOnTheNodesOwnArrayIsCopied) {
    graph->Link(a, c);
    graph->Link(b, c);
    numbercells(c);
    b->state39 = 2;
    // Copying the struct shares the item array with the node, and the shorter count is set in the
    // copy alone. Had the edit adopted the array, the old list needed for undo and the new one
    // would be the same memory.
    bndlist first = c->preds;  // the first parent only, on the node's own array
    first.count = 1;
    ASSERT_EQ(ChangeNodeParents_bn(c, &first, nullptr, false, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, false), 0);
    EXPECT_EQ(Members(c->preds), std::vector<bnode*>{a});
    EXPECT_EQ(Members(c->rel.probs.nodes), (std::vector<bnode*>{a, c}));
    // New cell 2 is a = 1, c = 0 over the family A, C. It comes from old cell 1*6 + 2*2 + 0 = 10.
    EXPECT_EQ(c->rel.probs.table[2], 10.0f);  // (a 1, b 2, c 0) read at B's state39
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_EQ(Members(c->preds), (std::vector<bnode*>{a, b}));
}

TEST_F(ParentsTest, CycleChecks) {
    // The links run A to B to C without delay and then C to D with one. So C as a parent of A
    // closes an undelayed cycle, while D as a parent of A closes one that the delay breaks.
    graph->Link(a, b);
    graph->Link(b, c);
    bnode* d = graph->Node("D");
    graph->Link(c, d, 1.0);  // the only way on from C is delayed
    struct Case {
        bnode* child;
        bnode* parent;
        int32_t mode;
        int32_t result;
        int32_t report;  // the newest report of severity 4 or more, 0 for none new
    };
    const Case cases[] = {
        {a, c, REFUSE_LINK_CHECK, -1, -3207},
        {a, a, REFUSE_LINK_CHECK, -1, -3207},  // a node of its own is a cycle
        {a, d, REFUSE_LINK_CHECK, 0, 0},       // back through a delayed link
        {a, c, WARN_LINK_CHECK, 0, -3200},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.parent->var.name);
        rept* previous = lastreport(env, WARNING_SEV);
        bndlist parents = ListOf({t.parent});
        const undorec* undos = net->undos;
        // The fifth argument sets the cycle check and the sixth the double-link check, which is
        // off here so that a report can't come from it.
        EXPECT_EQ(ChangeNodeParents_bn(t.child, &parents, nullptr, false, t.mode, NO_LINK_CHECK, false), t.result);
        rept* report = lastreport(env, WARNING_SEV);
        if (t.report) {
            ASSERT_NE(report, previous);
            EXPECT_EQ(report->number, t.report);
        } else {
            EXPECT_EQ(report, previous);
        }
        if (t.result < 0) {
            EXPECT_EQ(net->undos, undos);  // no step
        }
        if (t.result == 0) {
            EXPECT_EQ(Members(t.child->preds), std::vector<bnode*>{t.parent});
            bndlist none;
            // Takes the accepted link away again, so that each case starts from the same graph and
            // the table's order doesn't matter to the results.
            ChangeNodeParents_bn(t.child, &none, nullptr, false, NO_LINK_CHECK, NO_LINK_CHECK, false);
        }
    }
    // The newest error is still the one from the second case, A to itself: the third case reported
    // nothing and the last one filed a warning.
    EXPECT_STREQ(lastreport(env, ERROR_SEV)->text,
                 "can't connect node 'A' to node 'A', because that would result in a cycle (with no time delays)");
}

TEST_F(ParentsTest, DoubleLinkChecks) {
    graph->Link(a, c);
    bndlist twice = ListOf({a, a});
    // The cycle check is off, which leaves the double-link check as the one that can refuse. The
    // next call passes the same parents in the warning mode, and there they are accepted and just
    // reported.
    EXPECT_EQ(ChangeNodeParents_bn(c, &twice, nullptr, false, NO_LINK_CHECK, REFUSE_LINK_CHECK, false), -1);
    EXPECT_EQ(lastreport(env, ERROR_SEV)->number, -3209);
    EXPECT_EQ(Members(c->preds), std::vector<bnode*>{a});

    twice = ListOf({a, a});
    EXPECT_EQ(ChangeNodeParents_bn(c, &twice, nullptr, false, NO_LINK_CHECK, WARN_LINK_CHECK, false), 0);
    EXPECT_EQ(lastreport(env, WARNING_SEV)->number, -3208);
    EXPECT_EQ(Members(c->preds), (std::vector<bnode*>{a, a}));
    EXPECT_EQ(Members(a->succs), std::vector<bnode*>{c});  // once per distinct parent
}

TEST_F(ParentsTest, RelationThatCantBeReLaidTakesTheChangeBack) {
    graph->Link(a, c);
    numbercells(c);
    bnode* x = graph->Node("X", NATURE_NODE, 50000);
    bnode* y = graph->Node("Y", NATURE_NODE, 50000);
    const LinkSnapshot before = snapshot(c);
    bndlist huge = ListOf({a, x, y});  // 10^10 cells: no table can hold them
    // The failure comes after both link checks have passed, once the new table can't be laid out,
    // so the parents and the children lists must be put back and not merely left alone.
    EXPECT_EQ(ChangeNodeParents_bn(c, &huge, nullptr, false, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, false), -2183);
    EXPECT_EQ(snapshot(c), before);
    EXPECT_EQ(net->undos, nullptr);
    // preds_self lists the parents followed by the node itself, so with one parent the node
    // belongs at index 1. The snapshot doesn't cover this list.
    EXPECT_EQ(c->preds_self.items[1], c);
}

// ---- Switching parents ----

TEST_F(ParentsTest, SwitchingKeepsTheTableAndUndoes) {
    graph->Link(a, c);
    graph->Link(b, c);
    numbercells(c);
    // Twin has as many states as A, so each cell keeps its meaning and the table can stay as it
    // is, with just the node heading its first dimension exchanged.
    bnode* twin = graph->Node("Twin", NATURE_NODE, 2);
    const LinkSnapshot before = snapshot(c);
    bndlist switched = ListOf({twin, b});
    ASSERT_EQ(ReplaceParents_bn(c, &switched, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, nullptr), 0);
    const LinkSnapshot after = snapshot(c);
    EXPECT_EQ(after.parents, (std::vector<bnode*>{twin, b}));
    EXPECT_EQ(after.cptnodes, (std::vector<bnode*>{twin, b, c}));
    EXPECT_EQ(after.table, before.table);
    EXPECT_TRUE(a->succs.empty());
    EXPECT_EQ(Members(twin->succs), std::vector<bnode*>{c});
    EXPECT_EQ(net->undos->code, SWITCH_PARENTS_UNDO);
    roundtrip(c, before, after);
}

TEST_F(ParentsTest, DisconnectingLeavesANamedPlaceholder) {
    graph->Link(a, c);
    graph->Link(b, c);
    numbercells(c);
    const LinkSnapshot before = snapshot(c);
    bndlist cut = ListOf({nullptr, b});
    ASSERT_EQ(ReplaceParents_bn(c, &cut, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, nullptr), 0);
    bnode* stub = c->preds.items[0];
    ASSERT_TRUE(stub->IsStub());
    // The placeholder takes A's number of states, without which the cells of the unchanged table
    // would no longer match their parent states.
    EXPECT_EQ(stub->var.numstates, 2);
    EXPECT_EQ(c->rel.probs.nodes.items[0], stub);
    ASSERT_NE(c->rel.inputs, nullptr);
    EXPECT_STREQ(c->rel.inputs[0], "A");
    EXPECT_EQ(net->undos->map[0], 3);  // disconnected, with a name made
    EXPECT_TRUE(a->succs.empty());
    roundtrip(c, before, snapshot(c));
    // Released while undone, the step frees the placeholder it holds out of the net.
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    // The cut is undone at this point, so the placeholder belongs to the step and not to the net.
    // Freeing the history must leave the restored links and table untouched.
    FreeUndoHistory_bn(net);
    EXPECT_EQ(snapshot(c), before);
}

TEST_F(ParentsTest, SwitchRefusalsKeepTheOldParent) {
    graph->Link(a, c);
    graph->Link(b, c);
    bnode* wide = graph->Node("Wide", NATURE_NODE, 3);
    bndlist mismatch = ListOf({wide, b});
    EXPECT_EQ(ReplaceParents_bn(c, &mismatch, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, nullptr), 1);
    EXPECT_EQ(lastreport(env, ERROR_SEV)->number, -3201);
    EXPECT_STREQ(lastreport(env, ERROR_SEV)->text,
                 "can't connect, because node 'Wide' has 3 states, but that parent of 'C' must have 2 states");
    // B2 has B's 3 states, so it gets past the state count check that stopped Wide and reaches the
    // cycle check, where the link from C refuses it.
    bnode* b2 = graph->Node("B2", NATURE_NODE, 3);
    graph->Link(c, b2);
    bndlist cycle = ListOf({a, b2});
    EXPECT_EQ(ReplaceParents_bn(c, &cycle, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, nullptr), 1);
    EXPECT_EQ(lastreport(env, ERROR_SEV)->number, -3203);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(Members(c->preds), (std::vector<bnode*>{a, b}));
}

TEST_F(ParentsTest, SwitchingWithTheWrongCountStopsWhateverTheAnswer) {
    graph->Link(a, c);
    for (DisplayAnswer_fc answer : {DisplayAnswer_fc::Skip, DisplayAnswer_fc::Proceed}) {
        // Answering Proceed lets the call run on into a second internal error, so two are expected
        // where Skip gives one. Either way the result is -1 and the parents stay.
        ExpectInternalErrors(answer == DisplayAnswer_fc::Skip ? 1 : 2);
        ScriptAnswers({answer});
        bndlist two = ListOf({b, b});
        EXPECT_EQ(ReplaceParents_bn(c, &two, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, nullptr), -1);
        // The abort state is global, so it is cleared before the next pass and before later tests
        // run.
        abortstate_ut = 0;
    }
    EXPECT_EQ(Members(c->preds), std::vector<bnode*>{a});
}

// ---- Link delays ----

TEST_F(ParentsTest, DelaysWithAKeptEntryRoundTrip) {
    graph->Link(a, c);
    graph->Link(b, c);
    const LinkSnapshot none = snapshot(c);
    ASSERT_EQ(ChangeLinkDelays_bn(c, equations({2, 3}), 1), 0);
    const LinkSnapshot first = snapshot(c);
    EXPECT_EQ(first.delays, (std::vector<double>{2, 3}));
    EXPECT_EQ(first.dims, 1);
    exprn** kept = equations({0, 5});
    FreeExprn_pz(kept[0]);
    // The marker asks for the first link's delay to be kept. The number made for that slot is
    // freed first because nothing else would own it.
    kept[0] = static_cast<exprn*>(UNDEF_PTR);
    ASSERT_EQ(ChangeLinkDelays_bn(c, kept, 1), 0);
    const LinkSnapshot second = snapshot(c);
    // The 2 comes from the earlier edit through the kept slot, and 3 has become 5. The kept
    // equation must also outlive both steps, which the round trip and the two undos below put to
    // the test.
    EXPECT_EQ(second.delays, (std::vector<double>{2, 5}));
    EXPECT_EQ(second.delayeqns, (std::vector<double>{2, 5}));
    EXPECT_EQ(net->undos->code, LINK_DELAYS_UNDO);
    roundtrip(c, first, second);
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_EQ(snapshot(c), none);
}

TEST_F(ParentsTest, DelaysUnchangedOrNone) {
    graph->Link(a, c);
    graph->Link(b, c);
    EXPECT_EQ(ChangeLinkDelays_bn(c, equations({0, 0}), 1), 1);  // zero delays are none
    EXPECT_EQ(c->delays, nullptr);
    ASSERT_EQ(ChangeLinkDelays_bn(c, equations({1, 0}), 1), 0);
    EXPECT_EQ(ChangeLinkDelays_bn(c, equations({1, 0}), 1), 1);
    const LinkSnapshot with = snapshot(c);
    // A zero delay among others is stored without an equation, so its slot reads -1 here and not
    // 0.
    EXPECT_EQ(with.delayeqns, (std::vector<double>{1, -1}));
    ASSERT_EQ(ChangeLinkDelays_bn(c, nullptr, 0), 0);
    EXPECT_EQ(c->delays, nullptr);
    EXPECT_EQ(c->delayeqns, nullptr);
    roundtrip(c, with, snapshot(c));
}

TEST_F(ParentsTest, DelaysRefusedForAShortArrayWhateverTheAnswer) {
    graph->Link(a, c);
    graph->Link(b, c);
    for (DisplayAnswer_fc answer : {DisplayAnswer_fc::Skip, DisplayAnswer_fc::Proceed}) {
        ExpectInternalErrors(answer == DisplayAnswer_fc::Skip ? 1 : 2);
        ScriptAnswers({answer});
        // One equation for two parents. The 1 passed with it is not the array's length, since
        // other tests pass 1 with two equations, so the call has to find the mismatch by itself.
        exprn** one = equations({4});
        EXPECT_EQ(ChangeLinkDelays_bn(c, one, 1), -1);
        FreeDelayEqns_pz(one, 1);  // a refused array stays the caller's
        abortstate_ut = 0;
    }
    EXPECT_EQ(c->delays, nullptr);
}

TEST_F(ParentsTest, DelayStepOverAnotherParentCountIsNotApplied) {
    graph->Link(a, c);
    ASSERT_EQ(ChangeLinkDelays_bn(c, equations({2}), 1), 0);
    // With no undo steps kept, the newest step is still the delay edit made when C had one parent.
    // Undoing it would put a one-entry array on a node that now has two parents, so it has to be
    // refused.
    NumUndos_bn = 0;  // the parent added now leaves no step in between
    bndlist more = ListOf({a, b});
    ASSERT_EQ(ChangeNodeParents_bn(c, &more, nullptr, false, NO_LINK_CHECK, NO_LINK_CHECK, false), 0);
    NumUndos_bn = 5;
    const LinkSnapshot now = snapshot(c);
    ExpectInternalErrors(1);
    ScriptAnswers({DisplayAnswer_fc::Proceed});
    UndoLast_bn(net, zerotik_ut, false);
    abortstate_ut = 0;
    EXPECT_EQ(snapshot(c), now);
    // The parent added later got a zero delay beside the existing 2, and the refused undo changed
    // neither.
    EXPECT_EQ(now.delays, (std::vector<double>{2, 0}));
}

TEST_F(ParentsTest, UndoOffFreesWhatTheSharedStepWouldHold) {
    graph->Link(a, c);
    graph->Link(b, c);
    numbercells(c);
    // With undo off, the edits must free at once what a kept step would have held: the replaced
    // tables, delays and placeholder.
    NumUndos_bn = 0;
    // Earlier edits leave their slots in the shared step; these edits must not read them.
    ASSERT_EQ(ChangeNetAutoUpdate_bn(net, false), 0);
    ASSERT_EQ(ChangeNetName_bn(net, newstr_ut("Renamed")), 0);
    bndlist cut = ListOf({nullptr, b});
    ASSERT_EQ(ReplaceParents_bn(c, &cut, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, nullptr), 0);
    EXPECT_TRUE(c->preds.items[0]->IsStub());
    bndlist fewer = ListOf({b});
    ASSERT_EQ(ChangeNodeParents_bn(c, &fewer, nullptr, false, REFUSE_LINK_CHECK, REFUSE_LINK_CHECK, false), 0);
    ASSERT_EQ(ChangeLinkDelays_bn(c, equations({3}), 1), 0);
    EXPECT_EQ(c->delays[0], 3);
    EXPECT_EQ(net->undos, nullptr);
    // The limit is global, so it is set back for the tests that follow.
    NumUndos_bn = 5;
}

TEST_F(ParentsTest, NetDimensionsRiseOnlyFromNoneToOne) {
    SetNetNumDimns_bn(net, 0);
    EXPECT_EQ(net->numdimensions, 0);
    SetNetNumDimns_bn(net, 1);
    EXPECT_EQ(net->numdimensions, 1);
    ExpectInternalErrors(1);
    // Going back from one dimension to none is an internal error, and the net keeps the value 1.
    // Setting 0 on a net that has 0, as above, is accepted.
    SetNetNumDimns_bn(net, 0);
    abortstate_ut = 0;
    EXPECT_EQ(net->numdimensions, 1);
}

}  // namespace
