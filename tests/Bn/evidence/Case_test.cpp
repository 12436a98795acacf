// Settings and scenes: the odometer over the states of a setting and its wrap, adding and
// reading nodes, each refusal at its checking level, the contents check of a setting, the
// setting record's copies and exchanges, node lists by finding, and the scene vectors.
#include "Bn/evidence/Case.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/evidence/Findings.h"
#include "Bn/api/FindingsApi.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/api/SettingsApi.h"
#include "Bn/env/CaseChecks.h"
#include "support/ApiFixture.h"
#include "support/FindingValues.h"
#include "support/GraphNetFixture.h"

namespace {

using Numbers = std::vector<int32_t>;
using States = std::vector<intstate>;

// A node list that views the vector's storage.
bndlist View(std::vector<bnode*>& nodes) {
    // The list owns nothing: it must not be freed, and it holds only while the vector lives and is
    // not resized. Writing to an element of the vector changes the list too.
    bndlist list;
    list.items = nodes.data();
    list.count = list.capacity = static_cast<int32_t>(nodes.size());
    return list;
}

States StatesOf(const Case& icase) {
    States states;
    for (int32_t i = 0; i < icase.num(); ++i)
        states.push_back(icase.entries[i].state);
    return states;
}

// Each test starts with A of two states and B of three, both without levels or findings. Settings
// made through Setting() are collected and deleted at the end.
class CaseTest : public GraphNetOn<ApiFixture> {
  protected:
    void SetUp() override {
        GraphNetOn::SetUp();
        a = graph->Node("A", NATURE_NODE, 2);
        b = graph->Node("B", NATURE_NODE, 3);
    }
    void TearDown() override {
        // Settings refer to nodes of the net, so they are deleted before the base class takes the
        // net down.
        for (setting_bn* setting : settings)
            DeleteSetting_bn(setting);
        GraphNetOn::TearDown();
    }

    std::string LastText() const {
        // Needs at least one report in the group; with none the index would be -1.
        const rept* last = env->rootgroup->members[env->rootgroup->nummembers - 1];
        return last->text ? last->text : "";
    }
    // A setting over the nodes, deleted with the test.
    setting_bn* Setting(std::vector<bnode*> nodes, bool capture = false) {
        // The list views the parameter and ends with this call, so a setting can be used
        // afterwards only because it does not depend on this list.
        bndlist list = View(nodes);
        setting_bn* setting = NewSetting_bn(&list, capture);
        // A refused list gives NULL, which is not collected.
        if (setting) settings.push_back(setting);
        return setting;
    }
    // A continuous node that was never discretized: it has no states, so no state number is valid
    // for it.
    bnode* Continuous(const char* name) {
        bnode* node = graph->Node(name, NATURE_NODE, 0);
        node->var.discrete = CONTINUOUS;
        return node;
    }

    bnode* a = nullptr;
    bnode* b = nullptr;
    std::vector<setting_bn*> settings;
};

// ---- The interface's settings ----

TEST_F(CaseTest, OdometerRunsThroughTwoByThreeStatesAndWrapsToZeros) {
    // With levels, the entry of A carries the level of its state as its value, 5 for state 0 and
    // 10 for state 1.
    GiveLevels(a, {5, 10});
    setting_bn* setting = Setting({a, b});
    ZeroSetting_bn(setting);
    const Case& icase = setting->icase;
    EXPECT_EQ(StatesOf(icase), (States{0, 0}));
    EXPECT_EQ(icase.entries[0].value, 5.0);
    // B has no levels: the odometer leaves its entry's value alone.
    setting->icase.entries[1].value = 7.5;

    // The last node runs fastest. Two by three states make six combinations: zeroing gave the
    // first, these five steps give the others, and the sixth call wraps.
    const std::pair<States, double> steps[] = {
        {{0, 1}, 5}, {{0, 2}, 5}, {{1, 0}, 10}, {{1, 1}, 10}, {{1, 2}, 10},
    };
    for (const auto& [states, avalue] : steps) {
        EXPECT_FALSE(NextSetting_bn(setting));
        EXPECT_EQ(StatesOf(icase), states);
        EXPECT_EQ(icase.entries[0].value, avalue);
        EXPECT_EQ(icase.entries[1].value, 7.5);
    }
    // TRUE tells that the odometer has come round, so a loop that ends on it visits each
    // combination once.
    EXPECT_TRUE(NextSetting_bn(setting));
    EXPECT_EQ(StatesOf(icase), (States{0, 0}));
    EXPECT_EQ(icase.entries[0].value, 5.0);
    EXPECT_EQ(env->rootgroup->nummembers, 0);
}

TEST_F(CaseTest, UndefinedEntryIsPassedOverAtQuickCheckAndRefusedAtRegularCheck) {
    setting_bn* setting = Setting({a, b});
    // B is left undefined. The regular check refuses the step and leaves the entries as they are.
    SetState_bn(setting, a, 0);
    EXPECT_EQ(ReportsOf([&] { EXPECT_FALSE(NextSetting_bn(setting)); }), (Numbers{-5167}));
    EXPECT_EQ(LastText(),
              "the passed >-icase does not have a state value defined for its second node 'B'");
    EXPECT_EQ(StatesOf(setting->icase), (States{0, UNDEF_STATE}));

    ArgumentChecking_pz(QuickCheck, env);
    // At the quick check B is skipped and A alone is counted: 0 goes to 1, and the next call wraps
    // A to 0 while B stays undefined.
    EXPECT_FALSE(NextSetting_bn(setting));
    EXPECT_EQ(StatesOf(setting->icase), (States{1, UNDEF_STATE}));
    EXPECT_TRUE(NextSetting_bn(setting));
    EXPECT_EQ(StatesOf(setting->icase), (States{0, UNDEF_STATE}));
}

// Below the regular check a setting may hold a node without states (a continuous one):
// zeroing keeps its entry and starts the others from their first state.
TEST_F(CaseTest, ZeroingPassesOverANodeWithoutStates) {
    ArgumentChecking_pz(QuickCheck, env);
    bnode* x = Continuous("X");
    setting_bn* setting = Setting({a, x, b});
    // A starts at 1 so that its return to 0 shows that the zeroing really reached it.
    SetState_bn(setting, a, 1);
    ZeroSetting_bn(setting);
    EXPECT_EQ(StatesOf(setting->icase), (States{0, UNDEF_STATE, 0}));
    EXPECT_EQ(env->rootgroup->nummembers, 0) << LastText();
}

TEST_F(CaseTest, SettingOverNoNodesWrapsAtOnce) {
    setting_bn* setting = Setting({});
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->icase.entries, nullptr);
    ZeroSetting_bn(setting);
    // No nodes have just one combination, the empty one, so the first step already wraps.
    EXPECT_TRUE(NextSetting_bn(setting));
    EXPECT_EQ(env->rootgroup->nummembers, 0);
}

TEST_F(CaseTest, SetStateAddsAbsentNodesAtTheEndAndGetStateAnswersUndefinedForThem) {
    // A carries a likelihood finding, and the setting is made with capture on, so its entry starts
    // with a copy of that vector in storage of its own.
    a->finding.likelihood = NewVector({0.5f, 1});
    setting_bn* setting = Setting({a}, true);
    const Case& icase = setting->icase;
    ASSERT_NE(icase.entries[0].likelihood, nullptr);
    EXPECT_NE(icase.entries[0].likelihood, a->finding.likelihood);

    // Asking for a node that is not in the setting is no error: the answer is undefined and
    // nothing is reported.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(GetState_bn(setting, b), UNDEF_STATE); }), Numbers{});
    bnode* c = graph->Node("C", NATURE_NODE, 4);
    bnode* stub = graph->Stub("P", 2); // a parent placeholder is accepted as the node
    // The setting was made for one node, so these three additions force its entries to grow.
    SetState_bn(setting, b, 2);
    SetState_bn(setting, c, 3);
    SetState_bn(setting, stub, 1);
    ASSERT_EQ(icase.num(), 4);
    EXPECT_EQ(icase.nodes->items[3], stub);
    EXPECT_GE(icase.capacity, 4);
    // The entries moved with their likelihoods as they grew.
    EXPECT_EQ(Entries(icase.entries[0].likelihood, 2), (std::vector<float>{0.5f, 1}));
    // A holds a likelihood and no state, so its state still reads as undefined.
    EXPECT_EQ(StatesOf(icase), (States{UNDEF_STATE, 2, 3, 1}));
    EXPECT_EQ(GetState_bn(setting, c), 3);

    // A is already present, so its entry is overwritten and the count stays at four. An entry
    // given a state drops its likelihood.
    SetState_bn(setting, a, 1);
    EXPECT_EQ(icase.entries[0].state, 1);
    EXPECT_EQ(icase.entries[0].likelihood, nullptr);
    EXPECT_EQ(icase.num(), 4);
    EXPECT_EQ(env->rootgroup->nummembers, 0);
}

TEST_F(CaseTest, RefusalsAtTheirCheckingLevels) {
    setting_bn* setting = Setting({a, b});
    bnode* x = Continuous("X");
    // Only the type field is set, which is enough for the call below to recognize a deleted
    // setting.
    setting_bn damaged;
    damaged.type = DELETED_TYPE;
    std::vector<bnode*> twice{a, a};
    std::vector<bnode*> withnull{a, nullptr};

    // One call with the report numbers expected at each of the three checking levels. The answers
    // checked inside the calls are the same at every level; only the reports differ.
    struct Call {
        const char* what;
        std::function<void()> call;
        Numbers regular, quick, none;
    };
    // NULL arguments, a deleted setting and a state out of range are reported at the regular and
    // the quick check. Repeated nodes and NULL entries in a list are reported at the regular check
    // alone. Deleting NULL is silent throughout.
    const Call calls[] = {
        {"delete NULL", [&] { DeleteSetting_bn(nullptr); }, {}, {}, {}},
        {"next NULL", [&] { EXPECT_FALSE(NextSetting_bn(nullptr)); }, {-5157}, {-5157}, {}},
        {"next deleted", [&] { EXPECT_FALSE(NextSetting_bn(&damaged)); }, {-5172}, {-5172}, {}},
        {"get NULL node",
         [&] { EXPECT_EQ(GetState_bn(setting, nullptr), UNDEF_STATE); },
         {-5105},
         {-5105},
         {}},
        {"set too large", [&] { SetState_bn(setting, b, 3); }, {-5106}, {-5106}, {}},
        {"set negative", [&] { SetState_bn(setting, b, -1); }, {-5106}, {-5106}, {}},
        {"set no states", [&] { SetState_bn(setting, x, 0); }, {-5106}, {-5106}, {}},
        {"new NULL",
         [&] { EXPECT_EQ(NewSetting_bn(nullptr, false), nullptr); },
         {-5110},
         {-5110},
         {}},
        {"new repeats", [&] { Setting(twice); }, {-5122}, {}, {}},
        {"new NULL entry", [&] { Setting(withnull); }, {-5120}, {}, {}},
    };
    for (const CheckingLevel level : {RegularCheck, QuickCheck, NoCheck}) {
        // The level belongs to the environment and stays in force after the loop, so it is put
        // back before the texts are checked below.
        ArgumentChecking_pz(level, env);
        for (const Call& c : calls) {
            const Numbers& expected = level == RegularCheck ? c.regular
                                      : level == QuickCheck ? c.quick
                                                            : c.none;
            EXPECT_EQ(ReportsOf(c.call), expected) << c.what << " at " << level;
        }
    }
    // The refused states never reached the setting, at any level.
    EXPECT_EQ(StatesOf(setting->icase), (States{UNDEF_STATE, UNDEF_STATE}));
    // The refused state for X did not add X to the setting either.
    EXPECT_EQ(setting->icase.num(), 2);
    ArgumentChecking_pz(RegularCheck, env);
    SetState_bn(setting, b, 3);
    EXPECT_EQ(LastText(), "passed >-intstate (=3) for node 'B' is out of bounds (it must be "
                          "between 0 and 2 inclusive)");
    // State 0 is refused too, because X has no states at all, and the text gives that reason
    // instead of a range.
    SetState_bn(setting, x, 0);
    EXPECT_EQ(LastText(),
              "passed >-intstate (=0) is illegal (can't use this function with node 'X' since it "
              "isn't continuous, and hasn't been discretized)");
}

// A setting whose entry went out of range (its node lost states) is still deleted, with no
// report; the sanitizers see it freed.
TEST_F(CaseTest, ASettingWithAnEntryOutOfRangeIsStillDeleted) {
    std::vector<bnode*> nodes{a, b};
    bndlist list = View(nodes);
    // Made directly and not through Setting(), since the test deletes it itself and TearDown would
    // delete it a second time.
    setting_bn* setting = NewSetting_bn(&list, false);
    ASSERT_NE(setting, nullptr);
    setting->icase.entries[1].state = 7;
    // A was never given a state, and -5167 is the number for an undefined entry, so the step is
    // refused as in the odometer test above.
    EXPECT_EQ(ReportsOf([&] { NextSetting_bn(setting); }), (Numbers{-5167}));
    EXPECT_EQ(ReportsOf([&] { DeleteSetting_bn(setting); }), Numbers{});
}

// ---- The contents check ----

TEST_F(CaseTest, ContentsCheckAgainstExpectedNodesAndAllowedEntries) {
    bnode* child = graph->Node("Child");
    bnode* x = Continuous("X");
    std::vector<bnode*> nodes{a, b};
    bndlist list = View(nodes);
    // A bare record without a setting around it, so the test has to free its entries itself.
    Case icase;
    InitCase_bn(&icase, &list, false);
    std::vector<bnode*> one{a}, swapped{b, a};
    bndlist onelist = View(one), swappedlist = View(swapped);

    // One run of the check: the entry of A is always state 1, and only the entry of B varies.
    struct Check {
        intstate second;
        const bndlist* expected;
        // Decides the wording: with a child the report speaks of the parents of that child and has
        // a different number, such as -5160 where -5161 comes without one.
        const bnode* child;
        bool allowed; // -3, -4 and -5 allowed
        // Empty when the check is to pass.
        Numbers reports;
    };
    // The first four rows give a list of the wrong length or order, the next five a special state
    // that is not allowed. The last four pass: each special state when allowed, and the ordinary
    // state 2 when none is.
    const Check checks[] = {
        {0, &onelist, nullptr, true, {-5161}},
        {0, &onelist, child, true, {-5160}},
        {0, &swappedlist, nullptr, true, {-5163}},
        {0, &swappedlist, child, true, {-5162}},
        {UNDEF_STATE, &list, child, false, {-5166}},
        {IMPOSS_STATE, nullptr, nullptr, false, {-5169}},
        {IMPOSS_STATE, &list, child, false, {-5168}},
        {EVERY_STATE, nullptr, nullptr, false, {-5171}},
        {EVERY_STATE, &list, child, false, {-5170}},
        {UNDEF_STATE, nullptr, nullptr, true, {}},
        {IMPOSS_STATE, nullptr, nullptr, true, {}},
        {EVERY_STATE, nullptr, nullptr, true, {}},
        {2, &list, child, false, {}},
    };
    for (const Check& c : checks) {
        icase.entries[0].state = 1;
        icase.entries[1].state = c.second;
        bool passed = false;
        EXPECT_EQ(ReportsOf([&] {
                      passed = CheckICase_bn(&icase, c.expected, c.allowed, c.allowed, c.allowed,
                                             c.child);
                  }),
                  c.reports)
            << c.second;
        EXPECT_EQ(passed, c.reports.empty()) << c.second;
    }
    // A valid state again, so that the reports below can come only from the expected list.
    icase.entries[1].state = 0;
    CheckICase_bn(&icase, &swappedlist, true, true, true, nullptr);
    EXPECT_EQ(LastText(),
              "the first node of the passed $>icase is supposed to be 'B', but it is 'A'");
    // The 2 in the text counts the nodes of the case, and the 1 counts the expected list.
    CheckICase_bn(&icase, &onelist, true, true, true, child);
    EXPECT_EQ(LastText(),
              "passed >-icase is supposed to be for the parents of 'Child', but it has 2 nodes, "
              "while there are 1 parents");
    icase.entries[1].state = IMPOSS_STATE;
    // Only the second flag is off, which shows that it is the one for the impossible state.
    CheckICase_bn(&icase, nullptr, true, false, true, nullptr);
    EXPECT_EQ(LastText(), "the passed >-icase contains an \"impossible condition\" indicator (-4) "
                          "for the second node 'B'");
    EXPECT_EQ(ReportsOf([&] { CheckICase_bn(nullptr, nullptr, true, true, true, nullptr); }),
              (Numbers{-5159}));

    // The case reaches this vector through the list, so B is now replaced by the continuous X. The
    // special states are all allowed here, so the report is due to the node and not to its entry.
    nodes[1] = x;
    EXPECT_EQ(ReportsOf([&] { CheckICase_bn(&icase, nullptr, true, true, true, nullptr); }),
              (Numbers{-5165}));
    FreeCaseValueArray_bn(&icase);
}

TEST_F(CaseTest, EntryOutsideItsNodesStatesFailsTheCheck) {
    setting_bn* setting = Setting({a, b});
    ZeroSetting_bn(setting);
    // B has states 0 to 2, so 7 lies above them; the -6 further down lies below the special codes
    // -3 to -5. Both raise an internal error instead of an ordinary report.
    setting->icase.entries[1].state = 7;
    ExpectInternalErrors(2);
    EXPECT_FALSE(NextSetting_bn(setting));
    EXPECT_EQ(StatesOf(setting->icase), (States{0, 7}));
    setting->icase.entries[1].state = -6;
    // Answers the second internal error with Proceed. Even then the step returns FALSE and leaves
    // the entries unchanged.
    ScriptKeys("P");
    EXPECT_FALSE(NextSetting_bn(setting));
    EXPECT_EQ(StatesOf(setting->icase), (States{0, -6}));
    setting->icase.entries[1].state = 0;
}

// ---- The record ----

TEST_F(CaseTest, CaptureCopiesFindingsAndStatesGoBothWays) {
    a->finding.likelihood = NewVector({0.5f, 1});
    b->finding.state = 2;
    // The NULL in the middle keeps its place: its entry stays undefined, and B is still the third.
    std::vector<bnode*> nodes{a, nullptr, b};
    bndlist list = View(nodes);
    Case icase;
    InitCase_bn(&icase, &list, true);
    EXPECT_NE(icase.entries[0].likelihood, a->finding.likelihood);
    EXPECT_EQ(Entries(icase.entries[0].likelihood, 2), (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(StatesOf(icase), (States{UNDEF_STATE, UNDEF_STATE, 2}));

    // Filled with 9, which is neither a state of these nodes nor a special code, so a slot that
    // was not written would show.
    intstate room[3] = {9, 9, 9};
    EXPECT_EQ(icase.GetStates(room, 3), room);
    EXPECT_EQ(room[2], 2);
    // Room for two cannot hold three states, so a new array is returned, and the caller has to
    // free it.
    intstate* made = icase.GetStates(room, 2);
    ASSERT_NE(made, room);
    EXPECT_EQ((States{made[0], made[1], made[2]}), (States{UNDEF_STATE, UNDEF_STATE, 2}));
    freemem_ut(made);

    // The nodes get copies: the likelihood in calcval is a vector of its own, apart from the one
    // in the entry.
    icase.PutValuesInNodes();
    EXPECT_NE(a->calcval.likelihood, icase.entries[0].likelihood);
    EXPECT_EQ(Entries(a->calcval.likelihood, 2), (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(b->calcval.state, 2);

    GiveLevels(a, {5, 10});
    const intstate states[] = {1, UNDEF_STATE, 0};
    // Setting states replaces what capture had stored: A loses its likelihood and takes the level
    // of state 1, which is 10.
    icase.SetStates(states);
    EXPECT_EQ(StatesOf(icase), (States{1, UNDEF_STATE, 0}));
    EXPECT_EQ(icase.entries[0].value, 10.0);
    EXPECT_EQ(icase.entries[0].likelihood, nullptr);
    FreeCaseValueArray_bn(&icase);
    EXPECT_EQ(icase.entries, nullptr);
    FreeCaseValueArray_bn(&icase); // nothing left to free

    // NADDR is a marker and not a vector, so it comes back unchanged and is not read. NULL comes
    // back as NULL.
    EXPECT_EQ(CopyLikelihood_bn(static_cast<const float*>(NADDR), 2), NADDR);
    EXPECT_EQ(CopyLikelihood_bn(nullptr, 2), nullptr);
}

TEST_F(CaseTest, StatesOutsideTheirNodesAreNotSetOnSkipNorOnProceed) {
    // B comes first so that its bad state is met before the valid one of A, which tells giving up
    // from passing over.
    std::vector<bnode*> nodes{b, a};
    bndlist list = View(nodes);
    Case icase;
    InitCase_bn(&icase, &list, false);
    const intstate states[] = {9, 1};
    ExpectInternalErrors(2);
    icase.SetStates(states); // Skip: gives up at B
    EXPECT_EQ(StatesOf(icase), (States{UNDEF_STATE, UNDEF_STATE}));
    ScriptKeys("P");
    icase.SetStates(states); // Proceed: passes over B
    EXPECT_EQ(StatesOf(icase), (States{UNDEF_STATE, 1}));
    FreeCaseValueArray_bn(&icase);
}

TEST_F(CaseTest, CaseFindingsEnteredInReplaceAndAddModes) {
    bnode* x = Continuous("X");
    bnode* c = graph->Node("C", NATURE_NODE, 3);
    // An older finding on a node whose entry stays empty shows what replace mode does with it.
    c->finding.state = 0;
    std::vector<bnode*> nodes{x, a, b, c};
    bndlist list = View(nodes);
    Case icase;
    InitCase_bn(&icase, &list, false);
    icase.entries[0].value = 2.5;
    icase.entries[1].state = 1;
    icase.entries[2].likelihood = NewVector({0, 0.5f, 1});

    // In replace mode the case decides for each of its nodes: value, state and likelihood are
    // entered, and C loses its old finding because its entry is undefined.
    EXPECT_EQ(EnterCaseFindings_bn(icase, false), nullptr);
    EXPECT_EQ(x->finding.value, 2.5);
    EXPECT_EQ(a->finding.state, 1);
    EXPECT_EQ(Entries(b->finding.likelihood, 3), (std::vector<float>{0, 0.5f, 1}));
    EXPECT_NE(b->finding.likelihood, icase.entries[2].likelihood);
    EXPECT_EQ(c->finding.state, UNDEF_STATE);

    // In add mode a contradiction ends the walk with its report.
    icase.entries[1].state = 0;
    // A already has state 1, so entering 0 contradicts it. C comes later in the list, and its
    // missing finding afterwards proves that the walk stopped at A.
    icase.entries[3].state = 2;
    rept* report = EnterCaseFindings_bn(icase, true);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -3310);
    EXPECT_EQ(c->finding.state, UNDEF_STATE);
    FreeCaseValueArray_bn(&icase);
}

// ---- Node lists and scenes ----

TEST_F(CaseTest, NodeListsByKindOfFinding) {
    bnode* x = Continuous("X");
    auto [c, none] = graph->Nodes("C", "None");
    // One node for each kind of finding, a state, a value and a likelihood, besides one node
    // without any and a NULL that has to be skipped.
    a->finding.state = 1;
    x->finding.value = 4.5;
    c->finding.likelihood = NewVector({1, 0.5f});
    std::vector<bnode*> nodes{a, nullptr, x, c, none};
    bndlist list = View(nodes);

    // Runs one of the list functions on a list that already holds B, copies the result out and
    // then frees the list's own array.
    const auto collect = [&](auto&& append) {
        bndlist out;
        out.add(b); // appended after what the list held
        append(&out);
        std::vector<bnode*> found(out.items, out.items + out.count);
        out.freearray();
        return found;
    };
    EXPECT_EQ(collect([&](bndlist* out) { AppendFindingNodes_bn(out, list); }),
              (std::vector<bnode*>{b, a, x, c}));
    // Picks likelihood findings alone.
    EXPECT_EQ(collect([&](bndlist* out) { CollectLikelihoodNodes_bn(out, list); }),
              (std::vector<bnode*>{b, c}));
    // Takes states and values but leaves out likelihoods. The source list comes first here, unlike
    // in the two calls above.
    EXPECT_EQ(collect([&](bndlist* out) { AppendStateFindingNodes_bn(list, out); }),
              (std::vector<bnode*>{b, a, x}));
}

TEST_F(CaseTest, ScenesFromFindingsBeliefsAndCalculatedStates) {
    std::vector<bnode*> nodes{a, b};
    bndlist list = View(nodes);
    a->finding.state = 1;
    // Starting from 5 shows that zeroing writes both nodes.
    a->state39 = b->state39 = 5;

    ZeroCurrentStates_bn(list);
    EXPECT_EQ((States{a->state39, b->state39}), (States{0, 0}));
    CurrentStatesFromFindings_bn(list);
    EXPECT_EQ((States{a->state39, b->state39}), (States{1, 0}));
    const intstate set[] = {0, 2};
    SetCurrentStates_bn(set, list);
    intstate got[] = {9, 9};
    GetCurrentStates_bn(got, list);
    EXPECT_EQ((States{got[0], got[1]}), (States{0, 2}));

    intstate found[] = {9, 9};
    // FALSE because B has no finding; its slot is not written and keeps the 9.
    EXPECT_FALSE(FindingStates_bn(found, list));
    EXPECT_EQ((States{found[0], found[1]}), (States{1, 9}));
    EXPECT_FALSE(KnownStates_bn(found, list)); // B has no belief vector
    // Only state 1 has a belief other than 0, so the state of B counts as known without a finding.
    b->belief = NewVector({0, 0.4f, 0});
    EXPECT_TRUE(KnownStates_bn(found, list));
    EXPECT_EQ((States{found[0], found[1]}), (States{1, 1}));

    a->calcval.state = 1;
    b->calcval.state = UNDEF_STATE;
    intstate scratch[] = {9, 9};
    // B is undefined, so the answer is FALSE and its slot keeps the 9, while the slot of A is
    // filled.
    EXPECT_FALSE(GetScratchStates_bn(list, scratch));
    EXPECT_EQ((States{scratch[0], scratch[1]}), (States{1, 9}));
    // B has no finding, so its scratch state is still undefined after the copy.
    CopyFindingsToScratch_bn(list);
    EXPECT_EQ(b->calcval.state, UNDEF_STATE);
    b->calcval.state = 2;
    EXPECT_TRUE(GetScratchStates_bn(list, scratch));
    EXPECT_EQ((States{scratch[0], scratch[1]}), (States{1, 2}));

    // The first refused entry ends the walk: B keeps no finding.
    const intstate entered[] = {0, 2};
    // The last argument selects add mode: state 0 for A contradicts its finding of 1. The same
    // states go in without a report once replace mode is used below.
    rept* report = EnterStateFindings_bn(entered, list, true);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -3310);
    EXPECT_EQ(b->finding.state, UNDEF_STATE);
    EXPECT_EQ(EnterStateFindings_bn(entered, list, false), nullptr);
    EXPECT_EQ((States{a->finding.state, b->finding.state}), (States{0, 2}));
}

} // namespace
