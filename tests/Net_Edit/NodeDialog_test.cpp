// The node properties dialog's window without a display, on asia's nodes: opening and
// applying as undoable edits, states made and deleted with the tables over them dropped,
// the popups, the state keys, closing with its question, the model's notices closing it,
// and bringing an open one forward.

#include <string>
#include <vector>

#include "Bn/api/Getters.h"
#include "Bn/edit/Undo.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/Display.h"
#include "Net_Edit/NodeDialog.h"
#include "Net_Edit/NodeDialogs.h"
#include "ViewModel/NodeDialogEdits.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNNotices.h"
#include "ViewModel/ViewDialogs.h"
#include "NetWindowFixture.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/headless/Headless.h"
#include "App/AppMain.h"
#include "App/CommandRunner.h"
#include "App/FrameProc.h"
#include "Win_Face/DialogControls.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceMenus.h"
#include "Win_Face/Popups.h"

namespace {

using platform::WindowId;

// A fixture that reads asia afresh for each test and drives its dialogs by item number, through
// the headless platform. An edit can be seen in three places: the item's text, the dialog's copy
// of the node (privbnd), and the node in the net, which changes only on applying. The helpers that
// type, click or press empty the queue before they return, so a check may follow at once.
class NodeDialogTest : public NetWindowFixture {
  protected:
    void SetUp() override {
        NetWindowFixture::SetUp();
        StartProgramDialogs();
        net = ReadNetWithWindows_fc(TARVEK_NETS_DIR "/asia.dne");
        ASSERT_NE(net, nullptr);
        view = net->visnet->items[0];
        // Calls recorded while the net was being read are dropped, so that Shown and CountOf see
        // only what the test itself causes.
        display.Reset();
        ShowMessages(true);
    }
    void TearDown() override {
        // The view is null when a test has freed the net, or when SetUp stopped before setting it.
        // Closing shortens the list, so the first entry is taken each time; false closes without
        // the question about changes. Each record is cast to a node dialog, so a test must leave
        // no other kind open.
        if (view)
            while (view->numdialogs > 0) CloseNodeDialog_vn(static_cast<bnddialog*>(view->dialogs[0]), false);
        StopProgramDialogs();
        NetWindowFixture::TearDown();
        platform::useResources(platform::Resources{});
    }

    bnode* Node(const char* name) { return FindNodeNamed_bn(name, net); }
    // The lookup goes by view, node and type, which cannot tell two dialogs on one node apart. If
    // one is already open the program asks about it first, so tests use this only when the node
    // has none.
    bnddialog* Open(const char* name) {
        OpenNodeDialogFor_vn(VNodeInView_vn(Node(name), view));
        drain();
        return static_cast<bnddialog*>(FindViewDialog_vn(view, Node(name), BNDDIALOG_TYPE));
    }
    dialog_fc* Win(bnddialog* dlg) { return static_cast<dialog_fc*>(dlg->dialog); }
    WindowId Item(bnddialog* dlg, int32_t item) { return platform::item(Win(dlg)->hwnd, item); }
    std::string Text(bnddialog* dlg, int32_t item) { return platform::controlText(Item(dlg, item)); }
    // Typing replaces the item's text, as the user's edit would.
    void Type(bnddialog* dlg, int32_t item, const char* text) {
        // The focus moves and its messages are handled before the text is set, so the item being
        // left is stored first and the new text arrives in an item that already has the focus.
        platform::setFocus(Item(dlg, item));
        drain();
        platform::setControlText(Item(dlg, item), text);
        drain();
    }
    void Hit(bnddialog* dlg, int32_t item) {
        platform::clickItem(Win(dlg)->hwnd, item);
        drain();
    }
    void Choose(bnddialog* dlg, int32_t popup, int32_t entry) {
        // The answer is set before the press, since the popup asks for it while the mouse messages
        // are handled. Entries count from 1: entry 2 answers FIRST_POPUP_ID_fc + 1.
        platform::headless::answerPopup(
            [entry](platform::MenuId, platform::Point, bool) { return FIRST_POPUP_ID_fc + entry - 1; });
        WindowId control = Item(dlg, popup);
        platform::headless::mouse(control, platform::RawKind::ButtonPress, {3, 3});
        platform::headless::mouse(control, platform::RawKind::ButtonRelease, {3, 3});
        drain();
    }
    // A key as the program's pump takes it: the active dialog's keys first.
    void Key(bnddialog* dlg, int32_t item, platform::KeyCode key, uint8_t mods = platform::NoMods) {
        platform::setFocus(Item(dlg, item));
        drain();
        platform::headless::key(Item(dlg, item), key, mods);
        // The peek only tells whether a message waits, and PumpMessage_fc handles it. The loop
        // runs until the queue is empty, messages posted on the way included.
        platform::Message m;
        while (platform::peekQueue(m, {}, platform::Msg::Created, platform::Msg::Call, false)) PumpMessage_fc();
    }
    int32_t Dialogs() { return view->numdialogs; }
    // The number of the last message shown in a box.
    int32_t Shown() {
        // The result is 0 when no box has come up since the last Reset, so a test can check for a
        // nonzero number to learn that some message was shown.
        const std::vector<DisplayCall_fc> boxes = display.CallsOf(DisplayKind_fc::MessageBox);
        return boxes.empty() ? 0 : boxes.back().number;
    }
    // The CPT rows of a node with one parent.
    std::vector<std::vector<float>> Rows(bnode* node) {
        // One row holds an entry for each state, scaled by the table's common factor: with 2
        // states and 4 entries, rows start at 0 and 2, and the loop stops at 4. A dropped table
        // gives no rows, which is how the tests recognise one. The node needs at least one state,
        // since that count is the step.
        std::vector<std::vector<float>> rows;
        const int32_t n = node->var.numstates;
        const Potential& cpt = node->rel.probs;
        for (int32_t at = 0; cpt.table && at + n <= cpt.size; at += n) {
            std::vector<float> row;
            for (int32_t i = at; i < at + n; ++i) row.push_back(static_cast<float>(cpt.table[i] * cpt.factor));
            rows.push_back(row);
        }
        return rows;
    }
    // A std::string makes EXPECT_EQ compare the characters and not the pointers.
    std::string Name(const bnode* node) { return node->var.name; }

    bnet* net = nullptr;
    // A test that frees the net must set this to null, or TearDown would reach into a freed view.
    vnet* view = nullptr;
};

TEST_F(NodeDialogTest, OpensOnTheNodeAndAppliesItsNameAsOneUndoableEdit) {
    bnddialog* dlg = Open("smoking");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(platform::titleOf(Win(dlg)->hwnd), "smoking (node of asia)");
    EXPECT_EQ(Text(dlg, NAME_ITEM_vn), "smoking");
    EXPECT_EQ(Text(dlg, STATE_NAME_ITEM_vn), "f1");
    // Popup choices count from 1, while the dialog's own selstate and parent count from 0.
    EXPECT_EQ(OSPopupChoice_fc(Win(dlg), KIND_POPUP_vn), 1);
    EXPECT_EQ(OSPopupChoice_fc(Win(dlg), DISCRETE_POPUP_vn), 1);
    EXPECT_STREQ(OSPopupChoiceText_fc(Win(dlg), STATE_POPUP_vn), "f1");
    EXPECT_EQ(platform::defaultButton(Win(dlg)->hwnd), OK_ITEM_vn);
    EXPECT_EQ(platform::showStateOf(Item(dlg, UPPER_LEVEL_ITEM_vn)), platform::ShowState::Hidden)
        << "a discrete node has no upper bound";

    bnode* node = Node("smoking");
    Type(dlg, NAME_ITEM_vn, "smoker");
    EXPECT_EQ(Name(node), "smoking") << "the copy is edited, not the node";
    Hit(dlg, APPLY_ITEM_vn);
    EXPECT_EQ(Name(node), "smoker");
    EXPECT_EQ(platform::titleOf(Win(dlg)->hwnd), "smoker (node of asia)");
    Hit(dlg, APPLY_ITEM_vn);  // nothing left to apply
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_EQ(Name(node), "smoking");
    // The first undo has taken back the rename. Had the second Apply recorded an empty edit, there
    // would still be a step here to undo.
    EXPECT_FALSE(UndoLast_bn(net, zerotik_ut, false)) << "one edit, and the second Apply made none";

    // A name the model refuses is put back and keeps the focus.
    Type(dlg, NAME_ITEM_vn, "1 bad name");
    Hit(dlg, APPLY_ITEM_vn);
    // The undo changed the node but not the dialog's copy, so the name put back is smoker, the
    // last one the copy accepted, and not smoking.
    EXPECT_EQ(Text(dlg, NAME_ITEM_vn), "smoker");
    EXPECT_EQ(platform::focusWindow(), Item(dlg, NAME_ITEM_vn));
    EXPECT_NE(Shown(), 0);
}

TEST_F(NodeDialogTest, NewAndDeleteStatesDropTheTablesOfTheNodeAndItsChildren) {
    bnode* smoking = Node("smoking");
    bnode* cancer = Node("lung_cancer");
    // Smoking is the only parent and has two states, hence two rows.
    ASSERT_EQ(Rows(cancer).size(), 2u);

    bnddialog* dlg = Open("smoking");
    Hit(dlg, NEW_STATE_ITEM_vn);  // after f1
    // The new state goes in after the selected one: f1 stays at 0, the new state takes 1 and f2
    // moves to 2.
    EXPECT_EQ(dlg->selstate, 1);
    EXPECT_EQ(platform::focusWindow(), Item(dlg, STATE_NAME_ITEM_vn));
    Type(dlg, STATE_NAME_ITEM_vn, "fx");
    Hit(dlg, OK_ITEM_vn);
    EXPECT_EQ(Dialogs(), 0) << "OK closes after applying";
    ASSERT_EQ(smoking->var.numstates, 3);
    EXPECT_STREQ(smoking->var.states[1], "fx");
    // Rows made for two states fit neither the node with three nor a child that needs a row for
    // each of them.
    EXPECT_TRUE(Rows(smoking).empty());
    EXPECT_TRUE(Rows(cancer).empty()) << "no row is made up for the new state";

    dlg = Open("smoking");
    Choose(dlg, STATE_POPUP_vn, 1);
    Hit(dlg, DELETE_STATE_ITEM_vn);
    Hit(dlg, DELETE_STATE_ITEM_vn);
    // Two deletions take the copy from 3 states to 1. The node keeps its 3, as nothing is applied,
    // and that is what Load brings back below.
    EXPECT_EQ(dlg->privbnd->var.numstates, 1);
    Hit(dlg, DELETE_STATE_ITEM_vn);
    EXPECT_EQ(Shown(), -2234) << "a discrete node keeps one state";
    Hit(dlg, LOAD_ITEM_vn);
    EXPECT_EQ(dlg->privbnd->var.numstates, 3) << "Load throws the edits away";
    Hit(dlg, CLOSE_ITEM_vn);
    EXPECT_EQ(Dialogs(), 0) << "nothing to ask after Load";
}

TEST_F(NodeDialogTest, TheStateKeysChooseInsertAndDeleteStates) {
    bnddialog* dlg = Open("smoking");
    Key(dlg, STATE_NAME_ITEM_vn, platform::key::Down);
    EXPECT_EQ(dlg->selstate, 1);
    EXPECT_EQ(Text(dlg, STATE_NAME_ITEM_vn), "f2");
    Key(dlg, STATE_NAME_ITEM_vn, platform::key::Down);
    EXPECT_EQ(dlg->selstate, 1) << "clamped at the last state";
    // Two states become three: the insertion takes index 1, where the selection stays, and f2
    // moves to 2.
    Key(dlg, STATE_NAME_ITEM_vn, platform::key::Up, platform::AltMod);
    EXPECT_EQ(dlg->privbnd->var.numstates, 3);
    EXPECT_EQ(dlg->selstate, 1) << "Alt+Up inserts at the selected state";
    Type(dlg, STATE_NAME_ITEM_vn, "mid");
    Key(dlg, STATE_NAME_ITEM_vn, platform::key::Up);
    // The typed name was so far only in the item. Up stores it in state 1 first and then selects
    // state 0; in the other order it would land on the wrong state.
    EXPECT_STREQ(dlg->privbnd->var.states[1], "mid") << "the item is stored before the key acts";
    EXPECT_EQ(dlg->selstate, 0);

    // Alt+Backspace, as the program's accelerator turns it into Undo.
    event_fc undo;
    ClearEvent_fc(&undo);
    undo.kind = 300;
    undo.alt = true;
    undo.window = Win(dlg);
    // The event goes straight to the handler, past the accelerator. State 0 is selected, so f1,
    // mid, f2 becomes mid, f2.
    EXPECT_EQ(HandleNodeDialogEvent_vn(&undo, dlg), 0);
    EXPECT_EQ(dlg->privbnd->var.numstates, 2);
    EXPECT_STREQ(dlg->privbnd->var.states[0], "mid");
}

TEST_F(NodeDialogTest, EnterMakesANewLineInMultiLineTextAndIsOKElsewhere) {
    bnddialog* dlg = Open("smoking");
    ASSERT_EQ(ActiveDialog_fc, Win(dlg));
    Type(dlg, TITLE_ITEM_vn, "rows");
    EXPECT_EQ(platform::defaultButton(Win(dlg)->hwnd), 0) << "no default button in multi-line text";
    // The caret goes after the four letters of "rows", so that the new line is appended and not
    // put inside the word.
    platform::edit::select(Item(dlg, TITLE_ITEM_vn), 4, 4);
    Key(dlg, TITLE_ITEM_vn, platform::key::Enter);
    EXPECT_EQ(Text(dlg, TITLE_ITEM_vn), "rows\r\n");
    EXPECT_EQ(Dialogs(), 1);
    // Moving the focus to the name makes Enter mean OK again. The dialog is closed when this
    // returns, so dlg must not be used afterwards.
    Key(dlg, NAME_ITEM_vn, platform::key::Enter);
    EXPECT_EQ(Dialogs(), 0) << "Enter in the name is OK";
    // The control separates lines with \r\n, while the node's title keeps a bare \n.
    EXPECT_STREQ(Node("smoking")->title, "rows\n");
}

TEST_F(NodeDialogTest, ClosingTheNetWindowClosesItsDialogsFirst) {
    bnddialog* dlg = Open("smoking");
    Type(dlg, TITLE_ITEM_vn, "kept?");
    event_fc close;
    ClearEvent_fc(&close);
    close.kind = 230;
    close.window = view->Window;
    // The typed title is an unapplied change, so closing the window raises the question, and its
    // answer has to be ready beforehand.
    display.ScriptAnswers({DisplayAnswer_fc::Cancel});
    DoUserCommand_fc(&close);
    drain();
    EXPECT_EQ(Dialogs(), 1) << "Cancel keeps the dialog, and the window";
    ASSERT_NE(view->Window, nullptr);

    // Freeing the net closes its window and the dialog with it, asking nothing.
    display.Reset();
    FreeProgramNets_fc();
    view = nullptr;
    // The title is still unapplied here, so a count of zero shows that the question was skipped,
    // not that there was nothing to ask.
    EXPECT_EQ(display.CountOf(DisplayKind_fc::Changes), 0);
}

TEST_F(NodeDialogTest, TheFieldChooserAndTheSecondPopup) {
    bnddialog* dlg = Open("tuberculos_or_cancer");
    // The field constants serve both as entry numbers in the popup and as the values of
    // dlg->field.
    Choose(dlg, FIELD_POPUP_vn, INPUT_NAME_FIELD_vn);
    EXPECT_EQ(dlg->field, INPUT_NAME_FIELD_vn);
    EXPECT_EQ(platform::focusWindow(), Item(dlg, FIELD_ITEM_vn));
    EXPECT_STREQ(OSPopupChoiceText_fc(Win(dlg), SECOND_POPUP_vn), "tuberculosis");
    EXPECT_EQ(platform::showStateOf(Item(dlg, 568)), platform::ShowState::Normal) << "Parent:";
    Choose(dlg, SECOND_POPUP_vn, 2);
    // Entry 2 of the popup is parent 1, counted from 0, so the name typed next belongs to
    // lung_cancer.
    EXPECT_EQ(dlg->parent, 1);
    Type(dlg, FIELD_ITEM_vn, "cancer");
    Choose(dlg, FIELD_POPUP_vn, DESCRIPTION_FIELD_vn);
    EXPECT_EQ(platform::showStateOf(Item(dlg, 568)), platform::ShowState::Hidden);
    EXPECT_STREQ(dlg->privbnd->rel.inputs[1], "cancer") << "leaving the field stored it";

    // A new user field is asked for, chosen, and given a value.
    Choose(dlg, FIELD_POPUP_vn, USER_FIELD_vn);
    EXPECT_EQ(platform::showStateOf(Item(dlg, 569)), platform::ShowState::Normal) << "Field:";
    // In the user field, the first entry of the second popup asks for a new field's name, so the
    // text must be scripted before the choice.
    display.ScriptTexts({"colour"});
    Choose(dlg, SECOND_POPUP_vn, 1);
    EXPECT_STREQ(dlg->userfield, "colour");
    Type(dlg, FIELD_ITEM_vn, "red");
    Hit(dlg, APPLY_ITEM_vn);
    int32_t length = 0;
    const char* value = GetNodeUserField_bn(Node("tuberculos_or_cancer"), "colour", &length, 0);
    // The string is built from the returned length and does not rely on a terminating zero.
    EXPECT_EQ(std::string(value, length), "red");

    // Typing a lone letter into the equation completes its head; When Changed is for viewing.
    Choose(dlg, FIELD_POPUP_vn, EQUATION_FIELD_vn);
    Type(dlg, FIELD_ITEM_vn, "x");
    EXPECT_EQ(Text(dlg, FIELD_ITEM_vn), "tuberculos_or_cancer (tuberculosis, lung_cancer) = \r\n");
    // The completed head has no right-hand side yet. Load discards it, so that changing the field
    // does not try to store an unfinished equation.
    Hit(dlg, LOAD_ITEM_vn);
    Choose(dlg, FIELD_POPUP_vn, WHEN_CHANGED_FIELD_vn);
    const std::string shown = Text(dlg, FIELD_ITEM_vn);
    Type(dlg, FIELD_ITEM_vn, "yesterday");
    EXPECT_EQ(Shown(), -2208);
    // The refused text is replaced by what the field showed before.
    EXPECT_EQ(Text(dlg, FIELD_ITEM_vn), shown);
}

TEST_F(NodeDialogTest, ClosingWithChangesAsksToApplyThem) {
    struct Case {
        DisplayAnswer_fc answer;
        bool closed;
        const char* name;
    };
    const Case cases[] = {{DisplayAnswer_fc::Apply, true, "renamed"},
                          {DisplayAnswer_fc::Discard, true, "smoking"},
                          {DisplayAnswer_fc::Cancel, false, "smoking"}};
    // Every round opens smoking anew, so each must end with the node under that name and no dialog
    // open.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        bnddialog* dlg = Open("smoking");
        Type(dlg, NAME_ITEM_vn, "renamed");
        // Calls from earlier rounds are cleared, so exactly one question is expected each time.
        display.Reset();
        display.ScriptAnswers({c.answer});
        Hit(dlg, CLOSE_ITEM_vn);
        ASSERT_EQ(display.CountOf(DisplayKind_fc::Changes), 1);
        EXPECT_EQ(display.CallsOf(DisplayKind_fc::Changes)[0].text, "Apply changes to node 'smoking' before closing?");
        EXPECT_EQ(Dialogs(), c.closed ? 0 : 1);
        // If the expected name is missing, smoking is compared instead, so a rename that was not
        // applied fails the check and does not dereference null.
        EXPECT_EQ(Name(Node(c.name) ? Node(c.name) : Node("smoking")), c.name);
        // After Cancel the dialog still holds its edit; it is closed here without asking again.
        if (!c.closed) CloseNodeDialog_vn(dlg, false);
        // Only the Apply round renamed the node, and undoing that restores smoking for the next
        // round.
        if (Node("renamed")) UndoLast_bn(net, zerotik_ut, false);
    }
}

TEST_F(NodeDialogTest, AParentAboutToBeAddedClosesTheNodesDialog) {
    bnddialog* dlg = Open("smoking");
    Type(dlg, TITLE_ITEM_vn, "a title");
    bnode* asia = Node("visit_to_Asia");
    bnode* smoking = Node("smoking");

    vnode* smokingvnode = VNodeInView_vn(smoking, view);
    vnode* asiavnode = VNodeInView_vn(asia, view);
    // The person is asked first; the dialog says it closes only once they have let it.
    display.ScriptAnswers({DisplayAnswer_fc::Cancel});
    // The first argument is the child: smoking would gain visit_to_Asia as a parent. The title
    // typed above is what makes the dialog ask.
    AddVLink_vn(smokingvnode, asiavnode);
    EXPECT_EQ(smoking->preds.count, 0) << "Cancel leaves the parents";
    EXPECT_EQ(Dialogs(), 1);
    EXPECT_TRUE(display.CallsOf(DisplayKind_fc::MessageBox).empty());

    display.Reset();
    // The answers are used in order: Apply for the question about changes, then Ok for the box
    // that announces the closing.
    display.ScriptAnswers({DisplayAnswer_fc::Apply, DisplayAnswer_fc::Ok});
    AddVLink_vn(smokingvnode, asiavnode);
    EXPECT_EQ(smoking->preds.count, 1);
    EXPECT_EQ(Dialogs(), 0);
    EXPECT_STREQ(smoking->title, "a title") << "applied first";
    ASSERT_GE(display.calls.size(), 1u);
    EXPECT_EQ(display.CallsOf(DisplayKind_fc::MessageBox)[0].number, -2285);

    // Removing the node's visual node (undoing its links is not enough) closes its dialog.
    Open("smoking");
    ASSERT_EQ(Dialogs(), 1);
    CloseNodeDialogs_vn(smokingvnode);
    EXPECT_EQ(Dialogs(), 0);
}

TEST_F(NodeDialogTest, AnOpenDialogIsBroughtForwardOnYes) {
    bnddialog* dlg = Open("smoking");
    vnode* vnd = VNodeInView_vn(Node("smoking"), view);
    display.ScriptAnswers({DisplayAnswer_fc::Yes});
    // The second opening finds the first dialog and asks. On Yes no other is made, so the count
    // stays 1.
    OpenNodeDialogFor_vn(vnd);
    EXPECT_EQ(Dialogs(), 1);
    ASSERT_EQ(display.CountOf(DisplayKind_fc::YesNo), 1);
    EXPECT_EQ(display.CallsOf(DisplayKind_fc::YesNo)[0].text, "Bring forward existing node dialog for smoking?");
    EXPECT_FALSE(BringForwardDialog_vn(vnd, TABLE_EDITOR_vn)) << "no table editor is open";
    display.ScriptAnswers({DisplayAnswer_fc::No});
    OpenNodeDialogFor_vn(vnd);
    EXPECT_EQ(Dialogs(), 2) << "No opens another";

    // Help, and the commands the dialog handles.
    Hit(dlg, HELP_ITEM_vn);
    ASSERT_FALSE(platform::headless::inspect::openedAddresses().empty());
    const std::string address = platform::headless::inspect::openedAddresses().back();
    // The address ends in the help context, and "#ctx110" is seven characters long.
    EXPECT_EQ(address.substr(address.size() - 7), "#ctx110") << address;
    EXPECT_TRUE(NodeDialogMenuState_vn(230));
    // The answer for 300 is false, although HandleNodeDialogEvent_vn does take a 300 with Alt, to
    // delete a state.
    EXPECT_FALSE(NodeDialogMenuState_vn(300));
}

}  // namespace
