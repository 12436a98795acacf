// The interface's getters: every failure value with its report for NULL records, parent
// placeholders and bad indexes at each checking level (silent refusals at NoCheck), the
// spent memory reserve, the table reads (a CPT of factor 2, tables made from functions, the
// fallbacks of the function getters), lent lists refused by the list-changing functions,
// and beliefs and the probability of findings on a small hand-worked net.
#include "Bn/api/Getters.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/NodeListApi.h"
#include "Bn/api/Setters.h"
#include "Bn/inference/Compile.h"
#include "Bn/api/CompileApi.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/ApiNets.h"
#include "support/JuncTreeNets.h"

namespace {

using Numbers = std::vector<int32_t>;

// Null does not count as a zero vector, because some getters answer null with a different meaning.
// The caller has to know that n entries are readable.
bool IsZeros(const float* vector, int32_t n) {
    if (!vector) return false;
    for (int32_t i = 0; i < n; ++i)
        if (vector[i] != 0) return false;
    return true;
}

// All three conditions matter: the failure list is a real list, it is empty, and it is marked as
// lent so that the list functions refuse to change it.
bool IsEmptyLentList(const nodelist_bn* list) { return list && list->count == 0 && list->lent; }

bool IsText(const char* text, const char* expected) { return text && std::strcmp(text, expected) == 0; }

// A null row becomes an empty vector, so it differs from the expected row instead of being read.
std::vector<float> Row(const float* row, int32_t n) { return row ? std::vector<float>(row, row + n) : std::vector<float>{}; }

// A getter of a node, and whether its answer is the getter's failure value.
struct NodeGetter {
    const char* function;
    // True for getters that answer for a parent placeholder without a report. The others must
    // refuse it with -5138.
    bool acceptsstub;
    // Calls the getter with the given node, which may be null, and tells whether the answer was
    // the failure value. Reports are checked separately by the caller.
    std::function<bool(bnode*)> givesfailure;
};

// The null test and the placeholder test both run through this list. A getter added here or in the
// net list also changes the total that the null test expects.
std::vector<NodeGetter> NodeGetters() {
    auto error = [](const char* text) { return IsText(text, "error"); };
    return {
        {"GetNodeNet_bn", true, [](bnode* n) { return GetNodeNet_bn(n) == nullptr; }},
        {"GetNodeName_bn", true, [=](bnode* n) { return error(GetNodeName_bn(n)); }},
        {"GetNodeKind_bn", true, [](bnode* n) { return GetNodeKind_bn(n) == 0; }},
        {"GetNodeDiscrete_bn", true, [](bnode* n) { return !GetNodeDiscrete_bn(n); }},
        {"GetNodeNumberStates_bn", true, [](bnode* n) { return GetNodeNumberStates_bn(n) == 0; }},
        {"GetNodeStateName_bn", true, [=](bnode* n) { return error(GetNodeStateName_bn(n, 0)); }},
        {"GetNodeStateTitle_bn", true, [=](bnode* n) { return error(GetNodeStateTitle_bn(n, 0)); }},
        {"StateNamed_bn", true, [](bnode* n) { return StateNamed_bn("#0", n) == UNDEF_STATE; }},
        {"GetNodeLevel_bn", true, [](bnode* n) { return GetNodeLevel_bn(n, 0) == 0.0; }},
        {"GetNodeParents_bn", false, [](bnode* n) { return IsEmptyLentList(GetNodeParents_bn(n)); }},
        {"GetNodeChildren_bn", false, [](bnode* n) { return IsEmptyLentList(GetNodeChildren_bn(n)); }},
        {"GetNodeInputName_bn", false, [=](bnode* n) { return error(GetNodeInputName_bn(n, 0)); }},
        {"InputNamed_bn", false, [](bnode* n) { return InputNamed_bn("x", n) == -1; }},
        {"HasRelation_bn", false, [](bnode* n) { return !HasRelation_bn(n); }},
        {"IsNodeDeterministic_bn", false, [](bnode* n) { return !IsNodeDeterministic_bn(n); }},
        {"GetNodeProbs_bn", false, [](bnode* n) { return IsZeros(GetNodeProbs_bn(n, nullptr), 200); }},
        {"GetNodeExperience_bn", false, [](bnode* n) { return GetNodeExperience_bn(n, nullptr) == UNDEF_DBL; }},
        {"GetNodeFuncState_bn", false, [](bnode* n) { return GetNodeFuncState_bn(n, nullptr) == UNDEF_STATE; }},
        {"GetNodeFuncReal_bn", false, [](bnode* n) { return GetNodeFuncReal_bn(n, nullptr) == UNDEF_DBL; }},
        {"GetNodeTitle_bn", false, [=](bnode* n) { return error(GetNodeTitle_bn(n)); }},
        {"GetNodeComment_bn", false, [=](bnode* n) { return error(GetNodeComment_bn(n)); }},
        {"GetNodeUserField_bn", false,
         [](bnode* n) {
             // Starts at 7 so that the -1 can only come from the getter, which must set the length
             // even when it fails.
             int32_t length = 7;
             return IsText(GetNodeUserField_bn(n, "F", &length, 0), "") && length == -1;
         }},
        {"GetNodeBeliefs_bn", false, [](bnode* n) { return IsZeros(GetNodeBeliefs_bn(n), 200); }},
        {"GetNodeExpectedUtils_bn", false, [](bnode* n) { return IsZeros(GetNodeExpectedUtils_bn(n), 200); }},
        {"IsBeliefUpdated_bn", false, [](bnode* n) { return !IsBeliefUpdated_bn(n); }},
    };
}

struct NetGetter {
    const char* function;
    std::function<bool(bnet*)> givesfailure;
};

// Failure values differ by getter. Automatic updating fails with -1, which cannot be taken for the
// 1 it gives when switched on, while a null elimination order is also the normal answer of a net
// that has none.
std::vector<NetGetter> NetGetters() {
    return {
        {"GetNetName_bn", [](bnet* n) { return IsText(GetNetName_bn(n), "error"); }},
        {"GetNetNodes_bn", [](bnet* n) { return IsEmptyLentList(GetNetNodes_bn(n)); }},
        {"GetNetAutoUpdate_bn", [](bnet* n) { return GetNetAutoUpdate_bn(n) == -1; }},
        {"GetNetElimOrder_bn", [](bnet* n) { return GetNetElimOrder_bn(n) == nullptr; }},
        {"GetNetTitle_bn", [](bnet* n) { return IsText(GetNetTitle_bn(n), "error"); }},
        {"GetNetComment_bn", [](bnet* n) { return IsText(GetNetComment_bn(n), "error"); }},
        {"GetNetUserField_bn",
         [](bnet* n) {
             int32_t length = 7;
             return IsText(GetNetUserField_bn(n, "F", &length, 0), "") && length == -1;
         }},
        {"CaseProbability_bn", [](bnet* n) { return CaseProbability_bn(n) == -1.0; }},
    };
}

// The tests work on a net in which A, with three states, is the only parent of B, with two.
// ReportsOf runs a call and hands back the numbers of the errors it raised, so each test can check
// the answer and the reports side by side. Tests that change the checking level, the environment
// or a record's type put back what later steps depend on.
class GettersTest : public ApiParentChildFixture {
  protected:
    // A continuous node of `numstates` intervals with thresholds 0, 1, 2 ...
    bnode* Continuous(const char* name, int32_t numstates) {
        bnode* node = graph->Node(name, NATURE_NODE, numstates);
        node->var.discrete = CONTINUOUS;
        // Intervals need one threshold more than there are states: three states are bounded by 0,
        // 1, 2 and 3.
        node->var.levels = newarray_ut<double>(static_cast<size_t>(numstates + 1));
        for (int32_t i = 0; i <= numstates; ++i)
            node->var.levels[i] = i;
        return node;
    }
};

// ---- Failure values and the record checks ----

TEST_F(GettersTest, NullRecordsGiveEachFailureValueReportedFromQuickCheckOnly) {
    for (CheckingLevel level : {QuickCheck, NoCheck}) {
        ArgumentChecking_pz(level, env);
        // The checking level changes only the report. The failure value has to be the same at both
        // levels, so callers can test for it without knowing the level.
        const Numbers reported = level == NoCheck ? Numbers{} : Numbers{-5104};
        for (const NetGetter& getter : NetGetters()) {
            bool failure = false;
            EXPECT_EQ(ReportsOf([&] { failure = getter.givesfailure(nullptr); }), reported) << getter.function;
            EXPECT_TRUE(failure) << getter.function << " at " << level;
        }
        const Numbers nodereported = level == NoCheck ? Numbers{} : Numbers{-5105};
        for (const NodeGetter& getter : NodeGetters()) {
            bool failure = false;
            EXPECT_EQ(ReportsOf([&] { failure = getter.givesfailure(nullptr); }), nodereported) << getter.function;
            EXPECT_TRUE(failure) << getter.function << " at " << level;
        }
    }
    // Guards the two lists: 8 net getters and 25 node getters. An entry dropped by accident would
    // otherwise go unnoticed, since the loops simply run over what is there.
    EXPECT_EQ(NetGetters().size() + NodeGetters().size(), 33u);
}

TEST_F(GettersTest, PlaceholdersPassOnlyWhereTheFunctionTakesThem) {
    bnode* stub = graph->Stub("P", 2);
    for (const NodeGetter& getter : NodeGetters()) {
        bool failure = false;
        const Numbers reports = ReportsOf([&] { failure = getter.givesfailure(stub); });
        // Only the lack of reports is checked for these getters, as a placeholder has real answers
        // for some of them, such as its name and its number of states.
        if (getter.acceptsstub) {
            EXPECT_EQ(reports, Numbers{}) << getter.function;
        } else {
            EXPECT_EQ(reports, (Numbers{-5138})) << getter.function;
            EXPECT_TRUE(failure) << getter.function;
        }
    }
    EXPECT_STREQ(GetNodeName_bn(stub), "P");
    EXPECT_EQ(GetNodeNet_bn(stub), graph->net);
    EXPECT_EQ(GetNodeNumberStates_bn(stub), 2);
    EXPECT_EQ(StateNamed_bn("#1", stub), 1);
    EXPECT_EQ(GetNodeLevel_bn(stub, 1), UNDEF_DBL);  // no levels
}

TEST_F(GettersTest, DeletedRecordsAreReported) {
    // Overwriting the type field imitates a deleted record while its memory stays valid. The true
    // type must be put back, or later calls would refuse the record as well.
    const uint16_t nettype = graph->net->type;
    graph->net->type = 1;
    EXPECT_EQ(ReportsOf([&] { EXPECT_STREQ(GetNetName_bn(graph->net), "error"); }), (Numbers{-5143}));
    graph->net->type = nettype;
    b->type = 1;
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(GetNodeNumberStates_bn(b), 0); }), (Numbers{-5144}));
    b->type = BNODE_TYPE;
}

TEST_F(GettersTest, CompleteCheckRefusesANodeThatFailsItsFullCheck) {
    // This node breaks a rule that only the complete check looks at. At RegularCheck the same
    // getter answers its name as usual.
    bnode* x = graph->Node("X", NATURE_NODE, 0);
    x->var.discrete = CONTINUOUS;
    x->var.measure = NOMINAL;  // a continuous variable can't be nominal
    ArgumentChecking_pz(CompleteCheck, env);
    Numbers reports = ReportsOf([&] { EXPECT_STREQ(GetNodeName_bn(x), "error"); });
    // The full check may raise more than one report, so only the first number is compared. The
    // assertion protects front() from an empty list.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), -1447);
    // B is in the same net and still passes, so the check covers the node that is asked about and
    // not its neighbours.
    EXPECT_EQ(ReportsOf([&] { EXPECT_STREQ(GetNodeName_bn(b), "B"); }), Numbers{});
    ArgumentChecking_pz(RegularCheck, env);
    EXPECT_STREQ(GetNodeName_bn(x), "X");
}

// Only the belief and expected-utility getters work on a link environment's records: the
// beliefs are asked of the running application (none here: -2343 and the zero vector).
TEST_F(GettersTest, LinkEnvironmentRecordsReachOnlyTheBeliefGetters) {
    // A copy, so that the real environment never looks like a link. The net points to this local
    // only for the test and must be given back its own environment before the copy goes out of
    // scope.
    environ_pz link = *env;
    link.isappl = true;
    graph->net->env = &link;
    EXPECT_EQ(ReportsOf([&] { EXPECT_STREQ(GetNetName_bn(graph->net), "error"); }), (Numbers{-5149}));
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(GetNodeNumberStates_bn(b), 0); }), (Numbers{-5150}));
    const float* beliefs = nullptr;
    EXPECT_EQ(ReportsOf([&] { beliefs = GetNodeBeliefs_bn(b); }), (Numbers{-2343}));
    EXPECT_TRUE(IsZeros(beliefs, 2));
    graph->net->env = env;
}

TEST_F(GettersTest, SpentReserveRefusesOnlyTheFullFrameGetters) {
    // B gets a table and a valid parent state, so that the arguments themselves give no cause for
    // a refusal.
    GraphNet::GiveCPT(b, 0.5f);
    const intstate zero[] = {0};
    // Fails only requests of exactly the reserve's size, so other allocations still succeed.
    // Setting up memory again then leaves the reserve null, which is the state under test.
    memsystemfails_ut = [](size_t size) { return size == MEMRESERVE_SIZE_UT; };
    initmemory_ut(false);
    ASSERT_EQ(memreserve_ut, nullptr);
    // Some of these failure values, such as an undefined experience, would also be the normal
    // answer for this node. The -5134 report is what proves that the spent reserve caused the
    // refusal.
    const std::vector<std::pair<const char*, std::function<bool()>>> full = {
        {"CaseProbability_bn", [&] { return CaseProbability_bn(graph->net) == -1.0; }},
        {"GetNodeProbs_bn", [&] { return IsZeros(GetNodeProbs_bn(b, zero), 2); }},
        {"GetNodeExperience_bn", [&] { return GetNodeExperience_bn(b, zero) == UNDEF_DBL; }},
        {"GetNodeFuncState_bn", [&] { return GetNodeFuncState_bn(b, zero) == UNDEF_STATE; }},
        {"GetNodeFuncReal_bn", [&] { return GetNodeFuncReal_bn(b, zero) == UNDEF_DBL; }},
        {"GetNodeBeliefs_bn", [&] { return IsZeros(GetNodeBeliefs_bn(b), 2); }},
        {"GetNodeExpectedUtils_bn", [&] { return IsZeros(GetNodeExpectedUtils_bn(b), 2); }},
    };
    for (const auto& [function, check] : full) {
        const auto& givesfailure = check;  // a structured binding is not captured by every compiler
        bool failure = false;
        EXPECT_EQ(ReportsOf([&] { failure = givesfailure(); }), (Numbers{-5134})) << function;
        EXPECT_TRUE(failure) << function;
    }
    // Getters that do not need the reserve must keep answering while it is spent.
    EXPECT_STREQ(GetNodeName_bn(b), "B");
    EXPECT_EQ(GetNodeParents_bn(b)->count, 1);
    // The failing hook has to go first, or setting up the reserve again would fail just as before.
    memsystemfails_ut = nullptr;
    initmemory_ut(true);
}

// ---- Index arguments ----

TEST_F(GettersTest, IndexesOutOfBoundsAreReportedFromQuickCheckAndRefusedAtNoCheck) {
    bnode* c = Continuous("C", 3);
    // Continuous and without any states, so even state 0 is illegal. This takes another wording
    // than an index that is merely too large.
    bnode* bare = graph->Node("Bare", NATURE_NODE, 0);
    bare->var.discrete = CONTINUOUS;
    struct Case {
        const char* call;
        std::function<bool()> givesfailure;
        int32_t report;
        // Null when only the number of the report is compared.
        const char* text;
    };
    // The upper bound depends on the kind of node. A discrete node with three states has levels 0
    // to 2, while a continuous node with three intervals has thresholds 0 to 3, so 3 is wrong for
    // A and 4 is the first wrong index for C.
    const std::vector<Case> cases = {
        {"state name 3", [&] { return IsText(GetNodeStateName_bn(a, 3), "error"); }, -5106,
         "passed >-intstate (=3) for node 'A' is out of bounds (it must be between 0 and 2 inclusive)"},
        {"state title -1", [&] { return IsText(GetNodeStateTitle_bn(a, -1), "error"); }, -5106, nullptr},
        {"state of a node without states", [&] { return IsText(GetNodeStateName_bn(bare, 0), "error"); }, -5106,
         "passed >-intstate (=0) is illegal (can't use this function with node 'Bare' since it isn't "
         "continuous, and hasn't been discretized)"},
        {"discrete level 3", [&] { return GetNodeLevel_bn(a, 3) == 0.0; }, -5107,
         "passed >-intstate values index (=3) for node 'A' is out of bounds (discrete node has 3 states, so it "
         "must be between 0 and 2 inclusive)"},
        {"continuous level 4", [&] { return GetNodeLevel_bn(c, 4) == 0.0; }, -5108,
         "passed discretization ranges index (=4) for node 'C' is out of bounds (continuous node has 3 states, so "
         "it must be between 0 and 3 inclusive)"},
        {"input 1", [&] { return IsText(GetNodeInputName_bn(b, 1), "error"); }, -5109,
         "passed parent_index (=1) for node 'B' is out of bounds (node has 1 parents, so it must be between 0 and "
         "0 inclusive)"},
    };
    for (CheckingLevel level : {QuickCheck, NoCheck}) {
        ArgumentChecking_pz(level, env);
        // The loop variable hides the node C here. The lambdas captured the node earlier, so they
        // are not affected.
        for (const Case& c : cases) {
            bool failure = false;
            const Numbers reports = ReportsOf([&] { failure = c.givesfailure(); });
            EXPECT_TRUE(failure) << c.call << " at " << level;
            if (level == NoCheck) {
                EXPECT_EQ(reports, Numbers{}) << c.call;
                continue;
            }
            EXPECT_EQ(reports, (Numbers{c.report})) << c.call;
            if (c.text) {
                EXPECT_STREQ(LastText(), c.text) << c.call;
            }
        }
    }
    // The highest valid indexes: threshold 3 exists for C, and state 2 of A is accepted but has no
    // level to give.
    ArgumentChecking_pz(RegularCheck, env);
    EXPECT_EQ(GetNodeLevel_bn(c, 3), 3.0);
    EXPECT_EQ(GetNodeLevel_bn(a, 2), UNDEF_DBL);  // no levels
}

// The undefined, impossible and every-state codes address nothing in a table: refused by
// all four table getters; entries out of range are reported from QuickCheck up.
TEST_F(GettersTest, ParentStatesOfTheTableGettersAreCheckedAtEachLevel) {
    GraphNet::GiveCPT(b, 0.5f);
    struct Case {
        // The state passed for A, the only parent of B. Valid entries are 0 to 2.
        intstate entry;
        int32_t report;
    };
    // Each special code has its own report number, and other negative entries share -5129.
    // INT32_MIN is included as the extreme negative value.
    const std::vector<Case> cases = {{3, -5131}, {UNDEF_STATE, -5125}, {IMPOSS_STATE, -5127},
                                     {EVERY_STATE, -5136}, {-7, -5129}, {INT32_MIN, -5129}};
    // The lambdas take the pointer and not a state, so the same list also serves for the null
    // check at the end of the loop.
    const std::vector<std::pair<const char*, std::function<bool(const intstate*)>>> getters = {
        {"GetNodeProbs_bn", [&](const intstate* s) { return IsZeros(GetNodeProbs_bn(b, s), 200); }},
        {"GetNodeExperience_bn", [&](const intstate* s) { return GetNodeExperience_bn(b, s) == UNDEF_DBL; }},
        {"GetNodeFuncState_bn", [&](const intstate* s) { return GetNodeFuncState_bn(b, s) == UNDEF_STATE; }},
        {"GetNodeFuncReal_bn", [&](const intstate* s) { return GetNodeFuncReal_bn(b, s) == UNDEF_DBL; }},
    };
    for (CheckingLevel level : {RegularCheck, QuickCheck, NoCheck}) {
        ArgumentChecking_pz(level, env);
        for (const auto& [function, check] : getters) {
            const auto& givesfailure = check;  // a structured binding is not captured by every compiler
            for (const Case& c : cases) {
                const intstate states[] = {c.entry};
                bool failure = false;
                const Numbers expected = level == NoCheck ? Numbers{} : Numbers{c.report};
                EXPECT_EQ(ReportsOf([&] { failure = givesfailure(states); }), expected)
                    << function << " entry " << c.entry << " at " << level;
                EXPECT_TRUE(failure) << function << " entry " << c.entry;
            }
            // Null is an error here because B has a parent whose state must be given. A node
            // without parents accepts it.
            bool failure = false;
            const Numbers expected = level == NoCheck ? Numbers{} : Numbers{-5112};
            EXPECT_EQ(ReportsOf([&] { failure = givesfailure(nullptr); }), expected) << function;
            EXPECT_TRUE(failure) << function;
        }
    }
}

// ---- Table reads ----

TEST_F(GettersTest, ProbsRowsAreReadInPlainProbabilitiesFromACPTOfFactorTwo) {
    // The stored rows add up to 0.5 and the factor of 2 makes them whole: (0.05, 0.45) is read as
    // (0.1, 0.9). A getter that ignored the factor would hand out half of each probability.
    GiveCPT(b, {0.05f, 0.45f, 0.3f, 0.2f, 0.5f, 0.0f});
    b->rel.probs.factor = 2.0;
    const std::vector<std::vector<float>> rows = {{0.1f, 0.9f}, {0.6f, 0.4f}, {1.0f, 0.0f}};
    for (intstate s = 0; s < 3; ++s) {
        const intstate states[] = {s};
        EXPECT_EQ(Row(GetNodeProbs_bn(b, states), 2), rows[static_cast<size_t>(s)]) << s;
    }
    // Reading has changed the table: the factor is now part of the stored entries. Only so can the
    // getter lend a pointer straight into the table and still show plain probabilities.
    EXPECT_EQ(b->rel.probs.factor, 1.0);
    const intstate last[] = {2};
    // Row 2 of a node with two states begins at entry 2 x 2 = 4. The caller gets the table's own
    // memory, so writing through it or keeping it after the table is gone would be wrong.
    EXPECT_EQ(GetNodeProbs_bn(b, last), b->rel.probs.table + 4);  // lent, inside the CPT
    EXPECT_EQ(GetNodeFuncState_bn(b, last), 0);  // one non-zero entry
    // The row (0.1, 0.9) has two non-zero entries and so does not settle on a state.
    const intstate first[] = {0};
    EXPECT_EQ(GetNodeFuncState_bn(b, first), UNDEF_STATE);
    // A node without parents takes NULL for its states.
    GiveCPT(a, {0.2f, 0.3f, 0.5f});
    EXPECT_EQ(Row(GetNodeProbs_bn(a, nullptr), 3), (std::vector<float>{0.2f, 0.3f, 0.5f}));
}

TEST_F(GettersTest, ProbsOfANodeWithoutCPTComeFromItsFunctionOrAreNull) {
    const intstate one[] = {1};
    // A node without any relation gives null without a report. This is different from a refused
    // call, which gives a vector of zeros, so callers must test for null before reading.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(GetNodeProbs_bn(b, one), nullptr); }), Numbers{});
    EXPECT_FALSE(HasRelation_bn(b));
    // One state of B for each of A's three states. This alone makes the node both related and
    // deterministic, without a CPT.
    b->rel.functable = newarray_ut<intstate>(3);
    b->rel.functable[0] = 1;
    b->rel.functable[1] = 0;
    b->rel.functable[2] = 1;
    EXPECT_TRUE(HasRelation_bn(b));
    EXPECT_TRUE(IsNodeDeterministic_bn(b));
    // Entry 1 holds state 0, which becomes the row (1, 0). The getter builds a CPT from the
    // function to have a row to lend, and that table stays on the node afterwards.
    EXPECT_EQ(Row(GetNodeProbs_bn(b, one), 2), (std::vector<float>{1.0f, 0.0f}));
    ASSERT_TRUE(b->rel.probs.IsAllocated());
    EXPECT_EQ(GetNodeFuncState_bn(b, one), 0);
}

TEST_F(GettersTest, ExperienceUnsetIsUndefined) {
    GraphNet::GiveCPT(b, 0.5f);
    const intstate zero[] = {0};
    const intstate two[] = {2};
    // Without an experience table the answer is the undefined value and no report, as this is a
    // normal state of a node.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(GetNodeExperience_bn(b, zero), UNDEF_DBL); }), Numbers{});
    b->rel.experience = newarray_ut<float>(3);
    // A negative entry marks a row without experience and must come back as UNDEF_DBL, not as -1.
    b->rel.experience[0] = -1.0f;
    b->rel.experience[1] = 4.0f;
    b->rel.experience[2] = 12.5f;
    EXPECT_EQ(GetNodeExperience_bn(b, zero), UNDEF_DBL);
    EXPECT_EQ(GetNodeExperience_bn(b, two), 12.5);
}

// The state and real-value getters fall back from the table they prefer to the others.
TEST_F(GettersTest, FunctionGettersPreferStateThenRealThenCPT) {
    // D has levels as well as three tables that disagree on purpose, so each expected answer shows
    // which table was used.
    bnode* d = graph->Node("D", NATURE_NODE, 3);
    graph->Link(a, d);
    d->var.levels = newarray_ut<double>(3);
    d->var.levels[0] = 10;
    d->var.levels[1] = 20;
    d->var.levels[2] = 30;
    // The rows for A = 0, 1 and 2. The first settles on state 1, while the state table below says
    // 2, so an answer of 1 would mean that the CPT was asked too early.
    GiveCPT(d, {0, 1, 0, 0.5f, 0.5f, 0, 0, 0, 1});
    d->rel.functable = newarray_ut<intstate>(3);
    d->rel.functable[0] = 2;
    d->rel.functable[1] = UNDEF_STATE;
    d->rel.functable[2] = UNDEF_STATE;
    d->rel.realfunctable = newarray_ut<float>(3);
    d->rel.realfunctable[0] = UNDEF_FLT;
    d->rel.realfunctable[1] = 19.0f;  // 20 is the nearest level, but not within tolerance
    d->rel.realfunctable[2] = 30.0f;
    // The parent field is the state of A, and the other two are the answers expected from the
    // state getter and the value getter.
    struct Case {
        intstate parent;
        intstate state;
        double value;
    };
    // 0: the state table; 1: no state (the real value is no level, the CPT row is split);
    // 2: the real table.
    for (const Case c : {Case{0, 2, 30.0}, Case{1, UNDEF_STATE, 19.0}, Case{2, 2, 30.0}}) {
        const intstate states[] = {c.parent};
        // For A = 0 the real entry is undefined, so the value is the level of state 2, which is
        // 30. For A = 1 the 19 is good enough as a value but names no state. For A = 2 the 30 is
        // exactly a level and so gives state 2.
        EXPECT_EQ(GetNodeFuncState_bn(d, states), c.state) << c.parent;
        EXPECT_EQ(GetNodeFuncReal_bn(d, states), c.value) << c.parent;
    }
    // Without the function tables the CPT's settled rows give state and level.
    DeleteNodeRelation_bn(d);
    // Row 0 is settled on state 1 and gives its level 20. Row 1 is split between two states, and
    // row 2 has an undefined entry. Neither of them may yield a state or a value.
    GiveCPT(d, {0, 1, 0, 0.5f, 0.5f, 0, UNDEF_FLT, 0, 0});
    const std::vector<std::pair<intstate, double>> fromcpt = {{1, 20.0}, {UNDEF_STATE, UNDEF_DBL}, {UNDEF_STATE, UNDEF_DBL}};
    for (intstate p = 0; p < 3; ++p) {
        const intstate states[] = {p};
        EXPECT_EQ(GetNodeFuncState_bn(d, states), fromcpt[static_cast<size_t>(p)].first) << p;
        EXPECT_EQ(GetNodeFuncReal_bn(d, states), fromcpt[static_cast<size_t>(p)].second) << p;
    }
}

// The failure vector covers every state the caller may read, beyond the 200 of old.
TEST_F(GettersTest, ZeroVectorIsAsLongAsTheNodesStates) {
    bnode* wide = graph->Node("Wide", NATURE_NODE, 300);
    graph->Link(a, wide);
    // A has only three states, so this entry forces the failure path.
    const intstate outside[] = {5};
    const float* probs = nullptr;
    EXPECT_EQ(ReportsOf([&] { probs = GetNodeProbs_bn(wide, outside); }), (Numbers{-5131}));
    // The caller may read as many entries as the node has states, so a shorter shared vector would
    // be read past its end.
    EXPECT_TRUE(IsZeros(probs, 300));
}

// ---- Names, texts, links and user fields ----

TEST_F(GettersTest, NamesTextsAndLinks) {
    EXPECT_STREQ(GetNetName_bn(graph->net), "Home");
    EXPECT_STREQ(GetNetTitle_bn(graph->net), "");
    EXPECT_STREQ(GetNodeComment_bn(b), "");
    EXPECT_STREQ(GetNodeStateName_bn(a, 1), "");  // states without names
    EXPECT_EQ(GetNodeKind_bn(a), NATURE_NODE);
    EXPECT_TRUE(GetNodeDiscrete_bn(a));
    EXPECT_EQ(GetNetAutoUpdate_bn(graph->net), 1);

    // State 1 is left without a name on purpose. The lookup "#1" below must still find it by its
    // number.
    SetNodeStateName_bn(a, 0, "low");
    SetNodeStateName_bn(a, 2, "high");
    SetNodeStateTitle_bn(a, 2, "Very high");
    EXPECT_STREQ(GetNodeStateName_bn(a, 2), "high");
    EXPECT_STREQ(GetNodeStateTitle_bn(a, 2), "Very high");

    // One lookup with the state it must give and the reports it must raise. UNDEF_STATE alone does
    // not tell a failure, since "@undef" asks for it and gets it silently.
    struct Named {
        const char* name;
        intstate state;
        Numbers reports;
    };
    // Names are matched with their case, so "High" is not "high" and is reported as unknown.
    for (const Named& n : {Named{"high", 2, {}}, Named{"#1", 1, {}}, Named{"@undef", UNDEF_STATE, {}},
                           Named{"@imposs", IMPOSS_STATE, {}}, Named{"High", UNDEF_STATE, {-5202}},
                           Named{"", UNDEF_STATE, {-5142}}, Named{nullptr, UNDEF_STATE, {-5114}}}) {
        // A start value that no lookup gives, so an answer that was never assigned would show.
        intstate state = 99;
        EXPECT_EQ(ReportsOf([&] { state = StateNamed_bn(n.name, a); }), n.reports) << (n.name ? n.name : "NULL");
        EXPECT_EQ(state, n.state) << (n.name ? n.name : "NULL");
    }
    // The last case in the list passed a null name, so its text is the newest.
    EXPECT_STREQ(LastText(), "NULL passed for name");
    StateNamed_bn("High", a);
    EXPECT_STREQ(LastText(), "node 'A' has no state named 'High'");

    // Unlike the state lookup, a link name that is not found gives -1 without a report, even when
    // the name is empty.
    EXPECT_EQ(InputNamed_bn("cause", b), -1);  // no link names
    EXPECT_STREQ(GetNodeInputName_bn(b, 0), "");
    SetNodeInputName_bn(b, 0, "cause");
    EXPECT_STREQ(GetNodeInputName_bn(b, 0), "cause");
    EXPECT_EQ(InputNamed_bn("cause", b), 0);
    EXPECT_EQ(InputNamed_bn("Cause", b), -1);
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(InputNamed_bn("", b), -1); }), Numbers{});

    // Null here means that the net has no elimination order yet, and it comes without a report.
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(GetNetElimOrder_bn(graph->net), nullptr); }), Numbers{});
    EXPECT_EQ(GetNodeParents_bn(b)->items[0], a);
    EXPECT_EQ(GetNodeChildren_bn(a)->items[0], b);
}

TEST_F(GettersTest, UserFieldsNameFirstThenRecordThenKind) {
    // The zero byte in the middle shows that a field is data with a length and not a C string.
    // Reading it as text would stop after the first letter, so the comparison below uses all three
    // bytes.
    const char data[] = "a\0b";
    SetNodeUserField_bn(b, "F", data, 3, 0);
    SetNetUserField_bn(graph->net, "G", "xy", 2, 0);
    int32_t length = 0;
    const char* field = GetNodeUserField_bn(b, "F", &length, 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::string(field, 3), std::string(data, 3));
    EXPECT_STREQ(GetNetUserField_bn(graph->net, "G", &length, 0), "xy");
    EXPECT_EQ(length, 2);
    // The field "F" belongs to the node only. A field that does not exist gives an empty text, and
    // the length of -1 tells it from one that is present but empty.
    EXPECT_STREQ(GetNetUserField_bn(graph->net, "F", &length, 0), "");
    EXPECT_EQ(length, -1);

    struct Case {
        std::function<const char*()> call;
        Numbers reports;
    };
    // The first two cases break several rules at once to fix the order of the checks. A null name
    // wins over a null node and a wrong kind, and a null node wins over a wrong kind.
    const std::vector<Case> cases = {
        {[&] { return GetNodeUserField_bn(nullptr, nullptr, &length, 1); }, {-5114}},
        {[&] { return GetNodeUserField_bn(nullptr, "F", &length, 1); }, {-5105}},
        {[&] { return GetNodeUserField_bn(b, "F", &length, 1); }, {-5219}},
        {[&] { return GetNetUserField_bn(graph->net, "", &length, 0); }, {-5142}},
        {[&] { return GetNetUserField_bn(graph->net, "G", &length, 2); }, {-5218}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Reset for each case, so that a -1 left over from the previous case cannot pass for a new
        // one.
        length = 5;
        const char* answer = nullptr;
        EXPECT_EQ(ReportsOf([&] { answer = cases[i].call(); }), cases[i].reports) << i;
        EXPECT_STREQ(answer, "") << i;
        EXPECT_EQ(length, -1) << i;
    }
    EXPECT_STREQ(LastText(), "argument 'kind' is 2, but with this version of Tarvek it must be 0");
}

// ---- Lent lists ----

TEST_F(GettersTest, NetNodesComePartByPartParentsFirstAndAreLent) {
    // Made children first, with a second part in between.
    GraphNet made(env, "Made");
    // Plain variables, not a structured binding: lambdas capture them with every compiler.
    const auto nodes5 = made.Nodes("C", "Y", "M", "X", "Top");
    bnode *c = nodes5[0], *y = nodes5[1], *m = nodes5[2], *x = nodes5[3], *top = nodes5[4];
    // Two separate parts: Top to M to C, and X to Y. The nodes were created with children before
    // their parents, so the order of creation cannot pass for the right one.
    made.Link(m, c);
    made.Link(top, m);
    made.Link(x, y);
    // Marks the node order as out of date, so the getter has to work it out before lending the
    // list.
    made.net->dagstate = DAG_TO_COMPUTE;
    const nodelist_bn* nodes = GetNetNodes_bn(made.net);
    ASSERT_EQ(nodes->count, 5);
    // The first part stays together and runs from Top down to C before X and Y begin. Each parent
    // comes before its child.
    EXPECT_EQ(std::vector<bnode*>(nodes->items, nodes->items + 5), (std::vector<bnode*>{top, m, c, x, y}));

    // Lent lists, the failure's empty list included, are refused by every list change.
    nodelist_bn* lent = const_cast<nodelist_bn*>(nodes);
    // Passing null is the way to get hold of the empty list that a failed call lends. The casts
    // are needed since the list functions take lists that can be changed.
    nodelist_bn* empty = const_cast<nodelist_bn*>(GetNodeParents_bn(nullptr));
    nodelist_bn* parents = const_cast<nodelist_bn*>(GetNodeParents_bn(m));
    for (nodelist_bn* list : {lent, empty, parents}) {
        const int32_t count = list->count;
        EXPECT_EQ(ReportsOf([&] { AddNodeToList_bn(c, list, END_OF_LIST_bn); }), (Numbers{-5347}));
        EXPECT_EQ(ReportsOf([&] { FreeNodeList_bn(list); }), (Numbers{-5348}));
        // Index 0 exists only in a list with nodes, so the empty one is tried only with adding and
        // freeing.
        if (count > 0) {
            EXPECT_EQ(ReportsOf([&] { RemoveNthNode_bn(list, 0); }), (Numbers{-5348}));
            EXPECT_EQ(ReportsOf([&] { SetNthNode_bn(list, 0, nullptr); }), (Numbers{-5315}));
        }
        // A refusal must leave the list as it was, as it still belongs to the record that lent it.
        EXPECT_EQ(list->count, count);
    }
    EXPECT_EQ(empty->count, 0);
    EXPECT_EQ(parents->items[0], top);
}

// ---- Beliefs and the probability of findings: A -> B -> C ----
// P(A) = (0.3, 0.7); P(B=0 | A) = (0.9, 0.2); P(C=0 | B) = (0.5, 0.1).
// P(B=0) = 0.27 + 0.14 = 0.41; P(C=0) = 0.41 x 0.5 + 0.59 x 0.1 = 0.264.
// With B = 0: P(A=0 | B=0) = 0.27 / 0.41, P(C) = (0.5, 0.5), probability of findings 0.41.
class GettersBeliefTest : public GettersTest {
  protected:
    void SetUp() override {
        GettersTest::SetUp();
        // The base fixture gives A three states. It is cut to two before the tables are given, so
        // that their sizes fit: two entries for A and two rows of two for B.
        a->var.numstates = 2;
        c = graph->Node("C");
        graph->Link(b, c);
        GiveCPT(a, {0.3f, 0.7f});
        // One row for each state of the parent, so the second row (0.2, 0.8) holds for A = 1.
        GiveCPT(b, {0.9f, 0.1f, 0.2f, 0.8f});
        GiveCPT(c, {0.5f, 0.5f, 0.1f, 0.9f});
        ShowMessages(false);
    }
    bnode* c = nullptr;
};

TEST_F(GettersBeliefTest, BeforeCompilingTheBeliefGettersGiveZerosAndMinusOne) {
    const float* beliefs = nullptr;
    // Asking too early is reported with the same number by both getters, and the answers are their
    // usual failure values, so the net need not be compiled for the call to return.
    EXPECT_EQ(ReportsOf([&] { beliefs = GetNodeBeliefs_bn(a); }), (Numbers{-2077}));
    EXPECT_TRUE(IsZeros(beliefs, 2));
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(CaseProbability_bn(graph->net), -1.0); }), (Numbers{-2077}));
    EXPECT_FALSE(IsBeliefUpdated_bn(a));
}

TEST_F(GettersBeliefTest, BeliefsAfterCompilingMatchTheHandWorkedValues) {
    EXPECT_EQ(ReportsOf([&] { CompileNet_bn(graph->net); }), Numbers{});
    constexpr float TOL = 1e-6f;
    const float* beliefs = GetNodeBeliefs_bn(c);
    ASSERT_NE(beliefs, nullptr);
    EXPECT_NEAR(beliefs[0], 0.264f, TOL);
    EXPECT_NEAR(beliefs[1], 0.736f, TOL);
    EXPECT_TRUE(IsBeliefUpdated_bn(c));
    // Without findings nothing has been ruled out, so the probability is 1.
    EXPECT_NEAR(CaseProbability_bn(graph->net), 1.0, TOL);

    // Without automatic updating the getter brings the beliefs up to date.
    graph->net->autoupdate = false;
    EnterFinding_bn(b, 0);
    // The finding is entered but not yet passed on to the other nodes, as automatic updating is
    // off.
    EXPECT_FALSE(IsBeliefUpdated_bn(a));
    // This read triggers the update. The results are 0.27 / 0.41, about 0.659, and 0.14 / 0.41,
    // about 0.341. An old result would still show the prior 0.3 and 0.7.
    beliefs = GetNodeBeliefs_bn(a);
    EXPECT_NEAR(beliefs[0], 0.27f / 0.41f, TOL);
    EXPECT_NEAR(beliefs[1], 0.14f / 0.41f, TOL);
    EXPECT_TRUE(IsBeliefUpdated_bn(a));
    EXPECT_NEAR(GetNodeBeliefs_bn(c)[0], 0.5f, TOL);
    EXPECT_NEAR(CaseProbability_bn(graph->net), 0.41, TOL);
}

TEST_F(GettersBeliefTest, AFailedUpdateGivesMinusOneNotTheStaleProbability) {
    // The zero makes B = 1 impossible when A = 0, while each of the two is possible alone. The net
    // itself therefore compiles without trouble.
    GiveCPT(b, {1.0f, 0.0f, 0.2f, 0.8f});
    CompileNet_bn(graph->net);
    ASSERT_GT(graph->net->JuncStep, 0);
    // This 1 is the stale result that the failed update further down must not hand out again.
    EXPECT_NEAR(CaseProbability_bn(graph->net), 1.0, 1e-6);
    // A = 0 and B = 1 cannot both hold.
    graph->net->autoupdate = false;
    // With updating off, the contradiction is not discovered as the findings are entered but only
    // when the probability is asked for.
    EnterFinding_bn(a, 0);
    EnterFinding_bn(b, 1);
    // Starts at a value that is neither the failure value nor the stale result, so the -1 must
    // come from the call.
    double probability = 0;
    const Numbers reports = ReportsOf([&] { probability = CaseProbability_bn(graph->net); });
    EXPECT_EQ(probability, -1.0);
    // Only the presence of a report matters, not its number or how many there are.
    EXPECT_FALSE(reports.empty());
}

TEST_F(GettersBeliefTest, ExpectedUtilitiesOfANatureNodeAreZeros) {
    const float* utilities = nullptr;
    // The wrong kind of node is reported, but the caller still gets a vector that can be read for
    // both states.
    EXPECT_EQ(ReportsOf([&] { utilities = GetNodeExpectedUtils_bn(a); }), (Numbers{-2365}));
    EXPECT_TRUE(IsZeros(utilities, 2));
    // Only the kind is changed, and the net has not been compiled, so the answer is false.
    b->kind = DECISION_NODE;
    EXPECT_FALSE(IsBeliefUpdated_bn(b));  // a decision node's: whether its net is propagated
}

}  // namespace
