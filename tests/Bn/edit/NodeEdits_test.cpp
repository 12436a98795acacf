// Node attribute edits: a round trip of every code against a snapshot of the node, the
// refusals with their reports, the name table, the elimination order and link names.

#include "Bn/edit/NodeEdits.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/UserFields.h"
#include "NetModel/expr/Equation.h"
#include "support/EditNets.h"
#include "support/StateSnapshot.h"
#include "support/TestNets.h"
#include "support/UndoSteps.h"

namespace {

using statesnapshot::NamesOf;

std::string textof(const char* s) { return s ? s : "<none>"; }

// What the edits of this module can change, field by field.
struct Snapshot {
    // The texts are copies, so a snapshot stays readable after an edit has moved or freed the
    // originals.
    std::string name, title, comment, author;
    int32_t kind = 0;
    std::vector<std::string> linknames;
    std::vector<std::string> fields;
    int32_t elimcount = 0;
    // Nodes are compared by address, so undo must bring back the same records in the same order.
    std::vector<bnode*> elimorder;

    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const bnode* node) {
    Snapshot s;
    s.name = textof(node->var.name);
    s.title = textof(node->title);
    s.comment = textof(node->comment);
    s.author = textof(node->author);
    s.kind = node->kind;
    for (int32_t i = 0; node->rel.inputs && i < node->preds.num(); ++i)
        s.linknames.push_back(textof(node->rel.inputs[i]));
    // The stored length is two more than the value's, so "xyz" has length 5 and 3 bytes are
    // copied. Copying by length also keeps zero bytes inside a value.
    for (int32_t i = 0; i < node->fields.count; ++i)
        s.fields.push_back(std::string(node->fields.names[i]) + "=" +
                           std::string(node->fields.entries[i].data,
                                       static_cast<size_t>(node->fields.entries[i].length - 2)));
    const bnet* net = node->innet;
    s.elimcount = net->elimorder.count;
    // When the net has no order the count is -1 and the loop does not run; elimcount still tells
    // that apart from an order of no nodes.
    for (int32_t i = 0; i < net->elimorder.count; ++i)
        s.elimorder.push_back(net->elimorder.items[i]);
    return s;
}

// The members are public because the lambdas of the round trip table stand outside the class and
// reach the nodes and the net through a reference to the fixture.
class NodeEditsTest : public EditNetFixture {
  public:
    void SetUp() override {
        EditNetFixture::SetUp();
        net->nametable = newsymtab_sy(16, true, 0.75, 2.0);
        a = named(testnet->Node("A", 2));
        b = named(testnet->Node("B", 3));
        c = named(testnet->Node("C", 2));
        // Two parents make 0 and 1 the valid link positions of C; the tests rely on 2 being the
        // first one outside.
        TestNet::Links({a, b}, c);
    }

    // Enters the node in the name table under its current name and returns it, so that making and
    // registering a node fit in one expression.
    bnode* named(bnode* node) {
        insertsym_sy(net->nametable, node->var.name, node, false);
        return node;
    }

    // Writes an order of all three nodes directly into the net. No step opens, so a later undo
    // count sees just the edits under test.
    void giveelimorder() {
        net->elimorder = bndlist();
        for (bnode* node : {a, b, c})
            net->elimorder.add(node);
    }

    bnode *a = nullptr, *b = nullptr, *c = nullptr;
};

// One row of the round trip. The setup may be null; the edit must change C, because both snapshots
// and the step's node are checked against it.
struct RoundTripCase {
    const char* what;
    // The code expected on the newest step once the edit has run.
    int32_t code;
    std::function<void(NodeEditsTest&)> setup;
    std::function<void(NodeEditsTest&)> edit;
};

class NodeEditsRoundTrip : public NodeEditsTest,
                           public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(NodeEditsRoundTrip, UndoAndRedoGiveBackEachSideFieldByField) {
    const RoundTripCase& rt = GetParam();
    // Runs before the first snapshot, since what it writes belongs to the state that undo must
    // bring back.
    if (rt.setup) rt.setup(*this);
    const Snapshot before = snapshot(c);
    rt.edit(*this);
    const Snapshot after = snapshot(c);
    // An edit that changed nothing would let every later comparison pass, so the two sides must
    // differ first.
    ASSERT_NE(before, after) << rt.what;
    ASSERT_NE(net->undos, nullptr);
    EXPECT_EQ(net->undos->code, rt.code);
    EXPECT_EQ(net->undos->bndmodf, c);
    SCOPED_TRACE(rt.what);
    ExpectUndoRedoTwice(net, [&] { return snapshot(c); }, before, after);
    // The lookup uses whatever name C has now, so the table must have followed the last undo or
    // redo.
    EXPECT_EQ(FindNodeNamed_bn(c->var.name, net), c);
}

// Some rows share a code but take different paths. A new user field must vanish on undo, while an
// overwritten one must get its old bytes back, including the zero byte in "old\0bytes" (3 + 1 + 5
// = 9). The kind row sets an elimination order first because the edit clears it. The single link
// name row needs an existing name array; without one the step would get the code for the whole
// array.
const RoundTripCase roundtrips[] = {
    {"name", NODE_NAME_UNDO, nullptr,
     [](NodeEditsTest& t) { EXPECT_EQ(ChangeNodeName_bn(t.c, newstr_ut("Renamed")), nullptr); }},
    {"kind", NODE_KIND_UNDO, [](NodeEditsTest& t) { t.giveelimorder(); },
     [](NodeEditsTest& t) { EXPECT_EQ(ChangeNodeKind_bn(t.c, DECISION_NODE), 0); }},
    {"title", NODE_TITLE_UNDO, nullptr,
     [](NodeEditsTest& t) { EXPECT_EQ(ChangeNodeTitle_bn(t.c, newstr_ut("A title")), 0); }},
    {"comment", NODE_COMMENT_UNDO, [](NodeEditsTest& t) { t.c->comment = newstr_ut("old"); },
     [](NodeEditsTest& t) { EXPECT_EQ(ChangeNodeComment_bn(t.c, newstr_ut("")), 0); }},
    {"author", NODE_AUTHOR_UNDO, nullptr,
     [](NodeEditsTest& t) { EXPECT_EQ(ChangeNodeAuthor_bn(t.c, newstr_ut("Ann")), 0); }},
    {"new user field", NODE_USERFIELD_UNDO, nullptr,
     [](NodeEditsTest& t) { EXPECT_EQ(ChangeNodeUserField_bn(t.c, "f", "xyz", 3), 0); }},
    {"user field overwritten", NODE_USERFIELD_UNDO,
     [](NodeEditsTest& t) { t.c->fields.SetUserField_bn("f", "old\0bytes", 9); },
     [](NodeEditsTest& t) { EXPECT_EQ(ChangeNodeUserField_bn(t.c, "f", "new", 3), 0); }},
    {"user fields", NODE_USERFIELDS_UNDO,
     [](NodeEditsTest& t) { t.c->fields.SetUserField_bn("old", "1", 1); },
     [](NodeEditsTest& t) {
         userfields fields;
         fields.InitUserFields_bn();
         fields.SetUserField_bn("new", "22", 2);
         EXPECT_EQ(ChangeNodeUserFields_bn(t.c, &fields), 0);
         // The edit took the fields out of the passed record and left it empty, so freeing the
         // record below does not touch what C now owns.
         EXPECT_EQ(fields.count, 0);
         fields.FreeUserFields_bn();
     }},
    {"link names", LINK_NAMES_UNDO, nullptr,
     [](NodeEditsTest& t) { EXPECT_EQ(ChangeLinkNames_bn(t.c, NamesOf({"x", "y"})), 0); }},
    {"link name", LINK_NAME_UNDO,
     [](NodeEditsTest& t) { t.c->rel.inputs = NamesOf({"x", "y"}); },
     [](NodeEditsTest& t) { EXPECT_EQ(ChangeLinkName_bn(t.c, 1, newstr_ut("z"), 0), 0); }},
};

INSTANTIATE_TEST_SUITE_P(EveryCode, NodeEditsRoundTrip, ::testing::ValuesIn(roundtrips));

TEST_F(NodeEditsTest, RenameKeepsTheNameTableRightThroughUndoAndRedo) {
    // An unchanged name gives this marker rather than null, so a caller can tell it from a rename
    // that was carried out.
    EXPECT_EQ(ChangeNodeName_bn(a, newstr_ut("A")), noaction_sy);
    EXPECT_EQ(net->undos, nullptr);

    char* taken = newstr_ut("B");
    rept* refused = ChangeNodeName_bn(a, taken);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->number, -3063);
    EXPECT_STREQ(refused->text, "couldn't change the name of node A because new name 'B' is the name of another node");
    // The refusal is handed back without having been displayed; showing it is left to the caller.
    EXPECT_EQ(refused->displayed, NOT_SHOWN);
    EXPECT_EQ(net->undos, nullptr);
    freemem_ut(taken);  // a refused name stays the caller's

    EXPECT_EQ(ChangeNodeName_bn(a, newstr_ut("Alpha")), nullptr);
    EXPECT_EQ(FindNodeNamed_bn("Alpha", net), a);
    EXPECT_EQ(FindNodeNamed_bn("A", net), nullptr);
    UndoLast_bn(net, zerotik_ut, false);
    // Undo must move the table entry too: the old name finds the node again and the new one finds
    // nothing.
    EXPECT_EQ(FindNodeNamed_bn("A", net), a);
    EXPECT_EQ(FindNodeNamed_bn("Alpha", net), nullptr);
    RedoLast_bn(net, maxtik_ut);
    EXPECT_EQ(FindNodeNamed_bn("Alpha", net), a);
    EXPECT_EQ(FindNodeNamed_bn("A", net), nullptr);
}

// A renamed node's name follows into the equations that name it: its own output, and the
// arguments of each child that calls it by name; quoted texts, longer words and a child
// whose link goes by the old name keep theirs. Undo and redo carry the texts with the name.
TEST_F(NodeEditsTest, RenameCarriesTheNameIntoTheEquationsThatNameIt) {
    bnode* d = named(testnet->Node("D", 2));
    TestNet::Link(a, d);
    // D calls its link "A", so the A in its equation means the link and not the node. That is why
    // its text must survive the rename.
    d->rel.inputs = NamesOf({"A"});
    // Holds several traps for a plain text replacement: AB merely starts with the name, and 'A' is
    // quoted. Just the argument and its use in the comparison may change.
    c->rel.equation = newstr_ut("P (C | A, B) = (A == B ? 0.9 : 0.1) + AB * 0 + 'A'");
    a->rel.equation = newstr_ut("A () = 1");
    d->rel.equation = newstr_ut("D (A) = A");
    // Copies are needed because the edits replace the texts these pointers lead to.
    const std::string own = a->rel.equation, child = c->rel.equation;

    EXPECT_EQ(ChangeNodeName_bn(a, newstr_ut("Alpha")), nullptr);
    EXPECT_STREQ(a->rel.equation, "Alpha () = 1");
    EXPECT_STREQ(c->rel.equation, "P (C | Alpha, B) = (Alpha == B ? 0.9 : 0.1) + AB * 0 + 'A'");
    EXPECT_STREQ(d->rel.equation, "D (A) = A");
    // Renaming the child touches its own name on the left of the bar and leaves the parent names
    // alone.
    EXPECT_EQ(ChangeNodeName_bn(c, newstr_ut("Cn")), nullptr);
    EXPECT_STREQ(c->rel.equation, "P (Cn | Alpha, B) = (Alpha == B ? 0.9 : 0.1) + AB * 0 + 'A'");

    // Two undos, newest first: the rename of C, then the rename of A.
    UndoLast_bn(net, zerotik_ut, false);
    UndoLast_bn(net, zerotik_ut, false);
    EXPECT_EQ(a->rel.equation, own);
    EXPECT_EQ(c->rel.equation, child);
    // One redo repeats the rename of A alone, so C has its old name again while its equation
    // already says Alpha.
    RedoLast_bn(net, maxtik_ut);
    EXPECT_STREQ(a->rel.equation, "Alpha () = 1");
    EXPECT_STREQ(c->rel.equation, "P (C | Alpha, B) = (Alpha == B ? 0.9 : 0.1) + AB * 0 + 'A'");

    // Undo off: the old texts go at once.
    InitUndo_bn(false);
    EXPECT_EQ(ChangeNodeName_bn(a, newstr_ut("A1")), nullptr);
    EXPECT_STREQ(a->rel.equation, "A1 () = 1");
    InitUndo_bn(true);
}

TEST_F(NodeEditsTest, KindsThatNeedOtherEditsAreRefused) {
    EXPECT_EQ(ChangeNodeKind_bn(a, NATURE_NODE), 1);
    // A was made with two states and is not continuous, which is what the report gives as the
    // reason.
    EXPECT_EQ(ChangeNodeKind_bn(a, UTILITY_NODE), -1);
    EXPECT_EQ(lasterror_sy(env)->number, -3083);
    EXPECT_STREQ(lasterror_sy(env)->text, "can't change node 'A' to a UTILITY node, because it isn't a CONTINUOUS node");
    EXPECT_EQ(ChangeNodeKind_bn(a, DISCONNECT_NODE), -1);
    EXPECT_EQ(lasterror_sy(env)->number, -3056);
    EXPECT_NE(std::string(lasterror_sy(env)->text).find("'DISCONNECTED'"), std::string::npos);
    EXPECT_EQ(a->kind, NATURE_NODE);
    // The unchanged kind and both refusals must leave no step behind.
    EXPECT_EQ(net->undos, nullptr);
}

TEST_F(NodeEditsTest, KindChangeClearsTheEliminationOrderAndUndoRestoresIt) {
    giveelimorder();
    // The address is kept to show that undo puts back the very same array and not a copy.
    bnode** order = net->elimorder.items;
    EXPECT_EQ(ChangeNodeKind_bn(a, CONSTANT_NODE), 0);
    EXPECT_EQ(net->elimorder.count, -1);
    // This second change starts from a net without an order, so its step has none to restore. The
    // array comes back with the undo of the first change.
    EXPECT_EQ(ChangeNodeKind_bn(a, NATURE_NODE), 0);
    UndoLast_bn(net, zerotik_ut, false);
    UndoLast_bn(net, zerotik_ut, false);
    EXPECT_EQ(a->kind, NATURE_NODE);
    EXPECT_EQ(net->elimorder.items, order);
    EXPECT_EQ(net->elimorder.count, 3);
}

TEST_F(NodeEditsTest, OnlyKindChangesToOrFromConstantRefreshTheEquationContext) {
    // B is a constant whose finding changes behind the context's back: only a change to or
    // from the constant kind writes the context again.
    b->kind = CONSTANT_NODE;
    b->finding.state = 2;
    // Marks the context as current although B is not in it yet, so a lookup of B shows whether an
    // edit wrote it.
    net->conxvalid = true;
    EXPECT_EQ(ChangeNodeKind_bn(a, DECISION_NODE), 0);
    // Nature to decision does not involve the constant kind, so the context was not written and B
    // is still missing.
    EXPECT_EQ(FindEqnVar_pz("B", net->eqncontext), nullptr);
    EXPECT_EQ(ChangeNodeKind_bn(a, CONSTANT_NODE), 0);
    const eqnvar* entry = FindEqnVar_pz("B", net->eqncontext);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->state, 2);
    // Changed directly once more, so the context still says 2 until something writes it again.
    b->finding.state = 1;
    UndoLast_bn(net, zerotik_ut, false);
    EXPECT_EQ(a->kind, DECISION_NODE);
    // Undo took A away from the constant kind, which wrote the context again. The entry found
    // earlier was updated in place: its state went from 2 to 1.
    EXPECT_EQ(entry->state, 1);
    EXPECT_TRUE(net->conxvalid);
}

// A node outside any net has no history to hold a step, yet the kind must still change. The test
// owns the node and deletes it itself.
TEST_F(NodeEditsTest, KindOfANodeInNoNetIsInstalledWithoutAStep) {
    bnode* loose = NewBNode_bn(nullptr, newstr_ut("Loose"));
    loose->kind = NATURE_NODE;
    EXPECT_EQ(ChangeNodeKind_bn(loose, DECISION_NODE), 0);
    EXPECT_EQ(loose->kind, DECISION_NODE);
    DeleteBNode_bn(loose);
}

TEST_F(NodeEditsTest, TextsTreatEmptyAsNone) {
    EXPECT_EQ(ChangeNodeComment_bn(a, newstr_ut("")), 1);
    EXPECT_EQ(ChangeNodeTitle_bn(a, nullptr), 1);
    EXPECT_EQ(ChangeNodeTitle_bn(a, newstr_ut("T")), 0);
    EXPECT_EQ(ChangeNodeTitle_bn(a, newstr_ut("T")), 1);
    // Of the four edits just one changed the title, so there is one step.
    EXPECT_EQ(CountSteps(net->undos), 1);
}

TEST_F(NodeEditsTest, AuthorStepsHoldSharedTextsThatReleaseLeavesAlone) {
    EXPECT_EQ(ChangeNodeAuthor_bn(a, newstr_ut("Ann")), 0);
    EXPECT_EQ(ChangeNodeAuthor_bn(a, newstr_ut("Bob")), 0);
    EXPECT_EQ(ChangeNodeAuthor_bn(a, newstr_ut("Bob")), 1);
    // Kept as an address, because the check below asks for the same shared text and not merely an
    // equal one.
    const char* bob = a->author;
    // Releases the steps, among them the one that holds "Ann" as the old author. Author texts are
    // shared, so a step must not free them.
    ClearUndoHistory_bn(0, net);
    EXPECT_EQ(a->author, bob);
    EXPECT_STREQ(a->author, "Bob");
    // Interning "Ann" again finds the text the released step held: it was not freed.
    char* ann = internstr_ut(newstr_ut("Ann"));
    EXPECT_STREQ(ann, "Ann");
}

TEST_F(NodeEditsTest, UserFieldOfARefusedLengthOpensNoStep) {
    ExpectInternalErrors(1);
    // The length is refused before a step is opened or a field is made, as the empty history and
    // field list show.
    EXPECT_EQ(ChangeNodeUserField_bn(a, "f", "x", -1), -1);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(a->fields.count, 0);
}

TEST_F(NodeEditsTest, OneLinkNameWithoutNamesMakesAnArrayOfOnlyThatName) {
    // Taking a name away where there are no names at all changes nothing.
    EXPECT_EQ(ChangeLinkName_bn(c, 1, nullptr, 0), 1);
    EXPECT_EQ(ChangeLinkName_bn(c, 1, newstr_ut("y"), 0), 0);
    ASSERT_NE(c->rel.inputs, nullptr);
    // The other parent gets an empty place in the new array, so positions still match the parents.
    EXPECT_EQ(c->rel.inputs[0], nullptr);
    EXPECT_STREQ(c->rel.inputs[1], "y");
    // The step replaces the whole array, from none to one, and so has the plural code although a
    // single name was set.
    EXPECT_EQ(net->undos->code, LINK_NAMES_UNDO);
    // Taking the only name away takes the array away.
    EXPECT_EQ(ChangeLinkName_bn(c, 1, nullptr, 0), 0);
    EXPECT_EQ(c->rel.inputs, nullptr);
    // The first call was unchanged, so just setting the name and taking it away count.
    EXPECT_EQ(CountSteps(net->undos), 2);
}

TEST_F(NodeEditsTest, LinkNameRefusals) {
    c->rel.inputs = NamesOf({"x", nullptr});
    char* bad = newstr_ut("1x");
    EXPECT_EQ(ChangeLinkName_bn(c, 1, bad, 0), -1);
    EXPECT_EQ(lasterror_sy(env)->number, -3070);
    // Skipping the test of the first character leaves the others.
    EXPECT_EQ(ChangeLinkName_bn(c, 1, bad, NAME_NOT_ALPHA_START), 0);
    // The text "1x" was accepted by the call above and now belongs to the node, so the pointer can
    // be reused without freeing it.
    bad = newstr_ut("a b");
    // The flag lifts the test of the first character only; the space is still refused.
    EXPECT_EQ(ChangeLinkName_bn(c, 0, bad, NAME_NOT_ALPHA_START), -1);
    EXPECT_EQ(lasterror_sy(env)->number, -2002);
    EXPECT_STREQ(c->rel.inputs[0], "x");
    freemem_ut(bad);
    // Position 0 already has the name "x", and two links of one node may not share a name.
    char* repeated = newstr_ut("x");
    EXPECT_EQ(ChangeLinkName_bn(c, 1, repeated, 0), -1);
    freemem_ut(repeated);

    // The same rule applies within a new array. As it is refused whole, the test must free the
    // array and both names.
    char** names = NamesOf({"p", "p"});
    EXPECT_EQ(ChangeLinkNames_bn(c, names), -1);
    EXPECT_EQ(lasterror_sy(env)->number, -3057);
    FreeNameArray_bn(names, 2);
    // The accepted "1x" is the single step; none of the refusals added one.
    EXPECT_EQ(CountSteps(net->undos), 1);
    EXPECT_STREQ(c->rel.inputs[0], "x");
}

TEST_F(NodeEditsTest, LinkNamePositionOutsideTheParentsIsAnInternalError) {
    ExpectInternalErrors(2);
    char* name = newstr_ut("z");
    // C has two parents, so 2 is one past the last position.
    EXPECT_EQ(ChangeLinkName_bn(c, 2, name, 0), -1);
    freemem_ut(name);  // refused: still the caller's
    // The position is checked even when there is no name to set.
    EXPECT_EQ(ChangeLinkName_bn(c, -1, nullptr, 0), -1);
    EXPECT_EQ(c->rel.inputs, nullptr);
    EXPECT_EQ(net->undos, nullptr);
}

TEST_F(NodeEditsTest, EqualOrEmptyLinkNamesAreUnchanged) {
    // An array whose entries are null or empty counts as no names, which C already has. The edit
    // frees the array it was given.
    EXPECT_EQ(ChangeLinkNames_bn(c, NamesOf({nullptr, ""})), 1);
    c->rel.inputs = NamesOf({"x", "y"});
    EXPECT_EQ(ChangeLinkNames_bn(c, NamesOf({"x", "y"})), 1);
    // The same kind of array now clears existing names, and the node ends up without an array
    // rather than with one of empty places.
    EXPECT_EQ(ChangeLinkNames_bn(c, NamesOf({"", nullptr})), 0);
    EXPECT_EQ(c->rel.inputs, nullptr);
}

TEST_F(NodeEditsTest, WithUndoOffOldValuesAreFreedAndNoHistoryGrows) {
    InitUndo_bn(false);
    EXPECT_EQ(ChangeNodeTitle_bn(a, newstr_ut("T1")), 0);
    // With no step to hold it, "T1" must be freed by this edit. The link names below are cleared
    // for the same reason.
    EXPECT_EQ(ChangeNodeTitle_bn(a, newstr_ut("T2")), 0);
    EXPECT_EQ(ChangeNodeName_bn(a, newstr_ut("A2")), nullptr);
    EXPECT_EQ(ChangeLinkNames_bn(c, NamesOf({"x", "y"})), 0);
    EXPECT_EQ(ChangeLinkNames_bn(c, nullptr), 0);
    EXPECT_EQ(net->undos, nullptr);
    // The name table is kept right by the edit itself and does not depend on a step being
    // recorded.
    EXPECT_EQ(FindNodeNamed_bn("A2", net), a);
    InitUndo_bn(true);
}

}  // namespace
