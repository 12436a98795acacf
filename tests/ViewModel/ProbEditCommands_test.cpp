// The table editor's commands on working tables: the clipboard text and its way back, every
// refusal of the three paste readers leaving the table as it was, Fill in Missing and
// Normalize stopping at the row that fails with the rows before kept, and Check's texts.

#include "ViewModel/ProbEditCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/CommandNumbers.h"
#include "ViewModel/ProbEditTable.h"
#include "support/GraphNets.h"
#include "support/ProbEditors.h"
#include "support/StartedEnvFixture.h"
#include "support/StateSnapshot.h"

namespace {

// Runs the table editor's commands on its working copy of a node's table, held in probs, determin
// or reals depending on the node. The fixture builds a parent and a child in a GraphNet, loads the
// child's table into an Editor, and the tests then paste, copy or run a command. Results are read
// back from the working table, the changed flag, the last error number and the rows reported to
// the RowRecorder. Missing and impossible cells are special float values inside the table itself.
constexpr float U = UNDEF_FLT;
constexpr float X = IMPOSS_FLT;

class ProbEditCommandsTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        // The net is built in the environment that the base class starts, so this has to follow
        // the base SetUp.
        graph = std::make_unique<GraphNet>(env, "Home");
    }
    void TearDown() override {
        // The net goes first, while the environment it was built in still exists.
        graph.reset();
        StartedEnvFixture::TearDown();
    }
    int32_t lasterror() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }

    // A node of `numstates` states whose parent has `rows` states, the editor's working
    // table set to `cells` (fractions, row by row).
    Editor ProbTable(int32_t numstates, int32_t rows, std::vector<float> cells) {
        bnode* parent = graph->Node("P", NATURE_NODE, rows);
        bnode* node = graph->Node("N", NATURE_NODE, numstates);
        graph->Link(parent, node);
        Editor ed(NewProbEdit_vn(node));
        // Loading comes before the copy below, which writes into the array the editor then has.
        // The cells must number numstates x rows.
        EXPECT_TRUE(LoadNodeTable_vn(node, ed.get()));
        EXPECT_EQ(cells.size(), static_cast<size_t>(numstates * rows));
        std::copy(cells.begin(), cells.end(), ed->probs);
        // The editor keeps a pointer to the fixture's recorder, which outlives the editors local
        // to each test.
        ed->screen = &screen;
        return ed;
    }
    // A node of states s0, s1 with a state table over a 3-state parent.
    Editor StateTable() {
        bnode* parent = graph->Node("P", NATURE_NODE, 3);
        bnode* node = graph->Node("S", NATURE_NODE, 2);
        node->var.states = statesnapshot::NamesOf({"s0", "s1"});
        graph->Link(parent, node);
        // One entry per parent state. It is filled in before the load, which is what makes the
        // editor hold a state table: 0, 1 and missing arrive in determin.
        node->rel.functable = newarray_ut<intstate>(3);
        node->rel.functable[0] = 0;
        node->rel.functable[1] = 1;
        node->rel.functable[2] = MISSING_FUNC_STATE_vn;
        Editor ed(NewProbEdit_vn(node));
        EXPECT_TRUE(LoadNodeTable_vn(node, ed.get()));
        return ed;
    }
    // A node with no states gets a table of real numbers instead, one per parent state. Both cells
    // start out undefined, which the refusal checks rely on.
    Editor RealTable() {
        bnode* parent = graph->Node("P", NATURE_NODE, 2);
        bnode* node = graph->Node("R", NATURE_NODE, 0);
        graph->Link(parent, node);
        Editor ed(NewProbEdit_vn(node));
        EXPECT_TRUE(LoadNodeTable_vn(node, ed.get()));
        return ed;
    }
    // Returns a copy, so a snapshot taken before a command is not altered by it.
    static std::vector<float> Probs(const ProbEdit* ed) {
        return {ed->probs, ed->probs + ProbEditNumRows_vn(ed) * ed->node->var.numstates};
    }

    std::unique_ptr<GraphNet> graph;
    // Collects the row numbers the commands point out when they stop at a bad row.
    RowRecorder screen;
};

TEST_F(ProbEditCommandsTest, CopiedBlockPastesBackIntoTheSameSelection) {
    Editor ed = ProbTable(3, 2, {0.25f, U, X, 0.5f, 0.125f, 0.375f});
    // Left, top, right, bottom, with the last two exclusive: three columns by two rows.
    const cellrect_vn all{0, 0, 3, 2};
    const std::string text = ProbEditClipboardText_vn(ed.get(), all);
    // Tabs separate cells and CR LF separates rows, with nothing after the last row.
    EXPECT_EQ(text, "0.25\t?\tx\r\n0.5\t0.125\t0.375");
    const std::vector<float> before = Probs(ed.get());
    // Wiped so that the values compared below can only have come from the paste.
    std::fill_n(ed->probs, 6, 0.0f);
    EXPECT_TRUE(PasteIntoProbEdit_vn(ed.get(), all, text.c_str()));
    EXPECT_EQ(Probs(ed.get()), before);
    EXPECT_TRUE(ed->changed);
}

TEST_F(ProbEditCommandsTest, CommasAndTabsMixInAPastedRow) {
    Editor ed = ProbTable(2, 1, {U, U});
    // The comma and tab together count as one separator, not as an empty cell between them, and
    // the line end at the close does not start a second row.
    EXPECT_TRUE(PasteIntoProbEdit_vn(ed.get(), {0, 0, 2, 1}, "0.2,\t0.8\r\n"));
    EXPECT_EQ(Probs(ed.get()), (std::vector<float>{0.2f, 0.8f}));
}

TEST_F(ProbEditCommandsTest, RefusedPastesLeaveTheWorkingTableAsItWas) {
    struct Case {
        const char* text;
        cellrect_vn selection;
        int32_t error;
    };
    // The error tells the causes apart: -2163 for blank text, -2164 for a cell that cannot be
    // read, -2165 for too few cells or rows, -2166 for too many cells in a row and -2167 for too
    // many rows.
    const Case probcases[] = {
        {"  \r\n", {0, 0, 2, 2}, -2163},
        {"0.2 abc\n0.5 0.5", {0, 0, 2, 2}, -2164},
        {"0.10000000000000000001 0.9", {0, 0, 2, 1}, -2164},  // too long to be read whole
        {"0.2\n0.3 0.7", {0, 0, 2, 2}, -2165},                // a short row
        {"0.2 0.8", {0, 0, 2, 2}, -2165},                     // too few rows
        {"0.1 0.2 0.7\n0.5 0.5", {0, 0, 2, 2}, -2166},
        {"1 0\n0 1\n0 1", {0, 0, 2, 2}, -2167},
    };
    for (const Case& c : probcases) {
        Editor ed = ProbTable(2, 2, {0.5f, 0.5f, 0.5f, 0.5f});
        const std::vector<float> before = Probs(ed.get());
        EXPECT_FALSE(PasteIntoProbEdit_vn(ed.get(), c.selection, c.text)) << c.text;
        EXPECT_EQ(lasterror(), c.error) << c.text;
        // In the second case 0.2 is readable and comes before the bad word, so this fails if cells
        // are written before the whole text has been accepted.
        EXPECT_EQ(Probs(ed.get()), before) << c.text;
        EXPECT_FALSE(ed->changed);
    }

    // The numbers run parallel to those above: blank, unreadable, too few, too many. -2361 is
    // separate, for cells that are understood but not allowed here: the missing marker, and 1e39,
    // which is beyond the float range of about 3.4e38.
    const Case realcases[] = {
        {"", {0, 0, 1, 2}, -2168},         {"1 abc", {0, 0, 1, 2}, -2169},
        {"1", {0, 0, 1, 2}, -2170},        {"1 2 3", {0, 0, 1, 2}, -2171},
        {"1 ?", {0, 0, 1, 2}, -2361},      {"1e39, 2", {0, 0, 1, 2}, -2361},
        {"1 1234567890123456789", {0, 0, 1, 2}, -2169},
    };
    for (const Case& c : realcases) {
        Editor ed = RealTable();
        EXPECT_FALSE(PasteIntoProbEdit_vn(ed.get(), c.selection, c.text)) << c.text;
        EXPECT_EQ(lasterror(), c.error) << c.text;
        EXPECT_EQ(ed->reals[0], U);
        EXPECT_EQ(ed->reals[1], U);
    }

    // Each cell must name exactly one state or a marker. The words for any state are refused,
    // names are case-sensitive, and 2 is out of range because the states are 0 and 1. A count that
    // does not match the three rows gives -2174 when short and -2175 when over.
    const Case statecases[] = {
        {" ", {0, 0, 1, 3}, -2172},           {"s0 @any s1", {0, 0, 1, 3}, -2173},
        {"s0 * s1", {0, 0, 1, 3}, -2173},     {"s0 bogus s1", {0, 0, 1, 3}, -2173},
        {"s0 2 s1", {0, 0, 1, 3}, -2173},     {"S0 s1 s1", {0, 0, 1, 3}, -2173},
        {"s0 s1 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", {0, 0, 1, 3}, -2173},
        {"s0 s1", {0, 0, 1, 3}, -2174},       {"s0 s1 s0 s1", {0, 0, 1, 3}, -2175},
    };
    for (const Case& c : statecases) {
        Editor ed = StateTable();
        EXPECT_FALSE(PasteIntoProbEdit_vn(ed.get(), c.selection, c.text)) << c.text;
        EXPECT_EQ(lasterror(), c.error) << c.text;
        EXPECT_EQ(std::vector<intstate>(ed->determin, ed->determin + 3),
                  (std::vector<intstate>{0, 1, MISSING_FUNC_STATE_vn}))
            << c.text;
    }
}

TEST_F(ProbEditCommandsTest, StatesPasteByNameNumberAndMarkerWords) {
    Editor ed = StateTable();
    // A name, a number and a marker in one text fill the single column downwards, with either a
    // comma or a line end moving on to the next row.
    EXPECT_TRUE(PasteIntoProbEdit_vn(ed.get(), {0, 0, 1, 3}, "s1,1\r\n@imposs"));
    EXPECT_EQ(std::vector<intstate>(ed->determin, ed->determin + 3),
              (std::vector<intstate>{1, 1, IMPOSS_FUNC_STATE_vn}));
    // Both spellings of impossible give -4 and both of missing give -3. A leading zero is accepted
    // in a number, but an @ in front of a state name is not stripped, so @s0 matches nothing.
    const struct {
        const char* word;
        intstate state;
    } words[] = {{"x", -4}, {"@imposs", -4}, {"?", -3}, {"@undef", -3}, {"@any", NO_SUCH_STATE},
                 {"*", NO_SUCH_STATE}, {"@s0", NO_SUCH_STATE}, {"0", 0}, {"s1", 1}, {"01", 1}};
    for (const auto& w : words)
        EXPECT_EQ(StateOfPasteText_vn(w.word, ed->node), w.state) << w.word;
    // States are copied by name even when they were pasted by number. Impossible is written as
    // @imposs here, where a probability table writes x.
    EXPECT_EQ(ProbEditClipboardText_vn(ed.get(), {0, 0, 1, 3}), "s1\r\ns1\r\n@imposs");
}

TEST_F(ProbEditCommandsTest, FillInMissingStopsAtARowOverOneKeepingTheRowsBefore) {
    // Row 0 lacks 1 - 0.3 - 0.5 = 0.2 and is filled. Row 1 already sums to 1.2, so nothing can
    // fill it and the command stops. Row 2 could take 0.8 but is not reached.
    Editor ed = ProbTable(3, 3, {0.3f, U, 0.5f, 0.7f, U, 0.5f, U, 0.1f, 0.1f});
    // An empty selection makes the command work on the whole table.
    cellrect_vn none;
    EXPECT_FALSE(DoProbEditCommand_vn(cmd::FillInMissing, ed.get(), &none));
    EXPECT_EQ(lasterror(), -2160);
    EXPECT_EQ(screen.rows, std::vector<int32_t>{1});
    const std::vector<float> after = Probs(ed.get());
    // Compared with a tolerance because the value comes from float subtraction.
    EXPECT_NEAR(after[1], 0.2f, 1e-6);
    EXPECT_EQ(std::vector<float>(after.begin() + 3, after.end()), (std::vector<float>{0.7f, U, 0.5f, U, 0.1f, 0.1f}));
    // The flag is set although the command failed, since row 0 was filled and stays so.
    EXPECT_TRUE(ed->changed);
}

TEST_F(ProbEditCommandsTest, NormalizeScalesRowsSkipsMissingAndStopsAtZeroRows) {
    // Row 0 sums to 0.8, so 0.2 and 0.6 become 0.25 and 0.75. Row 1 has a missing cell and is
    // passed over without an error. Row 2 sums to zero and cannot be scaled, which ends the
    // command before row 3.
    Editor ed = ProbTable(2, 4, {0.2f, 0.6f, U, 0.5f, 0, 0, 0.1f, 0.1f});
    cellrect_vn rows{1, 0, 2, 4};  // one column selected: whole rows are normalised
    EXPECT_FALSE(DoProbEditCommand_vn(cmd::Normalize, ed.get(), &rows));
    EXPECT_EQ(lasterror(), -2161);
    EXPECT_EQ(Probs(ed.get()), (std::vector<float>{0.25f, 0.75f, U, 0.5f, 0, 0, 0.1f, 0.1f}));
    EXPECT_EQ(screen.rows, std::vector<int32_t>{2});
    // The selection is widened to full rows in the caller's rectangle, even though the command
    // failed.
    EXPECT_EQ(rows, (cellrect_vn{0, 0, 2, 4}));
}

TEST_F(ProbEditCommandsTest, CheckSaysWhichRowsAreMissingOrWrong) {
    const char* all = "All probabilities are present and okay (between 0 and 1, and each row sums to 1)";
    const char* some = "Some probabilities have not been entered, but those that have are okay (between 0 and 1, and each row sums to 1)";
    const char* selected = "Selected probabilities are present and okay (between 0 and 1, and each row sums to 1)";
    const char* someselected =
        "Some of the selected probabilities have not been entered, but those that have are okay (between 0 and 1, and each row sums to 1)";
    Editor ed = ProbTable(2, 2, {0.5f, 0.5f, U, U});
    EXPECT_STREQ(CheckProbEditRows_vn(ed.get(), cellrect_vn{}), some);
    // One cell is selected, but the sum is taken over its whole row: 0.5 alone would not pass.
    EXPECT_STREQ(CheckProbEditRows_vn(ed.get(), {0, 0, 1, 1}), selected);
    EXPECT_STREQ(CheckProbEditRows_vn(ed.get(), {0, 1, 2, 2}), someselected);
    ed->probs[2] = 0.4f;
    ed->probs[3] = 0.6f;
    EXPECT_STREQ(CheckProbEditRows_vn(ed.get(), cellrect_vn{}), all);
    // Row 1 now sums to 0.4 + 0.7 = 1.1. A failed check has no text to return; it gives null, sets
    // the error and reports the row.
    ed->probs[3] = 0.7f;
    EXPECT_EQ(CheckProbEditRows_vn(ed.get(), cellrect_vn{}), nullptr);
    EXPECT_EQ(lasterror(), -2162);
    EXPECT_EQ(screen.rows, std::vector<int32_t>{1});
    // Checking only reads the table. The cells written directly above do not set the flag either.
    EXPECT_FALSE(ed->changed);
}

TEST_F(ProbEditCommandsTest, RowCommandsActOnTheSelectedRowsOnly) {
    Editor ed = ProbTable(2, 3, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    cellrect_vn cells{0, 1, 2, 2};
    EXPECT_TRUE(DoProbEditCommand_vn(cmd::MakeImpossible, ed.get(), &cells));
    EXPECT_EQ(Probs(ed.get()), (std::vector<float>{0.5f, 0.5f, X, X, 0.5f, 0.5f}));
    // Only column 1 of row 2 is selected. Removing clears just that cell, while the uniform
    // command after it fills the whole row and widens the rectangle to match.
    cellrect_vn last{1, 2, 2, 3};
    EXPECT_TRUE(DoProbEditCommand_vn(cmd::RemoveRelation, ed.get(), &last));
    EXPECT_EQ(Probs(ed.get()), (std::vector<float>{0.5f, 0.5f, X, X, 0.5f, U}));
    EXPECT_TRUE(DoProbEditCommand_vn(cmd::UniformProbabilities, ed.get(), &last));
    EXPECT_EQ(Probs(ed.get()), (std::vector<float>{0.5f, 0.5f, X, X, 0.5f, 0.5f}));
    EXPECT_EQ(last, (cellrect_vn{0, 2, 2, 3}));
    // Copy and Paste do not take an empty selection as the whole table; each refuses with its own
    // error.
    cellrect_vn none;
    EXPECT_FALSE(DoProbEditCommand_vn(cmd::Copy, ed.get(), &none));
    EXPECT_EQ(lasterror(), -2154);
    EXPECT_FALSE(DoProbEditCommand_vn(cmd::Paste, ed.get(), &none));
    EXPECT_EQ(lasterror(), -2156);
}

TEST_F(ProbEditCommandsTest, MenuStatesFollowTableKindAndSelection) {
    Editor probs = ProbTable(2, 1, {0.5f, 0.5f});
    Editor reals = RealTable();
    bool enabled = false;
    // The return value says whether the command belongs to the editor, and the flag says whether
    // it can be used now. Checking stays known for a table of reals but is switched off.
    EXPECT_TRUE(ProbEditMenuState_vn(cmd::CheckProbabilities, probs.get(), cellrect_vn{}, &enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(ProbEditMenuState_vn(cmd::CheckProbabilities, reals.get(), cellrect_vn{}, &enabled));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(ProbEditMenuState_vn(cmd::Randomize, reals.get(), cellrect_vn{}, &enabled));
    EXPECT_FALSE(enabled);
    // Copy depends on the selection: off without one, on with a single cell.
    EXPECT_TRUE(ProbEditMenuState_vn(cmd::Copy, probs.get(), cellrect_vn{}, &enabled));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(ProbEditMenuState_vn(cmd::Copy, probs.get(), {0, 0, 1, 1}, &enabled));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(ProbEditMenuState_vn(cmd::Fade, probs.get(), {0, 0, 1, 1}, &enabled));
    EXPECT_FALSE(enabled);
    // A number the editor does not handle is answered with false, which is different from a known
    // command that is disabled.
    EXPECT_FALSE(ProbEditMenuState_vn(1022, probs.get(), cellrect_vn{}, &enabled));
}

}  // namespace
