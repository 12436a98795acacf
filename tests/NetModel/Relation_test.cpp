// Relations: the kind of relation, the two forms of the CPT against hand-computed counts,
// the preparation for learning (each refusal and the confidence question), tables carried
// to a new parent list, exchanges with a save area, and copies and frees that the
// sanitizers check for leaks and double frees.
#include "NetModel/Relation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/ArrayStrings.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/Node.h"
#include "support/EnvFixture.h"
#include "support/TableNodes.h"

namespace {

// Builds small families of nodes and owns what the relations under test allocate. Each child made
// by Child is remembered and has its relation and family list freed in TearDown; parents get no
// relation and need no such care. A test that gives a child a new family must hand it over through
// AdoptFamily, or the wrong list is freed.
class RelationTest : public EnvFixture {
  protected:
    void TearDown() override {
        for (bnode* child : children_) {
            // The relation refers to the child's lists, so it goes before them. Only preds_self is
            // freed, because preds borrows the same array.
            child->rel.FreeRelation();
            child->preds_self.freearray();
        }
        EnvFixture::TearDown();
    }
    // A node of `numstates` states with the parents, its relation bound to its lists.
    bnode* Child(int numstates, std::vector<bnode*> parents, const char* name = "C") {
        bnode* child = nodes.Discrete(numstates);
        // The name is not copied: the node points at the caller's string, which must outlive it.
        // The tests pass literals.
        child->var.name = const_cast<char*>(name);
        for (bnode* parent : parents) child->preds_self.add(parent);
        // The node itself stands last in its family, which Bind and the cell order of the tables
        // rely on. Bind follows the last add because adding may move the array.
        child->preds_self.add(child);
        Bind(child);
        child->rel.InitRelation(&child->preds, &child->preds_self);
        children_.push_back(child);
        return child;
    }
    // Makes preds a view of preds_self without its last entry, the node itself: the family {A, B,
    // C} of C has 3 entries, its parents are the first 2. The array is shared, so preds must never
    // be freed and must be bound again whenever preds_self changes.
    static void Bind(bnode* child) {
        child->preds.items = child->preds_self.items;
        child->preds.count = child->preds.capacity = child->preds_self.count - 1;
    }
    // After a parent change, gives the child the new family and a relation bound to it, so
    // that the fixture frees them.
    static void AdoptFamily(bnode* child, const bndlist& newself) {
        child->rel.FreeRelation();
        child->preds_self.freearray();
        // Takes over the array of newself, so the test must not free that list afterwards.
        child->preds_self = newself;
        Bind(child);
        child->rel.InitRelation(&child->preds, &child->preds_self);
    }
    bnode* Parent(int numstates, const char* name) {
        bnode* parent = nodes.Discrete(numstates);
        parent->var.name = const_cast<char*>(name);
        return parent;
    }
    // Fills the whole CPT from a flat list, one row per parent configuration, with the last parent
    // changing faster than the first and the node's own state fastest. Pass current as false when
    // the cells are counts. A failed ASSERT leaves only this helper, not the calling test.
    static void SetCPT(rel& r, std::vector<float> cells, bool current = true) {
        ASSERT_EQ(r.probs.MakeFullTable(), nullptr);
        ASSERT_EQ(static_cast<size_t>(r.probs.size), cells.size());
        std::memcpy(r.probs.table, cells.data(), cells.size() * sizeof(float));
        r.probscurrent = current;
    }
    // True values of the CPT's cells.
    static std::vector<float> Cells(const rel& r) {
        std::vector<float> cells;
        // Stored cells are scaled by a common factor, so the raw table alone does not show the
        // values.
        for (int i = 0; i < r.probs.size; ++i) cells.push_back(static_cast<float>(r.probs.table[i] * r.probs.factor));
        return cells;
    }
    template <typename T> static T* Table(std::vector<T> values) {
        // Allocated with the library's own function because the relation takes the table over and
        // frees it.
        T* table = newarray_ut<T>(values.size());
        for (size_t i = 0; i < values.size(); ++i) table[i] = values[i];
        return table;
    }
    template <typename T> static std::vector<T> Values(const T* table, int count) {
        return std::vector<T>(table, table + count);
    }
    static void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
        // Stops at a size mismatch, since the loop would otherwise read past the shorter vector.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "cell " << i;
    }
    TableNodes nodes;

  private:
    // Holds only children, in order of creation; the nodes come from the TableNodes member.
    std::vector<bnode*> children_;
};

// ---- Kind ----

TEST_F(RelationTest, AnEquationAloneDecidesByItsLetter) {
    struct Case {
        const char* equation;
        int verdict;
    };
    for (const Case& c : std::vector<Case>{{"P (C | A) = 0.3", 0}, {"p(C|A) = A", 0}, {"C (A) = A + 1", 1}, {nullptr, -1}}) {
        bnode* child = Child(2, {});
        // The relation owns its equation and frees it, so a literal has to be copied first.
        child->rel.equation = c.equation ? newstr_ut(c.equation) : nullptr;
        // SettleKind judges by tables only: without one it answers -1 even where the equation's
        // form gives a verdict. IsDeterministic falls back on the equation.
        EXPECT_EQ(child->rel.SettleKind(), -1);
        EXPECT_EQ(child->rel.EquationIsDeterministic(), c.verdict);
        EXPECT_EQ(child->rel.IsDeterministic(), c.verdict == 1) << (c.equation ? c.equation : "none");
    }
    bnode* settled = Child(2, {});
    // A recorded kind is enough by itself, with neither table nor equation.
    settled->rel.chance = INVERTABLE;
    EXPECT_TRUE(settled->rel.IsDeterministic());
}

TEST_F(RelationTest, SettleKindFromTheTables) {
    bnode* a = Parent(2, "A");
    bnode* zeroone = Child(2, {a});
    // Both rows hold a single 1, so each state of A fixes the state of the child.
    SetCPT(zeroone->rel, {0, 1, 1, 0});
    EXPECT_EQ(zeroone->rel.SettleKind(), 1);
    EXPECT_EQ(zeroone->rel.chance, DETERMIN);
    EXPECT_TRUE(zeroone->rel.IsDeterministic());
    EXPECT_FALSE(zeroone->rel.ActsFunctional());  // a CPT is there

    bnode* chance = Child(2, {a});
    // One row that is not 0/1 makes the whole relation a chance one, although the second row is
    // certain.
    SetCPT(chance->rel, {0.5f, 0.5f, 1, 0});
    EXPECT_EQ(chance->rel.SettleKind(), 0);
    EXPECT_FALSE(chance->rel.IsDeterministic());

    // Counts of a 0/1 table are made current before the verdict.
    bnode* counted = Child(2, {a});
    // The rows 0, 4 and 3, 0 become 0, 1 and 1, 0 when divided by their totals. The call therefore
    // changes the form of the CPT as a side effect.
    SetCPT(counted->rel, {0, 4, 3, 0}, false);
    EXPECT_EQ(counted->rel.SettleKind(), 1);
    EXPECT_TRUE(counted->rel.probscurrent);

    bnode* function = Child(2, {a});
    function->rel.SetFuncTable(Table<intstate>({1, 0}), nullptr);
    // SetFuncTable already records the kind, so it is cleared to make SettleKind find it from the
    // table.
    function->rel.chance = UNKNOWN_CHANCE;
    EXPECT_EQ(function->rel.SettleKind(), 1);
    EXPECT_TRUE(function->rel.ActsFunctional());
}

// ---- Form of the CPT ----

TEST_F(RelationTest, CountsBecomeProbabilitiesAndBack) {
    bnode* a = Parent(2, "A");
    bnode* child = Child(3, {a});
    // Row totals are 4 and 10, hence 3/4, 1/4, 0 and 0, 4/10, 6/10. The totals are kept as
    // experience, and that is what lets MakeProbsCounts restore the counts by multiplying back.
    SetCPT(child->rel, {3, 1, 0, 0, 4, 6}, false);
    EXPECT_TRUE(child->rel.MakeProbsCurrent());
    ExpectNear(Cells(child->rel), {0.75f, 0.25f, 0, 0, 0.4f, 0.6f});
    EXPECT_EQ(Values(child->rel.experience, 2), (std::vector<float>{4, 10}));
    EXPECT_TRUE(child->rel.MakeProbsCurrent());  // already current: nothing changes

    child->rel.MakeProbsCounts();
    EXPECT_FALSE(child->rel.probscurrent);
    ExpectNear(Cells(child->rel), {3, 1, 0, 0, 4, 6});
}

TEST_F(RelationTest, CountsWithoutExperienceTakeTheDefaultPerRow) {
    bnode* a = Parent(2, "A");
    bnode* child = Child(2, {a});
    SetCPT(child->rel, {0.5f, 0.5f, 0.2f, 0.8f});
    child->rel.MakeProbsCounts();
    // The default experience is 1 per state: 2 cases a row.
    ExpectNear(Cells(child->rel), {1, 1, 0.4f, 1.6f});
    // The defaults used are also stored as experience, so the conversion can be undone later.
    EXPECT_EQ(Values(child->rel.experience, 2), (std::vector<float>{2, 2}));

    bnode* empty = Child(2, {a});
    EXPECT_TRUE(empty->rel.MakeProbsCurrent());
    // An absent table passes while it is marked current; once marked as counts it cannot be
    // converted and the call reports failure.
    empty->rel.probscurrent = false;
    EXPECT_FALSE(empty->rel.MakeProbsCurrent());  // no table: nothing to normalise
}

TEST_F(RelationTest, CaseCountsAreAddedInCountsForm) {
    bnode* a = Parent(2, "A");
    bnode* child = Child(2, {a});
    SetCPT(child->rel, {0.5f, 0.5f, 0.25f, 0.75f});
    child->rel.experience = Table<float>({2, 4});
    // Lists the states of the family in order, A then the child, which addresses cell 1 * 2 + 0 =
    // 2. Converting to counts first turns the second row into 0.25 * 4 = 1 and 0.75 * 4 = 3, so
    // the old value is 1 and the new one 2.
    const intstate states[2] = {1, 0};
    float old = -1;
    float* cell = nullptr;
    EXPECT_EQ(child->rel.AddCaseCount(states, 1, &old, &cell), 0);
    EXPECT_FLOAT_EQ(old, 1);
    ExpectNear(Cells(child->rel), {1, 1, 2, 3});
    // 2 - 5 would be negative. The change is refused as a whole and the cells stay as they were.
    EXPECT_EQ(child->rel.AddCaseCount(states, -5, nullptr, nullptr), COUNT_BELOW_ZERO);
    ExpectNear(Cells(child->rel), {1, 1, 2, 3});
    // 3.5e38 is just above the largest float, about 3.4e38. NaN needs a case of its own because it
    // fails every ordered comparison with a limit.
    for (double beyond : {1e300, 3.5e38, std::nan("")})
        EXPECT_EQ(child->rel.AddCaseCount(states, beyond, nullptr, nullptr), COUNT_BEYOND_TABLE) << beyond;
    ExpectNear(Cells(child->rel), {1, 1, 2, 3});

    child->rel.SwapCPTCells(0, 3);
    ExpectNear(Cells(child->rel), {3, 1, 2, 1});
    // Moving cells can change whether the rows are 0/1, so the recorded kind is dropped.
    EXPECT_EQ(child->rel.chance, UNKNOWN_CHANCE);

    // A row a client never gave an experience (-1) counts with the default one, never negative.
    child->rel.MakeProbsCurrent();
    child->rel.experience[0] = -1;
    child->rel.MakeProbsCounts();
    for (float cell : Cells(child->rel)) EXPECT_GE(cell, 0);
    EXPECT_GT(child->rel.experience[0], 0);

    // Each cell fits, but the row's total (the experience) would not.
    EXPECT_EQ(child->rel.AddCaseCount(states, 2e38, nullptr, nullptr), 0);
    // Same row, other state. The two cells hold about 2e38 each, but their total of 4e38 exceeds a
    // float, and the refusal leaves this cell at 1.
    const intstate other[2] = {1, 1};
    EXPECT_EQ(child->rel.AddCaseCount(other, 2e38, nullptr, nullptr), COUNT_BEYOND_TABLE);
    EXPECT_FLOAT_EQ(Cells(child->rel)[3], 1);
}

// ---- Learning ----

TEST_F(RelationTest, BeginRevisionWithoutACPTStartsFromTheDefaultCounts) {
    bnode* a = Parent(2, "A");
    // Without a CPT there is nothing to refuse: the six cells start at the default count of 1, or
    // at 0 when asked. The kind and the probsokay mark are left unsettled, because learning will
    // change the table.
    for (bool zerostart : {false, true}) {
        bnode* child = Child(3, {a});
        EXPECT_EQ(child->rel.BeginRevision(false, zerostart, nullptr), nullptr);
        EXPECT_FALSE(child->rel.probscurrent);
        EXPECT_EQ(Cells(child->rel), std::vector<float>(6, zerostart ? 0.0f : 1.0f));
        EXPECT_EQ(child->rel.probsokay, -1);
        EXPECT_EQ(child->rel.chance, UNKNOWN_CHANCE);
    }
}

TEST_F(RelationTest, BeginRevisionRefusals) {
    bnode* a = Parent(2, "A");

    bnode* continuous = Child(0, {a});
    continuous->var.discrete = CONTINUOUS;
    rept* report = continuous->rel.BeginRevision(false, false, nullptr);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -3059);

    bnode* mixed = Child(2, {a});
    // The second row is wholly missing while the first is given; such a partly filled CPT cannot
    // be turned into counts.
    SetCPT(mixed->rel, {0.5f, 0.5f, UNDEF_FLT, UNDEF_FLT});
    report = mixed->rel.BeginRevision(false, false, nullptr);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2473);
    // The report is only returned; whether the user sees it is left to the caller.
    EXPECT_EQ(report->displayed, NOT_SHOWN);

    bnode* noexperience = Child(2, {a});
    SetCPT(noexperience->rel, {0.5f, 0.5f, 0.2f, 0.8f});
    // With the name of an API function set, the call refuses outright and does not ask the user.
    // The name is cleared again right after it, since the next part needs the question to be
    // asked.
    apiname_pz = "ReviseCPTsByFindings_bn";
    report = noexperience->rel.BeginRevision(false, false, nullptr);
    apiname_pz = nullptr;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2474);
    EXPECT_TRUE(display.calls.empty());  // refused without asking
    ExpectNear(Cells(noexperience->rel), {0.5f, 0.5f, 0.2f, 0.8f});

    ScriptAnswers({DisplayAnswer_fc::Cancel});
    // A cancelled question returns aborted_sy instead of a report, and the CPT is still in
    // probability form because nothing is converted before the answer.
    EXPECT_EQ(noexperience->rel.BeginRevision(false, false, nullptr), aborted_sy);
    ExpectNear(Cells(noexperience->rel), {0.5f, 0.5f, 0.2f, 0.8f});
    EXPECT_TRUE(noexperience->rel.probscurrent);
}

TEST_F(RelationTest, BeginRevisionWithExperienceSavesTheCPTAndCounts) {
    bnode* a = Parent(2, "A");
    bnode* child = Child(2, {a});
    SetCPT(child->rel, {0.5f, 0.5f, 0.25f, 0.75f});
    child->rel.experience = Table<float>({2, 4});
    rel save;
    EXPECT_EQ(child->rel.BeginRevision(true, false, &save), nullptr);
    EXPECT_FALSE(child->rel.probscurrent);
    ExpectNear(Cells(child->rel), {1, 1, 1, 3});
    // The save area receives the counts, not the earlier probabilities: 0.5 * 2 = 1 twice, then
    // 0.25 * 4 = 1 and 0.75 * 4 = 3. It is a separate copy, so later learning does not touch it.
    ExpectNear(Cells(save), {1, 1, 1, 3});
    EXPECT_NE(save.probs.table, child->rel.probs.table);
    EXPECT_EQ(save.experience, nullptr);
    // Only the CPT was saved, so only that is freed; the experience stayed with the child.
    save.FreeSavedCPT();

    // A function table becomes the CPT before learning and is then dropped.
    bnode* function = Child(2, {a});
    // State 0 of A gives state 1 and state 1 gives state 0. With an experience of 3 per row the
    // counts become 0, 3 and 3, 0.
    function->rel.functable = Table<intstate>({1, 0});
    function->rel.experience = Table<float>({3, 3});
    EXPECT_EQ(function->rel.BeginRevision(true, false, nullptr), nullptr);
    EXPECT_EQ(function->rel.functable, nullptr);
    ExpectNear(Cells(function->rel), {0, 3, 3, 0});
}

// ---- Parent changes ----

TEST_F(RelationTest, ChangeParentsAddingAParentRepeatsTheOldTables) {
    bnode* a = Parent(2, "A");
    bnode* b = Parent(3, "B");
    bnode* child = Child(2, {a});
    rel& r = child->rel;
    SetCPT(r, {0.1f, 0.9f, 0.7f, 0.3f});
    r.experience = Table<float>({5, 8});
    r.functable = Table<intstate>({1, 0});
    // One link name for the one parent, allocated the way the relation frees it.
    r.inputs = static_cast<char**>(newzeromem_ut(1, sizeof(char*)));
    r.inputs[0] = newstr_ut("cause");

    // A list of its own, because the child's preds is only a view of the array that is about to be
    // replaced.
    bndlist oldparents;
    oldparents.add(a);
    bndlist newself;
    for (bnode* n : {a, b, child}) newself.add(n);
    // Shares the array of newself, as Bind does for a child, so it is not freed separately.
    bndlist newpreds{newself.items, 2, 2};
    const int map[2] = {0, 2};       // A and the node in the new list
    const int oldindex[2] = {0, -1};  // A was parent 0; B is new
    rel save;
    EXPECT_EQ(r.ChangeParents(oldparents, &newself, &newpreds, map, oldindex, false, &save), nullptr);

    // B changes faster than A in the new order, so each old row is repeated three times in
    // succession, once for each state of B. The experience and the function table, with one entry
    // per row, spread the same way.
    ExpectNear(Cells(r), {0.1f, 0.9f, 0.1f, 0.9f, 0.1f, 0.9f, 0.7f, 0.3f, 0.7f, 0.3f, 0.7f, 0.3f});
    EXPECT_EQ(Values(r.experience, 6), (std::vector<float>{5, 5, 5, 8, 8, 8}));
    EXPECT_EQ(Values(r.functable, 6), (std::vector<intstate>{1, 1, 1, 0, 0, 0}));
    ASSERT_NE(r.inputs, nullptr);
    EXPECT_STREQ(r.inputs[0], "cause");
    // The old link keeps its name; the new one has none to carry over and takes the name of its
    // parent.
    EXPECT_STREQ(r.inputs[1], "B");
    EXPECT_EQ(Values(save.experience, 2), (std::vector<float>{5, 8}));
    ExpectNear(Cells(save), {0.1f, 0.9f, 0.7f, 0.3f});

    // The save area now owns the old tables. Its link names are freed separately, with the old
    // parent count of 1.
    save.FreeSavedTables();
    freestrs_ut(save.inputs, 1);
    AdoptFamily(child, newself);
    oldparents.freearray();
}

TEST_F(RelationTest, ChangeParentsReorderingCarriesEachCell) {
    bnode* a = Parent(2, "A");
    bnode* b = Parent(3, "B");
    bnode* child = Child(2, {a, b});
    rel& r = child->rel;
    // Cell (a, b, c) holds 100a + 10b + c.
    std::vector<float> cells;
    // Each value spells its own indices, so a cell carried to the wrong place shows at once. They
    // are not probabilities, hence the counts form below.
    for (int ia = 0; ia < 2; ++ia)
        for (int ib = 0; ib < 3; ++ib)
            for (int ic = 0; ic < 2; ++ic) cells.push_back(static_cast<float>(100 * ia + 10 * ib + ic));
    SetCPT(r, cells, false);
    // Entry (a, b) holds 10a + b. With B first and A changing faster, the same entries read 0, 10,
    // 1, 11, 2, 12.
    r.realfunctable = Table<float>({0, 1, 2, 10, 11, 12});

    bndlist oldparents;
    for (bnode* n : {a, b}) oldparents.add(n);
    bndlist newself;
    for (bnode* n : {b, a, child}) newself.add(n);
    bndlist newpreds{newself.items, 2, 2};
    // Gives the new position of each old family member: A moves to 1, B to 0, and the node stays
    // last. The next array goes the other way, from each new parent to its old index, and has no
    // entry for the node.
    const int map[3] = {1, 0, 2};
    const int oldindex[2] = {1, 0};
    rel save;
    EXPECT_EQ(r.ChangeParents(oldparents, &newself, &newpreds, map, oldindex, false, &save), nullptr);

    std::vector<float> expected;
    for (int ib = 0; ib < 3; ++ib)
        for (int ia = 0; ia < 2; ++ia)
            for (int ic = 0; ic < 2; ++ic) expected.push_back(static_cast<float>(100 * ia + 10 * ib + ic));
    ExpectNear(Cells(r), expected);
    EXPECT_EQ(Values(r.realfunctable, 6), (std::vector<float>{0, 10, 1, 11, 2, 12}));
    EXPECT_EQ(r.inputs, nullptr);  // no link names before, none after
    EXPECT_FALSE(r.probscurrent);

    // Dropping the tables keeps none over the new list.
    rel save2;
    // When the tables are dropped no cell is carried, so both index arrays may be null.
    EXPECT_EQ(r.ChangeParents(newpreds, &newself, &newpreds, nullptr, nullptr, true, &save2), nullptr);
    EXPECT_FALSE(r.probs.IsAllocated());
    EXPECT_EQ(r.realfunctable, nullptr);
    save2.FreeSavedTables();
    save.FreeSavedTables();
    AdoptFamily(child, newself);
    oldparents.freearray();
}

TEST_F(RelationTest, ChangeParentsNeedsASaveArea) {
    bnode* child = Child(2, {});
    ExpectInternalErrors(2);
    // Both answers end in the same failure code: without a save area there is no way to proceed.
    ScriptAnswers({DisplayAnswer_fc::Skip, DisplayAnswer_fc::Proceed});
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(child->rel.ChangeParents(child->preds, &child->preds_self, &child->preds, nullptr, nullptr, false,
                                           nullptr),
                  intfailure_sy);
}

// ---- Records and the save area ----

TEST_F(RelationTest, SwapRelationTwiceRestoresBothAndKeepsTheLists) {
    bnode* a = Parent(2, "A");
    bnode* x = Child(2, {a}, "X");
    bnode* y = Child(2, {}, "Y");
    SetCPT(x->rel, {1, 0, 0, 1});
    x->rel.equation = newstr_ut("X (A) = A");
    x->rel.experience = Table<float>({1, 2});
    y->rel.functable = Table<intstate>({0});
    // Comparing addresses shows that the swap exchanges the tables themselves and copies no cells.
    const float* xtable = x->rel.probs.table;
    x->rel.SwapRelation(y->rel);
    EXPECT_EQ(y->rel.probs.table, xtable);
    EXPECT_STREQ(y->rel.equation, "X (A) = A");
    // The list pointers stay with their nodes. Between the two swaps x holds tables made for
    // another family, so they must not be used with its lists until the second swap.
    EXPECT_EQ(x->rel.preds, &x->preds);
    EXPECT_EQ(y->rel.preds_self, &y->preds_self);
    x->rel.SwapRelation(y->rel);
    EXPECT_EQ(x->rel.probs.table, xtable);
    EXPECT_STREQ(x->rel.equation, "X (A) = A");
    EXPECT_EQ(Values(x->rel.experience, 2), (std::vector<float>{1, 2}));
    EXPECT_EQ(Values(y->rel.functable, 1), (std::vector<intstate>{0}));
    EXPECT_EQ(x->rel.preds, &x->preds);
}

TEST_F(RelationTest, TablesGoToTheSaveAreaAndComeBack) {
    bnode* a = Parent(2, "A");
    bnode* child = Child(2, {a});
    rel& r = child->rel;
    SetCPT(r, {1, 0, 0, 1});
    r.experience = Table<float>({4, 4});
    float* cpt = r.probs.table;

    rel save;
    // Setting a function table moves the CPT and the experience it replaces into the save area,
    // which then owns them.
    r.SetFuncTable(Table<intstate>({0, 1}), &save);
    EXPECT_EQ(r.chance, DETERMIN);
    EXPECT_FALSE(r.probs.IsAllocated());
    EXPECT_EQ(r.experience, nullptr);
    EXPECT_EQ(save.probs.table, cpt);
    EXPECT_EQ(Values(save.experience, 2), (std::vector<float>{4, 4}));

    // An exchange, not a copy: the function table goes to the save area while the old tables
    // return. The kind and probsokay are not restored but unsettled, so they are worked out afresh
    // from the tables.
    r.SwapTables(save);
    EXPECT_EQ(r.probs.table, cpt);
    EXPECT_EQ(Values(r.experience, 2), (std::vector<float>{4, 4}));
    EXPECT_EQ(Values(save.functable, 2), (std::vector<intstate>{0, 1}));
    EXPECT_EQ(r.chance, UNKNOWN_CHANCE);
    EXPECT_EQ(r.probsokay, -1);
    save.FreeSavedTables();

    // With a null save area the replaced experience cannot be had back.
    r.SetExperience(Table<float>({7, 9}), nullptr);
    EXPECT_EQ(Values(r.experience, 2), (std::vector<float>{7, 9}));
    r.DeleteTables(nullptr);
    EXPECT_FALSE(r.probs.IsAllocated());
    EXPECT_EQ(r.experience, nullptr);
}

TEST_F(RelationTest, CopyRelationCopiesEveryTable) {
    bnode* a = Parent(2, "A");
    bnode* from = Child(2, {a}, "F");
    SetCPT(from->rel, {0.5f, 0.5f, 1, 0});
    from->rel.experience = Table<float>({3, 6});
    // A special pointer and not an array made here, so the copy is expected to hold the same
    // address.
    from->rel.realfunctable = static_cast<float*>(NADDR);
    from->rel.equation = newstr_ut("P (F | A) = 0.5");
    from->rel.chance = CHANCE;
    from->rel.argmap = Table<int32_t>({1, 0});
    from->rel.inputs = static_cast<char**>(newzeromem_ut(1, sizeof(char*)));
    from->rel.inputs[0] = newstr_ut("a");

    bnode* to = Child(2, {a}, "T");
    // Child has already set up a relation, which is freed before the copy is built in its place.
    to->rel.FreeRelation();
    to->rel.CopyRelation(from->rel, &to->preds, &to->preds_self, false);
    EXPECT_EQ(Cells(to->rel), Cells(from->rel));
    EXPECT_NE(to->rel.probs.table, from->rel.probs.table);
    // The copied table must name its own node as the last of the family, not the node it was
    // copied from.
    EXPECT_EQ(to->rel.probs.nodes[1], to);
    EXPECT_EQ(Values(to->rel.experience, 2), (std::vector<float>{3, 6}));
    EXPECT_EQ(to->rel.realfunctable, NADDR);
    EXPECT_STREQ(to->rel.equation, "P (F | A) = 0.5");
    EXPECT_EQ(Values(to->rel.argmap, 2), (std::vector<int32_t>{1, 0}));
    EXPECT_STREQ(to->rel.inputs[0], "a");
    // Both relations free their link names, so sharing the array would free it twice.
    EXPECT_NE(to->rel.inputs, from->rel.inputs);
    EXPECT_EQ(to->rel.chance, CHANCE);
    from->rel.realfunctable = nullptr;

    // Moving takes every part over and leaves the source empty.
    bnode* moved = Child(2, {a}, "M");
    moved->rel.FreeRelation();
    moved->rel.MoveRelation(to->rel, &moved->preds, &moved->preds_self);
    // The emptied source is still freed by the fixture along with the new owner, so it must keep
    // no pointer to what was moved.
    EXPECT_EQ(to->rel.experience, nullptr);
    EXPECT_EQ(to->rel.equation, nullptr);
    EXPECT_FALSE(to->rel.probs.IsAllocated());
    EXPECT_EQ(moved->rel.probs.nodes[1], moved);
    EXPECT_STREQ(moved->rel.equation, "P (F | A) = 0.5");
}

}  // namespace
