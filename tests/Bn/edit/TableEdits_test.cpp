// Table edits: a round trip of every code against a snapshot of the net's tables, the
// checks and their reports, wildcard rows as two steps, learning into a node without a
// CPT, revising with a scripted face, and prior beliefs after each edit.

#include "Bn/edit/TableEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/NodeEdits.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "support/EditNets.h"
#include "support/TestNets.h"
#include "support/UndoSteps.h"

namespace {

// A null pointer and the NADDR marker both count as no table and give an empty vector, so
// snapshots treat them alike and n isn't used.
template <typename T> std::vector<double> valuesof(const T* table, int n) {
    std::vector<double> values;
    if (!table || static_cast<const void*>(table) == NADDR) return values;
    for (int i = 0; i < n; ++i)
        values.push_back(static_cast<double>(table[i]));
    return values;
}

// The tables of one node, as true values.
struct TableSnapshot {
    // The CPT has one value per cell, the other three one per parent configuration. An empty
    // vector means that the node has no such table.
    std::vector<double> cpt, experience, functable, realtable;
    bool current = true;
    std::string equation;
    int32_t chance = UNKNOWN_CHANCE;

    // Values are compared exactly, without a tolerance, so an undo has to give back the very same
    // numbers and not merely close ones.
    bool operator==(const TableSnapshot&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print both
// snapshots when a comparison fails.
void PrintTo(const TableSnapshot& s, std::ostream* os) {
    auto list = [os](const char* what, const std::vector<double>& values) {
        *os << what << "{";
        for (double v : values)
            *os << v << " ";
        *os << "} ";
    };
    list("cpt", s.cpt);
    list("experience", s.experience);
    list("functable", s.functable);
    list("realtable", s.realtable);
    *os << (s.current ? "probabilities " : "counts ") << s.equation << " kind " << s.chance << "\n";
}

// CPT cells are multiplied by the potential's factor, so tables that differ only in how they are
// scaled compare by the values they stand for.
TableSnapshot snapshot(const bnode* node) {
    const rel& r = node->rel;
    TableSnapshot s;
    if (r.probs.IsAllocated())
        for (int i = 0; i < r.probs.size; ++i)
            s.cpt.push_back(r.probs.table[i] * r.probs.factor);
    const int configs = r.NumParentConfigs();
    s.experience = valuesof(r.experience, configs);
    s.functable = valuesof(r.functable, configs);
    s.realtable = valuesof(r.realfunctable, configs);
    s.current = r.probscurrent;
    // A missing equation gets its own text, so it differs from an equation that is present but
    // empty.
    s.equation = r.equation ? r.equation : "<none>";
    s.chance = r.chance;
    return s;
}

// Snapshots follow the net's node order, so a changed number or order of nodes also makes two of
// them differ.
std::vector<TableSnapshot> snapshot(const bnet* net) {
    std::vector<TableSnapshot> all;
    for (int32_t i = 0; i < net->nodes.num(); ++i)
        all.push_back(snapshot(net->nodes.nth(i)));
    return all;
}

// Allocates with newarray_ut because the tables go to nodes and setters; the tests don't free them
// after handing them over.
float* floats(std::initializer_list<float> values) {
    float* table = newarray_ut<float>(values.size());
    size_t i = 0;
    for (float v : values)
        table[i++] = v;
    return table;
}

// Widens the expected floats to double just as the snapshots do. A literal 0.1 would not equal a
// stored 0.1f once both are doubles.
std::vector<double> doubles(const float* values, int n) { return valuesof(values, n); }

// The nodes and the undo helpers are public because the lambdas in the case tables use them from
// outside the class.
class TableEditsTest : public EditNetFixture {
  public:
    void SetUp() override {
        EditNetFixture::SetUp();
        a = testnet->Node("A", 2);
        b = testnet->Node("B", 3);
        c = testnet->Node("C", 2);
        d = testnet->Node("D", 2);
        r = testnet->Node("R", 1);
        r->var.discrete = CONTINUOUS;
        r->var.levels = newarray_ut<double>(2);
        r->var.levels[0] = 0;
        r->var.levels[1] = 10;
        // The parent order fixes the layout of C's tables: the last parent varies fastest, so the
        // row for (A, B) starts at cell (A * 3 + B) * 2. Row (1,2), for example, starts at cell
        // 10.
        TestNet::Links({a, b}, c);
        TestNet::Link(a, d);
        TestNet::Link(a, r);
        givecpt(a, {0.3f, 0.7f});
        givecpt(c, {0.1f, 0.9f, 0.2f, 0.8f, 0.3f, 0.7f, 0.4f, 0.6f, 0.5f, 0.5f, 0.6f, 0.4f});
        // One entry per row in the same order, so (A=0, B=1) has experience 2. B gets no tables
        // and A no experience, which later tests rely on.
        c->rel.experience = floats({1, 2, 3, 4, 5, 6});
        // D is the opposite of A: state 1 when A is 0, and state 0 when A is 1.
        d->rel.functable = newarray_ut<intstate>(2);
        d->rel.functable[0] = 1;
        d->rel.functable[1] = 0;
        r->rel.realfunctable = floats({1.5f, 2.5f});
    }

    // The ASSERT macros return from the function they stand in, so this must return void. A
    // failure ends only this helper, not the test that called it.
    static void givecpt(bnode* node, std::initializer_list<float> cells) {
        ASSERT_EQ(node->rel.probs.MakeFullTable(), nullptr);
        // Checked before the loop, which would otherwise write past the table when too many cells
        // are given.
        ASSERT_EQ(static_cast<size_t>(node->rel.probs.size), cells.size());
        int i = 0;
        for (float v : cells)
            node->rel.probs.table[i++] = v;
        // Marks the cells as probabilities; when this is false they are read as counts.
        node->rel.probscurrent = true;
    }

    // The argument first is a cell index, not a row number: row (1,1) of C starts at 8.
    std::vector<double> rowof(const bnode* node, int first) const {
        return doubles(node->rel.probs.table + first, node->var.numstates);
    }


    bool undo() { return UndoLast_bn(net, zerotik_ut, false); }
    bool redo() { return RedoLast_bn(net, maxtik_ut); }

    bnode *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *r = nullptr;
};

// ---- Round trip of every code ----

struct RoundTripCase {
    const char* what;
    // The code expected on the one step that the edit leaves.
    int32_t code;
    // May be null. It runs before the first snapshot, so what it changes belongs to the state that
    // an undo must restore.
    std::function<void(TableEditsTest&)> setup;
    std::function<void(TableEditsTest&)> edit;
};

// GoogleTest builds a new fixture for each parameter, so every case starts from the same net and
// an empty undo list.
class TableEditsRoundTrip : public TableEditsTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(TableEditsRoundTrip, UndoAndRedoGiveBackEachSideFieldByField) {
    const RoundTripCase& rt = GetParam();
    // The kinds settled, as compiling leaves them: an undo gives them back with the tables.
    for (int32_t i = 0; i < net->nodes.num(); ++i) net->nodes.nth(i)->rel.SettleKind();
    if (rt.setup) rt.setup(*this);
    const auto before = snapshot(net);
    rt.edit(*this);
    const auto after = snapshot(net);
    // An edit that changed nothing would let the undo checks below pass without proving anything.
    ASSERT_NE(before, after) << rt.what;
    // Must hold before the next line, which reads the newest step and would go through a null
    // pointer if there were none.
    ASSERT_EQ(CountSteps(net->undos), 1) << rt.what;
    EXPECT_EQ(net->undos->code, rt.code);
    SCOPED_TRACE(rt.what);
    // The lambda takes a fresh snapshot whenever it is called, so each undo and redo is compared
    // with the side it should give back.
    ExpectUndoRedoTwice(net, [&] { return snapshot(net); }, before, after);
}

// The digits are the parents' states in link order, so this is row (1,2) of C, starting at cell
// 10.
const intstate A1B2[] = {1, 2};
const intstate A0B1[] = {0, 1};
const intstate A0[] = {0};
const intstate A1[] = {1};
// A whole family: the states of both parents, then C's own state. Used where only parent states
// are expected, the third entry plays no part.
const intstate A1B0C1[] = {1, 0, 1};

// Each entry gives the text for failures, the expected undo code, an optional preparation and the
// edit. An edit must change something and leave exactly one step, or the test stops before its
// round trip.
const RoundTripCase roundtrips[] = {
    {"CPT as a potential", CPT_UNDO, nullptr,
     [](TableEditsTest& t) {
         // The potential spans C's parents and C itself, 12 cells. With 0.5 in each, every row of
         // two sums to 1 and passes as probabilities.
         Potential pot;
         pot.InitPotOverNodes(t.c->preds_self);
         ASSERT_EQ(pot.MakeFullTable(), nullptr);
         pot.FillPot(0.5f);
         EXPECT_EQ(SetNodeCPT_bn(t.c, &pot, true, true), nullptr);
     }},
    {"CPT array", CPT_ARRAY_UNDO, nullptr,
     [](TableEditsTest& t) {
         // Each pair of cells is one row and sums to 1, as the check on probabilities requires.
         float* table = floats({1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1});
         EXPECT_EQ(SetNodeCPTArray_bn(t.c, table, true, true), nullptr);
     }},
    {"tables deleted", CPT_ARRAY_UNDO, nullptr,
     [](TableEditsTest& t) { EXPECT_EQ(DeleteNodeTables_bn(t.c), nullptr); }},
    {"function table", FUNC_STATES_UNDO, nullptr,
     [](TableEditsTest& t) {
         // Only the first entry really changes, from 1 to 0; the second was 0 already.
         intstate* table = newarray_ut<intstate>(2);
         table[0] = 0;
         table[1] = 0;
         EXPECT_EQ(SetNodeFuncStates_bn(t.d, table, true), nullptr);
     }},
    {"real table", FUNC_REALS_UNDO, nullptr,
     [](TableEditsTest& t) { EXPECT_EQ(SetNodeFuncReals_bn(t.r, floats({3, 4}), false), nullptr); }},
    {"experience table", EXPERIENCE_UNDO, nullptr,
     [](TableEditsTest& t) {
         EXPECT_EQ(SetNodeExperienceTable_bn(t.c, floats({9, 9, 9, 9, 9, 9}), true), nullptr);
     }},
    {"CPT row", CPT_ROW_UNDO, nullptr,
     [](TableEditsTest& t) {
         // Replaces {0.6, 0.4} at cells 10 and 11. An equal row would count as no action and leave
         // no step.
         const float row[] = {0.25f, 0.75f};
         EXPECT_EQ(SetNodeCPTRow_bn(t.c, A1B2, row, true, true), nullptr);
     }},
    {"experience entry", EXPERIENCE_AT_UNDO, nullptr,
     [](TableEditsTest& t) { EXPECT_EQ(SetNodeExperienceAt_bn(t.c, A0B1, 7, true), nullptr); }},
    {"function entry", FUNC_STATE_AT_UNDO, nullptr,
     [](TableEditsTest& t) { EXPECT_EQ(SetNodeFuncStateAt_bn(t.d, A0, 0, true), nullptr); }},
    {"real entry", FUNC_REAL_AT_UNDO, nullptr,
     [](TableEditsTest& t) { EXPECT_EQ(SetNodeFuncRealAt_bn(t.r, A1, 9, true), nullptr); }},
    {"learned case", LEARN_CASE_UNDO,
     [](TableEditsTest& t) { t.c->rel.MakeProbsCounts(); },
     [](TableEditsTest& t) { EXPECT_EQ(LearnCaseIntoCPT_bn(t.c, A1B0C1, 2.0), 0); }},
    {"prepared for revising", REVISE_CPT_UNDO, nullptr,
     [](TableEditsTest& t) {
         // The text after EXPECT_EQ is evaluated only when the check fails, so a null fault is
         // never read through.
         rept* fault = PrepareCPTForRevising_bn(t.c, true);
         EXPECT_EQ(fault, nullptr) << fault->text;
     }},
    {"function table prepared for revising", REVISE_CPT_UNDO,
     [](TableEditsTest& t) { t.d->rel.experience = floats({1, 1}); },
     [](TableEditsTest& t) { EXPECT_EQ(PrepareCPTForRevising_bn(t.d, true), nullptr); }},
    {"blank equation", NODE_EQUATION_UNDO,
     [](TableEditsTest& t) { t.c->rel.equation = newstr_ut("P(C | A, B) = 0.5"); },
     [](TableEditsTest& t) { EXPECT_EQ(ChangeNodeEquation_bn(t.c, newstr_ut("  "), nullptr, false), nullptr); }},
};

// The generated test names carry only an index, so the trace and messages with the case's text
// tell which one failed.
INSTANTIATE_TEST_SUITE_P(EveryCode, TableEditsRoundTrip, ::testing::ValuesIn(roundtrips));

// ---- Rows ----

TEST_F(TableEditsTest, RowSummingToPointNineIsRefusedAsProbabilitiesAndPassesAsCounts) {
    // The cells sum to 0.9, which matters only when the row is given as probabilities.
    const float row[] = {0.5f, 0.4f};
    const intstate states[] = {0, 0};
    const auto before = snapshot(net);
    rept* refused = SetNodeCPTRow_bn(c, states, row, true, true);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->number, -3072);
    EXPECT_STREQ(refused->text, "couldn't change a CPT vector of node 'C', because new vector "
                                "sum of probabilities isn't 1 (100%)");
    EXPECT_EQ(snapshot(net), before);
    EXPECT_EQ(net->undos, nullptr);

    // The same row passes as counts, for which no sum is required, and the CPT is then marked as
    // counts.
    EXPECT_EQ(SetNodeCPTRow_bn(c, states, row, false, true), nullptr);
    EXPECT_FALSE(c->rel.probscurrent);
    EXPECT_EQ(rowof(c, 0), doubles(row, 2));
}

TEST_F(TableEditsTest, RowRefusals) {
    // The sum is 1 and the row is given as counts, so the negative cell alone causes the refusal.
    const float negative[] = {-0.5f, 1.5f};
    const intstate states[] = {0, 0};
    EXPECT_EQ(SetNodeCPTRow_bn(c, states, negative, false, true)->number, -3072);
    const float fine[] = {0.5f, 0.5f};
    // Without a CPT there is no row to replace, which is reported under a number of its own.
    c->rel.probs.FreePotTable();
    EXPECT_EQ(SetNodeCPTRow_bn(c, states, fine, true, true)->number, -3071);
    EXPECT_EQ(net->undos, nullptr);
}

TEST_F(TableEditsTest, EqualRowRecordsNothing) {
    // Equals the row already stored for (A=1, B=0) at cells 6 and 7. The result is noaction_sy
    // rather than null, so a caller can tell it from a change.
    const float same[] = {0.4f, 0.6f};
    EXPECT_EQ(SetNodeCPTRow_bn(c, A1B0C1, same, true, true), noaction_sy);
    EXPECT_EQ(net->undos, nullptr);
}

TEST_F(TableEditsTest, WildcardRowIsUndoneInTwoSteps) {
    const auto before = snapshot(c);
    const float row[] = {0.25f, 0.75f};
    // Any state of A with B in state 1, which selects two of C's six rows.
    const intstate states[] = {WILDCARD_STATE, 1};
    EXPECT_EQ(SetNodeCPTRow_bn(c, states, row, true, true), nullptr);
    // Rows (A, B=1) for each A: (0,1) at cell 2 and (1,1) at cell 8.
    EXPECT_EQ(rowof(c, 2), doubles(row, 2));
    EXPECT_EQ(rowof(c, 8), doubles(row, 2));
    EXPECT_EQ(rowof(c, 0), (std::vector<double>{0.1f, 0.9f}));
    EXPECT_EQ(snapshot(c).experience, before.experience);
    // The list runs from newest to oldest: the experience step lies on top of the step for the
    // whole CPT.
    ASSERT_EQ(CountSteps(net->undos), 2);
    EXPECT_EQ(net->undos->code, EXPERIENCE_UNDO);
    EXPECT_EQ(net->undos->next->code, CPT_UNDO);

    // Takes back only the experience step. The new CPT stays, but without experience, because
    // replacing the whole CPT drops that table and the second step puts it back.
    ASSERT_TRUE(undo());
    EXPECT_EQ(rowof(c, 2), doubles(row, 2));
    EXPECT_TRUE(snapshot(c).experience.empty());
    ASSERT_TRUE(undo());
    EXPECT_EQ(snapshot(c), before);
    // Redo runs in the opposite order, first the CPT and then the experience; after one redo the
    // experience would still be missing.
    ASSERT_TRUE(redo());
    ASSERT_TRUE(redo());
    EXPECT_EQ(rowof(c, 8), doubles(row, 2));
    EXPECT_EQ(snapshot(c).experience, before.experience);
}

TEST_F(TableEditsTest, WildcardRowGivenAsCountsLeavesTheCPTInCounts) {
    const float counts[] = {2, 6};
    const intstate states[] = {WILDCARD_STATE, 1};
    // A CPT is wholly in probabilities or wholly in counts, so giving two rows as counts means
    // converting the other four as well.
    EXPECT_EQ(SetNodeCPTRow_bn(c, states, counts, false, true), nullptr);
    EXPECT_FALSE(c->rel.probscurrent);
    EXPECT_EQ(rowof(c, 2), doubles(counts, 2));
    EXPECT_EQ(rowof(c, 8), doubles(counts, 2));
    // Other rows are the probabilities times their experience: row (0,0) had 1.
    EXPECT_EQ(rowof(c, 0), (std::vector<double>{0.1f, 0.9f}));
    // Row (0,2) starts at cell 4 and has experience 3, so 0.3 and 0.7 become about 0.9 and 2.1.
    // The expected products are formed in float, so that they can match the stored cells exactly.
    EXPECT_EQ(rowof(c, 4), (std::vector<double>{0.3f * 3, 0.7f * 3}));
}

TEST_F(TableEditsTest, WildcardRowWithUndoOffIsWrittenInPlace) {
    // The switch names no net, so it isn't confined to this one and has to be turned on again at
    // the end. The checks in between are EXPECTs, which don't leave the test early.
    InitUndo_bn(false);
    const float row[] = {0.25f, 0.75f};
    // A is fixed at 0 and B is open, so rows 0 to 2 change, at cells 0, 2 and 4. Cell 6 begins the
    // first row for A=1 and must stay.
    const intstate states[] = {0, WILDCARD_STATE};
    EXPECT_EQ(SetNodeCPTRow_bn(c, states, row, true, true), nullptr);
    for (int first : {0, 2, 4})
        EXPECT_EQ(rowof(c, first), doubles(row, 2));
    EXPECT_EQ(rowof(c, 6), (std::vector<double>{0.4f, 0.6f}));
    EXPECT_EQ(net->undos, nullptr);
    InitUndo_bn(true);
}

TEST_F(TableEditsTest, ParentStatesOutsideTheirRangeChangeNothing) {
    // One report is expected for each of the four calls below.
    ExpectInternalErrors(4);
    const auto before = snapshot(net);
    const float row[] = {0.5f, 0.5f};
    // A has states 0 and 1, so 2 is the first value outside. D has A as its only parent, so the
    // same array serves for it too.
    const intstate beyond[] = {2, 0};
    const intstate negative[] = {0, -1};
    // A wildcard is allowed when setting a row or an entry, but a case to learn must name one
    // definite cell.
    const intstate wildcardfamily[] = {0, WILDCARD_STATE, 0};
    EXPECT_EQ(SetNodeCPTRow_bn(c, beyond, row, true, true), intfailure_sy);
    EXPECT_EQ(SetNodeExperienceAt_bn(c, negative, 1, true), intfailure_sy);
    EXPECT_EQ(SetNodeFuncStateAt_bn(d, beyond, 0, true), intfailure_sy);
    // Learning returns an integer rather than a report: -1 for failure and 0 for success.
    EXPECT_EQ(LearnCaseIntoCPT_bn(c, wildcardfamily, 1), -1);
    EXPECT_EQ(snapshot(net), before);
    EXPECT_EQ(net->undos, nullptr);
}

// ---- Entries ----

TEST_F(TableEditsTest, EntryChecks) {
    const intstate a0[] = {0};
    // An impossible state is a permitted entry, unlike a wildcard or a state the node doesn't
    // have. This is the one edit in the test that leaves a step.
    EXPECT_EQ(SetNodeFuncStateAt_bn(d, a0, IMPOSS_STATE, true), nullptr);
    rept* negative = SetNodeFuncStateAt_bn(d, a0, WILDCARD_STATE, true);
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->number, -3088);
    EXPECT_EQ(SetNodeFuncStateAt_bn(d, a0, 2, true)->number, -3089);
    // C has a CPT but no function table, so there is no entry to change.
    EXPECT_EQ(SetNodeFuncStateAt_bn(c, A0B1, 0, true)->number, -3075);

    rept* high = SetNodeFuncRealAt_bn(r, a0, 12, true);
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->number, -3090);
    // Copied before the next call reports, so this check doesn't depend on how long the report
    // lives.
    const std::string text = high->text;
    EXPECT_NE(text.find("which is higher than the highest range (= 10)"), std::string::npos) << text;
    // Both ends of the range share one number, so only the text tells which bound was crossed.
    EXPECT_EQ(SetNodeFuncRealAt_bn(r, a0, -1, true)->number, -3090);
    EXPECT_NE(std::string(lasterror_sy(env)->text).find("lower than the lowest"), std::string::npos);
    // D's table holds states, not real values, so it has no entry of this kind.
    EXPECT_EQ(SetNodeFuncRealAt_bn(d, a0, 1, true)->number, -3076);
    // Without levels R's range is unbounded, but its table holds floats.
    freemem_ut(r->var.levels);
    // Cleared after the free, so that nothing later reads or frees the old levels through this
    // pointer.
    r->var.levels = nullptr;
    // Both values are finite doubles, but far beyond the largest float of about 3.4e38.
    for (double beyond : {1e300, -1e300}) {
        rept* report = SetNodeFuncRealAt_bn(r, a0, beyond, true);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->number, -3090);
        EXPECT_NE(std::string(report->text).find("range (= "), std::string::npos) << report->text;
    }

    // NaN compares false with every bound, so tests for too high or too low wouldn't catch it; it
    // is reported under its own number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    rept* notanumber = SetNodeFuncRealAt_bn(r, a0, nan, true);
    ASSERT_NE(notanumber, nullptr);
    EXPECT_EQ(notanumber->number, -3095);
    EXPECT_NE(std::string(notanumber->text).find("because it is not a number.  New entry was for condition ["),
              std::string::npos) << notanumber->text;

    EXPECT_EQ(SetNodeExperienceAt_bn(c, A0B1, -1, true)->number, -3073);
    EXPECT_EQ(SetNodeExperienceAt_bn(c, A0B1, nan, true)->number, -3093);
    EXPECT_STREQ(lasterror_sy(env)->text,
                 "couldn't change an experience quantity of node 'C', because the new value is not a number");
    // The library's own infinity constant, the IEEE infinity and the finite 1e300 all end in the
    // same refusal.
    EXPECT_EQ(SetNodeExperienceAt_bn(c, A0B1, INFINITY_DBL, true)->number, -3094);
    EXPECT_EQ(SetNodeExperienceAt_bn(c, A0B1, std::numeric_limits<double>::infinity(), true)->number, -3094);
    EXPECT_EQ(SetNodeExperienceAt_bn(c, A0B1, 1e300, true)->number, -3094);
    EXPECT_STREQ(lasterror_sy(env)->text, "couldn't change an experience quantity of node 'C', because the new "
                                          "value is beyond the largest a table holds (1e+300)");
    // A has no parents, so null stands for its empty configuration; the refusal comes from its
    // missing experience table.
    EXPECT_EQ(SetNodeExperienceAt_bn(a, nullptr, 1, true)->number, -3074);
    // The entry for (0,1) is 2 already.
    EXPECT_EQ(SetNodeExperienceAt_bn(c, A0B1, 2, true), noaction_sy);
    EXPECT_EQ(CountSteps(net->undos), 1);  // only the -4 entry
}

TEST_F(TableEditsTest, WildcardEntriesAreOneWholeTableStep) {
    // B=2 under either state of A selects entries 2 and 5 of the experience table.
    const intstate all[] = {WILDCARD_STATE, 2};
    EXPECT_EQ(SetNodeExperienceAt_bn(c, all, 8, true), nullptr);
    EXPECT_EQ(snapshot(c).experience, (std::vector<double>{1, 2, 8, 4, 5, 8}));
    ASSERT_EQ(CountSteps(net->undos), 1);
    // The step is for the whole table, not for single entries, so one undo restores both.
    EXPECT_EQ(net->undos->code, EXPERIENCE_UNDO);
    undo();
    EXPECT_EQ(snapshot(c).experience, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// ---- Whole tables ----

TEST_F(TableEditsTest, WholeTableChecksAreRewordedAndOpenNoStep) {
    // The first row sums to 2. The rfind call with position 0 matches only at the start of the
    // text, so it checks the rewording in front and leaves the detail open.
    rept* bad = SetNodeCPTArray_bn(c, floats({2, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1}), true, true);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(std::string(bad->text).rfind("couldn't change the CPT of node 'C', because new ", 0), 0u)
        << bad->text;

    intstate* states = newarray_ut<intstate>(2);
    states[0] = 0;
    // D has only states 0 and 1.
    states[1] = 5;
    bad = SetNodeFuncStates_bn(d, states, true);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(std::string(bad->text).rfind("couldn't change the functional relation of node 'D', because new ", 0), 0u)
        << bad->text;

    // Without states H can't index the rows of a table, so its child G is refused one.
    bnode* h = testnet->Node("H", 0);
    bnode* g = testnet->Node("G", 2);
    TestNet::Link(h, g);
    bad = SetNodeCPTArray_bn(g, floats({0.5f, 0.5f}), true, true);
    EXPECT_EQ(bad->number, -3081);
    EXPECT_STREQ(bad->text, "can't give node 'G' a relation table, because it has a parent ('H') "
                            "which is not a discrete or discretized variable");
    EXPECT_EQ(SetNodeExperienceTable_bn(h, floats({1}), true)->number, -3082);
    EXPECT_EQ(net->undos, nullptr);

    // B has no tables to delete, and A has no experience to remove, so both calls count as no
    // action rather than as errors.
    EXPECT_EQ(DeleteNodeTables_bn(b), noaction_sy);
    EXPECT_EQ(SetNodeExperienceTable_bn(a, nullptr, true), noaction_sy);
}

// ---- Learning and revising ----

TEST_F(TableEditsTest, LearningIntoANodeWithoutACPTSurvivesUndoAndRedo) {
    bnode* f = testnet->Node("F", 2);
    const intstate second[] = {1};
    // The new table starts with a count of 1 in each cell, and the case adds 1 to state 1, giving
    // {1, 2}.
    EXPECT_EQ(LearnCaseIntoCPT_bn(f, second, 1.0), 0);
    ASSERT_TRUE(f->rel.probs.IsAllocated());
    EXPECT_FALSE(f->rel.probscurrent);
    EXPECT_EQ(snapshot(f).cpt, (std::vector<double>{1, 2}));
    // The second round checks that redo can build the table again after undo has removed it
    // completely.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo());
        EXPECT_FALSE(f->rel.probs.IsAllocated());
        ASSERT_TRUE(redo());
        EXPECT_EQ(snapshot(f).cpt, (std::vector<double>{1, 2}));
    }
    // Unlearning restores the cell on undo.
    EXPECT_EQ(LearnCaseIntoCPT_bn(f, second, -1.5), 0);
    // A negative weight takes counts away: 2 - 1.5 leaves 0.5.
    EXPECT_EQ(snapshot(f).cpt, (std::vector<double>{1, 0.5}));
    undo();
    EXPECT_EQ(snapshot(f).cpt, (std::vector<double>{1, 2}));
}

class RevisingTest : public TableEditsTest {
  public:
    void SetUp() override {
        TableEditsTest::SetUp();
        // X has probabilities without experience: its preparation asks for a confidence,
        // which the face without a display declines.
        x = testnet->Node("X", 2);
        givecpt(x, {0.5f, 0.5f});
        y = testnet->Node("Y", 2);
        z = testnet->Node("Z", 2);
        // The order matters: Y is prepared before the cancel at X, and Z comes after it, so the
        // tests can tell what a cancel keeps from what it stops.
        list.add(y);
        list.add(x);
        list.add(z);
        ShowMessages(true);
    }

    // The cancel was told, then the whole operation put in question.
    void expectcancelasked() {
        // A failed ASSERT leaves only this helper, so the calling test goes on with its own
        // checks.
        const auto alerts = CallsOf(DisplayKind_fc::MessageBox);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].text, "cancelling revising CPTs for node X as requested");
        const auto questions = CallsOf(DisplayKind_fc::YesNo);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, "Cancel whole CPT revising operation?");
    }
    // The list's array is released before the base class takes the net down.
    void TearDown() override {
        list.freearray();
        TableEditsTest::TearDown();
    }
    bnode *x = nullptr, *y = nullptr, *z = nullptr;
    bndlist list;
};

TEST_F(RevisingTest, ACancelThenNoKeepsTheOtherNodesPrepared) {
    // The answers follow the order of the dialogs: Ok to the cancel message, then No to stopping
    // the whole operation.
    ScriptAnswers({DisplayAnswer_fc::Ok, DisplayAnswer_fc::No});
    PrepareCPTsForRevising_bn(&list, true);
    expectcancelasked();
    // X has been taken out of the caller's list, and the remaining nodes keep their order.
    ASSERT_EQ(list.num(), 2);
    EXPECT_EQ(list.nth(0), y);
    EXPECT_EQ(list.nth(1), z);
    EXPECT_TRUE(y->rel.probs.IsAllocated());
    EXPECT_TRUE(z->rel.probs.IsAllocated());
    EXPECT_TRUE(x->rel.probscurrent);
    // Y and Z were prepared separately but lie in one compound step, so the single undo below
    // removes both tables.
    ASSERT_EQ(CountSteps(net->undos), 1);
    EXPECT_EQ(net->undos->code, REVISE_CPTS_COMPOUND);
    undo();
    EXPECT_FALSE(y->rel.probs.IsAllocated());
    EXPECT_FALSE(z->rel.probs.IsAllocated());
}

TEST_F(RevisingTest, ACancelThenYesEmptiesTheList) {
    ScriptAnswers({DisplayAnswer_fc::Ok, DisplayAnswer_fc::Yes});
    PrepareCPTsForRevising_bn(&list, true);
    expectcancelasked();
    // Yes empties the list, so a caller that goes on with it has nothing left to revise.
    EXPECT_EQ(list.num(), 0);
    EXPECT_TRUE(y->rel.probs.IsAllocated());  // prepared before the cancel: one undo away
    EXPECT_FALSE(z->rel.probs.IsAllocated());
}

// ---- Prior beliefs of a parentless nature node ----

struct PriorCase {
    const char* what;
    std::function<void(TableEditsTest&)> edit;
    std::vector<float> belief;
};

TEST_F(TableEditsTest, PriorBeliefsFollowEachTableEdit) {
    // Declared outside the table because the learned case captures it by reference, so it must
    // live until the loop below has run.
    const intstate one[] = {1};
    // The cases run in order on one net, each starting from what the one before left. Counts {3,
    // 1} plus a case of weight 2 for state 1 give {3, 3}, hence 0.5 each; the last undo returns to
    // those counts. Moving or removing a case changes what later ones expect.
    const PriorCase cases[] = {
        {"probabilities", [](TableEditsTest& t) { SetNodeCPTArray_bn(t.a, floats({0.2f, 0.8f}), true, true); }, {0.2f, 0.8f}},
        {"counts", [](TableEditsTest& t) { SetNodeCPTArray_bn(t.a, floats({1, 3}), false, true); }, {0.25f, 0.75f}},
        {"row of counts", [](TableEditsTest& t) {
             // Counts are scaled to sum to 1 for the belief: 3 of 4 is 0.75. The null argument
             // stands for A's empty set of parents.
             const float row[] = {3, 1};
             SetNodeCPTRow_bn(t.a, nullptr, row, false, true);
         }, {0.75f, 0.25f}},
        {"learned case", [&](TableEditsTest& t) { LearnCaseIntoCPT_bn(t.a, one, 2); }, {0.5f, 0.5f}},
        {"row of probabilities", [](TableEditsTest& t) {
             const float row[] = {0.1f, 0.9f};
             SetNodeCPTRow_bn(t.a, nullptr, row, true, true);
         }, {0.1f, 0.9f}},
        {"tables deleted", [](TableEditsTest& t) { DeleteNodeTables_bn(t.a); }, {0.5f, 0.5f}},
        {"undo of the deletion", [](TableEditsTest& t) { t.undo(); }, {0.1f, 0.9f}},
        {"undo of the row", [](TableEditsTest& t) { t.undo(); }, {0.5f, 0.5f}},
    };
    for (const PriorCase& pc : cases) {
        pc.edit(*this);
        // Ends the test before the cells are read through a null pointer.
        ASSERT_NE(a->belief, nullptr) << pc.what;
        EXPECT_NEAR(a->belief[0], pc.belief[0], 1e-6) << pc.what;
        EXPECT_NEAR(a->belief[1], pc.belief[1], 1e-6) << pc.what;
    }
}

}  // namespace
