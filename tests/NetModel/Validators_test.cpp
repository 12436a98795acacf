/*
 * Feeds good and faulty names, levels, function tables and probability tables to the net checkers
 * and compares the bit masks, report numbers, message texts and repairs that come back. Tests that
 * need nodes build them in a HandNet, pass one field or table to a checker, and then look at the
 * report and at the data it may have changed. With repair on, the report's fixstate must agree
 * with what really happened to the data. A call that should raise an internal error is preceded by
 * ExpectInternalErrors. The probability table tests share a two-node net and switch the
 * probability utilities on and off around each test.
 */
#include "NetModel/Validators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/Relation.h"
#include "support/EnvFixture.h"

namespace {

constexpr double INF = INFINITY_DBL;
constexpr double NEG_INF = NEG_INFINITY_DBL;
constexpr double UNDEF = UNDEF_DBL;
constexpr float U = UNDEF_FLT;

// A small net of named nodes made by hand: each node may get parents (its preds_self and
// preds set up as the records keep them), state names and levels. Everything the nodes
// and the net hold is freed at the end.
class HandNet {
  public:
    HandNet() = default;
    HandNet(const HandNet&) = delete;
    HandNet& operator=(const HandNet&) = delete;
    // Frees by the counts the nodes hold at the end: state names by numstates, link names by the
    // number of parents. A test that changes either count must keep it equal to the real array
    // length.
    ~HandNet() {
        for (bnode& node : nodes_) {
            // UNDEF_PTR is a marker and not a block of memory, so it must not reach freemem_ut.
            // Tests put it into fields on purpose.
            if (node.var.name != UNDEF_PTR) freemem_ut(node.var.name);
            FreeNames(node.var.states, node.var.numstates);
            FreeNames(node.rel.inputs, node.preds.count);
            if (node.var.levels != UNDEF_PTR) freemem_ut(node.var.levels);
            freemem_ut(node.rel.realfunctable);
            node.rel.realfunctable = nullptr;
            // Frees the parent list once for both views, because preds points into the same array
            // (see SetParents).
            node.preds_self.freearray();
        }
        // Only the array of pointers goes here; the nodes themselves belong to nodes_ and die with
        // it.
        net.nodes.freearray();
        freemem_ut(net.name);
    }

    // A node of the net; `statenames` may be empty (no names).
    bnode* Discrete(const char* name, std::initializer_list<const char*> statenames,
                    int32_t numstates = -1) {
        bnode* node = Add(name);
        node->var.discrete = DISCRETE;
        // A count of 0 or more overrides the length of the name list, while the default of -1
        // takes that length. Without names or a count the node therefore has 0 states.
        node->var.numstates = numstates >= 0 ? numstates : static_cast<int32_t>(statenames.size());
        if (statenames.size()) node->var.states = NewNames(statenames);
        return node;
    }
    // The thresholds bound the states, so n of them make n - 1 states: {20, 10, 0} gives two, 20
    // to 10 and 10 to 0.
    bnode* Continuous(const char* name, std::initializer_list<double> thresholds) {
        bnode* node = Add(name);
        node->var.discrete = CONTINUOUS;
        node->var.measure = INTERVAL;
        node->var.numstates = static_cast<int32_t>(thresholds.size()) - 1;
        node->var.levels = newarray_ut<double>(thresholds.size());
        int i = 0;
        for (double t : thresholds)
            node->var.levels[i++] = t;
        return node;
    }
    // Stores the parents in order with the node itself last, then makes preds a view of the same
    // array without that last entry. For parents {a, b} preds_self counts 3 and preds counts 2.
    // Calling it twice on a node would append to the first list instead of replacing it.
    void SetParents(bnode* node, std::initializer_list<bnode*> parents) {
        for (bnode* parent : parents)
            node->preds_self.add(parent);
        node->preds_self.add(node);
        // Taken after the last add, since a growing array may move.
        node->preds.items = node->preds_self.items;
        node->preds.count = node->preds.capacity = node->preds_self.count - 1;
    }
    // Link names, NULL entries for slots without one.
    void SetLinkNames(bnode* node, std::initializer_list<const char*> names) {
        // Give one entry per parent, with the parents set first: the destructor frees as many
        // names as preds.count says. An array already in place is not freed.
        node->rel.inputs = NewNames(names);
    }

    // Copies every string, so that a checker may edit or replace an entry in place. The caller
    // frees the array through FreeNames with the same count.
    static char** NewNames(std::initializer_list<const char*> names) {
        char** array = static_cast<char**>(newzeromem_ut(names.size(), sizeof(char*)));
        int i = 0;
        for (const char* name : names)
            array[i++] = name ? newstr_ut(name) : nullptr;
        return array;
    }
    static void FreeNames(char** names, int32_t count) {
        // Both ways of having no list, NULL and the UNDEF_PTR marker, are accepted here, so
        // callers need not test for them.
        if (!names || names == UNDEF_PTR) return;
        for (int32_t i = 0; i < count; ++i)
            freemem_ut(names[i]);
        freemem_ut(names);
    }

    bnet net;

  private:
    // Links the node both ways, node to net and net to node, so a checker that is given only a
    // node can reach its siblings to look for repeated names.
    bnode* Add(const char* name) {
        bnode& node = nodes_.emplace_back();
        node.var.name = name ? newstr_ut(name) : nullptr;
        node.innet = &net;
        net.nodes.add(&node);
        return &node;
    }

    // A deque, because emplace_back leaves existing elements where they are. The net, the parent
    // lists and the tests all hold raw pointers to these nodes, which a growing vector would
    // break.
    std::deque<bnode> nodes_;
};

class ValidatorsTest : public EnvFixture {
  protected:
    // The report is an error made but not shown, with the number and text.
    static void ExpectReport(const rept* report, int32_t number, const std::string& text) {
        // A NULL report ends this helper only; the calling test goes on to its next statement.
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->number, number);
        EXPECT_STREQ(report->text, text.c_str());
        EXPECT_EQ(report->severity, ERROR_SEV);
        EXPECT_EQ(report->displayed, NOT_SHOWN);
    }
};

// ---- Names ----

struct NameCase {
    const char* name;  // nullptr and "undef" stand for NULL and UNDEF_PTR
    // The expected mask of faults, 0 for a name that passes.
    int32_t bits;
    const char* reason;
};

// The checked name is meant for Self, so "Self" is no repetition while "Other" is. The long name
// has 26 + 5 = 31 letters, one more than the limit. The reason is compared for passing names too:
// the checker must leave an empty string there, not old text.
TEST_F(ValidatorsTest, NodeNameGivesEachBitWithItsReason) {
    HandNet hand;
    hand.Discrete("Other", {});
    bnode* self = hand.Discrete("Self", {});
    const NameCase cases[] = {
        {nullptr, NAME_MISSING, "is missing"},
        {"undef", NAME_UNDEFINED, "is undefined"},
        {"", NAME_EMPTY, "is empty (contains no characters)"},
        {"abcdefghijklmnopqrstuvwxyzabcde", NAME_TOO_LONG,
         "'abcdefghijklmnopqrstuvwxyzabcde...' is too long (31 characters, maximum is 30)"},
        {"a b", NAME_ILLEGAL_CHAR, "'a b' contains a space"},
        {"1a", NAME_NOT_ALPHA_START, "'1a' starts with non-alphabetic character '1'"},
        {"Other", NAMES_REPEATED, "'Other' is the name of another node"},
        {"Self", 0, ""},  // its own name
        {"other", 0, ""},  // names differ by case
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "NULL");
        std::string text = c.name ? c.name : "";
        // The checker takes a char*, so an ordinary case is passed through the writable copy in
        // text, which has to live until the call is over.
        char* name = !c.name ? nullptr
                     : std::strcmp(c.name, "undef") == 0 ? static_cast<char*>(UNDEF_PTR)
                                                         : text.data();
        char reason[NAME_REASON_LEN_bn];
        EXPECT_EQ(CheckNodeName_bn(name, self, reason, false), c.bits);
        EXPECT_STREQ(reason, c.reason);
    }
}

// The field is passed by address because a repair may put a new string in it. A missing, undefined
// or empty name gets a new counted one, while a name with a space is mended character by
// character.
TEST_F(ValidatorsTest, NetNamesMissingAreRepairedWithCountedNames) {
    char* first = nullptr;
    char* second = static_cast<char*>(UNDEF_PTR);
    rept* report = CheckNetName_bn(&first, nullptr, true);
    ExpectReport(report, -1450, "is missing");
    EXPECT_EQ(report->fixstate, WAS_PATCHED);
    ExpectReport(CheckNetName_bn(&second, nullptr, true), -1450, "is undefined");
    ASSERT_EQ(std::strncmp(first, "FixNet", 6), 0);
    // The number is read from the first name, past the six letters of "FixNet", so the test does
    // not depend on where the count starts. If the first is FixNet4, the second must be FixNet5.
    EXPECT_EQ(std::string(second), "FixNet" + std::to_string(std::stol(first + 6) + 1));
    // A repaired name has to pass the same check, now without repair.
    EXPECT_EQ(CheckNetName_bn(&first, nullptr, false), nullptr);

    char* spaced = newstr_ut("my net");
    report = CheckNetName_bn(&spaced, nullptr, true);
    ExpectReport(report, -1450, "'my net' contains a space");
    EXPECT_STREQ(spaced, "my_net");

    // An empty name can't be mended in place: it is replaced like a missing one.
    char* empty = newstr_ut("");
    ExpectReport(CheckNetName_bn(&empty, nullptr, true), -1450,
                 "is empty (contains no characters)");
    EXPECT_EQ(std::strncmp(empty, "FixNet", 6), 0);

    char* kept = newstr_ut("9lives");
    EXPECT_EQ(CheckNetName_bn(&kept, nullptr, false)->fixstate, STILL_REMAINS);
    EXPECT_STREQ(kept, "9lives");
    // All five are heap strings by now, including those the repairs put in place of NULL and the
    // marker.
    for (char* name : {first, second, spaced, empty, kept})
        freemem_ut(name);
}

// "Fix1" is taken by the first node, so the nameless one must become "Fix2": a filled-in name may
// not create a new repetition.
TEST_F(ValidatorsTest, NodeNameFieldRepairsOnlyWhatItCan) {
    HandNet hand;
    hand.Discrete("Fix1", {});
    bnode* nameless = hand.Discrete(nullptr, {});
    rept* report = CheckNodeNameField_bn(&nameless->var.name, nameless, true);
    ExpectReport(report, -1466, "is missing");
    EXPECT_EQ(report->fixstate, WAS_PATCHED);
    EXPECT_STREQ(nameless->var.name, "Fix2");

    // Another node's name is reported but left, so the report does not claim a repair.
    bnode* twin = hand.Discrete("Fix1", {});
    report = CheckNodeNameField_bn(&twin->var.name, twin, true);
    ExpectReport(report, -1466, "'Fix1' is the name of another node");
    EXPECT_EQ(report->fixstate, STILL_REMAINS);
    EXPECT_STREQ(twin->var.name, "Fix1");
}

TEST_F(ValidatorsTest, StateNameMustDifferFromTheOtherStatesByCase) {
    HandNet hand;
    bnode* node = hand.Discrete("N", {"low", "high"});
    char reason[NAME_REASON_LEN_bn];
    std::string high = "high", low = "low", upper = "LOW", bad = "a-b";
    // The arguments after the node are the state that is to get the name and a mask of faults to
    // ignore. "high" meant for state 0 clashes with state 1, but passes once NAMES_REPEATED is in
    // the mask.
    EXPECT_EQ(CheckStateName_bn(high.data(), node, 0, 0, reason), NAMES_REPEATED);
    EXPECT_STREQ(reason, "is not unique");
    EXPECT_EQ(CheckStateName_bn(low.data(), node, 0, 0, reason), 0);  // its own name
    EXPECT_EQ(CheckStateName_bn(upper.data(), node, 1, 0, reason), 0);
    EXPECT_EQ(CheckStateName_bn(high.data(), node, 0, NAMES_REPEATED, reason), 0);
    // The first reason found stays.
    EXPECT_EQ(CheckStateName_bn(bad.data(), node, 0, 0, reason), NAME_ILLEGAL_CHAR);
    EXPECT_EQ(CheckStateName_bn(bad.data(), node, 0, NAME_ILLEGAL_CHAR, reason), 0);

    // The node has states 0 and 1, so state 2 is a caller's mistake and not a bad name. The answer
    // -1 has all bits set, so it must be recognised before single fault bits are tested.
    ExpectInternalErrors(1);
    EXPECT_EQ(CheckStateName_bn(low.data(), node, 2, 0, reason), -1);
}

TEST_F(ValidatorsTest, StateNameListsAndTheirRepair) {
    char reason[NAME_REASON_LEN_bn];
    // Having no names is legal, so a NULL list passes whatever the count. The UNDEF_PTR marker
    // below is a fault.
    EXPECT_EQ(CheckStateNames_bn(nullptr, 3, reason, false), 0);
    char** repeated = HandNet::NewNames({"a", "b", "a"});
    EXPECT_EQ(CheckStateNames_bn(repeated, 3, reason, false), NAMES_REPEATED);
    EXPECT_STREQ(reason, "name 'a' is repeated");

    char** undefined = static_cast<char**>(UNDEF_PTR);
    // The marker tells nothing about the length, so the repair depends on the count of 3 to build
    // state0 to state2. The names are invented, hence covered up and not patched.
    rept* report = CheckStateNamesField_bn(&undefined, 3, nullptr, true);
    ExpectReport(report, -1451, "names are undefined");
    EXPECT_EQ(report->fixstate, WAS_COVERED_UP);
    ASSERT_NE(undefined, UNDEF_PTR);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(undefined[i]), "state" + std::to_string(i));

    // A filled-in default name that another entry has already is made unique.
    char** holes = HandNet::NewNames({"state1", nullptr, "x"});
    // Entry 1 would get the default "state1", which entry 0 already has. The test does not fix
    // which name is chosen instead, only that the list then passes and that "x" is untouched.
    report = CheckStateNamesField_bn(&holes, 3, nullptr, true);
    ExpectReport(report, -1451, "the second name is missing");
    EXPECT_EQ(CheckStateNames_bn(holes, 3, nullptr, false), 0);
    EXPECT_STREQ(holes[2], "x");
    for (char** names : {repeated, undefined, holes})
        HandNet::FreeNames(names, 3);
}

// A link may go without a name, in which case it is known by its parent's name. This is why
// repetition is judged against parents' names as well, but only when the node has a link name
// array at all.
TEST_F(ValidatorsTest, LinkNamesMayBeAbsentButNotRepeated) {
    HandNet hand;
    bnode* a = hand.Discrete("A", {});
    bnode* b = hand.Discrete("B", {});
    bnode* child = hand.Discrete("C", {});
    hand.SetParents(child, {a, b});
    char reason[NAME_REASON_LEN_bn];
    char* nonames[2] = {nullptr, nullptr};
    EXPECT_EQ(CheckLinkNames_bn(nullptr, 2, reason, false), 0);
    EXPECT_EQ(CheckLinkNames_bn(nonames, 2, reason, false), 0);

    std::string x = "x", bname = "B";
    EXPECT_EQ(CheckLinkName_bn(bname.data(), child, 0, 0, reason), 0);  // no link names
    hand.SetLinkNames(child, {"x", nullptr});
    EXPECT_EQ(CheckLinkName_bn(x.data(), child, 1, 0, reason), NAMES_REPEATED);
    EXPECT_STREQ(reason, "is not unique");
    // Link 1 has no name of its own and so answers to "B", its parent's name. The same call passed
    // above, before the array was set.
    EXPECT_EQ(CheckLinkName_bn(bname.data(), child, 0, 0, reason), NAMES_REPEATED);  // B's slot
    EXPECT_EQ(CheckLinkName_bn(x.data(), child, 0, 0, reason), 0);

    ExpectInternalErrors(1);
    // Two parents give links 0 and 1. Index 2 is where preds_self keeps the child itself, which is
    // no link.
    EXPECT_EQ(CheckLinkName_bn(x.data(), child, 2, 0, reason), -1);
}

// Each new link name comes from the parent in that position, made legal where needed: "my parent"
// becomes "my_parent". A stub parent's own name is not used; its link is called after its
// position, here "Arg2".
TEST_F(ValidatorsTest, LinkNamesFieldRepairNamesLinksAfterTheirParents) {
    HandNet hand;
    bnode* a = hand.Discrete("A", {});
    bnode* spaced = hand.Discrete("my parent", {});
    bnode* stub = hand.Discrete("Param1", {});
    stub->type = STUB_TYPE;
    bnode* child = hand.Discrete("C", {});
    hand.SetParents(child, {a, spaced, stub});
    // No block is lost by overwriting the marker. The array that the repair builds has three
    // entries, matching the parent count the HandNet frees by.
    child->rel.inputs = static_cast<char**>(UNDEF_PTR);
    rept* report = CheckLinkNamesField_bn(&child->rel, 3, child, true);
    ExpectReport(report, -1452, "names are undefined");
    EXPECT_EQ(report->fixstate, WAS_COVERED_UP);
    ASSERT_NE(child->rel.inputs, UNDEF_PTR);
    EXPECT_STREQ(child->rel.inputs[0], "A");
    EXPECT_STREQ(child->rel.inputs[1], "my_parent");
    EXPECT_STREQ(child->rel.inputs[2], "Arg2");

    // Repair needs the node.
    ExpectInternalErrors(1);
    // The NULL returned here does not mean that the names passed; the internal error is the only
    // sign that nothing was checked.
    EXPECT_EQ(CheckLinkNamesField_bn(&child->rel, 3, nullptr, true), nullptr);
}

// ---- Levels ----

struct LevelsCase {
    // One value per state for a discrete node, otherwise the thresholds that bound the states.
    std::vector<double> levels;
    int32_t numstates;
    int32_t discrete;
    int32_t measure;
    int32_t number;  // 0: passes
    const char* text;
};

// A discrete node needs as many levels as states and the other kinds one more, so 3 continuous
// states need 4. With 0 states the non-discrete kinds still need 2, the ends of one range: {0, 1}
// passes and {0} does not.
TEST_F(ValidatorsTest, LevelsTableOfCases) {
    // Order matters for INTERVAL and RATIO here, not for NOMINAL or LOCAL: {3, 2, 2.5} fails as
    // the first and passes as NOMINAL. Either direction is allowed, and equal neighbours too.
    // Infinite values may end a continuous range but can't be the value of a discrete state. An
    // undefined entry has its own report number for a discrete value, for the start of a range and
    // for the end of the last one.
    const LevelsCase cases[] = {
        {{0, 1, 2, 3}, 3, CONTINUOUS, INTERVAL, 0, ""},
        {{0, 1, 2}, 3, CONTINUOUS, INTERVAL, -1468,
         "dont have the right number of entries (have 3, but a CONTINUOUS node with 3 states "
         "requires 4)"},
        {{0, 1}, 0, CONTINUOUS, INTERVAL, 0, ""},
        {{0}, 0, UNKNOWN_DISCRETE, INTERVAL, -1468,
         "dont have the right number of entries (have 1, but a UNKNOWN_DISCRETE node with 0 "
         "states requires 2)"},
        {{5, 1}, 2, DISCRETE, INTERVAL, 0, ""},  // descending
        {{0, 1, 1, 2}, 3, CONTINUOUS, INTERVAL, 0, ""},
        {{3, 2, 2.5}, 2, CONTINUOUS, INTERVAL, -1422,
         "mostly descend, but level 1 is 2, while level 2 is 2.5"},
        {{0, 2, 1.5, 3}, 3, CONTINUOUS, RATIO, -1422,
         "mostly ascend, but level 1 is 2, while level 2 is 1.5"},
        {{3, 2, 2.5}, 2, CONTINUOUS, NOMINAL, 0, ""},
        {{3, 1, 2}, 3, DISCRETE, LOCAL, 0, ""},
        {{NEG_INF, 0, INF}, 2, CONTINUOUS, INTERVAL, 0, ""},
        {{1, INF}, 2, DISCRETE, NOMINAL, -1479,
         "have a state value (the second one) that is infinite (not allowed for discrete nodes)"},
        {{NEG_INF, 1}, 2, DISCRETE, NOMINAL, -1479,
         "have a state value (the first one) that is infinite (not allowed for discrete nodes)"},
        {{1, UNDEF}, 2, DISCRETE, NOMINAL, -1453, "have an undefined state value (the second one)"},
        {{0, UNDEF, 2}, 2, CONTINUOUS, INTERVAL, -1454,
         "have an undefined discretization level (the start of the second range)"},
        {{0, 1, UNDEF}, 2, CONTINUOUS, INTERVAL, -1469,
         "have an undefined discretization level (the end of the last range)"},
    };
    for (const LevelsCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "numstates " << c.numstates << ", first " << c.text);
        // The real length is passed, since a vector's storage does not come from newarray_ut and
        // could not be measured as in the next test.
        rept* report = CheckLevels_bn(c.levels.data(), static_cast<int32_t>(c.levels.size()),
                                      c.numstates, c.discrete, c.measure);
        if (c.number == 0)
            EXPECT_EQ(report, nullptr);
        else
            ExpectReport(report, c.number, c.text);
    }
    // Unlike names, levels have no separate text for the marker: NULL and UNDEF_PTR are both
    // "missing", with or without a count.
    ExpectReport(CheckLevels_bn(nullptr, 2, 1, CONTINUOUS, INTERVAL), -1467, "is missing");
    ExpectReport(CheckLevels_bn(static_cast<double*>(UNDEF_PTR), -1, 1, CONTINUOUS, INTERVAL),
                 -1467, "is missing");
}

// A count of -1 asks for the length of the allocation itself, which is why these arrays come from
// newarray_ut and not from the stack.
TEST_F(ValidatorsTest, LevelsWithoutCountAreMeasuredByTheirBlock) {
    // A continuous variable of 3 states needs 4 thresholds; its array holds only 2. The
    // check must not read the 2 entries beyond it.
    double* shortlevels = newarray_ut<double>(2);
    shortlevels[0] = 0;
    shortlevels[1] = 1;
    ExpectReport(CheckLevels_bn(shortlevels, -1, 3, CONTINUOUS, INTERVAL), -1468,
                 "dont have the right number of entries (have 2, but a CONTINUOUS node with 3 "
                 "states requires 4)");
    double* fitting = newarray_ut<double>(4);
    for (int i = 0; i < 4; ++i)
        fitting[i] = 10.0 * i;
    EXPECT_EQ(CheckLevels_bn(fitting, -1, 3, CONTINUOUS, INTERVAL), nullptr);
    freemem_ut(shortlevels);
    freemem_ut(fitting);

    ExpectInternalErrors(1);
    // The negative number here is the number of states, not the count of levels. It is refused
    // with intfailure_sy, which differs from the NULL of a pass.
    const double two[2] = {0, 1};
    EXPECT_EQ(CheckLevels_bn(two, 2, -1, CONTINUOUS, INTERVAL), intfailure_sy);
}

// ---- Function tables ----

TEST_F(ValidatorsTest, StateFunctionEntriesRunFromImpossibleToTheLastState) {
    HandNet hand;
    // One parent with three states gives C's function table three entries, and entry i holds C's
    // state when A is in state i. The conditions in the messages follow from that index.
    bnode* a = hand.Discrete("A", {"a0", "a1", "a2"});
    bnode* c = hand.Discrete("C", {"c0", "c1", "c2"});
    hand.SetParents(c, {a});

    // The codes -4 and -3 are accepted besides the real states 0 to 2, so the lowest legal entry
    // is -4 and the highest is numstates - 1.
    intstate fine[3] = {-4, -3, 2};
    EXPECT_EQ(CheckFuncStates_bn(fine, c, true, false), nullptr);

    intstate negative[3] = {0, -5, 1};
    // The third argument chooses whether the message names the node, the fourth whether to repair.
    ExpectReport(CheckFuncStates_bn(negative, c, true, false), -1463,
                 "discrete `functable` of node 'C' is negative (-5) for condition [A=a1]");
    ExpectReport(CheckFuncStates_bn(negative, c, false, false), -1463,
                 "discrete `functable` entry is negative (-5) for condition [A=a1]");

    intstate high[3] = {0, 1, 3};
    ExpectReport(CheckFuncStates_bn(high, c, true, false), -1464,
                 "discrete `functable` of node 'C' contains a 3, which is greater than the highest "
                 "state (2), for condition [A=a2]");
    ExpectReport(CheckFuncStates_bn(high, c, false, false), -1464,
                 "discrete `functable` entry contains a 3, which is greater than the highest state "
                 "(2), for condition [A=a2]");

    // The first error stays the result; repair covers each bad entry with state 0.
    intstate both[3] = {-7, 1, 9};
    // Both -7 and 9 become 0 although only the first is reported, so one report may stand for
    // several changed entries.
    rept* report = CheckFuncStates_bn(both, c, true, true);
    EXPECT_EQ(report->number, -1463);
    EXPECT_EQ(report->fixstate, WAS_COVERED_UP);
    EXPECT_EQ(std::vector<intstate>(both, both + 3), (std::vector<intstate>{0, 1, 0}));

    ExpectReport(CheckFuncStates_bn(nullptr, c, true, false), -1462,
                 "discrete `functable` of node 'C' is missing");
    ExpectReport(CheckFuncStates_bn(static_cast<intstate*>(NADDR), c, false, false), -1462,
                 "discrete `functable` is missing");
}

// Repair works on the node here and not on the table: the function's values are kept and the outer
// levels move to take them in.
TEST_F(ValidatorsTest, RealFunctionEntriesOutsideTheLevelsWidenTheRange) {
    HandNet hand;
    bnode* a = hand.Discrete("A", {"a0", "a1", "a2"});
    bnode* c = hand.Continuous("C", {20, 10, 0});  // descending: 0 .. 20
    hand.SetParents(c, {a});

    float inside[3] = {0, 20, U};  // an undefined entry is no value to range-check
    EXPECT_EQ(CheckFuncReals_bn(inside, c, true, false), nullptr);

    // Entry 0 is above the range of 0 to 20 and entry 2 below it; the report is about the first of
    // them. Unlike the state tables, the number also changes when the node is not named, from
    // -1477 to -1478.
    float outside[3] = {30, 5, -5};
    ExpectReport(CheckFuncReals_bn(outside, c, true, false), -1477,
                 "continuous `functable` of node 'C' has entry 30 (which is higher than the highest "
                 "range (=20)) for condition [A=a0]");
    ExpectReport(CheckFuncReals_bn(outside, c, false, false), -1478,
                 "continuous `functable` has entry 30 (which is higher than the highest range "
                 "(=20)) for condition [A=a0]");
    EXPECT_EQ(std::vector<double>(c->var.levels, c->var.levels + 3),
              (std::vector<double>{20, 10, 0}));

    // The range must grow to -5 to 30. As the levels descend, 20 at the front becomes 30 and 0 at
    // the end becomes -5, while the threshold 10 between them stays.
    rept* report = CheckFuncReals_bn(outside, c, true, true);
    EXPECT_EQ(report->number, -1477);
    EXPECT_EQ(report->fixstate, WAS_PATCHED);
    // The high bound was the first level and the low one the last.
    EXPECT_EQ(std::vector<double>(c->var.levels, c->var.levels + 3),
              (std::vector<double>{30, 10, -5}));
    EXPECT_EQ(CheckFuncReals_bn(outside, c, true, false), nullptr);

    ExpectReport(CheckFuncReals_bn(nullptr, c, true, false), -1462,
                 "continuous `functable` of node 'C' is missing");
}

TEST_F(ValidatorsTest, RealFunctionTableOfADiscreteNodeIsFreedOnRepair) {
    HandNet hand;
    bnode* d = hand.Discrete("D", {"d0", "d1"});
    float borrowed[1] = {0.5f};
    // The array is on the stack and is not the one in the node's realfunctable, so freeing it
    // would be an error. The repair has to leave it and say so.
    rept* report = CheckFuncReals_bn(borrowed, d, true, true);  // not the node's: kept
    ExpectReport(report, -1476, "node 'D' is not continuous, so it can't have a continuous `functable`");
    EXPECT_EQ(report->fixstate, STILL_REMAINS);

    d->rel.realfunctable = newarray_ut<float>(1);
    d->rel.realfunctable[0] = 0.5f;
    // Now the table is the node's own, so the repair frees it. The field must end up NULL, or the
    // HandNet would free the block a second time.
    report = CheckFuncReals_bn(d->rel.realfunctable, d, true, true);
    EXPECT_EQ(report->number, -1476);
    EXPECT_EQ(report->fixstate, WAS_FIXED);
    EXPECT_EQ(d->rel.realfunctable, nullptr);
}

// ---- CPTs ----

class ValidatorsProbTableTest : public ValidatorsTest {
  protected:
    // The base fixture comes up first and goes down last, with the probability utilities inside
    // it. With A as C's parent, a table has 2 x 2 entries: the row for a0, then the row for a1.
    void SetUp() override {
        ValidatorsTest::SetUp();
        InitProbUtils_bn(true);
        a = hand.Discrete("A", {"a0", "a1"});
        c = hand.Discrete("C", {"c0", "c1"});
        hand.SetParents(c, {a});
    }
    void TearDown() override {
        InitProbUtils_bn(false);
        ValidatorsTest::TearDown();
    }
    // Checks a table of C given A. `current` says that the rows hold probabilities and must sum to
    // 1; without it they are taken as counts.
    rept* Check(float* table, bool current, bool named = true, bool repair = false,
                bool quietrepair = false, bool ignorezerosums = false,
                bool ignorenegatives = false) {
        return CheckProbTable_bn(table, c->preds_self, current, named, repair, quietrepair,
                                 ignorezerosums, ignorenegatives, &hasundefs);
    }

    HandNet hand;
    bnode* a = nullptr;
    bnode* c = nullptr;
    // Holds the answer of the last Check only, since each call passes it on as the output flag.
    bool hasundefs = false;
};

TEST_F(ValidatorsProbTableTest, RowSumsCountOnlyWhenTheTableHoldsProbabilities) {
    // The first row sums to 0.5 and the second to 1, so the fault is reported for A=a0.
    float half[4] = {0.25f, 0.25f, 0.5f, 0.5f};
    ExpectReport(Check(half, true), -1442,
                 "`probs` of node 'C' is bad (sum of probabilities isn't 1 (100%)) for P[C|A=a0]");
    ExpectReport(Check(half, true, false), -1474,
                 "`probs` is bad (sum of probabilities isn't 1 (100%)) for P[C|A=a0]");
    EXPECT_EQ(Check(half, false), nullptr);  // counts

    // A row of zeros has its own text, and ignorezerosums lets it pass. It could not be divided by
    // its sum.
    float zero[4] = {0.5f, 0.5f, 0, 0};
    ExpectReport(Check(zero, true), -1442,
                 "`probs` of node 'C' is bad (sum of probabilities is 0 (and none are empty)) for "
                 "P[C|A=a1]");
    EXPECT_EQ(Check(zero, true, true, false, false, true), nullptr);

    // Repair divides a row out and says the fault was covered up.
    float fifth[4] = {0.2f, 0.2f, 0.5f, 0.5f};
    // The first row sums to 0.4, and 0.2 / 0.4 = 0.5 for both entries.
    rept* report = Check(fifth, true, true, true);
    EXPECT_EQ(report->number, -1442);
    EXPECT_EQ(report->fixstate, WAS_COVERED_UP);
    EXPECT_FLOAT_EQ(fifth[0], 0.5f);
    EXPECT_FLOAT_EQ(fifth[1], 0.5f);

    // Quiet repair renormalises a sum within the tolerance, without a report, but keeps one
    // that misses 1 by no more than the printing of its entries explains, as the reader does.
    float near[4] = {0.5f, 0.5000015f, 0.5f, 0.5000005f};
    // The first row misses 1 by 0.0000015 and is rescaled; the second misses it by 0.0000005 and
    // must stay exactly as it was.
    EXPECT_EQ(Check(near, true, true, false, true), nullptr);
    // Added in double, because a float sum near 1 is itself rounded by about the tolerance allowed
    // here.
    EXPECT_NEAR(double{near[0]} + near[1], 1.0, 1e-7);
    EXPECT_EQ(near[3], 0.5000005f);
}

TEST_F(ValidatorsProbTableTest, UndefinedEntriesSetTheFlagAndAreReportedUnlessIgnored) {
    float undefs[4] = {0.5f, 0.5f, U, 0.5f};
    // Ignoring the undefined entry silences the report but not the flag, so a caller can still
    // learn that the table has gaps.
    EXPECT_EQ(Check(undefs, true, true, false, false, false, true), nullptr);
    EXPECT_TRUE(hasundefs);
    ExpectReport(Check(undefs, true), -1442,
                 "`probs` of node 'C' is bad (has a missing probability) for P[C|A=a1]");
    EXPECT_TRUE(hasundefs);
    float fine[4] = {0.5f, 0.5f, 1, 0};
    EXPECT_EQ(Check(fine, true), nullptr);
    // The flag was true after the calls above, so this shows that a full table clears it.
    EXPECT_FALSE(hasundefs);

    ExpectReport(Check(nullptr, true), -1460, "`probs` of node 'C' are missing");
    ExpectReport(Check(nullptr, true, false), -1461, "`probs` are missing");
}

TEST_F(ValidatorsProbTableTest, UserAbortEndsTheWalk) {
    float bad[4] = {0.2f, 0.2f, 0.2f, 0.2f};
    // With the abort set, even repair changes nothing and no report is made for rows that each sum
    // to 0.4. The NULL result therefore does not prove the table good.
    abortstate_ut = USER_ABORT;
    EXPECT_EQ(Check(bad, true, true, true), nullptr);
    EXPECT_FLOAT_EQ(bad[0], 0.2f);
    // A global, so it is put back for whatever runs after this test.
    abortstate_ut = 0;
}

}  // namespace
