// The interface's setters: each argument report at its checking level (bounds refused
// silently at NoCheck), the change made through its undoable edit and taken back by one
// Undo, and the table setters' choices of table (new experience table, CPT row as a unit
// vector, state table made first).
#include "Bn/api/Setters.h"

#include <gtest/gtest.h>

#include <bit>

#include <climits>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Bn/api/NetFileApi.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetFiles.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/NodeEqnApi.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/Undo.h"
#include "support/ApiNets.h"
#include "support/TempDir.h"
#include "support/UndoSteps.h"

namespace {

using Numbers = std::vector<int32_t>;

// The numbers in these tests rest on the fixture's net: a has three states, b has two, and a is
// the one parent of b. Hence states 0 to 2 for a, one link name for b, and three rows of two
// entries in b's CPT.
class SettersTest : public ApiParentChildFixture {};

TEST_F(SettersTest, AutoUpdateOutsideZeroOneIsRefusedButSetAtNoCheck) {
    graph->net->autoupdate = false;
    // The net starts at false so that both outcomes can be seen: a refused 2 leaves it false, and
    // the same 2 taken at NoCheck makes it true.
    EXPECT_EQ(ReportsOf([&] { SetNetAutoUpdate_bn(graph->net, 2); }), (Numbers{-5524}));
    EXPECT_STREQ(LastText(), "argument 'autoupdate' is 2, but should be between 0 and 1 inclusive");
    EXPECT_FALSE(graph->net->autoupdate);
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { SetNetAutoUpdate_bn(graph->net, 2); }), Numbers{});
    EXPECT_TRUE(graph->net->autoupdate);
}

TEST_F(SettersTest, KindsOutsideTheSettableOnesAreRefused) {
    struct Case {
        int32_t kind;
        int32_t report;
    };
    // The first two are named kinds that this setter does not take and give -5505, while values
    // outside the range give -5501. Case -1 has to stay last, since the text checked after the
    // loop is that of the last report.
    for (const Case c : {Case{DISCONNECT_NODE, -5505}, Case{ADVERSARY_NODE, -5505}, Case{UNKNOWN_KIND, -5501},
                         Case{-1, -5501}})
        EXPECT_EQ(ReportsOf([&] { SetNodeKind_bn(b, c.kind); }), (Numbers{c.report})) << c.kind;
    EXPECT_STREQ(LastText(), "argument 'kind' passed for node 'B' is -1, but it must be between 0 and 3 inclusive");
    EXPECT_EQ(b->kind, NATURE_NODE);
    SetNodeKind_bn(b, DECISION_NODE);
    EXPECT_EQ(b->kind, DECISION_NODE);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(b->kind, NATURE_NODE);
}

TEST_F(SettersTest, StateNamesAndTitles) {
    SetNodeStateName_bn(a, 0, "low");
    SetNodeStateName_bn(a, 1, "high");
    // Names may be given one at a time: the array exists here although state 2 has been given no
    // name by this test.
    ASSERT_TRUE(a->var.states);
    EXPECT_STREQ(a->var.states[1], "high");
    // An empty name is an error, unlike the NULL name further down, which is a request to remove.
    EXPECT_EQ(ReportsOf([&] { SetNodeStateName_bn(a, 1, ""); }), (Numbers{-5142}));
    EXPECT_EQ(ReportsOf([&] { SetNodeStateName_bn(a, 3, "x"); }), (Numbers{-5106}));
    EXPECT_STREQ(LastText(), "passed >-intstate (=3) for node 'A' is out of bounds (it must be between 0 and 2 inclusive)");
    // A NULL name goes to the state-name edit without skip bits, which removes every name.
    SetNodeStateName_bn(a, 1, nullptr);
    EXPECT_EQ(a->var.states, nullptr);
    // The NULL call was made for state 1 but took all the names away, so its single Undo has to
    // bring back state 0's name as well.
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(a->var.states);
    EXPECT_STREQ(a->var.states[0], "low");

    SetNodeStateTitle_bn(a, 2, "Very high");
    ASSERT_TRUE(a->var.statetitles);
    EXPECT_STREQ(a->var.statetitles[2], "Very high");
    ArgumentChecking_pz(NoCheck, env);
    // State -1 is out of bounds. At this level the call stays silent, whereas the same kind of
    // mistake in SetNodeStateName_bn gave -5106 at the regular level.
    EXPECT_EQ(ReportsOf([&] { SetNodeStateTitle_bn(a, -1, "x"); }), Numbers{});
}

TEST_F(SettersTest, UserFieldsCheckNameNetKindAndLength) {
    const char data[] = "abc";
    EXPECT_EQ(ReportsOf([&] { SetNetUserField_bn(graph->net, nullptr, data, 3, 1); }), (Numbers{-5114}));
    EXPECT_EQ(ReportsOf([&] { SetNetUserField_bn(nullptr, "F", data, 3, 1); }), (Numbers{-5104}));
    // The net and the node setter each have their own report for a kind other than 0: -5584 here,
    // -5585 for the node below.
    EXPECT_EQ(ReportsOf([&] { SetNetUserField_bn(graph->net, "F", data, 3, 1); }), (Numbers{-5584}));
    EXPECT_STREQ(LastText(), "argument 'kind' is 1, but with this version of Tarvek it must be 0");
    EXPECT_EQ(ReportsOf([&] { SetNodeUserField_bn(b, "F", data, 3, 2); }), (Numbers{-5585}));
    // These are lengths below zero and at the very top of int32_t. The data holds four bytes with
    // its terminator, so a huge length let through would read far past its end.
    for (int32_t length : {-1, INT32_MAX - 1, INT32_MAX}) {
        EXPECT_EQ(ReportsOf([&] { SetNetUserField_bn(graph->net, "F", data, length, 0); }),
                  (Numbers{-5191}))
            << length;
        EXPECT_EQ(ReportsOf([&] { SetNodeUserField_bn(b, "F", data, length, 0); }),
                  (Numbers{-5191}))
            << length;
    }
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { SetNodeUserField_bn(b, "F", data, -5, 0); }), Numbers{});
    // Silence alone would not show a refusal, so the lookup confirms that no field was made. The
    // same lookup finds the field once a valid length has been passed.
    EXPECT_EQ(b->fields.UserFieldNamed_bn("F"), nullptr);
    ArgumentChecking_pz(RegularCheck, env);
    SetNodeUserField_bn(b, "F", data, 3, 0);
    EXPECT_NE(b->fields.UserFieldNamed_bn("F"), nullptr);
}

TEST_F(SettersTest, NamesTitlesAndCommentsAreCopiedAndUndone) {
    // A writable array, so that the test can overwrite the caller's text after the call. The
    // node's name must not follow that change, which shows that it holds its own copy.
    char name[] = "Renamed";
    SetNodeName_bn(b, name);
    name[0] = 'X';
    EXPECT_STREQ(b->var.name, "Renamed");
    EXPECT_EQ(ReportsOf([&] { SetNodeName_bn(b, ""); }), (Numbers{-5142}));
    SetNetTitle_bn(graph->net, "A title");
    SetNodeComment_bn(b, "Why");
    EXPECT_STREQ(graph->net->title, "A title");
    EXPECT_STREQ(b->comment, "Why");
    // The comment was the last change, so one Undo removes it and leaves the earlier title and
    // name steps in the history.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(b->comment, nullptr);
    SetNodeInputName_bn(b, 0, "cause");
    ASSERT_TRUE(b->rel.inputs);
    EXPECT_STREQ(b->rel.inputs[0], "cause");
    // Link names are indexed by parent. With a as the one parent, index 0 is the sole valid one
    // and 1 is already out of bounds.
    EXPECT_EQ(ReportsOf([&] { SetNodeInputName_bn(b, 1, "x"); }), (Numbers{-5109}));
    // Below the regular level the edit itself refuses the name, and its copy is freed.
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { SetNodeInputName_bn(b, 0, "1x"); }), (Numbers{-3070}));
    EXPECT_STREQ(b->rel.inputs[0], "cause");
}

// Renaming nodes that equations name leaves a net that saves: the save reads its file
// back, which an equation still naming the old output refused.
TEST_F(SettersTest, RenamedNodesOfEquationsSaveAndReadBack) {
    // The equation names its own node and the parent, both in the head and in the body, so the two
    // renames below have to rewrite each of those places.
    SetNodeEquation_bn(b, "P (B | A) = B == 1 ? 0.2 + 0.1 * A : 0.8 - 0.1 * A");
    SetNodeName_bn(a, "Alpha");
    SetNodeName_bn(b, "Bee");
    EXPECT_STREQ(b->rel.equation, "P (Bee | Alpha) = Bee == 1 ? 0.2 + 0.1 * Alpha : 0.8 - 0.1 * Alpha");

    TempDir dir;
    const std::string path = dir.file("home.dne");
    filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
    EXPECT_EQ(ReportsOf([&] { WriteNet_bn(graph->net, file); }), Numbers{});
    freefilespec_ut(file);
    // Reading the file back is the real check: a head or body still using an old name would not
    // fit the renamed nodes.
    bnet* back = ReadNetFileAt_bn(path.c_str(), READ_MODEL_ONLY);
    ASSERT_NE(back, nullptr);
    const bnode* bee = FindNodeNamed_bn("Bee", back);
    ASSERT_NE(bee, nullptr);
    // The node bee belongs to the net read back, so the comparison has to come before that net is
    // freed.
    EXPECT_STREQ(bee->rel.equation, b->rel.equation);
    FreeNetWithViews_bn(back);
}

TEST_F(SettersTest, ElimOrderNullRemovesIt) {
    bndlist order = ListOf({a, b});
    SetNetElimOrder_bn(graph->net, &order);
    EXPECT_EQ(graph->net->elimorder.count, 2);
    // The list is now a, b, a. A node listed twice is refused, and the net keeps its order of two,
    // as the count checked further down shows; adding to this list did not reach the net's own.
    order.add(a);
    EXPECT_EQ(ReportsOf([&] { SetNetElimOrder_bn(graph->net, &order); }), (Numbers{-5122}));
    // A damaged count is refused at every level, silently at NoCheck.
    const int32_t count = order.count;
    order.count = -1;
    EXPECT_EQ(ReportsOf([&] { SetNetElimOrder_bn(graph->net, &order); }), (Numbers{-5119}));
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { SetNetElimOrder_bn(graph->net, &order); }), Numbers{});
    ArgumentChecking_pz(RegularCheck, env);
    EXPECT_EQ(graph->net->elimorder.count, 2);
    // The true count goes back before freearray, so that the list is released in the state it was
    // built in rather than with a count of -1.
    order.count = count;
    order.freearray();
    SetNetElimOrder_bn(graph->net, nullptr);
    // A count of -1 stands for having no order at all, which differs from an empty order with
    // count 0. The helper elimordertext makes the same distinction.
    EXPECT_EQ(graph->net->elimorder.count, -1);
}

TEST_F(SettersTest, ProbsRowsWithParentStatesCheckedAtEachLevel) {
    GraphNet::GiveCPT(b, 0.5f);
    const float row[] = {0.25f, 0.75f};
    const intstate two[] = {2};
    SetNodeProbs_bn(b, two, row);
    // Rows lie one after another, one per state of a, with an entry for each state of b. Row 2
    // therefore starts at 2 * 2 = 4 and fills entries 4 and 5, while entry 0 keeps its 0.5.
    EXPECT_EQ(b->rel.probs.table[4], 0.25f);
    EXPECT_EQ(b->rel.probs.table[5], 0.75f);
    EXPECT_EQ(b->rel.probs.table[0], 0.5f);

    const intstate outside[] = {3};
    for (CheckingLevel level : {QuickCheck, RegularCheck}) {
        ArgumentChecking_pz(level, env);
        // Here just the number of reports is compared; the two NULL arguments below also have
        // their codes fixed, the same at both levels.
        EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(b, outside, row); }).size(), 1u) << level;
        EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(b, nullptr, row); }), (Numbers{-5112})) << level;
        EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(b, two, nullptr); }), (Numbers{-5113})) << level;
    }
    // At NoCheck a vector outside the table is still refused, without a report.
    ArgumentChecking_pz(NoCheck, env);
    // The whole table of 3 * 2 = 6 entries is copied, so that a stray write into any row shows,
    // not just one into the row asked for.
    const std::vector<float> before(b->rel.probs.table, b->rel.probs.table + 6);
    // One past the last state, one below the first, two special state values and the lowest
    // integer. None of them names a row, and used as an index each would land outside the table.
    for (intstate entry : {3, -1, UNDEF_STATE, IMPOSS_STATE, INT32_MIN}) {
        const intstate states[] = {entry};
        EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(b, states, row); }), Numbers{}) << entry;
        EXPECT_EQ(std::vector<float>(b->rel.probs.table, b->rel.probs.table + 6), before) << entry;
    }
    // EVERY_STATE is a special value too, but a valid one here: it stands for each state of the
    // parent, so row 0 changes without having been named.
    const intstate every[] = {EVERY_STATE};
    EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(b, every, row); }), Numbers{});
    EXPECT_EQ(b->rel.probs.table[0], 0.25f);
    ArgumentChecking_pz(RegularCheck, env);

    // A node without parents takes a NULL vector of parent states.
    GraphNet::GiveCPT(a, 0.0f);
    const float third[] = {0.5f, 0.25f, 0.25f};
    EXPECT_EQ(ReportsOf([&] { SetNodeProbs_bn(a, nullptr, third); }), Numbers{});
    EXPECT_EQ(a->rel.probs.table[0], 0.5f);
    // The row was written by one step, so a single Undo brings back the 0.0 that the table was
    // filled with.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(a->rel.probs.table[0], 0.0f);
}

TEST_F(SettersTest, ExperienceMakesATableOfMinusOneFirst) {
    GraphNet::GiveCPT(b, 0.5f);
    const intstate one[] = {1};
    EXPECT_EQ(ReportsOf([&] { SetNodeExperience_bn(b, one, -2.0); }), (Numbers{-5506}));
    // The value is checked before any table is made: a refused call must not leave a new table of
    // -1 behind.
    EXPECT_EQ(b->rel.experience, nullptr);
    SetNodeExperience_bn(b, one, 7.0);
    ASSERT_TRUE(b->rel.experience);
    // The new table has one entry per state of a. Entry 1 gets the 7, and the other two hold -1
    // because nothing was given for them.
    EXPECT_EQ(std::vector<float>(b->rel.experience, b->rel.experience + 3), (std::vector<float>{-1, 7, -1}));
}

TEST_F(SettersTest, FuncStateSetsTheCPTRowOrAStateTable) {
    GraphNet::GiveCPT(b, 0.5f);
    const intstate zero[] = {0};
    SetNodeFuncState_bn(b, zero, 1);
    // Since b has a CPT, the choice of state 1 is written there as the row {0, 1}, and no state
    // table appears beside it.
    EXPECT_EQ(b->rel.functable, nullptr);
    EXPECT_EQ(b->rel.probs.table[0], 0.0f);
    EXPECT_EQ(b->rel.probs.table[1], 1.0f);
    EXPECT_EQ(ReportsOf([&] { SetNodeFuncState_bn(b, zero, 2); }), (Numbers{-5508}));
    EXPECT_STREQ(LastText(),
                 "argument 'state' is 2, but it must be between 0 and 1 inclusive, because node 'B' is discrete with 2 states");

    // Without a CPT a state table is made, the other configurations left undefined.
    SetNodeFuncState_bn(a, nullptr, 2);
    ASSERT_TRUE(a->rel.functable);
    // With no parents there is a single configuration, so the table has one entry and the NULL
    // vector of parent states is enough to reach it.
    EXPECT_EQ(a->rel.functable[0], 2);
    // A real value is refused for a, which has states and was given no levels here. The case
    // FuncRealDiscrete below gives b levels first, and the same setter then goes through.
    EXPECT_EQ(ReportsOf([&] { SetNodeFuncReal_bn(a, nullptr, 1.5); }), (Numbers{-5607}));
}

// The undefined double is stored as the undefined float, not as the float it rounds to.
TEST_F(SettersTest, FuncRealKeepsTheUndefinedMarker) {
    bnode* u = NewNode_bn("U", 0, graph->net);
    SetNodeKind_bn(u, UTILITY_NODE);
    AddLink_bn(a, u);
    const intstate first[] = {0};
    const intstate second[] = {1};
    SetNodeFuncReal_bn(u, first, 2.5);
    SetNodeFuncReal_bn(u, second, UNDEF_DBL);
    ASSERT_TRUE(u->rel.realfunctable);
    EXPECT_EQ(u->rel.realfunctable[0], 2.5f);
    // Bits are compared, not values, so that the check holds for any marker. A NaN, for one, would
    // differ from itself under an ordinary comparison.
    EXPECT_EQ(std::bit_cast<uint32_t>(u->rel.realfunctable[1]), std::bit_cast<uint32_t>(UNDEF_FLT));
}

}  // namespace

// ---- One Undo takes back each setter's change, and Redo makes it again ----
//
// Each case runs one setter on the net Home: A (3 states "lo", "mid", "hi", with titles),
// parent of B (2 states, a CPT, titles, comment, user field) and of the utility node U (no
// tables), the net with a title, comment and user field, and an empty history. The whole
// net is written out as text (names, texts, kinds, states, levels, link names, tables
// bit for bit, equations, user fields in order, name lookups, elimination order) before
// and after the call; one Undo must give the text from before, Redo the text from after,
// twice over. A case of a call that changes nothing checks that no step is recorded.

namespace {

// Handles to the net under test and its three nodes. They are plain pointers into the fixture's
// net, so copying or dropping a Home frees nothing.
struct Home {
    bnet* net;
    bnode* a;
    bnode* b;
    bnode* u;
};

// The quotes keep apart what would otherwise read the same: an empty text gives "" and a missing
// one gives NULL without quotes.
std::string textof(const char* text) { return text ? '"' + std::string(text) + '"' : "NULL"; }

// Both are special pointer values that stand for no array though they are not null, so they have
// to be recognised before anything is read through the pointer.
bool ismarker(const void* array) { return array == NADDR || array == UNDEF_PTR; }

// A float or double exactly, as its bits.
std::string exact(double value) {
    char buffer[64];
    // Hexadecimal floating point loses no digits, so two finite values that differ in their last
    // bit give different texts. A rounded decimal form could hide such a change.
    std::snprintf(buffer, sizeof buffer, "%a", value);
    return buffer;
}
// Widening a float to double is exact, so nothing is lost on the way. The suffix shows in the text
// which of the two types was stored.
std::string exact(float value) { return exact(static_cast<double>(value)) + "f"; }
std::string exact(int32_t value) { return std::to_string(value); }

// The element type picks the matching overload of exact. Integers 0 and 2 give "[0 2]", and a
// count of zero gives "[]", which stays distinct from "NULL". Both pointer tests come before the
// first element is read.
template <typename T> std::string arraytext(const T* array, int32_t count) {
    if (!array) return "NULL";
    if (ismarker(array)) return "marker";
    std::string out = "[";
    for (int32_t i = 0; i < count; ++i) out += (i ? " " : "") + exact(array[i]);
    return out + "]";
}

// An array of nothing but missing texts stands for none, as the state edits treat it.
std::string textstext(char* const* texts, int32_t count) {
    if (!texts || ismarker(texts)) return "none";
    std::string out;
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        out += (i ? ", " : "") + textof(texts[i]);
        // One text present is enough to write the array out: "lo" followed by a missing text gives
        // ["lo", NULL], while two missing texts give none, just as a null array does.
        any = any || texts[i];
    }
    return any ? "[" + out + "]" : "none";
}

std::string fieldstext(const userfields& fields) {
    std::string out;
    for (int32_t i = 0; i < fields.count; ++i) {
        const userfield& field = fields.entries[i];
        out += " " + textof(fields.names[i]) + "=";
        // The data is read by its length and not up to a terminator, so zero bytes inside it
        // count. A field F with "abc" gives "F"=abc/3; empty data and missing data stay distinct
        // as =/0 and =NULL/0.
        out += field.data ? std::string(field.data, static_cast<size_t>(field.length)) : "NULL";
        out += "/" + std::to_string(field.length);
    }
    return out;
}

std::string elimordertext(const bnet* net) {
    // The count is tested before items is touched: a negative one means no order, and zero would
    // be written as "[]".
    if (net->elimorder.count < 0) return "none";
    std::string out = "[";
    for (int32_t i = 0; i < net->elimorder.count; ++i)
        out += (i ? " " : "") + std::string(net->elimorder.items[i]->var.name);
    return out + "]";
}

std::string tablestext(const bnode* node) {
    const rel& r = node->rel;
    // Experience, states and reals hold one entry per combination of parent states, three for a
    // node whose one parent is A. The CPT has its own size, since it also runs over the node's
    // states.
    const int32_t configs = r.NumParentConfigs();
    std::string out = "  cpt " + arraytext(r.probs.table, r.probs.size) + " factor " + exact(r.probs.factor) +
                      (r.probscurrent ? " probabilities\n" : " counts\n");
    out += "  experience " + arraytext(r.experience, configs) + "\n";
    out += "  states " + arraytext(r.functable, configs) + "\n";
    out += "  reals " + arraytext(r.realfunctable, configs) + "\n";
    out += "  equation " + textof(r.equation) + "\n";
    return out;
}

std::string nodetext(const bnode* node) {
    const Variable& var = node->var;
    std::string out = "node " + textof(var.name) + " kind " + std::to_string(node->kind) + " discrete " +
                      std::to_string(var.discrete) + " states " + std::to_string(var.numstates) + "\n";
    out += "  title " + textof(node->title) + " comment " + textof(node->comment) + "\n";
    out += "  names " + textstext(var.states, var.numstates) + "\n";
    out += "  titles " + textstext(var.statetitles, var.numstates) + "\n";
    // Levels go through the variable's own test and count, because numstates is not always their
    // number: a continuous variable with four states has five thresholds.
    out += "  levels " + (var.HasReadableLevels() ? arraytext(var.levels, var.NumLevels()) : textof(nullptr)) + "\n";
    out += "  inputs " + textstext(node->rel.inputs, node->preds.count) + "\n";
    out += "  fields" + fieldstext(node->fields) + "\n";
    return out + tablestext(node);
}

// Everything a setter may change in Home, and whatever it might change by mistake.
std::string everything(const Home& home) {
    const bnet* net = home.net;
    std::string out = "net " + textof(net->name) + " title " + textof(net->title) + " comment " +
                      textof(net->comment) + " autoupdate " + std::to_string(net->autoupdate) + "\n";
    out += "  elimorder " + elimordertext(net) + "\n";
    out += "  fields" + fieldstext(net->fields) + "\n";
    // Looking nodes up by name tests something the node texts do not show: a rename or its Undo
    // could change var.name and leave the lookup behind. "Renamed" is the name that the case
    // NodeName gives to B.
    for (const char* name : {"A", "B", "U", "Renamed"}) {
        const bnode* found = FindNodeNamed_bn(name, net);
        out += "  named " + std::string(name) + ": " + (found ? textof(found->var.name) : "none") + "\n";
    }
    // Nodes are written in the net's own order, so a change of that order shows in the text too.
    for (int32_t i = 0; i < net->nodes.num(); ++i) out += nodetext(net->nodes[i]);
    return out;
}

using Action = void (*)(const Home&);
using Capture = std::string (*)(const Home&);

// One row of the table below. The last three members have defaults, so a plain case gives just a
// name, a call and a focus. The calls are lambdas without captures, which convert to function
// pointers; whatever they need comes in through Home.
struct UndoCase {
    const char* name;
    Action call;
    Capture focus;               // the part of the state the call must change
    Action prepare = nullptr;    // run before the history is cleared
    bool recordsstep = true;     // false: the call changes nothing and records no step
    const char* knownfault = nullptr;  // a fault outside the setters: the case is skipped
};

// GoogleTest finds this overload by argument type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const UndoCase& c, std::ostream* out) { *out << c.name; }

std::string netattributes(const Home& h) {
    return textof(h.net->name) + textof(h.net->title) + textof(h.net->comment) +
           std::to_string(h.net->autoupdate) + elimordertext(h.net) + fieldstext(h.net->fields);
}
std::string nodeA(const Home& h) { return nodetext(h.a); }
std::string nodeB(const Home& h) { return nodetext(h.b); }
std::string nodeU(const Home& h) { return nodetext(h.u); }
// A change of kind is watched together with the elimination order, because the case NodeKind first
// gives the net an order that holds B.
std::string kindandorder(const Home& h) { return nodetext(h.b) + elimordertext(h.net); }

// Parent vectors for B and U. Each has A as its one parent, so one entry is enough: FIRST is "lo"
// and SECOND is "mid".
constexpr intstate FIRST[] = {0};
constexpr intstate SECOND[] = {1};
constexpr intstate EVERY[] = {EVERY_STATE};
constexpr float ROW[] = {0.25f, 0.75f};

// Serves both as a preparation and as the call of NetElimOrderSet. B comes before A, the reverse
// of the order in which they are made. The net has its own list after the call, so the local one
// is freed.
void giveorder(const Home& h) {
    bndlist order = ListOf({h.b, h.a});
    SetNetElimOrder_bn(h.net, &order);
    order.freearray();
}
// B has no experience table at first, so this makes {3, -1, -1}, which lets later cases test an
// entry in a table that already exists.
void giveexperience(const Home& h) { SetNodeExperience_bn(h.b, FIRST, 3.0); }
void givefunctable(const Home& h) {
    // The CPT has to go first: with it in place, the next call would write a unit row into it and
    // make no state table.
    DeleteNodeRelation_bn(h.b);
    SetNodeFuncState_bn(h.b, FIRST, 0);
}
void givereals(const Home& h) { SetNodeFuncReal_bn(h.u, FIRST, 1.5); }
void droptables(const Home& h) { DeleteNodeRelation_bn(h.b); }
void givelevels(const Home& h) {
    double* levels = newarray_ut<double>(2);
    // One level for each of B's two states. The 2.0 that FuncRealDiscrete sets is thus the level
    // of state 1.
    levels[0] = 1.0;
    levels[1] = 2.0;
    ChangeNodeLevels_bn(h.b, levels);
}
// B with levels and a table of reals over A's three states, as a file may give it.
void giverealtable(const Home& h) {
    givelevels(h);
    DeleteNodeRelation_bn(h.b);
    float* reals = newarray_ut<float>(3);
    reals[0] = 1.0f;
    reals[1] = 2.0f;
    reals[2] = 1.0f;
    // The table is put on the node directly, with no setter and no undo step, which is fine in a
    // preparation because the history is cleared afterwards. Its values 1, 2, 1 are all levels of
    // B and stand for its states 0, 1, 0.
    h.b->rel.realfunctable = reals;
}
void giveinputname(const Home& h) { SetNodeInputName_bn(h.b, 0, "cause"); }
// H is added after G. When G is then removed, Undo has to put it back in front of H, not at the
// end, for the texts to match.
void givesecondfield(const Home& h) { SetNodeUserField_bn(h.b, "H", "hh", 2, 0); }

// The columns are those of UndoCase. Names become parts of test names, so they must be unique and
// use letters, digits or underscores. Cases come in groups by what the setter finds: a table to
// change, none, or one of another kind that it has to replace. The Same cases repeat the values
// SetUp leaves, such as autoupdate at 1, so a change to SetUp must be carried over to them.
const UndoCase UNDO_CASES[] = {
    // Net attributes.
    {"NetName", [](const Home& h) { SetNetName_bn(h.net, "Away"); }, netattributes},
    {"NetAutoUpdate", [](const Home& h) { SetNetAutoUpdate_bn(h.net, 0); }, netattributes},
    {"NetElimOrderSet", [](const Home& h) { giveorder(h); }, netattributes},
    {"NetElimOrderRemoved", [](const Home& h) { SetNetElimOrder_bn(h.net, nullptr); }, netattributes, giveorder},
    {"NetTitle", [](const Home& h) { SetNetTitle_bn(h.net, "Another title"); }, netattributes},
    {"NetTitleRemoved", [](const Home& h) { SetNetTitle_bn(h.net, nullptr); }, netattributes},
    {"NetComment", [](const Home& h) { SetNetComment_bn(h.net, "Another comment"); }, netattributes},
    {"NetUserFieldAdded", [](const Home& h) { SetNetUserField_bn(h.net, "G", "xyz", 3, 0); }, netattributes},
    {"NetUserFieldReplaced", [](const Home& h) { SetNetUserField_bn(h.net, "F", "longer", 6, 0); }, netattributes},
    {"NetUserFieldRemoved", [](const Home& h) { SetNetUserField_bn(h.net, "E", nullptr, 0, 0); }, netattributes},
    {"NetUserFieldRemovedBeforeAnother", [](const Home& h) { SetNetUserField_bn(h.net, "F", nullptr, 0, 0); },
     netattributes},
    // Node names, kind and texts.
    {"NodeName", [](const Home& h) { SetNodeName_bn(h.b, "Renamed"); }, nodeB},
    {"NodeKind", [](const Home& h) { SetNodeKind_bn(h.b, DECISION_NODE); }, kindandorder, giveorder},
    {"StateName", [](const Home& h) { SetNodeStateName_bn(h.a, 1, "middle"); }, nodeA},
    {"StateNameFirst", [](const Home& h) { SetNodeStateName_bn(h.b, 0, "no"); }, nodeB},
    {"StateNameNull", [](const Home& h) { SetNodeStateName_bn(h.a, 1, nullptr); }, nodeA},
    {"StateTitle", [](const Home& h) { SetNodeStateTitle_bn(h.a, 2, "Very high"); }, nodeA},
    {"StateTitleRemoved", [](const Home& h) { SetNodeStateTitle_bn(h.a, 0, nullptr); }, nodeA},
    {"InputName", [](const Home& h) { SetNodeInputName_bn(h.b, 0, "cause"); }, nodeB},
    {"InputNameRemoved", [](const Home& h) { SetNodeInputName_bn(h.b, 0, nullptr); }, nodeB, giveinputname},
    {"NodeTitle", [](const Home& h) { SetNodeTitle_bn(h.b, "Another title"); }, nodeB},
    {"NodeComment", [](const Home& h) { SetNodeComment_bn(h.b, nullptr); }, nodeB},
    {"NodeUserFieldAdded", [](const Home& h) { SetNodeUserField_bn(h.b, "H", "12", 2, 0); }, nodeB},
    {"NodeUserFieldReplaced", [](const Home& h) { SetNodeUserField_bn(h.b, "G", "", 0, 0); }, nodeB},
    {"NodeUserFieldRemoved", [](const Home& h) { SetNodeUserField_bn(h.b, "G", nullptr, 0, 0); }, nodeB},
    {"NodeUserFieldRemovedBeforeAnother", [](const Home& h) { SetNodeUserField_bn(h.b, "G", nullptr, 0, 0); },
     nodeB, givesecondfield},
    // Tables.
    {"ProbsRow", [](const Home& h) { SetNodeProbs_bn(h.b, SECOND, ROW); }, nodeB},
    {"ProbsEveryRow", [](const Home& h) { SetNodeProbs_bn(h.b, EVERY, ROW); }, nodeB, giveexperience},
    {"ProbsWithoutCPT", [](const Home& h) { SetNodeProbs_bn(h.b, SECOND, ROW); }, nodeB, droptables},
    {"ProbsOverFuncTable", [](const Home& h) { SetNodeProbs_bn(h.b, SECOND, ROW); }, nodeB, givefunctable},
    {"ProbsOverRealTable", [](const Home& h) { SetNodeProbs_bn(h.b, SECOND, ROW); }, nodeB, giverealtable},
    {"ExperienceNewTable", [](const Home& h) { SetNodeExperience_bn(h.b, SECOND, 7.0); }, nodeB},
    {"ExperienceEntry", [](const Home& h) { SetNodeExperience_bn(h.b, SECOND, 7.0); }, nodeB, giveexperience},
    {"ExperienceEveryEntry", [](const Home& h) { SetNodeExperience_bn(h.b, EVERY, 7.0); }, nodeB, giveexperience},
    {"FuncStateCPTRow", [](const Home& h) { SetNodeFuncState_bn(h.b, FIRST, 1); }, nodeB},
    {"FuncStateNewTable", [](const Home& h) { SetNodeFuncState_bn(h.b, SECOND, 1); }, nodeB, droptables},
    {"FuncStateEntry", [](const Home& h) { SetNodeFuncState_bn(h.b, SECOND, 1); }, nodeB, givefunctable},
    {"FuncStateEveryEntry", [](const Home& h) { SetNodeFuncState_bn(h.b, EVERY, 1); }, nodeB, givefunctable},
    {"FuncStateEveryCPTRow", [](const Home& h) { SetNodeFuncState_bn(h.b, EVERY, 1); }, nodeB, giveexperience},
    {"FuncRealNewTable", [](const Home& h) { SetNodeFuncReal_bn(h.u, SECOND, 2.5); }, nodeU},
    {"FuncRealEntry", [](const Home& h) { SetNodeFuncReal_bn(h.u, SECOND, 2.5); }, nodeU, givereals},
    {"FuncRealEveryEntry", [](const Home& h) { SetNodeFuncReal_bn(h.u, EVERY, 2.5); }, nodeU, givereals},
    {"FuncRealEveryNewTable", [](const Home& h) { SetNodeFuncReal_bn(h.u, EVERY, 2.5); }, nodeU},
    {"FuncRealDiscrete", [](const Home& h) { SetNodeFuncReal_bn(h.b, FIRST, 2.0); }, nodeB, givelevels},
    {"DeleteRelation", [](const Home& h) { DeleteNodeRelation_bn(h.b); }, nodeB, giveexperience},
    {"DeleteRelationFunctions", [](const Home& h) { DeleteNodeRelation_bn(h.u); }, nodeU, givereals},
    // Calls that change nothing record no step.
    {"SameNetName", [](const Home& h) { SetNetName_bn(h.net, "Home"); }, netattributes, nullptr, false},
    {"SameAutoUpdate", [](const Home& h) { SetNetAutoUpdate_bn(h.net, 1); }, netattributes, nullptr, false},
    {"SameElimOrder", [](const Home& h) { SetNetElimOrder_bn(h.net, nullptr); }, netattributes, nullptr, false},
    {"SameNetTitle", [](const Home& h) { SetNetTitle_bn(h.net, "Home title"); }, netattributes, nullptr, false},
    {"SameNetComment", [](const Home& h) { SetNetComment_bn(h.net, "Home comment"); }, netattributes, nullptr,
     false},
    {"SameNodeName", [](const Home& h) { SetNodeName_bn(h.b, "B"); }, nodeB, nullptr, false},
    {"SameNodeKind", [](const Home& h) { SetNodeKind_bn(h.b, NATURE_NODE); }, nodeB, nullptr, false},
    {"SameStateName", [](const Home& h) { SetNodeStateName_bn(h.a, 1, "mid"); }, nodeA, nullptr, false},
    {"SameStateTitle", [](const Home& h) { SetNodeStateTitle_bn(h.a, 1, "Middle"); }, nodeA, nullptr, false},
    {"SameInputName", [](const Home& h) { SetNodeInputName_bn(h.b, 0, nullptr); }, nodeB, nullptr, false},
    {"SameNodeTitle", [](const Home& h) { SetNodeTitle_bn(h.b, "B title"); }, nodeB, nullptr, false},
    {"SameNodeComment", [](const Home& h) { SetNodeComment_bn(h.b, "B comment"); }, nodeB, nullptr, false},
    {"NoRelationToDelete", [](const Home& h) { DeleteNodeRelation_bn(h.u); }, nodeU, nullptr, false},
};

class SetterUndoTest : public ApiNetFixture, public testing::WithParamInterface<UndoCase> {
  protected:
    void SetUp() override {
        ApiNetFixture::SetUp();
        bnet* net = graph->net;
        // Braced initialisers run from left to right, so the nodes are made in the order A, B, U.
        // The links follow before any table is set, because the links decide how many rows a table
        // has.
        home = Home{net, NewNode_bn("A", 3, net), NewNode_bn("B", 2, net), NewNode_bn("U", 0, net)};
        AddLink_bn(home.a, home.b);
        AddLink_bn(home.a, home.u);
        SetNodeKind_bn(home.u, UTILITY_NODE);
        const char* names[] = {"lo", "mid", "hi"};
        const char* titles[] = {"Low", "Middle", "High"};
        for (intstate s = 0; s < 3; ++s) {
            SetNodeStateName_bn(home.a, s, names[s]);
            SetNodeStateTitle_bn(home.a, s, titles[s]);
        }
        // The three rows differ, so a write into the wrong row shows. All the values are exact in
        // binary, which keeps rounding out of the comparison.
        const float rows[][2] = {{0.5f, 0.5f}, {0.125f, 0.875f}, {1.0f, 0.0f}};
        for (intstate s = 0; s < 3; ++s) {
            const intstate parent[] = {s};
            SetNodeProbs_bn(home.b, parent, rows[s]);
        }
        SetNodeTitle_bn(home.b, "B title");
        SetNodeComment_bn(home.b, "B comment");
        SetNodeUserField_bn(home.b, "G", "gg", 2, 0);
        SetNetTitle_bn(net, "Home title");
        SetNetComment_bn(net, "Home comment");
        SetNetUserField_bn(net, "F", "abc", 3, 0);
        // E goes in after F, which gives the removal cases both positions: E is the last field,
        // and F has another one behind it.
        SetNetUserField_bn(net, "E", "e", 1, 0);
        SetNodeEquation_bn(home.u, "U (A) = A + 1");
        // Setters report errors instead of throwing, so the group of reports must still be empty
        // here. A fatal failure in SetUp keeps the test body from running on a half-made net.
        ASSERT_EQ(env->rootgroup->nummembers, 0) << "the net Home could not be made";
        if (GetParam().prepare) GetParam().prepare(home);
        ASSERT_EQ(env->rootgroup->nummembers, 0) << "the case could not be prepared";
        // The setup calls recorded steps of their own. Clearing them comes after the preparation,
        // so that whatever the history holds later came from the call under test.
        ClearUndoHistory_bn(0, net);
        ASSERT_EQ(net->undos, nullptr);
    }

    Home home{};
};

TEST_P(SetterUndoTest, OneUndoTakesTheChangeBackAndRedoMakesItAgain) {
    const UndoCase& c = GetParam();
    if (c.knownfault) GTEST_SKIP() << "known fault, reported: " << c.knownfault;
    const std::string before = everything(home);
    const std::string focusbefore = c.focus(home);
    EXPECT_EQ(ReportsOf([&] { c.call(home); }), Numbers{});
    const std::string after = everything(home);
    if (!c.recordsstep) {
        // The history must be empty and the whole net unchanged. A step recorded for nothing would
        // cost the user an Undo without visible effect.
        EXPECT_EQ(CountSteps(home.net->undos), 0);
        EXPECT_EQ(after, before);
        return;
    }
    // Without this check a setter that did nothing would pass, since its texts before and after
    // would agree under any Undo. The focus also demands that the change is in the expected node
    // or attribute.
    ASSERT_NE(c.focus(home), focusbefore) << "the call changed nothing";
    // Setters that first make a table and then write an entry must still leave one step at the top
    // level.
    ASSERT_EQ(CountSteps(home.net->undos), 1) << "one call, one step";
    ExpectUndoRedoTwice(home.net, [&] { return everything(home); }, before, after);
}

// A table setter whose edit takes one step records that step as it is; one that makes a
// table first records the two edits as the children of one compound step.
TEST_F(SettersTest, TableSettersGroupTheirStepsOnlyWhenThereAreSeveral) {
    GraphNet::GiveCPT(b, 0.5f);
    const intstate one[] = {1};
    const float row[] = {0.25f, 0.75f};
    ClearUndoHistory_bn(0, graph->net);
    SetNodeProbs_bn(b, one, row);
    ASSERT_EQ(CountSteps(graph->net->undos), 1);
    // The CPT is already there, so one edit does the work and is recorded without a compound step
    // around it.
    EXPECT_FALSE(graph->net->undos->compound);

    SetNodeExperience_bn(b, one, 4.0);
    ASSERT_EQ(CountSteps(graph->net->undos), 2);
    // The pointer undos leads to the newest step. There was no experience table, so this one holds
    // two children: the making of the table and the writing of 4.0.
    EXPECT_TRUE(graph->net->undos->compound);
    EXPECT_EQ(CountSteps(graph->net->undos->children), 2);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(b->rel.experience, nullptr);
    // Entry 2 is the first of row 1 (1 * 2 + 0). It keeps the 0.25 of the earlier step, so Undo
    // took back the compound step alone.
    EXPECT_EQ(b->rel.probs.table[2], 0.25f);

    // A call its checks refuse opens no step, compound or not, and keeps the redo list.
    ArgumentChecking_pz(NoCheck, env);
    const intstate outside[] = {7};
    SetNodeExperience_bn(b, outside, 4.0);
    EXPECT_EQ(CountSteps(graph->net->undos), 1);
    // The undone compound step is still waiting here, so it can be made again after the refused
    // call.
    EXPECT_EQ(CountSteps(graph->net->redos), 1);
}

// Runs the test once per case and names each run after the case, so a failure can be found by its
// name instead of its index.
INSTANTIATE_TEST_SUITE_P(EverySetter, SetterUndoTest, testing::ValuesIn(UNDO_CASES),
                         [](const testing::TestParamInfo<UndoCase>& info) { return info.param.name; });

}  // namespace
