// The view's display commands: the spreading question and its factors, the relayout
// warning, fonts, the Style menu's forms, labels and their checks, the number of states
// shown, and link strengths.

#include <string>

#include "Bn/edit/Undo.h"
#include "Face/Fonts.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/ViewDisplay.h"
#include "ViewModel/ViewUndo.h"
#include "ViewFixture.h"

namespace {

// Runs the display commands against a fresh view of three nodes and reads the outcome from the
// fields of the view and its visual nodes. Each test queues its dialog answers on the display
// before calling the command that consumes them, so the order of the queued texts is part of the
// test. Whether nodes are selected decides where a command's effect lands: on those nodes, or on
// the view as a whole. The calls the display records add up through a test, so later counts
// include earlier questions.
class ViewDisplayTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        ShowMessages(true);
        view = NewView();
        view->SetDrawingSize(1000, 800);
        // Node positions are compared to the exact unit below, so the grid must not shift them.
        view->usegrid = false;
        a = Node(view, "a", 200, 200);
        b = Node(view, "b", 400, 200);
        c = Node(view, "c", 300, 500);
        // Drops the undo records of the three node insertions; otherwise the undo list would not
        // be empty once a test has undone its own command.
        ClearUndoHistory_bn(0, view->rlnet);
    }
    vnode* V(bnode* node) const { return VNodeInView_vn(node, view); }
    // Counts from the start of the test, not since the last command: three questions and then two
    // more give 5.
    int Questions() const { return display.CountOf(DisplayKind_fc::Text); }

    vnet* view = nullptr;
    bnode *a = nullptr, *b = nullptr, *c = nullptr;
};

// Selected nodes are scaled about the middle of the selection. For x that is (200 + 400) / 2 =
// 300, so 50 percent brings a to 300 - 50 = 250 and b to 300 + 50 = 350.
TEST_F(ViewDisplayTest, SpreadingAsksFromNoneToAThousandPercentAndHalvesAboutTheSelection) {
    V(a)->Select();
    V(b)->Select();
    display.ScriptTexts({"1001", "50", "100"});  // 1001 is refused and asked again
    SpreadCommand_vn(view);
    // The refused 1001, then 50 for across and 100 for down.
    EXPECT_EQ(Questions(), 3);
    EXPECT_EQ(V(a)->center.x, 250);
    EXPECT_EQ(V(b)->center.x, 350);
    EXPECT_EQ(V(c)->center.x, 300);
    ASSERT_NE(view->undolist, nullptr);
    EXPECT_EQ(view->undolist->kind, SPREAD_VNUNDO);
    view->Undo();
    EXPECT_EQ(V(a)->center.x, 200);
    EXPECT_EQ(V(b)->center.x, 400);

    // 100 percent both ways moves nothing and must leave no undo record; the list is still empty
    // from the undo above.
    display.ScriptTexts({"100", "100"});
    SpreadCommand_vn(view);
    EXPECT_EQ(Questions(), 5);
    EXPECT_EQ(V(a)->center.x, 200);
    EXPECT_EQ(view->undolist, nullptr);

    // A null text stands for a cancelled dialog, which ends the command with the nodes where they
    // were.
    display.ScriptTexts({nullptr});
    SpreadCommand_vn(view);
    EXPECT_EQ(V(a)->center.x, 200);

    display.ScriptTexts({"0", "100"});  // no spread across: both go to the middle
    SpreadCommand_vn(view);
    EXPECT_EQ(V(a)->center.x, 300);
    EXPECT_EQ(V(b)->center.x, 300);
}

// With no selection the factor multiplies the coordinates themselves: at 200 percent across, x
// goes from 200 to 400 and from 400 to 800, while 100 percent down keeps c at y 500.
TEST_F(ViewDisplayTest, SpreadingWithoutASelectionSpreadsEveryNodeFromTheOrigin) {
    display.ScriptTexts({"200", "100"});
    SpreadCommand_vn(view);
    EXPECT_EQ(V(a)->center.x, 400);
    EXPECT_EQ(V(b)->center.x, 800);
    EXPECT_EQ(V(c)->center.y, 500);
}

TEST_F(ViewDisplayTest, RelayoutHappensOnlyWhenTheWarningIsAnsweredYes) {
    const coord before = V(a)->center;
    ScriptAnswers({DisplayAnswer_fc::No});
    RelayoutCommand_vn(view);
    EXPECT_EQ(V(a)->center.x, before.x);
    EXPECT_EQ(V(a)->center.y, before.y);
    // The assertion stops the test here if no question was asked, since the next line indexes the
    // first recorded call.
    ASSERT_EQ(display.CountOf(DisplayKind_fc::YesNo), 1);
    EXPECT_NE(CallsOf(DisplayKind_fc::YesNo)[0].text.find("is not undoable"), std::string::npos);
}

TEST_F(ViewDisplayTest, TheDefaultFormWithoutASelectionBecomesALabeledBox) {
    SetDisplayCommand_vn(view, 850);
    EXPECT_EQ(view->defdispform, BELIEFBARS_NODEDISP);
    EXPECT_TRUE(DisplayCommandChecked_vn(view, 850));
    // With nothing selected, 830 stores the label box form in the view, and that form's menu item
    // is 835. The check therefore appears on 835 and not on the command just given.
    SetDisplayCommand_vn(view, 830);
    EXPECT_EQ(view->defdispform, LABELBOX_NODEDISP);
    EXPECT_FALSE(DisplayCommandChecked_vn(view, 830));
    EXPECT_TRUE(DisplayCommandChecked_vn(view, 835));

    // From here the form goes to the selected node alone, a keeps DEFAULT_NODEDISP, and the checks
    // report the selected node's form.
    V(b)->Select();
    SetDisplayCommand_vn(view, 845);
    EXPECT_EQ(V(b)->dispform, SHAPE_NODEDISP);
    EXPECT_EQ(V(a)->dispform, DEFAULT_NODEDISP);
    EXPECT_TRUE(DisplayCommandChecked_vn(view, 845));
    EXPECT_FALSE(DisplayCommandChecked_vn(view, 835));

    const std::pair<int32_t, int32_t> labels[] = {{865, 0}, {870, 1}, {875, 2}, {880, 3}};
    for (auto [command, labeling] : labels) {
        EXPECT_TRUE(SetDisplayCommand_vn(view, command));  // the whole view, selection or not
        EXPECT_EQ(view->nodelabeling, labeling);
        EXPECT_TRUE(DisplayCommandChecked_vn(view, command));
    }
    // A false result tells the caller that the number was not handled as a display command.
    EXPECT_FALSE(SetDisplayCommand_vn(view, 860));
}

TEST_F(ViewDisplayTest, MostProbableStatesTakeAnEmptyAnswerAsTheDefault) {
    // The first command uses up two answers, because 501 is refused and asked again; 7.9 then
    // loses its fraction and gives 7. The empty text is left for the second command, which resets
    // the view to 50 and is offered the current 7 as its caption.
    display.ScriptTexts({"501", "7.9", ""});
    SetDisplayCommand_vn(view, 862);
    EXPECT_EQ(view->NodeMaxNumEntries, 7);
    SetDisplayCommand_vn(view, 862);
    EXPECT_EQ(view->NodeMaxNumEntries, 50);
    EXPECT_EQ(CallsOf(DisplayKind_fc::Text).back().caption, "7");

    V(a)->Select();
    display.ScriptTexts({"3", ""});
    SetDisplayCommand_vn(view, 862);
    EXPECT_EQ(V(a)->MaxNumEntries, 3);
    SetDisplayCommand_vn(view, 862);
    // For a selected node the empty answer stores -1, not the 50 a view gets, and the view's own
    // number stays untouched.
    EXPECT_EQ(V(a)->MaxNumEntries, -1);
    EXPECT_EQ(view->NodeMaxNumEntries, 50);
}

// The font dialog gives its size in tenths of a point, so 140 becomes a size of 14. The stamp must
// change along with the font.
TEST_F(ViewDisplayTest, AChosenFontGoesToTheSelectedNodesOrTheView) {
    const tik stamp = view->curstamp;
    display.ScriptFont(FontChoice_fc{"Courier New", 140, true, false});
    ChooseFont_vn(view, FONT_BY_DIALOG, 0, false);
    ASSERT_NE(view->nodefont, nullptr);
    EXPECT_EQ(view->nodefont->spec.size, 14);
    EXPECT_NE(view->curstamp, stamp);

    V(a)->Select();
    ChooseFont_vn(view, FONT_BY_GIVEN_SIZE, 20, false);
    ASSERT_NE(V(a)->font, nullptr);
    EXPECT_EQ(V(a)->font->spec.size, 20);
    // Asking for the size the view's font already has removes the node's own font instead of
    // storing an equal one.
    ChooseFont_vn(view, FONT_BY_GIVEN_SIZE, 14, false);  // as the view's: follows the view
    EXPECT_EQ(V(a)->font, nullptr);

    // Without this the next font would be aimed at node a. The last argument, true, then picks the
    // link font instead of the node font.
    view->ClearSelection();
    display.ScriptTexts({"9"});
    ChooseFont_vn(view, FONT_BY_ASKED_SIZE, 0, true);
    ASSERT_NE(view->linkfont, nullptr);
    EXPECT_EQ(view->linkfont->spec.size, 9);
    EXPECT_NE(CallsOf(DisplayKind_fc::Text).back().text.find("Enter the link font size in points"), std::string::npos);
}

// Each call flips the flag, so the first expectation also relies on a new view starting with
// strengths hidden.
TEST_F(ViewDisplayTest, LinkStrengthsToggle) {
    EXPECT_TRUE(SetDisplayCommand_vn(view, 1140));
    EXPECT_TRUE(view->showstrength);
    EXPECT_TRUE(SetDisplayCommand_vn(view, 1140));
    EXPECT_FALSE(view->showstrength);
}

}  // namespace
