// Table operations: link effect against hand-made rows and its removal as one step (a
// double link losing only the slot without effect), soften, harden and fade against hand
// arithmetic with their undo, the interface's fade and its refusals by level, the command
// with scripted answers (and a cancel taking it all back), random tables, the probability
// of a configuration and configuration texts.
#include "Bn/edit/TableOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Node.h"
#include "Bn/api/NodeApi.h"
#include "Bn/edit/NodeEdits.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/api/TableOpsApi.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "support/ApiFixture.h"
#include "support/NodeLists.h"
#include "support/PotentialCells.h"
#include "support/UndoSteps.h"

namespace {

using Values = std::vector<double>;

// Each test works on its own net, with small tables written in by hand so that expected cells can
// be worked out on paper. The helpers that set a table, experience or state names clear the undo
// history afterwards, which lets a test count only the steps of the operation it is checking.
class TableOpsTest : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        // The net is made in env, so the base class has to set that up first; TearDown goes the
        // other way and frees the net before the base class finishes.
        net = NewBNet_bn(nullptr, newstr_ut("Net"), env);
    }
    void TearDown() override {
        FreeNetWithViews_bn(net);
        ApiFixture::TearDown();
    }

    bnode* Node(const char* name, int32_t numstates, std::initializer_list<bnode*> parents = {}) {
        bnode* node = NewNode_bn(name, numstates, net);
        // Links are added in list order, so the first parent gets slot 0 and the last one the
        // highest slot. Tests rely on this when they name a slot or lay out cells.
        for (bnode* parent : parents)
            AddLink_bn(parent, node);
        return node;
    }
    // The node's CPT (true values, parents' configurations in order), with no history left.
    void GiveCPT(bnode* node, const Values& cells) {
        Potential pot;
        // The potential runs over the parents and then the node itself, so the node's own state
        // varies fastest and the parent in slot 0 slowest. X with 2 states under A with 2 states
        // takes 4 cells: the row for A = 0, then the row for A = 1.
        pot.InitPotOverNodes(node->preds_self);
        ASSERT_EQ(pot.MakeFullTable(), nullptr);
        // A list of the wrong length stops here, before the loop could read past its end.
        ASSERT_EQ(static_cast<size_t>(pot.size), cells.size());
        for (int i = 0; i < pot.size; ++i)
            pot.table[i] = static_cast<float>(cells[static_cast<size_t>(i)]);
        ASSERT_EQ(SetNodeCPT_bn(node, &pot, true, false), nullptr);
        ClearUndoHistory_bn(0, net);
    }
    void GiveExperience(bnode* node, float experience) {
        // Every parent configuration gets the same experience. Counts are probability times
        // experience, so a cell of 0.8 with experience 10 stands for a count of 8.
        ASSERT_EQ(SetNodeExperienceTable_bn(node, NewFullExperienceTable_bn(&node->rel, experience), false), nullptr);
        ClearUndoHistory_bn(0, net);
    }
    void NameStates(bnode* node, std::initializer_list<const char*> names) {
        intstate state = 0;
        for (const char* name : names)
            ChangeStateName_bn(node, state++, newstr_ut(name), 0);
        ClearUndoHistory_bn(0, net);
    }
    // The stored CPT as true values (counts while the CPT is in counts).
    static Values Cells(const bnode* node) { return ValuesOf(node->rel.probs); }
    static Values Experience(const bnode* node) {
        Values values;
        // A node without an experience table gives an empty list, which is how tests tell "no
        // experience" from an experience of some value.
        if (!node->rel.experience) return values;
        for (int i = 0; i < node->rel.NumParentConfigs(); ++i)
            values.push_back(node->rel.experience[i]);
        return values;
    }
    bool Undo() { return UndoLast_bn(net, zerotik_ut, false); }

    bnet* net = nullptr;
};

// ---- Link effect ----

TEST_F(TableOpsTest, LinkEffectFollowsTheOddsRatioOfTheRows) {
    struct Case {
        double p0, p1;  // P(X = 0) for the two states of the parent
        bool noeffect;
    };
    // For 0.31 against 0.3 the odds are about 0.449 and 0.429, a ratio near 1.05, which is enough
    // to count as an effect. The pair 0 and 0.000001 shows that the ratio decides and not the
    // difference, which is as small as in the pair accepted above it.
    const Case cases[] = {
        {0.3, 0.3, true},
        {0.3, 0.300001, true},   // odds ratio about 1.000005
        {0.3, 0.31, false},
        {0, 0.000001, false},    // infinite odds ratio
        {0, 0, true},            // both negligible: ratio 1
        {1, 1, true},
    };
    bnode* a = Node("A", 2);
    bnode* x = Node("X", 2, {a});
    for (const Case& c : cases) {
        GiveCPT(x, {c.p0, 1 - c.p0, c.p1, 1 - c.p1});
        EXPECT_EQ(LinkHasNoEffect_bn(x, 0), c.noeffect) << c.p0 << " against " << c.p1;
    }
    // With no table there is nothing to compare, and the answer is then false, so such a link does
    // not pass for one without effect.
    DeleteNodeTables_bn(x);
    EXPECT_FALSE(LinkHasNoEffect_bn(x, 0));
}

TEST_F(TableOpsTest, LinkEffectReadsCountsAndFactorsAsProbabilities) {
    bnode* a = Node("A", 2);
    bnode* x = Node("X", 2, {a});
    GiveCPT(x, {0.25, 0.75, 0.25, 0.75});
    // Counts of different experience per row: the same probabilities.
    x->rel.probscurrent = false;
    x->rel.probs.table[2] = 2.5f;
    x->rel.probs.table[3] = 7.5f;
    // The factor multiplies every stored cell, so the true counts are 1 and 3 in the first row, 10
    // and 30 in the second. Both rows come to 0.25 and 0.75, although their raw cells differ
    // tenfold.
    x->rel.probs.factor = 4;
    EXPECT_TRUE(LinkHasNoEffect_bn(x, 0));
    // Asking the question changes how the table is held: the counts have been normalised in place
    // to probabilities and the factor brought back to 1.
    EXPECT_TRUE(x->rel.probscurrent);
    EXPECT_EQ(x->rel.probs.factor, 1.0);
    ExpectValuesNear(Cells(x), {0.25, 0.75, 0.25, 0.75});
}

TEST_F(TableOpsTest, LinksWithoutEffectGoInOneStepKeepingTheValues) {
    bnode* a = Node("A", 2);
    bnode* b = Node("B", 3);
    bnode* x = Node("X", 2, {a, b});
    // Rows depend on B only.
    const Values rows = {0.1, 0.9, 0.5, 0.5, 0.7, 0.3};
    Values cpt = rows;
    // A is in slot 0 and varies slowest, so writing B's three rows twice gives the same rows for
    // both states of A.
    cpt.insert(cpt.end(), rows.begin(), rows.end());
    GiveCPT(x, cpt);
    bndlist nodes = ListOf({a, b, x});
    RemoveLinksWithoutEffect_bn(nodes);
    ASSERT_EQ(x->preds.num(), 1);
    EXPECT_EQ(x->preds[0], b);
    // Dropping A leaves one copy of B's rows, so the table shrinks from 12 cells to 6 with no
    // value changed.
    ExpectValuesNear(Cells(x), rows);
    EXPECT_EQ(a->succs.num(), 0);
    ASSERT_EQ(CountSteps(net->undos), 1);
    EXPECT_EQ(net->undos->code, REMOVE_NULL_LINKS_COMPOUND);
    ASSERT_TRUE(Undo());
    // The undo has to bring back the link in its old slot as well as the table, because the 12
    // cells only make sense with A before B.
    ASSERT_EQ(x->preds.num(), 2);
    EXPECT_EQ(x->preds[0], a);
    ExpectValuesNear(Cells(x), cpt);
    nodes.freearray();
}

TEST_F(TableOpsTest, ADoubleLinkLosesOnlyTheSlotWithoutEffect) {
    bnode* a = Node("A", 2);
    bnode* x = Node("X", 2, {a});
    AddLink_bn(a, x);  // warned, made
    ASSERT_EQ(x->preds.num(), 2);
    // Slot 0 changes nothing, slot 1 everything.
    GiveCPT(x, {0.9, 0.1, 0.2, 0.8, 0.9, 0.1, 0.2, 0.8});
    bndlist nodes = ListOf({x});
    RemoveLinksWithoutEffect_bn(nodes);
    ASSERT_EQ(x->preds.num(), 1);
    EXPECT_EQ(x->preds[0], a);
    ExpectValuesNear(Cells(x), {0.9, 0.1, 0.2, 0.8});
    nodes.freearray();
}

TEST_F(TableOpsTest, IneffectiveLinksAreCollectedOncePerLabel) {
    bnode* a = Node("A", 2);
    bnode* b = Node("B", 2);
    bnode* x = Node("X", 2, {a, b});
    GiveCPT(x, {0.5, 0.5, 0.2, 0.8, 0.5, 0.5, 0.2, 0.8});
    // X is listed twice on purpose. The first visit marks it with the label, and the second visit
    // finds the mark and passes over it, so the link is collected once.
    bndlist nodes = ListOf({x, x});
    LinkList links;
    const int64_t label = NewUniqueLabel_bn();
    CollectIneffectiveLinks_bn(&links, nodes, label);
    ASSERT_EQ(links.num(), 1);
    EXPECT_EQ(links.items[0].node, x);
    EXPECT_EQ(links.items[0].parent, 0);
    // Label 2 looks at every node again and labels none.
    CollectIneffectiveLinks_bn(&links, nodes, 2);
    // Collecting appends to the list: the one link from before plus one for each of the two
    // mentions of X makes 3.
    EXPECT_EQ(links.num(), 3);
    EXPECT_EQ(x->label, label);
    nodes.freearray();
}

// ---- Softening, hardening and fading ----

class CountsTest : public TableOpsTest {
  protected:
    void SetUp() override {
        TableOpsTest::SetUp();
        a = Node("A", 2);
        x = Node("X", 2, {a});
        GiveCPT(x, {0.8, 0.2, 0.5, 0.5});
        GiveExperience(x, 10);  // counts (8, 2) and (5, 5); the default experience is 1
        // The list holds X alone; the operations under test take a list of nodes, and A has no
        // table to work on.
        list = ListOf({x});
    }
    void TearDown() override {
        list.freearray();
        TableOpsTest::TearDown();
    }
    bnode *a = nullptr, *x = nullptr;
    bndlist list;
};

TEST_F(CountsTest, ShiftsAndFadesAgainstHandArithmetic) {
    // Shifting and fading have the same signature, so one table of cases can drive both through a
    // function pointer.
    struct Case {
        const char* what;
        void (*op)(const bndlist&, double);
        double amount;
        Values counts;
    };
    // A shift adds its amount to every count, so 8 becomes 9 with 1, and 2 - 2.5 falls below 0 and
    // is set to 0. A fade by d gives (1 - d) * count + d * 1, where the last 1 is the default
    // experience: 0.5 * 8 + 0.5 = 4.5 and 0.5 * 2 + 0.5 = 1.5.
    const Case cases[] = {
        {"soften 1", ShiftCounts_bn, 1, {9, 3, 6, 6}},
        {"harden 1", ShiftCounts_bn, -1, {7, 1, 4, 4}},
        {"harden 2.5 clears what falls below 0", ShiftCounts_bn, -2.5, {5.5, 0, 2.5, 2.5}},
        {"fade 0.5", FadeCounts_bn, 0.5, {4.5, 1.5, 3, 3}},
        {"fade 1 is uniform", FadeCounts_bn, 1, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.op(list, c.amount);
        // The result is left in counts, so Cells reads counts here and probabilities again after
        // the undo.
        EXPECT_FALSE(x->rel.probscurrent);
        ExpectValuesNear(Cells(x), c.counts);
        // One Undo gives the probabilities and experience back.
        ASSERT_EQ(CountSteps(net->undos), 1);
        ASSERT_TRUE(Undo());
        EXPECT_TRUE(x->rel.probscurrent);
        ExpectValuesNear(Cells(x), {0.8, 0.2, 0.5, 0.5});
        ExpectValuesNear(Experience(x), {10, 10});
        // Every case starts from the same table and an empty history, or the step count of the
        // next one would be off.
        ClearUndoHistory_bn(0, net);
    }
}

TEST_F(CountsTest, NothingToDoRecordsNothing) {
    FadeCounts_bn(list, 0);
    ShiftCounts_bn(list, 0);
    // An empty list is accepted and, like a zero degree, leaves no undo step.
    FadeCounts_bn(bndlist(), 0.5);
    EXPECT_EQ(CountSteps(net->undos), 0);
    ExpectValuesNear(Cells(x), {0.8, 0.2, 0.5, 0.5});
}

TEST_F(CountsTest, MarkersStayWhatTheyAre) {
    x->rel.probs.table[2] = UNDEF_FLT;
    x->rel.probs.table[3] = UNDEF_FLT;
    // Degree 1 turns every ordinary count into 1, so cells that still hold the marker afterwards
    // were left out of the arithmetic.
    FadeCounts_bn(list, 1);
    EXPECT_EQ(x->rel.probs.table[2], UNDEF_FLT);
    EXPECT_EQ(x->rel.probs.table[3], UNDEF_FLT);
}

TEST_F(CountsTest, TheInterfaceFadesAndRefusesBadDegreesAtEveryLevel) {
    FadeProbs_bn(x, 0.5);
    ExpectValuesNear(Cells(x), {4.5, 1.5, 3, 3});
    ASSERT_TRUE(Undo());
    ClearUndoHistory_bn(0, net);

    const Values before = Cells(x);
    // NaN is tried because it compares false with both bounds, so a test for below 0 or above 1
    // would let it through.
    for (double degree : {1.5, -0.1, std::nan("")}) {
        EXPECT_EQ(ReportsOf([&] { FadeProbs_bn(x, degree); }), (std::vector<int32_t>{-5516})) << degree;
        ArgumentChecking_pz(NoCheck, env);
        // Turning the checking off silences the report but not the refusal; the unchanged cells
        // and the empty history below cover these calls too.
        EXPECT_TRUE(ReportsOf([&] { FadeProbs_bn(x, degree); }).empty());
        ArgumentChecking_pz(RegularCheck, env);
    }
    // The text belongs to the last report made, which is the one for NaN because it comes last in
    // the loop.
    EXPECT_STREQ(LastText(), "argument 'degree' is nan, but it should be within 0 to 1 inclusive");
    EXPECT_EQ(Cells(x), before);
    EXPECT_EQ(CountSteps(net->undos), 0);

    ArgumentChecking_pz(NoCheck, env);
    FadeProbs_bn(nullptr, 0.5);  // refused silently
    ArgumentChecking_pz(RegularCheck, env);
    // A was never given a table. Unlike the null node above, this call runs with regular checking
    // and so is reported.
    EXPECT_EQ(ReportsOf([&] { FadeProbs_bn(a, 0.5); }), (std::vector<int32_t>{-5518}));
    EXPECT_STREQ(LastText(), "node 'A' doesnt have any probability table");
}

// ---- The command, with the user's answers scripted ----

class AdjustTest : public CountsTest {
  protected:
    void SetUp() override {
        CountsTest::SetUp();
        ShowMessages(true);
        // Y has probabilities without experience, D is a decision.
        y = Node("Y", 2);
        GiveCPT(y, {0.1, 0.9});
        d = Node("D", 2);
        d->kind = DECISION_NODE;
        ClearUndoHistory_bn(0, net);
    }
    // The command takes over a fresh list of the nodes.
    void Command(std::initializer_list<bnode*> nodes, int32_t kind) {
        bndlist given = ListOf(nodes);
        AdjustProbsCommand_bn(&given, kind);
        // The command leaves the caller's list empty, so there is nothing to free here.
        EXPECT_EQ(given.items, nullptr);
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        // Calls pile up over all commands since the display was last reset, so a test that runs
        // two commands sees the questions of both. The bracket holds the answer suggested to the
        // user.
        for (const DisplayCall_fc& call : CallsOf(DisplayKind_fc::Text))
            texts.push_back(call.text + " [" + call.caption + "]");
        return texts;
    }
    bnode *y = nullptr, *d = nullptr;
};

TEST_F(AdjustTest, AsksForMissingExperienceThenTheDegree) {
    display.ScriptTexts({"4", "0.5"});
    // X has experience and D is a decision, so only Y is asked about. The degree is asked once for
    // all nodes, after the experience.
    Command({x, d, y}, FADE_PROBS);
    // Y's smallest cell 0.1 suggests 1 / 0.1 cases.
    EXPECT_EQ(Questions(), (std::vector<std::string>{"Enter experience number to use for node 'Y' [10]",
                                                     "Enter degree of fading (0-1) [1]"}));
    ExpectValuesNear(Cells(x), {4.5, 1.5, 3, 3});
    // The user answers 4 in place of the suggested 10, so Y's counts are 0.4 and 3.6, and fading
    // by 0.5 gives 0.7 and 2.3.
    ExpectValuesNear(Cells(y), {0.5 * 0.4 + 0.5, 0.5 * 3.6 + 0.5});
    // One step takes it all back: probabilities again, and Y without experience.
    ASSERT_EQ(CountSteps(net->undos), 1);
    EXPECT_EQ(net->undos->code, REVISE_CPTS_COMPOUND);
    ASSERT_TRUE(Undo());
    ExpectValuesNear(Cells(x), {0.8, 0.2, 0.5, 0.5});
    ExpectValuesNear(Cells(y), {0.1, 0.9});
    EXPECT_TRUE(Experience(y).empty());
}

TEST_F(AdjustTest, SoftenAndHardenAskTheirDegrees) {
    display.ScriptTexts({"2"});
    Command({x}, SOFTEN_PROBS);
    // Softening by 2 turns (8, 2) and (5, 5) into (10, 4) and (7, 7); the hardening by 1 that
    // follows starts from these counts.
    ExpectValuesNear(Cells(x), {10, 4, 7, 7});
    display.ScriptTexts({"12", "1"});  // out of range, asked again
    EXPECT_EQ(ReportsOf([&] { Command({x}, HARDEN_PROBS); }), (std::vector<int32_t>{-2140}));
    EXPECT_STREQ(LastText(), "The number must be between 0 and 1");
    ExpectValuesNear(Cells(x), {9, 3, 6, 6});
    const std::vector<std::string> questions = Questions();
    // One question came from softening and two from hardening, since the answer 12 was refused and
    // the question put again.
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0], "Enter degree of softening (0-INFINITY) [1]");
    EXPECT_EQ(questions[1], "Enter degree of hardening (0-1) [1]");
    EXPECT_EQ(CountSteps(net->undos), 2);
}

TEST_F(AdjustTest, ACancelTakesEverythingBack) {
    display.ScriptTexts({"4", nullptr});  // the experience given, the degree cancelled
    // Y already has its experience of 4 when the degree is asked, so the cancel has to take that
    // back as well and leave no step behind.
    Command({y, x}, FADE_PROBS);
    EXPECT_EQ(CountSteps(net->undos), 0);
    EXPECT_TRUE(Experience(y).empty());
    ExpectValuesNear(Cells(y), {0.1, 0.9});
    ExpectValuesNear(Cells(x), {0.8, 0.2, 0.5, 0.5});
    // Degree 0 changes nothing either.
    display.ScriptTexts({"4", "0"});
    // The experience is again given before the degree turns out to be 0, and it must not stay on
    // Y.
    Command({y}, FADE_PROBS);
    EXPECT_EQ(CountSteps(net->undos), 0);
    EXPECT_TRUE(Experience(y).empty());
}

TEST_F(AdjustTest, ANodeWithoutAnyTableIsSkippedWithItsReason) {
    bnode* z = Node("Z", 2);
    ClearUndoHistory_bn(0, net);
    display.ScriptTexts({"0.5"});
    const std::vector<int32_t> numbers = ReportsOf([&] { Command({z, x}, FADE_PROBS); });
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.back(), -2075);
    EXPECT_STREQ(LastText(),
                 "can't fade probabilities for node 'Z', because it doesn't have a probability table");
    ExpectValuesNear(Cells(x), {4.5, 1.5, 3, 3});
    // Nothing to revise: nothing asked, nothing recorded.
    display.Reset();
    // The reset empties the recorded questions. The one step counted below is still that of the
    // earlier fade, so this command added none.
    Command({z, d}, SOFTEN_PROBS);
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(CountSteps(net->undos), 1);
}

// ---- Random tables ----

TEST_F(TableOpsTest, RandomTablesAreProbabilityRowsUndoneInOneStep) {
    // A fixed seed makes the run repeatable.
    seedrandgen_ut(17, globalrandgen_ut);
    bnode* a = Node("A", 3);
    bnode* x = Node("X", 4, {a});
    bnode* f = Node("F", 2, {a});
    // F starts as a deterministic node with state 0 for every state of A. It should get random
    // states in its function table and no probabilities.
    intstate* states = NewFullFuncTable_bn(&f->rel, 0);
    ASSERT_EQ(SetNodeFuncStates_bn(f, states, false), nullptr);
    bnode* r = Node("R", 0);  // continuous without levels: left alone
    ClearUndoHistory_bn(0, net);
    bndlist nodes = ListOf({a, x, f, r});
    RandomizeTables_bn(nodes);
    for (const bnode* node : {a, x}) {
        const Potential& probs = node->rel.probs;
        ASSERT_TRUE(probs.IsAllocated()) << node->var.name;
        const int n = node->var.numstates;
        // A has no parents and so one row of 3 cells; X has 3 rows of 4.
        for (int row = 0; row < probs.size / n; ++row) {
            double sum = 0;
            for (int s = 0; s < n; ++s) {
                const double cell = probs.table[row * n + s] * probs.factor;
                EXPECT_GE(cell, 0);
                sum += cell;
            }
            // Cells are stored as floats, so a row's sum can miss 1 slightly.
            EXPECT_NEAR(sum, 1, 1e-5) << node->var.name << " row " << row;
        }
    }
    ASSERT_TRUE(f->rel.functable);
    EXPECT_FALSE(f->rel.probs.IsAllocated());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(0 <= f->rel.functable[i] && f->rel.functable[i] < 2);
    EXPECT_FALSE(r->rel.probs.IsAllocated());
    ASSERT_EQ(CountSteps(net->undos), 1);
    EXPECT_EQ(net->undos->code, RANDOMIZE_TABLES_COMPOUND);
    ASSERT_TRUE(Undo());
    // A and X had no tables before the command, so the undo removes the new ones instead of
    // restoring values.
    EXPECT_FALSE(a->rel.probs.IsAllocated());
    EXPECT_FALSE(x->rel.probs.IsAllocated());
    EXPECT_EQ(f->rel.functable[0], 0);
    nodes.freearray();
}

// ---- Configurations ----

TEST_F(TableOpsTest, ProbabilityOfTheCurrentConfigurationIsTheProductOfCells) {
    bnode* a = Node("A", 2);
    bnode* x = Node("X", 3, {a});
    bnode* c = Node("C", 2);
    c->kind = CONSTANT_NODE;
    GiveCPT(a, {0.4, 0.6});
    GiveCPT(x, {0.2, 0.3, 0.5, 0.1, 0.7, 0.2});
    // C is a constant without a table or a chosen state; it has to be passed over, or the product
    // would come out undefined.
    bndlist nodes = ListOf({a, x, c});
    a->state39 = 1;
    x->state39 = 1;
    // With A = 1 and X = 1 the cells are 0.6 in A's table and 0.7 in X's, the latter at index 1 *
    // 3 + 1 = 4.
    EXPECT_NEAR(ProbOfConfig_bn(nodes), 0.6 * 0.7, 1e-7);
    // The scale factor counts.
    x->rel.probs.SetPotFactor(0.5);
    EXPECT_NEAR(ProbOfConfig_bn(nodes), 0.6 * 0.7, 1e-7);
    x->rel.probs.table[4] = IMPOSS_FLT;
    // The cell chosen by the current states now holds the impossible marker, which is returned as
    // it is and not multiplied into the product.
    EXPECT_EQ(ProbOfConfig_bn(nodes), IMPOSS_FLT);
    a->state39 = UNDEF_STATE;
    // X's impossible cell is still there, yet the unknown state of A decides the result.
    EXPECT_EQ(ProbOfConfig_bn(nodes), UNDEF_FLT);
    a->state39 = 0;
    DeleteNodeTables_bn(a);
    // A has a valid state again, so the undefined result now comes from its missing table.
    EXPECT_EQ(ProbOfConfig_bn(nodes), UNDEF_FLT);
    nodes.freearray();
}

TEST_F(TableOpsTest, ConfigurationTexts) {
    // Names of the longest legal length make a text longer than a fixed buffer would hold.
    const std::string longname(30, 'P');
    bnode* a = Node(longname.c_str(), 2);
    bnode* x = Node("X", 3, {a});
    NameStates(a, {"low", "high"});
    NameStates(x, {"x0", "x1", "x2"});
    // Negative indices stand for special entries with fixed texts. Each text returned belongs to
    // the caller, who frees it.
    char* text = ParentConfigText_bn(-1, x);
    EXPECT_STREQ(text, "?+");
    freemem_ut(text);
    text = ParentConfigText_bn(-2, x);
    EXPECT_STREQ(text, "??");
    freemem_ut(text);
    // The index counts with X fastest: 5 = 1 * 3 + 2, the last of the 6 configurations.
    text = ParentConfigText_bn(5, x);  // A high, X x2
    EXPECT_EQ(std::string(text), "P(X=x2|" + longname + "=high)");
    freemem_ut(text);
    // Index 6 is one past the end and gives null, so there is no text to free.
    EXPECT_EQ(ParentConfigText_bn(6, x), nullptr);
}

}  // namespace
