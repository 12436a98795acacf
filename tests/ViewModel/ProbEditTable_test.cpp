// The table editor's rules without a window: which kind of table a node shows, loading
// the node's table, the cell texts, ending a cell's edit with the rounding trim, and
// applying, including that an unchanged editor leaves the node alone and that real values
// reach a discretised continuous node as real values.

#include "ViewModel/ProbEditTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/GraphNets.h"
#include "support/ProbEditors.h"
#include "support/StartedEnvFixture.h"

namespace {

// The tests build small nets in graph, open an editor on a node and compare three things: the
// editor's own arrays, the text of its cells and the node's tables. The editor works on a copy, so
// a node's table changes only through ApplyProbEdit_vn.
class ProbEditTableTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        // The base set-up comes first because the net is made in env.
        StartedEnvFixture::SetUp();
        graph = std::make_unique<GraphNet>(env, "Home");
    }
    void TearDown() override {
        // The net goes before the base tear-down, the reverse of the order in SetUp.
        graph.reset();
        StartedEnvFixture::TearDown();
    }
    // Gives 0 when no error is recorded, so a check against a negative number also fails cleanly
    // if nothing was reported.
    int32_t lasterror() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }
    // Uses EXPECT and not ASSERT because the fatal form can't be used in a function that returns a
    // value. After a failed load the test is marked failed but still gets the editor.
    Editor Open(bnode* node) {
        Editor ed(NewProbEdit_vn(node));
        EXPECT_TRUE(LoadNodeTable_vn(node, ed.get()));
        return ed;
    }
    // The cell text may lie in the local buffer. Returning std::string copies it before the buffer
    // goes out of scope, so two results can be held at once.
    std::string Text(ProbEdit* ed, int32_t column, int32_t row, int32_t mode = PROB_DRAW_MODE_vn) {
        char buffer[64];
        return ProbEditValueText_vn(ed, column, row, mode, buffer, sizeof buffer);
    }
    // B (2 states) with parent A (2 states) and a CPT of {0.7, 0.3 | 0.2, 0.8}.
    bnode* ChildWithCPT() {
        bnode* a = graph->Node("A");
        bnode* b = graph->Node("B");
        graph->Link(a, b);
        // GiveCPT has to come before the memcpy, which writes four floats into the table it makes.
        // Cells run through B's states first and then A's, so cell (column, row) is table[row * 2
        // + column]: table[2] is row 1, column 0, or 0.2.
        GraphNet::GiveCPT(b, 0.5f);
        const float cells[] = {0.7f, 0.3f, 0.2f, 0.8f};
        memcpy(b->rel.probs.table, cells, sizeof cells);
        return b;
    }

    std::unique_ptr<GraphNet> graph;
};

// Three nodes carry a table that settles their type. The others have none, and the answer comes
// from their states, their discrete or continuous setting and their chance relation: D and C are
// both DETERMIN, but C is continuous and so shows real values.
TEST_F(ProbEditTableTest, DataTypeFollowsTablesThenRelationKind) {
    bnode* withcpt = ChildWithCPT();
    bnode* functional = graph->Node("F");
    // One element is enough for a node without parents, whose table has a single row.
    functional->rel.functable = newarray_ut<intstate>(1);
    functional->rel.functable[0] = 0;
    bnode* nostates = graph->Node("N", NATURE_NODE, 0);
    bnode* onestate = graph->Node("O", NATURE_NODE, 1);
    onestate->var.discrete = CONTINUOUS;
    bnode* determ = graph->Node("D", DECISION_NODE, 2);
    determ->rel.chance = DETERMIN;
    bnode* determcont = graph->Node("C", NATURE_NODE, 3);
    determcont->var.discrete = CONTINUOUS;
    determcont->rel.chance = DETERMIN;
    bnode* chance = graph->Node("U", NATURE_NODE, 3);
    chance->rel.chance = UNKNOWN_CHANCE;
    bnode* discretised = graph->Node("R", NATURE_NODE, 3);
    discretised->var.discrete = CONTINUOUS;
    discretised->rel.realfunctable = newarray_ut<float>(1);
    discretised->rel.realfunctable[0] = 1;

    const struct {
        bnode* node;
        int32_t datatype;
    } cases[] = {{withcpt, PROB_DATA},   {functional, DETERMIN_DATA}, {nostates, CONTIN_DATA},
                 {onestate, CONTIN_DATA}, {determ, DETERMIN_DATA},    {determcont, CONTIN_DATA},
                 {chance, PROB_DATA},     {discretised, CONTIN_DATA}};
    for (const auto& c : cases)
        EXPECT_EQ(ProbEditDataType_vn(c.node), c.datatype) << c.node->var.name;
}

TEST_F(ProbEditTableTest, ConstantNodesAndUndiscretisedParentsCannotBeEdited) {
    bnode* constant = graph->Node("K", CONSTANT_NODE);
    EXPECT_FALSE(CheckTableEditable_vn(constant));
    EXPECT_EQ(lasterror(), -2399);
    bnode* cont = graph->Node("P", NATURE_NODE, 0);
    bnode* child = graph->Node("Q");
    // Table rows run over the parents' states, and P has none to run over. The refusal therefore
    // falls on the child, while P itself may still be edited.
    graph->Link(cont, child);
    EXPECT_FALSE(CheckTableEditable_vn(child));
    EXPECT_EQ(lasterror(), -2269);
    EXPECT_TRUE(CheckTableEditable_vn(cont));
}

// Values are fractions and the text is in percent. Thus 0.012345 is 1.2345 percent: drawing rounds
// it to " 1.235", while editing keeps " 1.2345", so opening a cell doesn't lose digits. Edit texts
// also drop trailing zeros, as in "50" for "50.000".
TEST_F(ProbEditTableTest, PercentFormatsByMagnitudeAndMode) {
    const struct {
        float value;
        const char* drawn;
        const char* edited;
    } cases[] = {
        {UNDEF_FLT, "", ""},
        {IMPOSS_FLT, "x", "x"},
        {0.0f, " 0.000", " 0"},
        {1e-13f, "1.0e-11", "1.000e-11"},
        {1e-6f, "1.00e-4", "1.0000e-4"},
        {0.0005f, " 0.0500", " 0.05"},
        {0.5f, "50.000", "50"},
        {0.012345f, " 1.235", " 1.2345"},
        {1.0f, "100.00", "100"},
    };
    char buffer[64];
    for (const auto& c : cases) {
        EXPECT_STREQ(ProbCellFormat_vn(c.value, PROB_DRAW_MODE_vn, buffer, sizeof buffer), c.drawn) << c.value;
        EXPECT_STREQ(ProbCellFormat_vn(c.value, PROB_EDIT_MODE_vn, buffer, sizeof buffer), c.edited) << c.value;
    }
}

TEST_F(ProbEditTableTest, LoadingMarksZeroRowsImpossibleAndFillsMissingTables) {
    bnode* b = ChildWithCPT();
    // Clears row 1 (cells 2 and 3). Loading turns an all-zero row into impossible cells, shown as
    // "x", in the editor's copy only, and that conversion doesn't count as a change by the user.
    b->rel.probs.table[2] = b->rel.probs.table[3] = 0;
    Editor ed = Open(b);
    EXPECT_EQ(ed->datatype, PROB_DATA);
    EXPECT_EQ(ed->chance, CHANCE);
    EXPECT_EQ(Text(ed.get(), 0, 0), "70.000");
    EXPECT_EQ(Text(ed.get(), 1, 1), "x");
    EXPECT_FALSE(ed->changed);
    // The node's own table is untouched.
    EXPECT_EQ(b->rel.probs.table[2], 0.0f);

    // With neither a table nor parents there is still one row, for the single empty configuration,
    // and its cells are undefined and show as empty text.
    bnode* bare = graph->Node("Bare", NATURE_NODE, 3);
    Editor empty = Open(bare);
    EXPECT_EQ(ProbEditNumRows_vn(empty.get()), 1);
    EXPECT_EQ(Text(empty.get(), 2, 0), "");
}

// Three parents of four states give 4 * 4 * 4 = 64 rows, with row = 16 * P + 4 * Q + R. Row 1 is
// then (0, 0, 1) and row 16 is (1, 0, 0), the first row where P moves on.
TEST_F(ProbEditTableTest, RowsRunOverParentConfigurationsLastParentFastest) {
    bnode* node = graph->Node("Nine", NATURE_NODE, 9);
    const char* names[] = {"P", "Q", "R"};
    for (const char* name : names) {
        bnode* parent = graph->Node(name, NATURE_NODE, 4);
        graph->Link(parent, node);
    }
    Editor ed = Open(node);
    EXPECT_EQ(ProbEditNumRows_vn(ed.get()), 64);
    EXPECT_EQ(ProbEditNumColumns_vn(ed.get()), 9);
    // Two buffers are needed because both texts are alive in the same comparison.
    char buffer[STATE_LABEL_BUF_bn];
    char expected[STATE_LABEL_BUF_bn];
    // Row 1: the last parent in its second state, the others in their first.
    EXPECT_STREQ(ProbEditParentText_vn(ed.get(), 2, 1, buffer),
                 ProbEditStateLabel_vn(ed.get(), node->preds.items[2], 1, expected));
    EXPECT_STREQ(ProbEditParentText_vn(ed.get(), 0, 1, buffer),
                 ProbEditStateLabel_vn(ed.get(), node->preds.items[0], 0, expected));
    EXPECT_STREQ(ProbEditParentText_vn(ed.get(), 0, 16, buffer),
                 ProbEditStateLabel_vn(ed.get(), node->preds.items[0], 1, expected));
}

TEST_F(ProbEditTableTest, EndingACellStoresFractionsAndRefusesBadNumbers) {
    bnode* b = ChildWithCPT();
    Editor ed = Open(b);
    // The text is a percentage and blanks around it are ignored, so " 50 " is stored as 0.5.
    EXPECT_TRUE(EndCellEdit_vn(ed.get(), 0, 0, " 50 "));
    EXPECT_FLOAT_EQ(ed->probs[0], 0.5f);
    EXPECT_EQ(Text(ed.get(), 0, 0), "50.000");
    EXPECT_TRUE(ed->changed);

    ed->changed = false;
    // A refused text, out of range or not a number, leaves the cell at 0.3 and the changed flag
    // clear.
    EXPECT_FALSE(EndCellEdit_vn(ed.get(), 1, 0, "101"));
    EXPECT_EQ(lasterror(), -2177);
    EXPECT_FALSE(EndCellEdit_vn(ed.get(), 1, 0, "abc"));
    EXPECT_FLOAT_EQ(ed->probs[1], 0.3f);
    EXPECT_FALSE(ed->changed);

    // "x" and the empty text are the two entries that aren't numbers but are accepted. They are
    // the same texts that impossible and undefined cells are drawn with.
    EXPECT_TRUE(EndCellEdit_vn(ed.get(), 1, 0, "x"));
    EXPECT_EQ(ed->probs[1], IMPOSS_FLT);
    EXPECT_TRUE(EndCellEdit_vn(ed.get(), 1, 0, ""));
    EXPECT_EQ(ed->probs[1], UNDEF_FLT);

    // The flag follows the shown text: a change below the shown digits leaves it clear
    // (closing does not ask), yet Apply still gives the new value to the node.
    ed->changed = false;
    EXPECT_TRUE(EndCellEdit_vn(ed.get(), 0, 1, "20.0001"));
    EXPECT_EQ(Text(ed.get(), 0, 1), "20.000");
    EXPECT_FALSE(ed->changed);
    ASSERT_TRUE(EndCellEdit_vn(ed.get(), 1, 0, "50"));  // row 0 whole again
    EXPECT_TRUE(ApplyProbEdit_vn(ed.get(), b, false));
    // The node may keep its cells scaled, so a probability is the table entry times factor. Index
    // numstates is the first cell of row 1, where 20.0001 percent is 0.200001.
    EXPECT_FLOAT_EQ(static_cast<float>(b->rel.probs.table[b->var.numstates] * b->rel.probs.factor), 0.200001f);
}

// Three cells of 33.333 add up to 99.999 percent, 1e-5 short of one. The row can be trimmed only
// when the third cell ends, as until then it holds undefined cells.
TEST_F(ProbEditTableTest, RoundingTrimMakesNearlyWholeRowsSumToOne) {
    bnode* node = graph->Node("Three", NATURE_NODE, 3);
    Editor ed = Open(node);
    for (int c = 0; c < 3; ++c)
        ASSERT_TRUE(EndCellEdit_vn(ed.get(), c, 0, "33.333"));
    // The cast makes the additions run in double, so rounding of float sums doesn't use up the
    // 1e-7 tolerance.
    EXPECT_NEAR(static_cast<double>(ed->probs[0]) + ed->probs[1] + ed->probs[2], 1.0, 1e-7);

    struct Case {
        std::vector<float> row;
        bool trimmed;
    };
    const Case cases[] = {
        {{0.5f, 0.49999f}, true},      // 1e-5 short
        {{0.5f, 0.4999995f}, false},   // within 2e-6 already
        {{0.5f, 0.4999f}, false},      // 1e-4 short: a real error, left to Check
        {{0.5f, 0.49999f, UNDEF_FLT}, false},
    };
    for (const Case& c : cases) {
        // The trim works in place, so it gets a copy to compare with the original row. The
        // comparison also holds for UNDEF_FLT, which is equal to itself.
        std::vector<float> row = c.row;
        TrimRowRounding_vn(row.data(), static_cast<int32_t>(row.size()));
        EXPECT_EQ(row != c.row, c.trimmed) << c.row[1];
    }
}

TEST_F(ProbEditTableTest, ApplyWithNothingChangedLeavesTablesAndExperience) {
    bnode* b = ChildWithCPT();
    b->rel.experience = newarray_ut<float>(2);
    b->rel.experience[0] = b->rel.experience[1] = 10;
    // The addresses are kept, not the contents, so that a table replaced by an equal one would be
    // noticed too. Experience has two entries, one for each state of the parent.
    float* cpt = b->rel.probs.table;
    float* experience = b->rel.experience;
    Editor ed = Open(b);
    EXPECT_TRUE(ApplyProbEdit_vn(ed.get(), b, false));
    EXPECT_EQ(b->rel.probs.table, cpt);
    EXPECT_EQ(b->rel.experience, experience);
    EXPECT_EQ(Text(ed.get(), 1, 1), "80.000");
}

TEST_F(ProbEditTableTest, ApplyGivesTheTableAndASecondApplyDoesNothing) {
    bnode* b = ChildWithCPT();
    Editor ed = Open(b);
    // After this edit row 1 holds 0.4 and 0.8. Ending a cell accepts a row that sums to 1.2, since
    // the sum is checked only on applying; otherwise no row could be changed one cell at a time.
    ASSERT_TRUE(EndCellEdit_vn(ed.get(), 0, 1, "40"));
    ASSERT_TRUE(EndCellEdit_vn(ed.get(), 1, 1, "60"));
    ASSERT_TRUE(ApplyProbEdit_vn(ed.get(), b, false));
    EXPECT_FALSE(ed->changed);
    EXPECT_FLOAT_EQ(b->rel.probs.table[2] * static_cast<float>(b->rel.probs.factor), 0.4f);
    // The second Apply finds the node already equal to the editor, so the table must stay at this
    // address.
    float* cpt = b->rel.probs.table;
    EXPECT_TRUE(ApplyProbEdit_vn(ed.get(), b, false));
    EXPECT_EQ(b->rel.probs.table, cpt);
    EXPECT_EQ(Text(ed.get(), 1, 1), "60.000");
}

TEST_F(ProbEditTableTest, ApplyRefusesABadRowShowingItAndKeepsEverything) {
    bnode* b = ChildWithCPT();
    Editor ed = Open(b);
    RowRecorder screen;
    ed->screen = &screen;
    // Row 1 becomes 60 + 60 = 120 percent. The refused Apply shows that row on the screen, keeps
    // the typed 0.6 and the changed flag so the user can go on, and leaves 0.2 in the node.
    ASSERT_TRUE(EndCellEdit_vn(ed.get(), 0, 1, "60"));
    ASSERT_TRUE(EndCellEdit_vn(ed.get(), 1, 1, "60"));
    EXPECT_FALSE(ApplyProbEdit_vn(ed.get(), b, true));
    EXPECT_EQ(lasterror(), -2181);
    // The refusal says the cells are percents, for someone who typed fractions.
    EXPECT_NE(std::string(lasterror_sy(env)->text).find("isn't 1 (100%): the cells here are percents"), std::string::npos)
        << lasterror_sy(env)->text;
    EXPECT_EQ(screen.rows, std::vector<int32_t>{1});
    EXPECT_TRUE(ed->changed);
    EXPECT_FLOAT_EQ(ed->probs[2], 0.6f);
    EXPECT_FLOAT_EQ(b->rel.probs.table[2], 0.2f);
}

TEST_F(ProbEditTableTest, RealValuesOfADiscretisedContinuousNodeReachItsRealTable) {
    bnode* a = graph->Node("A");
    bnode* r = graph->Node("R", NATURE_NODE, 2);
    graph->Link(a, r);
    r->var.discrete = CONTINUOUS;
    // Two intervals need three bounds, one more than the number of states.
    r->var.levels = newarray_ut<double>(3);
    const double levels[] = {0, 10, 20};
    memcpy(r->var.levels, levels, sizeof levels);
    r->rel.realfunctable = newarray_ut<float>(2);
    r->rel.realfunctable[0] = 1;
    r->rel.realfunctable[1] = 2;
    Editor ed = Open(r);
    ASSERT_EQ(ed->datatype, CONTIN_DATA);
    // Real values are shown as they are, without the factor of 100 that probabilities get: 2 stays
    // "2".
    EXPECT_EQ(Text(ed.get(), 0, 1, REAL_CELL_MODE_vn), "2");
    ASSERT_TRUE(EndCellEdit_vn(ed.get(), 0, 0, "12.5"));
    ASSERT_TRUE(EndCellEdit_vn(ed.get(), 0, 1, "x"));
    ASSERT_TRUE(ApplyProbEdit_vn(ed.get(), r, true));
    ASSERT_TRUE(realblock_ut(r->rel.realfunctable));
    EXPECT_FLOAT_EQ(r->rel.realfunctable[0], 12.5f);
    // In the node's real table an impossible cell is stored as 1e-32, and no probability table is
    // made beside it.
    EXPECT_EQ(r->rel.realfunctable[1], 1e-32f);
    EXPECT_EQ(r->rel.probs.table, nullptr);
}

TEST_F(ProbEditTableTest, SwitchingToDeterministicAsksWhenRowsAreNotZeroOrOne) {
    bnode* b = ChildWithCPT();
    Editor ed = Open(b);
    ShowMessages(true);
    ScriptAnswers({DisplayAnswer_fc::No});
    // Answering No must leave the relation, the data type, the cells and the changed flag as they
    // were.
    EXPECT_FALSE(SetProbEditChance_vn(ed.get(), DETERMIN));
    EXPECT_EQ(ed->chance, CHANCE);
    EXPECT_EQ(ed->datatype, PROB_DATA);
    EXPECT_FLOAT_EQ(ed->probs[0], 0.7f);
    EXPECT_FALSE(ed->changed);

    ScriptAnswers({DisplayAnswer_fc::Yes});
    EXPECT_TRUE(SetProbEditChance_vn(ed.get(), DETERMIN));
    EXPECT_EQ(ed->datatype, DETERMIN_DATA);
    EXPECT_EQ(ed->probs, nullptr);
    // Each row gives the state with its larger cell: 0.7, 0.3 becomes state 0 and 0.2, 0.8 becomes
    // state 1. The probabilities are freed, as the editor now holds only the deterministic table.
    EXPECT_EQ(std::vector<intstate>(ed->determin, ed->determin + 2), (std::vector<intstate>{0, 1}));
    EXPECT_TRUE(ed->changed);

    // Back to Chance: unit rows, no question.
    EXPECT_TRUE(SetProbEditChance_vn(ed.get(), CHANCE));
    EXPECT_EQ(ed->datatype, PROB_DATA);
    EXPECT_EQ(std::vector<float>(ed->probs, ed->probs + 4), (std::vector<float>{1, 0, 0, 1}));
    // One question for each of the two switches to DETERMIN. The switch back loses nothing and
    // adds none.
    EXPECT_TRUE(CallsOf(DisplayKind_fc::YesNo).size() == 2u);

    // A node without states holds real values, which have no probability form to switch to.
    bnode* cont = graph->Node("Cont", NATURE_NODE, 0);
    Editor reals = Open(cont);
    EXPECT_FALSE(SetProbEditChance_vn(reals.get(), CHANCE));
    EXPECT_EQ(lasterror(), -2182);
}

}  // namespace
