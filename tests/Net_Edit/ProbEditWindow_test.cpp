// Table editor windows without a display: opening on a node of asia (and through the view
// services the engine calls), editing cells with the mouse and keys and applying as one
// undoable edit, pasting a block, the rounding trim, closing with its question, the notice
// of a parents change, opening at a row, and the grids' drawing and scrolling as recorded
// drawing operations.

#include <algorithm>
#include <string>

#include "Basic/Memory.h"
#include "NetModel/ViewServices.h"
#include "Bn/api/NodeApi.h"
#include "Bn/edit/Undo.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/TableLayout.h"
#include "Face/Clipboard.h"
#include "Face/Display.h"
#include "Net_Edit/GridScreen.h"
#include "Net_Edit/ProbEditParts.h"
#include "Net_Edit/ProbEditWindow.h"
#include "ViewModel/ProbEditCommands.h"
#include "ViewModel/ViewDialogs.h"
#include "NetWindowFixture.h"
#include "Platform/Controls.h"
#include "Platform/headless/Headless.h"
#include "App/AppMain.h"
#include "App/CommandRunner.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceKeys.h"
#include "Win_Face/FaceMenus.h"
#include "Win_Face/Popups.h"

namespace {

using namespace platform;

class ProbEditWindowTest : public NetWindowFixture {
  protected:
    void SetUp() override {
        NetWindowFixture::SetUp();
        StartProgramDialogs();
        ShowMessages(true);
        InitKeyTable_fc();
    }
    void TearDown() override {
        // Editors close without asking before their nets go.
        for (bnet* net : ProgramNets_fc())
            for (int32_t v = 0; net->visnet && v < net->visnet->count; ++v)
                while (net->visnet->items[v]->numdialogs > 0)
                    CloseProbEdit_vn(static_cast<ProbEdit*>(net->visnet->items[v]->dialogs[0]), false);
        StopProgramDialogs();
        NetWindowFixture::TearDown();
        useResources(Resources{});
    }
    // Delivers what is posted as the pump does (keys that type send their characters).
    void pump() {
        Message m;
        while (peekQueue(m, {}, Msg::Created, Msg::Call, true)) {
            addCharMessages(m);
            deliver(m);
        }
    }
    bnet* Asia() {
        bnet* net = ReadNetWithWindows_fc(TARVEK_NETS_DIR "/asia.dne");
        EXPECT_NE(net, nullptr);
        return net;
    }
    bnode* Node(bnet* net, const char* name) { return FindNodeNamed_bn(name, net); }
    ProbEdit* EditorOf(bnode* node) {
        return static_cast<ProbEdit*>(FindViewDialog_vn(DialogViewOf_vn(node), node, PROBEDIT_TYPE));
    }
    ProbEditWindow_vn* Win(ProbEdit* ed) { return WindowOfProbEdit_vn(ed); }
    VisArray& Values(ProbEdit* ed) { return ValueGridOf_vn(Win(ed))->grid; }
    // A press and a release at the point, delivered as the pump delivers them.
    void Click(ProbEdit* ed, Point p) {
        WindowId hwnd = Win(ed)->dlog->hwnd;
        headless::mouse(hwnd, RawKind::ButtonPress, p);
        headless::mouse(hwnd, RawKind::ButtonRelease, p);
        pump();
    }
    Point Centre(const rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void ClickCell(ProbEdit* ed, int32_t column, int32_t row) { Click(ed, Centre(Values(ed).CellRect(column, row))); }
    void ClickItem(ProbEdit* ed, dialogitem_fc* item) { Click(ed, Centre(item->activerect)); }
    // Types into the open cell field, replacing its text.
    void Type(ProbEdit* ed, const char* text) {
        ASSERT_NE(Win(ed)->celledit, nullptr);
        WindowId field = static_cast<textedit_fc*>(Win(ed)->celledit->object)->edit;
        edit::select(field, 0, -1);
        edit::replaceSelection(field, text, false);
    }
    void Key(ProbEdit* ed, KeyCode code) {
        ASSERT_NE(Win(ed)->celledit, nullptr);
        headless::key(static_cast<textedit_fc*>(Win(ed)->celledit->object)->edit, code);
        pump();
    }
    // Delivers what is posted, then the window's paint.
    void Paint(ProbEdit* ed) {
        pump();
        Message m;
        for (int i = 0; i < 8 && needsRepaint(Win(ed)->dlog->hwnd) && takeMessage(m); ++i) deliver(m);
    }
    void Command(ProbEdit* ed, int32_t kind) {
        event_fc ev;
        ClearEvent_fc(&ev);
        ev.kind = kind;
        ev.window = Win(ed)->dlog;
        DoUserCommand_fc(&ev);
        pump();
    }
    float Prob(bnode* node, int32_t row, int32_t state) {
        const Potential& pot = node->rel.probs;
        return static_cast<float>(pot.table[row * node->var.numstates + state] * pot.factor);
    }
    std::string Shown(ProbEdit* ed, int32_t column, int32_t row) {
        char text[CELL_TEXT_LEN_vn];
        return Values(ed).CellText(column, row, text);
    }
};

TEST_F(ProbEditWindowTest, OpensOnANodeOfAsiaKeptInItsViewUntilClosed) {
    bnet* net = Asia();
    bnode* dysp = Node(net, "dyspnoea");
    EXPECT_FALSE(NetHasProbEdit_vn(net));
    OpenProbEdit_vn(dysp);
    pump();
    ProbEdit* ed = EditorOf(dysp);
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(NetHasProbEdit_vn(net));
    dialog_fc* dlog = Win(ed)->dlog;
    EXPECT_EQ(dlog->owner, ed);
    EXPECT_EQ(titleOf(dlog->hwnd), "dyspnoea Table (in net asia)");
    EXPECT_FALSE(ed->loading);
    // Rows are the parents' configurations, the last parent fastest; one column a state.
    EXPECT_EQ(Values(ed).numcells.x, 2);
    EXPECT_EQ(Values(ed).numcells.y, 4);
    EXPECT_EQ(ParentGridOf_vn(Win(ed))->grid.numcells.x, 2);
    EXPECT_EQ(Shown(ed, 0, 1), "70.000");
    EXPECT_EQ(Shown(ed, 1, 3), "90.000");
    // The window fits its natural size within 550 x 396.
    const Size client = clientSize(dlog->hwnd);
    EXPECT_LE(client.width, 550);
    EXPECT_LE(client.height, 396);

    // A node without parents: one row, no parent grid.
    OpenProbEdit_vn(Node(net, "smoking"));
    ProbEdit* root = EditorOf(Node(net, "smoking"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Win(root)->left, nullptr);
    EXPECT_EQ(Values(root).numcells.y, 1);
    EXPECT_EQ(Values(root).leftmargin, 5);

    Command(ed, 230);
    Command(root, 230);
    EXPECT_EQ(EditorOf(dysp), nullptr);
    EXPECT_FALSE(NetHasProbEdit_vn(net));
    // The window under the closed editors is the current document again; none when none is left.
    const window_fc* under = FaceWindowLinked_fc(activeChild(hwndClient__fc));
    EXPECT_EQ(CurrentDocument_fc, under ? under->owner : nullptr);
}

TEST_F(ProbEditWindowTest, NoEditorWithoutUserInteractionOrForAConstant) {
    bnet* net = Asia();
    env->HasUserInteraction = 0;
    OpenProbEdit_vn(Node(net, "smoking"));
    EXPECT_FALSE(NetHasProbEdit_vn(net));
    env->HasUserInteraction = 1;
    bnode* smoking = Node(net, "smoking");
    smoking->kind = CONSTANT_NODE;
    OpenProbEdit_vn(smoking);
    smoking->kind = NATURE_NODE;
    EXPECT_FALSE(NetHasProbEdit_vn(net));
    EXPECT_EQ(display.CallsOf(DisplayKind_fc::MessageBox).back().number, -2399);
}

TEST_F(ProbEditWindowTest, TypedCellsApplyAsOneUndoableEdit) {
    bnet* net = Asia();
    bnode* dysp = Node(net, "dyspnoea");
    OpenProbEdit_vn(dysp);
    ProbEdit* ed = EditorOf(dysp);
    ASSERT_NE(ed, nullptr);
    // A click on a cell edits it: the field over the cell, holding its editing text, with the focus.
    ClickCell(ed, 0, 1);
    ProbEditWindow_vn* w = Win(ed);
    ASSERT_NE(w->celledit, nullptr);
    EXPECT_EQ(w->editcell.x, 0);
    EXPECT_EQ(w->editcell.y, 1);
    EXPECT_EQ(Values(ed).NumSelected(), 0);
    const rect cell = Values(ed).CellRect(0, 1);
    const rect& field = w->celledit->activerect;
    EXPECT_GE(field.left, cell.left);
    EXPECT_LE(field.right, cell.right);
    EXPECT_EQ(w->dlog->focusitem, w->celledit);
    EXPECT_FALSE(w->dlog->hasdefault) << "no default button while a cell is edited";
    char* text = GetTextEditText_fc(w->celledit);
    EXPECT_STREQ(text, "70");
    freemem_ut(text);

    Type(ed, "20");
    Key(ed, key::Tab);  // the next cell in reading order
    EXPECT_EQ(w->editcell.x, 1);
    EXPECT_EQ(w->editcell.y, 1);
    Type(ed, "80");
    Key(ed, key::Down);
    EXPECT_EQ(w->editcell.y, 2);
    EXPECT_TRUE(ed->changed);
    EXPECT_FLOAT_EQ(Prob(dysp, 1, 0), 0.7f) << "nothing reaches the node before Apply";

    const undorec* before = net->undos;
    ClickItem(ed, w->apply);
    EXPECT_EQ(w->celledit, nullptr) << "the edit ended when the focus moved to Apply";
    EXPECT_FALSE(ed->changed);
    EXPECT_FLOAT_EQ(Prob(dysp, 1, 0), 0.2f);
    EXPECT_FLOAT_EQ(Prob(dysp, 1, 1), 0.8f);
    EXPECT_FLOAT_EQ(Prob(dysp, 0, 0), 0.9f);
    ASSERT_NE(net->undos, before);
    EXPECT_EQ(net->undos->next, before) << "one undo record";
    EXPECT_EQ(Shown(ed, 0, 1), "20.000");

    // A second Apply with nothing changed edits nothing.
    const undorec* after = net->undos;
    ClickItem(ed, w->apply);
    EXPECT_EQ(net->undos, after);
}

TEST_F(ProbEditWindowTest, AnOutOfRangeNumberKeepsTheEditOpen) {
    bnet* net = Asia();
    OpenProbEdit_vn(Node(net, "dyspnoea"));
    ProbEdit* ed = EditorOf(Node(net, "dyspnoea"));
    ClickCell(ed, 0, 0);
    Type(ed, "101");
    Key(ed, key::Tab);
    EXPECT_EQ(display.CallsOf(DisplayKind_fc::MessageBox).back().number, -2177);
    EXPECT_EQ(Win(ed)->editcell.x, 0) << "the edit stays where it was";
    EXPECT_NE(Win(ed)->celledit, nullptr);
    EXPECT_FALSE(ed->changed);
    // A click elsewhere asks the edit to end first, and is dropped when it cannot.
    ClickCell(ed, 1, 2);
    EXPECT_EQ(Win(ed)->editcell.y, 0);
    Type(ed, "x");
    Key(ed, key::Down);
    EXPECT_EQ(Shown(ed, 0, 0), "x");
    EXPECT_EQ(Win(ed)->editcell.y, 1);
}

TEST_F(ProbEditWindowTest, TheRoundingTrimEvensARowThatMissesOneByLittle) {
    bnet* net = Asia();
    bnode* node = Node(net, "smoking");
    OpenProbEdit_vn(node);
    ProbEdit* ed = EditorOf(node);
    ClickCell(ed, 0, 0);
    Type(ed, "40.001");
    Key(ed, key::Tab);
    Type(ed, "59.998");
    Key(ed, key::Up);  // ends the edit; the row sums to 0.99999 and is trimmed
    EXPECT_FLOAT_EQ(ed->probs[0] + ed->probs[1], 1.0f);
    EXPECT_NEAR(ed->probs[1], 0.59998 / 0.99999, 1e-6);
}

TEST_F(ProbEditWindowTest, PasteOfABlockReplacesTheSelectedCells) {
    bnet* net = Asia();
    bnode* dysp = Node(net, "dyspnoea");
    OpenProbEdit_vn(dysp);
    ProbEdit* ed = EditorOf(dysp);
    Values(ed).SetSelection({0, 1, 2, 3});
    CopyText_fc("0.25\t0.75\r\n0.5,0.5", true);
    Command(ed, 330);
    EXPECT_FLOAT_EQ(ed->probs[2], 0.25f);
    EXPECT_FLOAT_EQ(ed->probs[3], 0.75f);
    EXPECT_FLOAT_EQ(ed->probs[4], 0.5f);
    EXPECT_TRUE(ed->changed);
    // Copy of the selection gives it back as text.
    Command(ed, 320);
    char* copied = PasteText_fc();
    EXPECT_STREQ(copied, "0.25\t0.75\r\n0.5\t0.5");
    freemem_ut(copied);
    // A block wider than the selection is refused and changes nothing.
    Values(ed).SetSelection({0, 0, 1, 1});
    Values(ed).SetSelection({0, 0, 1, 2});
    CopyText_fc("1 0 0", true);
    Command(ed, 330);
    EXPECT_FLOAT_EQ(ed->probs[0], 0.9f);
}

TEST_F(ProbEditWindowTest, ClosingWithChangesAsksToApplyDiscardOrCancel) {
    struct Case {
        DisplayAnswer_fc answer;
        bool closed;
        float stored;
    } cases[] = {{DisplayAnswer_fc::Cancel, false, 0.7f}, {DisplayAnswer_fc::Discard, true, 0.7f},
                 {DisplayAnswer_fc::Apply, true, 0.4f}};
    for (const Case& c : cases) {
        bnet* net = Asia();
        bnode* dysp = Node(net, "dyspnoea");
        OpenProbEdit_vn(dysp);
        ProbEdit* ed = EditorOf(dysp);
        ed->probs[2] = 0.4f;
        ed->probs[3] = 0.6f;
        ed->changed = true;
        display.ScriptAnswers({c.answer});
        event_fc ev;
        ClearEvent_fc(&ev);
        ev.kind = CLOSE_WINDOW_fc;
        ev.window = Win(ed)->dlog;
        EXPECT_EQ(DoUserCommand_fc(&ev), c.closed ? 0 : 2);
        EXPECT_EQ(EditorOf(dysp) != nullptr, !c.closed);
        EXPECT_FLOAT_EQ(Prob(dysp, 1, 0), c.stored);
        const std::string asked = display.CallsOf(DisplayKind_fc::Changes).back().text;
        EXPECT_NE(asked.find("closing"), std::string::npos) << asked;
        EXPECT_NE(asked.find("dyspnoea"), std::string::npos) << asked;
        if (!c.closed) CloseProbEdit_vn(ed, false);
    }
}

TEST_F(ProbEditWindowTest, ANewParentAsksFirstThenShowsTheNewRows) {
    bnet* net = Asia();
    bnode* xray = Node(net, "positive_XraY");
    OpenProbEdit_vn(xray);
    ProbEdit* ed = EditorOf(xray);
    ASSERT_EQ(Values(ed).numcells.y, 2);
    ed->changed = true;
    display.ScriptAnswers({DisplayAnswer_fc::Cancel});
    EXPECT_FALSE(ProbEditNodeChanging_vn(ed, 0, true));
    EXPECT_NE(display.CallsOf(DisplayKind_fc::Changes).back().text.find("changing parents"), std::string::npos);
    ed->changed = false;
    ASSERT_GE(AddLink_bn(Node(net, "smoking"), xray), 0);
    ProbEditNodeChanging_vn(ed, 0, false);
    EXPECT_EQ(Values(ed).numcells.y, 4);
    EXPECT_EQ(ParentGridOf_vn(Win(ed))->grid.numcells.x, 2);
}

// After the decisions are optimised the view model shows the first decision's policy, when
// a person is there and no table editor of the net is open.
TEST_F(ProbEditWindowTest, OptimisedDecisionsShowTheFirstDecisionsPolicy) {
    bnet* net = Asia();
    bnode* smoking = Node(net, "smoking");
    bnode* xray = Node(net, "positive_XraY");
    ASSERT_TRUE(smoking && xray);
    smoking->kind = xray->kind = DECISION_NODE;
    env->HasUserInteraction = 0;
    ViewServices_bn().DecisionsOptimized_vn(net);
    EXPECT_FALSE(NetHasProbEdit_vn(net)) << "nobody to see it";
    env->HasUserInteraction = 1;
    OpenProbEdit_vn(Node(net, "dyspnoea"));
    ViewServices_bn().DecisionsOptimized_vn(net);
    EXPECT_EQ(EditorOf(smoking), nullptr) << "an editor of the net is open already";
    Command(EditorOf(Node(net, "dyspnoea")), 230);
    ViewServices_bn().DecisionsOptimized_vn(net);
    bnode* first = nullptr;
    for (int32_t i = 0; !first && i < net->nodes.count; ++i)
        if (net->nodes.items[i]->kind == DECISION_NODE) first = net->nodes.items[i];
    EXPECT_NE(EditorOf(first), nullptr);
    EXPECT_EQ(EditorOf(first == smoking ? xray : smoking), nullptr);
    for (bnode* node : {smoking, xray})
        if (ProbEdit* ed = EditorOf(node)) Command(ed, 230);
    smoking->kind = xray->kind = NATURE_NODE;
}

// The hunt's notice of an impossible condition found opens the node's editor at its row.
TEST_F(ProbEditWindowTest, OpeningAtARowSelectsAndShowsIt) {
    bnet* net = Asia();
    bnode* dysp = Node(net, "dyspnoea");
    const int32_t states[] = {1, 0};
    ViewServices_bn().ImpossibleConditionFound_vn(dysp, states);
    ProbEdit* ed = EditorOf(dysp);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(Values(ed).selection, (cellrect_vn{0, 2, 2, 3}));
    EXPECT_TRUE(Values(ed).visible.Contains(0, 2));
}

// The alarm node with the most parent configurations: far more rows than fit.
TEST_F(ProbEditWindowTest, TheGridDrawsOnlyVisibleCellsAndScrollsByMovingPixels) {
    bnet* net = ReadNetWithWindows_fc(TARVEK_NETS_DIR "/alarm.dne");
    ASSERT_NE(net, nullptr);
    bnode* most = nullptr;
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (!most || NumConfigs_bn(net->nodes.items[i]->preds) > NumConfigs_bn(most->preds)) most = net->nodes.items[i];
    OpenProbEdit_vn(most);
    ProbEdit* ed = EditorOf(most);
    ASSERT_NE(ed, nullptr);
    dialog_fc* dlog = Win(ed)->dlog;
    headless::inspect::clearDrawOps();
    Paint(ed);  // the first paint
    VisArray& values = Values(ed);
    ASSERT_GT(values.numcells.y, values.visible.Height());
    int texts = 0;
    bool banded = false;
    for (const DrawOp& op : headless::inspect::drawOps()) {
        if (op.window != dlog->hwnd) continue;
        if (op.kind == DrawKind::Text) ++texts;
        if (op.kind == DrawKind::Fill && op.color.red == 255 && op.color.green == 251 && op.color.blue == 240) banded = true;
    }
    EXPECT_TRUE(banded) << "the title band";
    const int32_t visiblecells = values.visible.Width() * values.visible.Height() +
                                ParentGridOf_vn(Win(ed))->grid.visible.Width() * values.visible.Height();
    EXPECT_GE(texts, visiblecells);
    EXPECT_LT(texts, visiblecells + 40) << "only the visible cells and the titles are drawn";

    // Page down moves the drawn rows up and draws only the rows that came in.
    headless::inspect::clearDrawOps();
    event_fc ev;
    ClearEvent_fc(&ev);
    ev.kind = PAGE_DOWN_fc;
    ev.window = dlog;
    DoUserCommand_fc(&ev);
    EXPECT_EQ(values.visible.y0, values.visible.Height() > 1 ? values.visible.Height() - 1 : 1);
    EXPECT_EQ(ParentGridOf_vn(Win(ed))->grid.visible.y0, values.visible.y0) << "both grids scroll alike";
    bool moved = false;
    for (const DrawOp& op : headless::inspect::drawOps())
        if (op.kind == DrawKind::Scroll && op.window == dlog->hwnd) moved = true;
    EXPECT_TRUE(moved);

    // Selecting inverts each changed cell once; the same selection again draws nothing.
    headless::inspect::clearDrawOps();
    values.SetSelection({0, values.visible.y0, 2, values.visible.y0 + 2});
    int inverts = 0;
    for (const DrawOp& op : headless::inspect::drawOps())
        if (op.kind == DrawKind::Invert) ++inverts;
    EXPECT_EQ(inverts, 4);
    headless::inspect::clearDrawOps();
    values.SetSelection({0, values.visible.y0, 2, values.visible.y0 + 2});
    EXPECT_TRUE(headless::inspect::drawOps().empty());
}

TEST_F(ProbEditWindowTest, MenuStatesFollowTheSelectionAndTheKindOfTable) {
    bnet* net = Asia();
    OpenProbEdit_vn(Node(net, "dyspnoea"));
    ProbEdit* ed = EditorOf(Node(net, "dyspnoea"));
    int32_t enabled = -1;
    EXPECT_TRUE(ProbEditWindowMenuState_vn(ed, 320, &enabled));
    EXPECT_EQ(enabled, 0);
    Values(ed).SetSelection({0, 0, 2, 1});
    EXPECT_TRUE(ProbEditWindowMenuState_vn(ed, 320, &enabled));
    EXPECT_EQ(enabled, 1);
    EXPECT_TRUE(ProbEditWindowMenuState_vn(ed, 3210, &enabled));
    EXPECT_EQ(enabled, 1);
    EXPECT_FALSE(ProbEditWindowMenuState_vn(ed, 650, &enabled)) << "not one of the editor's";
    // Backspace with two selected cells removes them.
    headless::key(Win(ed)->dlog->hwnd, key::Backspace, NoMods, '\b');
    pump();
    EXPECT_EQ(Shown(ed, 0, 0), "");
    EXPECT_EQ(Shown(ed, 1, 0), "");
}

// The popups and menus answered as a user would: another node, a parent's other state,
// the other kind of table.
TEST_F(ProbEditWindowTest, PopupsSwitchNodeRowAndKind) {
    bnet* net = Asia();
    bnode* dysp = Node(net, "dyspnoea");
    OpenProbEdit_vn(dysp);
    ProbEdit* ed = EditorOf(dysp);
    ProbEditWindow_vn* w = Win(ed);
    auto entry = [](int32_t n) { return [n](MenuId, Point, bool) { return FIRST_POPUP_ID_fc + n - 1; }; };

    // A parent's cell: its other state moves to that row, which is selected.
    headless::answerPopup(entry(6));  // Name, Title, Levels, separator, c1, c2
    Click(ed, Centre(ParentGridOf_vn(w)->grid.CellRect(0, 0)));
    EXPECT_EQ(Values(ed).selection, (cellrect_vn{0, 2, 2, 3}));

    // The kind: Deterministic asks, since the rows are not all 0 or 1; No keeps Chance.
    display.ScriptAnswers({DisplayAnswer_fc::No});
    headless::answerPopup(entry(1));
    ClickItem(ed, w->chancepopup);
    EXPECT_EQ(ed->chance, CHANCE);
    EXPECT_EQ(PopupChoice_fc(w->chancepopup), 2);
    display.ScriptAnswers({DisplayAnswer_fc::Yes});
    headless::answerPopup(entry(1));
    ClickItem(ed, w->chancepopup);
    EXPECT_EQ(ed->datatype, DETERMIN_DATA);
    EXPECT_EQ(Values(ed).numcells.x, 1);
    EXPECT_EQ(Shown(ed, 0, 3), "h2") << "each row its most likely state";

    // Another node: the changes are asked about first (discarded here), then the editor
    // shows that node's table.
    bnode* smoking = Node(net, "smoking");
    const auto at = std::find(w->popupnodes.begin(), w->popupnodes.end(), smoking);
    ASSERT_NE(at, w->popupnodes.end());
    display.ScriptAnswers({DisplayAnswer_fc::Discard});
    headless::answerPopup(entry(static_cast<int32_t>(at - w->popupnodes.begin()) + 1));
    ClickItem(ed, w->nodepopup);
    EXPECT_EQ(ed->node, smoking);
    EXPECT_EQ(EditorOf(smoking), ed);
    EXPECT_EQ(EditorOf(dysp), nullptr);
    EXPECT_EQ(titleOf(w->dlog->hwnd), "smoking Table (in net asia)");
    EXPECT_EQ(Values(ed).numcells.y, 1);
    EXPECT_NE(dysp->rel.probs.table, nullptr) << "the discarded kind never reached dyspnoea";
    EXPECT_FALSE(realblock_ut(dysp->rel.functable));
}

}  // namespace
