/*
 * Tests the tables that hold one copy routine and one equality routine per field of a node or net,
 * indexed by field number. The main test copies a fully filled node onto a bare one field by
 * field, then changes one source field at a time and expects the equality to turn false. Populated
 * supplies the two nodes and Changes supplies both the order of copying and the change for each
 * field. Further tests fix the name and flag tables, the empty templates, and the edge cases of
 * absent arrays, NaN, damaged arrays and fields that have no routine.
 */
#include "NetModel/FieldTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/Units.h"
#include "support/StartedEnvFixture.h"
#include "support/TestNets.h"

namespace {

class FieldTablesTest : public StartedEnvFixture {};

// Builds the array and each string on the library's heap, because the node they are given to frees
// them. A null entry stays null, which lets a test tell a missing name from an empty one.
char** Names(std::initializer_list<const char*> names) {
    char** array = newarray_ut<char*>(names.size());
    size_t i = 0;
    for (const char* name : names) array[i++] = name ? newstr_ut(name) : nullptr;
    return array;
}

// The array carries no length of its own, so the caller must give as many values as the node's
// counts call for: states for levels, dimensions for position.
template <typename T> T* Array(std::initializer_list<T> values) {
    T* array = newarray_ut<T>(values.size());
    std::copy(values.begin(), values.end(), array);
    return array;
}

// Takes the pointer by reference so that the node's own field ends up holding the new string. The
// old text is freed first, so value must not point into it.
void Retext(char*& text, const char* value) {
    freemem_ut(text);
    text = newstr_ut(value);
}

// Author fields are pointed straight at these literals, unlike titles and comments, which get heap
// copies.
const char* const AUTHOR = "Ann";
const char* const OTHER_AUTHOR = "Bob";
// Only the addresses of these two matter: they are two distinct user data pointers, and their
// values are not read.
int userdata_a = 0;
int userdata_b = 0;

// A node with every field filled: two parents, a child, tables of every kind, state
// names and titles, levels, units, link names, delays, persistence, position, a finding
// with a likelihood, and beliefs; in a net of one time dimension.
struct Populated {
    // The counts fix the size of everything that follows. X has 2 states, so it gets 2 names,
    // titles, levels, likelihoods and beliefs; its parents have 2 and 3 states, which makes 2 * 3
    // = 6 parent configurations, so index 5 of a table with one entry for each is its last. The
    // links must be made before the tables, since these are sized from the parents.
    explicit Populated(environ_pz* env) : net(env) {
        net.net->numdimensions = 1;
        bnode* a = net.Node("A", 2);
        bnode* b = net.Node("B", 3);
        src = net.Node("X", 2);
        bnode* c = net.Node("C", 2);
        TestNet::Links({a, b}, src);
        TestNet::Link(src, c);
        Variable& var = src->var;
        var.states = Names({"lo", "hi"});
        var.statetitles = Names({"Low", "High"});
        var.levels = Array<double>({0.5, 1.5});
        var.measure = INTERVAL;
        var.units = CopyUnits_bn(DefaultUnits_bn());
        rel& relation = src->rel;
        relation.chance = CHANCE;
        relation.inputs = Names({"ia", "ib"});
        relation.functable = NewFullFuncTable_bn(&relation, 1);
        relation.realfunctable = NewFullRealTable_bn(&relation, 2.5f);
        relation.experience = NewFullExperienceTable_bn(&relation, 3.0f);
        relation.probs.AllocPotTable();
        relation.probs.FillPot(0.5f);
        relation.probsokay = 1;
        relation.equation = newstr_ut("X (A, B) = A + B");
        // Delays need one entry for each parent in each dimension, 2 * 1 = 2, while persist and
        // position need one for each dimension.
        src->delays = Array<double>({1.0, 0.0});
        src->persist = Array<double>({4.0});
        src->position = Array<double>({2.0});
        src->userdata = &userdata_a;
        src->title = newstr_ut("Title");
        src->comment = newstr_ut("Comment");
        src->author = AUTHOR;
        src->whochanged = AUTHOR;
        src->whenchanged = 1000;
        src->locked = 1;
        src->finding.state = 1;
        src->finding.value = 1.5;
        src->finding.likelihood = Array<float>({1.0f, 0.5f});
        src->belief = Array<float>({0.25f, 0.75f});
        // This node knows its net through innet but is not added to the net's node list, so the
        // destructor has to delete it itself.
        bare = NewBNode_bn(nullptr, nullptr);
        bare->innet = net.net;
    }
    // This body runs before the member net is destroyed, so the net that bare points at still
    // exists while bare is deleted, and X has its true counts back before the net goes.
    ~Populated() {
        DeleteBNode_bn(bare);
        // Counts a change altered, so that every name is freed.
        src->var.numstates = 2;
        src->preds.count = 2;
    }

    TestNet net;
    bnode* src = nullptr;
    bnode* bare = nullptr;
};

// Each field with both routines, and a change of the source that the equality must see.
struct FieldChange {
    int field;
    std::function<void(bnode*)> change;
};

// The rows also set the order of copying, so a count must stay ahead of the arrays it sizes:
// NUMSTATES_FIELD before the names, titles and levels, NUMPARENTS_FIELD before the inputs, parents
// and delays. The parent change swaps entries 0 and 1 of preds_self, leaving alone the last entry,
// which is the node itself. The list is built once, on the first call.
const std::vector<FieldChange>& Changes() {
    // The parent count comes first: its copy sizes the family the parent copy fills.
    static const std::vector<FieldChange> changes = {
        {NUMPARENTS_FIELD, [](bnode* n) { n->preds.count = 1; }},
        {NAME_FIELD, [](bnode* n) { Retext(n->var.name, "Y"); }},
        {KIND_FIELD, [](bnode* n) { n->kind = DECISION_NODE; }},
        {DISCRETE_FIELD, [](bnode* n) { n->var.discrete = CONTINUOUS; }},
        {MEASURE_FIELD, [](bnode* n) { n->var.measure = RATIO; }},
        {CHANCE_FIELD, [](bnode* n) { n->rel.chance = DETERMIN; }},
        {NUMSTATES_FIELD, [](bnode* n) { n->var.numstates = 1; }},
        {STATES_FIELD, [](bnode* n) { Retext(n->var.states[1], "high"); }},
        {STATETITLES_FIELD, [](bnode* n) { Retext(n->var.statetitles[0], "low"); }},
        {LEVELS_FIELD, [](bnode* n) { n->var.levels[1] = 2.0; }},
        {UNITS_FIELD, [](bnode* n) { n->var.units->words[0] = 7; }},
        {INPUTS_FIELD, [](bnode* n) { Retext(n->rel.inputs[1], "ic"); }},
        {PARENTS_FIELD, [](bnode* n) { std::swap(n->preds_self.items[0], n->preds_self.items[1]); }},
        {FUNCTABLE_FIELD, [](bnode* n) { n->rel.realfunctable[5] = 0.0f; }},
        {PROBS_FIELD, [](bnode* n) { n->rel.probs.table[3] = 0.25f; }},
        {NUMCASES_FIELD, [](bnode* n) { n->rel.experience[2] = 9.0f; }},
        {EQUATION_FIELD, [](bnode* n) { Retext(n->rel.equation, "X (A, B) = A"); }},
        {DELAYS_FIELD, [](bnode* n) { n->delays[1] = 2.0; }},
        {PERSIST_FIELD, [](bnode* n) { n->persist[0] = 5.0; }},
        {POSITION_FIELD, [](bnode* n) { n->position[0] = 3.0; }},
        {USERDATA_FIELD, [](bnode* n) { n->userdata = &userdata_b; }},
        {TITLE_FIELD, [](bnode* n) { Retext(n->title, "Other"); }},
        {COMMENT_FIELD, [](bnode* n) { Retext(n->comment, "Other"); }},
        {AUTHOR_FIELD, [](bnode* n) { n->author = OTHER_AUTHOR; }},
        {WHOCHANGED_FIELD, [](bnode* n) { n->whochanged = OTHER_AUTHOR; }},
        {WHENCHANGED_FIELD, [](bnode* n) { n->whenchanged = 2000; }},
        {LOCKED_FIELD, [](bnode* n) { n->locked = 0; }},
        {EVIDENCE_FIELD, [](bnode* n) { n->finding.state = 0; }},
        {VALUE_FIELD, [](bnode* n) { n->finding.value = 0.5; }},
        {LIKELIHOOD_FIELD, [](bnode* n) { n->finding.likelihood[1] = 0.25f; }},
        {BELIEF_FIELD, [](bnode* n) { n->belief[0] = 0.5f; }},
        {CHILDREN_FIELD, [](bnode* n) { n->succs.add(n->preds.items[0]); }},
    };
    return changes;
}

// The position of a name is its field number, so a name inserted in the middle shifts the numbers
// of all later ones. A list that is too short leaves null entries at its end, which fail the
// string comparison, and one that is too long does not compile.
TEST_F(FieldTablesTest, NameTablesAreTheFileKeywords) {
    const char* const net[NUM_NET_FIELDS_bn] = {
        "name", "params", "nodes", "numdimensions", "eqncontext", "autoupdate", "ElimOrder",
        "userdata", "title", "comment", "author", "whochanged", "whenchanged", "locked",
        "<dummy>", "filename", "definenodes", "visnet", "numnodes", "numstubs", "numdecnnodes",
        "numevidnodes", "numlikelihoodnodes", "connected", "numsubnets", "beliefvalid", "fields"};
    const char* const node[NUM_NODE_FIELDS_bn] = {
        "name", "kind", "discrete", "measure", "chance", "numstates", "states", "statetitles",
        "levels", "units", "inputs", "parents", "functable", "probs", "numcases", "equation",
        "delays", "persist", "position", "userdata", "title", "comment", "author", "whochanged",
        "whenchanged", "locked", "evidence", "value", "likelihood", "belief", "<dummy>",
        "numparents", "children", "????", "????", "subnetnum", "innet", "visual", "definenodes",
        "isdefine", "fields"};
    for (int i = 0; i < NUM_NET_FIELDS_bn; ++i) EXPECT_STREQ(net[i], NetFieldNames_bn[i]) << i;
    for (int i = 0; i < NUM_NODE_FIELDS_bn; ++i) EXPECT_STREQ(node[i], NodeFieldNames_bn[i]) << i;
}

TEST_F(FieldTablesTest, FlagsMarkEachKindsFields) {
    // By the name table these are name, discrete, measure, numstates, states, statetitles, levels,
    // units, innet and definenodes. Kind and chance, numbers 1 and 4, are not among them.
    const std::vector<int> stubfields = {0, 2, 3, 5, 6, 7, 8, 9, 36, 38};
    for (int i = 0; i < NUM_NODE_FIELDS_bn; ++i) {
        bool stubfield = std::find(stubfields.begin(), stubfields.end(), i) != stubfields.end();
        EXPECT_EQ(stubfield ? 3 : 1, StubFieldFlags_bn[i]) << i;
        EXPECT_EQ(3, RealNodeFieldFlags_bn[i]) << i;
        EXPECT_EQ(1, NodeFieldFlags_bn[i]) << i;
    }
}

TEST_F(FieldTablesTest, TemplatesHoldTheDefaults) {
    // Stops the test before the lines below read through a null template.
    ASSERT_TRUE(EmptyNode_bn && EmptyNet_bn);
    EXPECT_STREQ("Empty_Node", EmptyNode_bn->var.name);
    EXPECT_EQ(nullptr, EmptyNode_bn->innet);
    EXPECT_EQ(UNKNOWN_KIND, EmptyNode_bn->kind);
    EXPECT_EQ(UNKNOWN_DISCRETE, EmptyNode_bn->var.discrete);
    EXPECT_EQ(UNKNOWN_MEASURE, EmptyNode_bn->var.measure);
    EXPECT_EQ(UNKNOWN_CHANCE, EmptyNode_bn->rel.chance);
    EXPECT_EQ(UNDEF_STATE, EmptyNode_bn->finding.state);
    EXPECT_EQ(UNDEF_DBL, EmptyNode_bn->finding.value);
    EXPECT_STREQ("Empty_Net", EmptyNet_bn->name);
    EXPECT_EQ(-1, EmptyNet_bn->elimorder.count);
    EXPECT_TRUE(EmptyNet_bn->autoupdate);
    EXPECT_EQ(0, EmptyNet_bn->numdimensions);
}

TEST_F(FieldTablesTest, DuplicatingEveryFieldMakesItEqualAndAChangeUnequal) {
    for (const FieldChange& row : Changes()) {
        // Every row needs a fresh pair, because its change spoils the source for the rows after
        // it.
        Populated p(env);
        // All fields are copied and not just the one under test, since an array can be copied or
        // compared only once its count is in place.
        for (const FieldChange& each : Changes()) dupbnode[each.field](p.src, p.bare);
        EXPECT_TRUE(equalbnode[row.field](p.src, p.bare)) << NodeFieldNames_bn[row.field];
        // Some changes leave the node at odds with itself, such as a state count of 1 beside
        // arrays of 2. That is harmless here because only the equality of this one field runs
        // before the destructor restores the counts.
        row.change(p.src);
        EXPECT_FALSE(equalbnode[row.field](p.src, p.bare)) << NodeFieldNames_bn[row.field];
        // The reverse order is tried too, so a routine that looks at only one side's count or null
        // pointer is caught.
        EXPECT_FALSE(equalbnode[row.field](p.bare, p.src)) << NodeFieldNames_bn[row.field];
    }
}

TEST_F(FieldTablesTest, CopiesOwnTheirArrays) {
    Populated p(env);
    for (const FieldChange& each : Changes()) dupbnode[each.field](p.src, p.bare);
    EXPECT_NE(p.src->var.levels, p.bare->var.levels);
    EXPECT_NE(p.src->rel.probs.table, p.bare->rel.probs.table);
    // The family list holds the parents and then the node itself, here A, B and bare. A plain copy
    // of the source's list would end with X instead. The same holds for the nodes of the
    // probability table below.
    EXPECT_EQ(p.bare, p.bare->preds_self.last());
    // The parent list and the family list share one array, so a copy must set both pointers
    // together.
    EXPECT_EQ(p.bare->preds_self.items, p.bare->preds.items);
    EXPECT_EQ(p.bare, p.bare->rel.probs.nodes.last());
}

TEST_F(FieldTablesTest, NetFieldsRoundTrip) {
    TestNet source(env, "Src");
    bnet* net = source.net;
    net->title = newstr_ut("T");
    net->comment = newstr_ut("C");
    net->author = AUTHOR;
    net->whochanged = AUTHOR;
    net->whenchanged = 5;
    net->locked = 1;
    net->autoupdate = false;
    net->numdimensions = 2;
    net->userdata = &userdata_a;
    bnode* a = source.Node("A");
    // A new net has count -1, meaning no order, so the count is raised to 0 before a node is
    // added.
    net->elimorder.count = 0;
    net->elimorder.add(a);
    TestNet dest(env, "Dest");
    // The old name is freed here, so that the name copy starts from a null field.
    freemem_ut(dest.net->name);
    dest.net->name = nullptr;
    for (int field : {0, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13}) {
        dupbnet[field](net, dest.net);
        EXPECT_TRUE(equalbnet[field](net, dest.net)) << NetFieldNames_bn[field];
        // Each value set above differs from the template's, for example 2 dimensions against 0 and
        // autoupdate false against true, so an equality that merely answered true would fail here.
        EXPECT_FALSE(equalbnet[field](net, EmptyNet_bn)) << NetFieldNames_bn[field];
    }
}

TEST_F(FieldTablesTest, BareNodeInANetEqualsTheTemplateUntilTitled) {
    TestNet net(env);
    bnode* node = NewBNode_bn(nullptr, newstr_ut("Bare"));
    // The node is tied to the net in both directions by hand. The template has a null innet, so
    // the routines must compare a node that has a net with one that has none.
    node->innet = net.net;
    net.net->nodes.add(node);
    // Field 0 is left out because the names differ, and 29, belief, is the last field before the
    // dummy entry.
    for (int field = 1; field <= 29; ++field)
        EXPECT_TRUE(equalbnode[field](node, EmptyNode_bn) && equalbnode[field](EmptyNode_bn, node))
            << NodeFieldNames_bn[field];
    node->title = newstr_ut("Titled");
    for (int field = 1; field <= 29; ++field)
        EXPECT_EQ(field != TITLE_FIELD, equalbnode[field](node, EmptyNode_bn)) << NodeFieldNames_bn[field];
}

TEST_F(FieldTablesTest, StateNamesAbsentDifferFromEmpty) {
    TestNet net(env);
    bnode* a = net.Node("A", 2);
    bnode* b = net.Node("B", 2);
    EXPECT_TRUE(equalbnode[STATES_FIELD](a, b));
    // An array of blank names is not the same as no array, but within an array a null name equals
    // an empty one. So {null, ""} differs from the absent array of A and then equals {"", null}.
    b->var.states = Names({nullptr, ""});
    EXPECT_FALSE(equalbnode[STATES_FIELD](a, b));
    a->var.states = Names({"", nullptr});
    EXPECT_TRUE(equalbnode[STATES_FIELD](a, b));
}

TEST_F(FieldTablesTest, LevelsCompareAsManyEntriesAsTheVariableHas) {
    TestNet net(env);
    struct Case {
        int discrete;
        int numstates;
        int differing;  // the last index that is compared
    };
    // A continuous variable has two levels compared, 0 and 1, even with no states, while a
    // discrete one with 3 states has levels 0 to 2 compared. The arrays hold four entries so that
    // the index after the last compared one, 2 or 3, still exists.
    for (Case c : {Case{CONTINUOUS, 0, 1}, Case{DISCRETE, 3, 2}}) {
        bnode* a = net.Node("A", 0);
        bnode* b = net.Node("B", 0);
        for (bnode* n : {a, b}) {
            n->var.discrete = c.discrete;
            n->var.numstates = c.numstates;
            n->var.levels = Array<double>({1, 2, 3, 4});
        }
        b->var.levels[c.differing + 1] = 9;  // past what is compared
        EXPECT_TRUE(equalbnode[LEVELS_FIELD](a, b));
        b->var.levels[c.differing] = 9;
        EXPECT_FALSE(equalbnode[LEVELS_FIELD](a, b));
        // A damaged array shorter than the states compares unequal, never read past.
        freemem_ut(b->var.levels);
        // The one entry left equals the first entry of the other array, so the unequal answer must
        // come from the length.
        b->var.levels = Array<double>({1});
        EXPECT_FALSE(equalbnode[LEVELS_FIELD](a, b));
        // Takes the two newest nodes out of the net's list before they are deleted, so that it
        // keeps no pointers to them.
        net.net->nodes.count -= 2;
        DeleteBNode_bn(a);
        DeleteBNode_bn(b);
    }
}

TEST_F(FieldTablesTest, AbsentEliminationOrderDiffersFromEmpty) {
    TestNet net(env);
    EXPECT_TRUE(equalbnet[NET_ELIMORDER_FIELD](net.net, EmptyNet_bn));
    // Count 0 is an order that lists no nodes, while -1 is no order at all, and the equality must
    // keep the two apart.
    net.net->elimorder.count = 0;
    EXPECT_FALSE(equalbnet[NET_ELIMORDER_FIELD](net.net, EmptyNet_bn));
}

TEST_F(FieldTablesTest, FieldsWithoutRoutinesReportAndAnswerFalse) {
    // One error is expected from each of the four calls below. The equalities answer false even
    // though both arguments are the same object.
    ExpectInternalErrors(4);
    TestNet net(env);
    bnode* node = net.Node("A");
    EXPECT_FALSE(equalbnode[30](node, node));
    EXPECT_FALSE(equalbnode[33](node, node));
    dupbnode[30](node, EmptyNode_bn);
    EXPECT_FALSE(equalbnet[20](net.net, net.net));
    const rept* last = lasterror_sy(env);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(-2237, last->number);
}

TEST_F(FieldTablesTest, FindingValuesNaNEqualsOnlyNaN) {
    TestNet net(env);
    bnode* a = net.Node("A");
    bnode* b = net.Node("B");
    // NaN is not equal to itself under ==, so the routine needs a case of its own for it;
    // otherwise a node would differ from its own copy.
    a->finding.value = std::nan("");
    b->finding.value = std::nan("");
    EXPECT_TRUE(equalbnode[VALUE_FIELD](a, b));
    b->finding.value = 1.0;
    EXPECT_FALSE(equalbnode[VALUE_FIELD](a, b));
    EXPECT_FALSE(equalbnode[VALUE_FIELD](b, a));
}

TEST_F(FieldTablesTest, TimeArraysCompareWithTheTemplateFirst) {
    TestNet net(env);
    net.net->numdimensions = 2;
    bnode* node = net.Node("A");
    // The number of dimensions is kept in the net, and the template has no net, so with the
    // template first it cannot be taken from the first argument.
    EXPECT_TRUE(equalbnode[POSITION_FIELD](EmptyNode_bn, node));
    EXPECT_TRUE(equalbnode[PERSIST_FIELD](EmptyNode_bn, node));
    EXPECT_TRUE(equalbnode[DELAYS_FIELD](EmptyNode_bn, node));
    node->position = Array<double>({1, 2});
    EXPECT_FALSE(equalbnode[POSITION_FIELD](EmptyNode_bn, node));
    bnode* other = net.Node("B");
    // Differs from the first array only in its second entry, so both dimensions must be compared
    // to see it.
    other->position = Array<double>({1, 3});
    EXPECT_FALSE(equalbnode[POSITION_FIELD](node, other));
    other->position[1] = 2;
    EXPECT_TRUE(equalbnode[POSITION_FIELD](node, other));
}

}  // namespace
