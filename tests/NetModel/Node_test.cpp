/*
 * Checks how nodes of a belief network are made, freed and numbered, how placeholders take the
 * place of parents, how links get their names, and how tables with one entry per parent
 * configuration are allocated and copied. Most tests build a small network in a local TestNet,
 * link parents to a child in slot order, call one function on the child and read the node's fields
 * directly. Calls that must be refused are announced first with ExpectInternalErrors, so its count
 * has to match the refusals that follow it. Names and tables handed back by the tested functions
 * belong to the test, which frees them with freemem_ut.
 */
#include "NetModel/Node.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "support/BNUtilsFixture.h"
#include "support/StateSnapshot.h"
#include "support/TestNets.h"

namespace {

using statesnapshot::NamesOf;

class NodeTest : public BNUtilsFixture {
  protected:
    // Gives 0 when the environment holds no report, so a test expecting a particular negative
    // number also fails if nothing was reported.
    int32_t LastErrorNumber() {
        rept* report = lasterror_sy(env);
        return report ? report->number : 0;
    }

    // Takes one entry per parent slot, in slot order, with nullptr for a slot that has no name.
    // The pointer is simply replaced, so use it on a node whose links are still unnamed.
    static void SetLinkNames(bnode* node, std::initializer_list<const char*> names) {
        node->rel.inputs = NamesOf(names);
    }

    // One time dimension, and the given delays of the node's parent slots.
    static void SetDelays(bnode* node, std::initializer_list<double> delays) {
        // The dimension count belongs to the net, so it holds for every node in it and not just
        // for this one.
        node->innet->numdimensions = 1;
        node->delays = newarray_ut<double>(delays.size());
        size_t i = 0;
        for (double d : delays)
            node->delays[i++] = d;
    }
};

// ---- Construction and destruction

TEST_F(NodeTest, NodeWithoutModelStandsAlone) {
    bnode* node = NewBNode_bn(nullptr, newstr_ut("A"));
    EXPECT_EQ(node->type, BNODE_TYPE);
    EXPECT_EQ(node->kind, UNKNOWN_KIND);
    EXPECT_STREQ(node->var.name, "A");
    EXPECT_EQ(node->var.numstates, 0);
    EXPECT_EQ(node->innet, nullptr);
    // One array serves both lists: preds_self holds the parents followed by the node itself, and
    // preds is the same array counted one shorter. Without parents that gives counts of 1 and 0
    // over the same items.
    ASSERT_EQ(node->preds_self.count, 1);
    EXPECT_EQ(node->preds_self.items[0], node);
    EXPECT_EQ(node->preds.count, 0);
    EXPECT_EQ(node->preds.items, node->preds_self.items);
    EXPECT_EQ(node->rel.preds_self, &node->preds_self);
    EXPECT_EQ(node->finding.state, UNDEF_STATE);
    EXPECT_EQ(node->calcval.value, UNDEF_DBL);
    EXPECT_EQ(node->neighbors.count, -1);
    EXPECT_EQ(node->elimneighbors.count, -1);
    EXPECT_EQ(node->label, 1);
    EXPECT_EQ(node->label2, 1);
    EXPECT_FALSE(node->beliefvalid);
    DeleteBNode_bn(node);
}

TEST_F(NodeTest, NodeFromModelTakesKindNetVariableAndAuthor) {
    TestNet t(env);
    bnode* model = t.Node("M", 0, DECISION_NODE);
    model->var.states = NamesOf({"yes", "no"});
    model->var.numstates = 2;
    model->author = "someone";

    bnode* node = NewBNode_bn(model, newstr_ut("Copy"));
    EXPECT_EQ(node->kind, DECISION_NODE);
    EXPECT_EQ(node->innet, t.net);
    EXPECT_STREQ(node->var.name, "Copy");
    EXPECT_EQ(node->var.numstates, 2);
    ASSERT_NE(node->var.states, nullptr);
    EXPECT_STREQ(node->var.states[1], "no");
    EXPECT_EQ(node->author, model->author);
    EXPECT_GT(node->whenchanged, 0);
    // The serial number identifies one node, so it is the field that must not be taken over from
    // the model.
    EXPECT_NE(node->serial, model->serial);
    DeleteBNode_bn(node);
}

TEST_F(NodeTest, FreedNodeIsTaggedDeletedAndNotFreedTwice) {
    // The node is built in memory the test owns because FreeBNode_bn releases only what the node
    // holds. The struct stays readable, so its type can be checked afterwards, and freemem_ut
    // releases it at the end.
    bnode* node = static_cast<bnode*>(newmem_ut(sizeof(bnode)));
    InitBNode_bn(node, nullptr, newstr_ut("A"));
    node->belief = newarray_ut<float>(2);
    node->title = newstr_ut("title");
    FreeBNode_bn(node);
    EXPECT_EQ(node->type, DELETED_TYPE);
    ExpectInternalErrors(1);
    FreeBNode_bn(node);  // refused: everything is gone already
    freemem_ut(node);
}

TEST_F(NodeTest, SerialNumbersAreReusedMostRecentFirst) {
    bnode* a = NewBNode_bn(nullptr, newstr_ut("A"));
    bnode* b = NewBNode_bn(nullptr, newstr_ut("B"));
    bnode* c = NewBNode_bn(nullptr, newstr_ut("C"));
    // Released serials behave like a stack. A gives back 0 and then B gives back 1, so D takes 1
    // and E takes 0. F finds none left and gets the next fresh number, 3, because C still holds 2.
    EXPECT_EQ(a->serial, 0);
    EXPECT_EQ(c->serial, 2);
    int32_t sa = a->serial, sb = b->serial;
    DeleteBNode_bn(a);
    DeleteBNode_bn(b);
    bnode* d = NewBNode_bn(nullptr, newstr_ut("D"));
    bnode* e = NewBNode_bn(nullptr, newstr_ut("E"));
    bnode* f = NewBNode_bn(nullptr, newstr_ut("F"));
    EXPECT_EQ(d->serial, sb);
    EXPECT_EQ(e->serial, sa);
    EXPECT_EQ(f->serial, 3);
    for (bnode* node : {c, d, e, f})
        DeleteBNode_bn(node);
}

TEST_F(NodeTest, ManyReleasedSerialsAreAllKept) {
    std::vector<bnode*> nodes;
    for (int i = 0; i < 100; ++i)
        nodes.push_back(NewBNode_bn(nullptr, nullptr));
    for (bnode* node : nodes)
        DeleteBNode_bn(node);
    // Serials 0 to 99 must each come back exactly once. If a released number were lost, some new
    // node would get 100 or more; if one were kept twice, its mark here would already be set. The
    // ASSERT_LT below also guards the index into this vector.
    std::vector<bool> seen(100, false);
    nodes.clear();
    for (int i = 0; i < 100; ++i) {
        nodes.push_back(NewBNode_bn(nullptr, nullptr));
        ASSERT_LT(nodes.back()->serial, 100);
        EXPECT_FALSE(seen[nodes.back()->serial]);
        seen[nodes.back()->serial] = true;
    }
    for (bnode* node : nodes)
        DeleteBNode_bn(node);
}

// ---- Parent placeholders

TEST_F(NodeTest, PlaceholdersForOneParentAreNumberedAndKeepItsStates) {
    TestNet t(env);
    bnode* parent = t.Node("Weather", 3);
    parent->var.states = NamesOf({"low", "mid", "high"});

    bnode* first = NewParentStub_bn(parent, t.net, true);
    bnode* second = NewParentStub_bn(parent, t.net, true);
    for (bnode* stub : {first, second}) {
        EXPECT_EQ(stub->type, STUB_TYPE);
        EXPECT_EQ(stub->kind, DISCONNECT_NODE);
        EXPECT_EQ(stub->innet, t.net);
        EXPECT_EQ(stub->var.numstates, 3);
        ASSERT_NE(stub->var.states, nullptr);
        EXPECT_STREQ(stub->var.states[2], "high");
    }
    // The names come from a running number and not from the parent's name "Weather", so two
    // placeholders for one parent stay distinct.
    EXPECT_STREQ(first->var.name, "Param1");
    EXPECT_STREQ(second->var.name, "Param2");
    ASSERT_EQ(t.net->stubs.count, 2);
    EXPECT_EQ(t.net->stubs.items[1], second);
}

TEST_F(NodeTest, PlaceholderIsMadeOnlyForARealNode) {
    TestNet t(env);
    bnode* stub = t.Stub("S");
    ExpectInternalErrors(1);
    EXPECT_EQ(NewParentStub_bn(stub, t.net, true), nullptr);
    // The count still shows only S, so a refused call leaves no half-made placeholder in the net's
    // list.
    EXPECT_EQ(t.net->stubs.count, 1);
}

TEST_F(NodeTest, ParentReplacedByPlaceholderKeepsLinkNameAndTable) {
    TestNet t(env);
    bnode* a = t.Node("A", 2);
    bnode* b = t.Node("B", 3);
    bnode* c = t.Node("C", 2);
    TestNet::Links({a, b}, c);

    bnode* stub = MakeParentStub_bn(c, 1, true);
    ASSERT_NE(stub, nullptr);
    // The parent is recorded in two places, the node's own list and the node list of its
    // probability table, and both must name the placeholder afterwards. The child stays at index
    // 2, behind its two parents.
    EXPECT_EQ(c->preds.items[1], stub);
    EXPECT_EQ(c->preds_self.items[2], c);
    EXPECT_EQ(c->rel.probs.nodes.items[1], stub);
    EXPECT_EQ(stub->var.numstates, 3);
    ASSERT_NE(c->rel.inputs, nullptr);
    // Only the replaced slot gets a link name, that of the parent it lost. Slot 0 stays unnamed.
    EXPECT_EQ(c->rel.inputs[0], nullptr);
    EXPECT_STREQ(c->rel.inputs[1], "B");

    ExpectInternalErrors(1);
    // Slots 0 and 1 are the parents. Index 2 of preds_self is the child itself, so accepting it
    // would put a placeholder in the child's own place.
    EXPECT_EQ(MakeParentStub_bn(c, 2, true), nullptr);
}

// ---- Link names

TEST_F(NodeTest, DefaultLinkNamesOfDelayedRepeatsCarryDelayOrders) {
    TestNet t(env);
    bnode* b = t.Node("B");
    bnode* x = t.Node("X");
    bnode* c = t.Node("C");
    TestNet::Links({b, b, x}, c);
    SetDelays(c, {0, 1, 0});

    char* first = DefaultInputName_bn(c, 0);
    char* second = DefaultInputName_bn(c, 1);
    char* third = DefaultInputName_bn(c, 2);
    EXPECT_STREQ(first, "B0");
    EXPECT_STREQ(second, "B1");
    EXPECT_STREQ(third, "X");  // a parent met once keeps its name
    for (char* name : {first, second, third})
        freemem_ut(name);

    // A clash appends 1, then 2, in place of the last number.
    SetLinkNames(c, {"B1", nullptr, "B11"});
    // Slot 1 would be B1, but slot 0 has that name; B11 is taken by slot 2, so B12 is the first
    // free one.
    char* clash = DefaultInputName_bn(c, 1);
    EXPECT_STREQ(clash, "B12");
    freemem_ut(clash);
}

TEST_F(NodeTest, DefaultLinkNameKeepsItsNumberWithinThirtyCharacters) {
    TestNet t(env);
    std::string longname(MAX_NAME_LEN_SY, 'L');
    bnode* p = t.Node(longname.c_str());
    bnode* q = t.Node("Q");
    bnode* c = t.Node("C");
    TestNet::Links({p, q}, c);
    // Giving slot 1 the name that slot 0 would get by default forces the clash. The name already
    // has full length, so its last letter must make room for the number.
    SetLinkNames(c, {nullptr, longname.c_str()});

    char* name = DefaultInputName_bn(c, 0);
    EXPECT_EQ(std::string(name), std::string(MAX_NAME_LEN_SY - 1, 'L') + "1");
    freemem_ut(name);
}

TEST_F(NodeTest, PrintedLinkNames) {
    TestNet t(env);
    bnode* b = t.Node("B");
    bnode* c = t.Node("C");
    bnode* stub = t.Stub("S");
    TestNet::Links({b, b, stub}, c);
    char buffer[MAX_NAME_LEN_SY + 1];

    EXPECT_STREQ(PrintInputName_bn(0, c, buffer), "B");  // no delays
    // A placeholder's own name is not shown; the slot number stands in for it, as it does when no
    // node is given.
    EXPECT_STREQ(PrintInputName_bn(2, c, buffer), "Arg2");
    EXPECT_STREQ(PrintInputName_bn(3, nullptr, buffer), "Arg3");
    EXPECT_STREQ(PrintInputName_bn(12, nullptr, buffer), "Arg12");

    SetDelays(c, {0, 1, 0});
    // The printed form puts an underscore before the delay, unlike the B0 and B1 made by
    // DefaultInputName_bn.
    EXPECT_STREQ(PrintInputName_bn(0, c, buffer), "B_0");
    EXPECT_STREQ(PrintInputName_bn(1, c, buffer), "B_1");

    SetLinkNames(c, {"first", nullptr, nullptr});
    EXPECT_STREQ(PrintInputName_bn(0, c, buffer), "first");

    ExpectInternalErrors(1);
    // Slot 3 lies past the three parents. The caller still gets a printable string along with the
    // report.
    EXPECT_STREQ(PrintInputName_bn(3, c, buffer), "error");
}

// ---- Full tables

TEST_F(NodeTest, FullTablesAreFilledUnlessAskedNotTo) {
    TestNet t(env);
    bnode* a = t.Node("A", 2);
    bnode* b = t.Node("B", 3);
    bnode* c = t.Node("C", 2);
    TestNet::Links({a, b}, c);

    intstate* states = NewFullFuncTable_bn(&c->rel, 0);
    ASSERT_NE(states, nullptr);
    // The size is one entry per parent configuration, 2 x 3 = 6. The child's own two states do not
    // multiply it.
    EXPECT_EQ(blocksize_ut(states), 6 * sizeof(intstate));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(states[i], 0);
    freemem_ut(states);

    float* reals = NewFullRealTable_bn(&c->rel, 2.5f);
    ASSERT_NE(reals, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(reals[i], 2.5f);
    freemem_ut(reals);

    float* unfilled = NewFullExperienceTable_bn(&c->rel, NO_FILL_bn);
    ASSERT_NE(unfilled, nullptr);
    EXPECT_EQ(blocksize_ut(unfilled), 6 * sizeof(float));
    freemem_ut(unfilled);
}

TEST_F(NodeTest, FullTablesTooLargeAreRefusedWithoutAllocating) {
    TestNet t(env);
    // 65536 x 32768 is 2^31 rows, one more than a signed 32-bit count can hold.
    bnode* a = t.Node("A", 65536);
    bnode* b = t.Node("B", 32768);
    bnode* c = t.Node("C", 2);
    TestNet::Links({a, b}, c);

    // A lambda must capture nothing to become a plain function pointer, so the flag is static. It
    // is reset by hand because a static keeps its value if the test runs again in the same
    // process.
    static bool asked = false;
    asked = false;
    memsystemfails_ut = [](size_t size) { return size > 1000000000 ? (asked = true) : false; };
    EXPECT_EQ(NewFullExperienceTable_bn(&c->rel, 1.0f), nullptr);
    EXPECT_EQ(LastErrorNumber(), -2076);
    EXPECT_EQ(NewFullFuncTable_bn(&c->rel, 0), nullptr);
    EXPECT_EQ(LastErrorNumber(), -2136);
    EXPECT_EQ(NewFullRealTable_bn(&c->rel, 0.0f), nullptr);
    EXPECT_EQ(LastErrorNumber(), -2201);
    // The hook is global and must be removed before other tests allocate. The checks above are
    // EXPECT and not ASSERT, so a failure cannot skip this line.
    memsystemfails_ut = nullptr;
    EXPECT_FALSE(asked);
}

TEST_F(NodeTest, TableCopies) {
    TestNet t(env);
    bnode* a = t.Node("A", 3);
    bnode* c = t.Node("C", 2);
    TestNet::Link(a, c);

    EXPECT_EQ(CopyFuncStateTable_bn(c), nullptr);  // none to copy
    c->rel.functable = NewFullFuncTable_bn(&c->rel, 1);
    // One cell differs from the fill value, so a copy that was only filled and never copied would
    // fail the comparison.
    c->rel.functable[2] = 0;
    intstate* copy = CopyFuncStateTable_bn(c);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, c->rel.functable);
    EXPECT_EQ(0, memcmp(copy, c->rel.functable, 3 * sizeof(intstate)));
    freemem_ut(copy);

    // An experience pointer of NADDR counts as having no table and gives nullptr without a report,
    // whereas NADDR in place of the node is an internal error.
    c->rel.experience = reinterpret_cast<float*>(NADDR);
    EXPECT_EQ(CopyExperienceTable_bn(c), nullptr);
    c->rel.experience = nullptr;

    ExpectInternalErrors(1);
    EXPECT_EQ(CopyFuncRealTable_bn(static_cast<bnode*>(NADDR)), nullptr);
}

TEST_F(NodeTest, DefaultExperienceIsOneCountPerRow) {
    EXPECT_EQ(DefaultExperience_bn(3), 1.0);
    EXPECT_EQ(DefaultExperience_bn(1), 1.0);
}

}  // namespace
