// Controls on the headless platform: the edit model and its keys, notices to the parent,
// key subclassing, buttons and scroll bars; and modeless template dialogs built from controls.
#include "Platform/Controls.h"

#include "Platform/Clipboard.h"
#include "Platform/Dialog.h"
#include "Platform/Queue.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "Platform/backend/Backend.h"
#include "support/ScopedPlatform.h"

#include <vector>

using namespace platform;

namespace {

// Commands received by the host window, in order of arrival. It is shared by hostProc, which fills
// it, and by the tests, which clear it just before the step they measure and then compare what was
// added.
std::vector<CommandP> notices;

// Stands in for a program's frame: it keeps a copy of each command's payload and answers 0 to
// everything. The kind is checked first because the payload is read as a CommandP.
intptr_t hostProc(WindowId, Message& m) {
    if (m.kind == Msg::Command) notices.push_back(m.as<CommandP>());
    return 0;
}

// Delivers what is posted, never waiting.
void drain() {
    Message m;
    // The loop ends when the peek finds nothing, so messages posted by a handler during the
    // delivery are taken in the same call.
    while (peekQueue(m, {}, Msg::Created, Msg::Call, true)) {
        // The character of a key has to be added before the key is delivered; without this step
        // the typing rows would insert nothing.
        addCharMessages(m);
        deliver(m);
    }
}

// Gives each test a host window to be the parent of its controls. The platform scope is a member,
// so it exists before SetUp makes the host and is still there when the test body ends.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The vector is global and would otherwise carry the notices of the previous test into
        // this one.
        notices.clear();
        // The class has to be registered before createWindow names it.
        registerWindowClass({"Host", hostProc, false, 0});
        host = createWindow({WindowKind::TopLevel, "Host", "host", {}, 0, {}, 0});
    }
    // A single-line edit whose id is 13, the number the notice tests expect back from the parent.
    WindowId edit(const std::string& text) { return createControl(EDIT_CLASS, host, 13, {0, 0, 100, 20}, 0, text); }
    // Reduces the notices to their codes, so that one comparison checks their kind, number and
    // order, and an extra notice fails as well as a missing one.
    std::vector<int32_t> codes() {
        std::vector<int32_t> c;
        for (const CommandP& n : notices) c.push_back(n.notice);
        return c;
    }
    ScopedPlatform platformScope;
    WindowId host;
};

TEST_F(ControlsTest, TheEditModelAppliesTheFaceKeys) {
    struct Row {
        const char* name;
        const char* text;
        // Selections are byte offsets, not characters: in "a" followed by a two-byte letter the
        // end is 3, and Backspace there leads to 1.
        int32_t start, end;
        std::vector<std::pair<KeyCode, uint8_t>> keys;
        const char* after;
        // The lower end comes first whichever way the selection grew: Shift+Left twice from 2
        // gives 0 to 2, with the moving end at 0.
        int32_t selStart, selEnd;
    } rows[] = {
        {"typing replaces the selection", "abcd", 1, 3, {{'X', NoMods}}, "aXd", 2, 2},
        {"Left collapses a selection to its start", "abcd", 1, 3, {{key::Left, NoMods}}, "abcd", 1, 1},
        {"Right collapses a selection to its end", "abcd", 1, 3, {{key::Right, NoMods}}, "abcd", 3, 3},
        {"Shift+Left extends", "abcd", 2, 2, {{key::Left, ShiftMod}, {key::Left, ShiftMod}}, "abcd", 0, 2},
        {"Home and End", "abcd", 2, 2, {{key::Home, NoMods}, {key::End, ShiftMod}}, "abcd", 0, 4},
        {"Backspace takes a whole code point", "a\xc3\xa9", 3, 3, {{key::Backspace, NoMods}}, "a", 1, 1},
        {"Delete takes CR LF as one", "a\r\nb", 1, 1, {{key::Delete, NoMods}}, "ab", 1, 1},
        {"Left steps over CR LF", "a\r\nb", 3, 3, {{key::Left, NoMods}}, "a\r\nb", 1, 1},
        {"Left at 0 stays", "ab", 0, 0, {{key::Left, NoMods}}, "ab", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        WindowId e = edit(r.text);
        edit::select(e, r.start, r.end);
        // Only the letters carry a character, so 'X' types an X while Left or Delete act by their
        // key code alone and pass 0.
        for (auto [k, mods] : r.keys) headless::key(e, k, mods, k >= 'A' && k <= 'Z' ? char(k) : 0);
        drain();
        EXPECT_EQ(controlText(e), r.after);
        EXPECT_EQ(edit::selection(e).start, r.selStart);
        EXPECT_EQ(edit::selection(e).end, r.selEnd);
        destroyWindow(e);
    }
}

// The keys an edit takes before any accelerator: its editing keys, not the frame's commands.
TEST_F(ControlsTest, AnEditTakesItsEditingKeysBeforeAccelerators) {
    WindowId e = edit("text");
    WindowId button = createControl("Button", host, 14, {0, 30, 100, 50}, 0, "OK");
    struct Case {
        WindowId to;
        KeyCode key;
        uint8_t mods;
        bool taken;
    };
    // The same key changes its answer with its modifiers: Ctrl+A is taken, while a plain A is not
    // claimed here although it types. The last row shows that the window counts too, since a
    // button refuses the Ctrl+A that an edit takes.
    for (const Case& c : std::vector<Case>{{e, 'A', CtrlMod, true},        {e, 'V', CtrlMod, true},
                                           {e, key::Delete, NoMods, true}, {e, key::Insert, ShiftMod, true},
                                           {e, 'A', NoMods, false},        {e, 'S', CtrlMod, false},
                                           {e, key::F1, NoMods, false},    {e, key::Backspace, AltMod, false},
                                           {button, 'A', CtrlMod, false}}) {
        // The message is built by hand and never queued, so the answer rests on its window, key
        // and modifiers and the edit's text stays untouched.
        Message m{c.to, Msg::KeyDown, KeyP{c.key, c.mods, 1, 0}, 0, {}};
        EXPECT_EQ(edit::takesKey(m), c.taken) << int(c.key) << " mods " << int(c.mods);
    }
}

TEST_F(ControlsTest, SelectionsStayInsideTheText) {
    WindowId e = edit("hello");
    // An end past the text is cut to its length: 50000 becomes 5 for "hello", while the start of 4
    // stays.
    edit::select(e, 4, 50000);
    EXPECT_EQ(edit::selection(e).start, 4);
    EXPECT_EQ(edit::selection(e).end, 5);
    edit::select(e, 3, 1); // reversed
    EXPECT_EQ(edit::selection(e).start, 1);
    EXPECT_EQ(edit::selection(e).end, 3);
    // An end of -1 stands for the end of the text, so 0 to -1 selects all of it.
    edit::select(e, 0, -1);
    EXPECT_EQ(edit::selection(e).end, 5);
}

TEST_F(ControlsTest, ChangesAndFocusAreNoticesToTheParent) {
    WindowId e = edit("");
    notices.clear();
    setFocus(e);
    edit::replaceSelection(e, "x", true);
    // There is no drain before this check: both notices reach the parent while setFocus and
    // replaceSelection are still running.
    EXPECT_EQ(codes(), (std::vector<int32_t>{notice::EditFocus, notice::EditChanged}));
    EXPECT_EQ(notices[0].id, 13);
    EXPECT_EQ(notices[0].control, e);
    EXPECT_EQ(notices[0].source, Source::Control);
    notices.clear();
    // The limit counts bytes. One of the three is used by "x", so "yz" fills the rest and the
    // two-byte letter is dropped rather than split.
    edit::setLimit(e, 3);
    edit::replaceSelection(e, "yz\xc3\xa9", true); // room for two bytes: the é does not fit whole
    EXPECT_EQ(controlText(e), "xyz");
    // The full notice comes first, and the change is still told because part of the text went in.
    EXPECT_EQ(codes(), (std::vector<int32_t>{notice::EditFull, notice::EditChanged}));
}

// Here the widget reports a finished edit instead of asking the model to insert. Unlike
// replaceSelection, which keeps what fits, the model then takes the whole new text or none of it.
TEST_F(ControlsTest, ANativeEditsTypingPastTheLimitIsRefusedWhole) {
    WindowId e = edit("abc");
    edit::setLimit(e, 4);
    notices.clear();
    RawInput typed;
    typed.kind = RawKind::Edited;
    typed.window = e;
    typed.textChanged = true;
    // This is the complete text after typing, not the piece typed: five bytes against a limit of
    // four.
    typed.edited = "abcde";
    typed.selection[0] = typed.selection[1] = 5;
    reportInput(typed);
    drain();
    EXPECT_EQ(controlText(e), "abc") << "the widget goes back to the model's text";
    // No change notice, because the model's text never changed.
    EXPECT_EQ(codes(), (std::vector<int32_t>{notice::EditFull}));
    notices.clear();
    typed.edited = "ab"; // shorter is always taken, even when an old text was past a new limit
    typed.selection[0] = typed.selection[1] = 2;
    reportInput(typed);
    drain();
    EXPECT_EQ(controlText(e), "ab");
    EXPECT_EQ(codes(), (std::vector<int32_t>{notice::EditChanged}));
}

TEST_F(ControlsTest, AControlKeepsTheDescriptionOfItsFont) {
    WindowId e = edit("x");
    EXPECT_FALSE(fontOf(e)) << "the toolkit's own until given one";
    FontId font = makeFont({"Courier New", -12, 700, true, false});
    setFont(e, font);
    // The test gives up its font at once, so the checks below pass only if the control holds the
    // description itself.
    release(font);
    ASSERT_TRUE(fontOf(e));
    EXPECT_EQ(*fontOf(e), (FontSpec{"Courier New", -12, 700, true, false})) << "kept after the font was released";
    // A released font does not leave the earlier description in place; the control returns to
    // having none.
    setFont(e, font); // released: no such font any more
    EXPECT_FALSE(fontOf(e));
}

TEST_F(ControlsTest, ScrollingToTheCaretMovesTheFirstVisibleLineAndColumnTheLeast) {
    // An em of 10: lines 12 high, characters 6 wide; 36 high and 72 wide less margins of 6
    // each: 3 rows of 10 columns.
    WindowId e = createControl(EDIT_CLASS, host, 1, {0, 0, 72, 36}, style::MultiLine);
    FontId font = makeFont({"Courier New", -10, 400, false, false});
    setFont(e, font);
    release(font);
    edit::setMargins(e, 6, 6);
    std::string text;
    for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\r\n";
    text += std::string(25, 'x') + "\xc3\xa9yz"; // line 10: 25 letters, then a two-byte one
    setControlText(e, text);
    // The last line is 25 letters, one two-byte letter and "yz", 29 bytes in all, so its start is
    // 109 - 29 = 80.
    int32_t line10 = int32_t(text.size()) - 29;
    struct Row {
        const char* name;
        int32_t caret;
        int32_t line, column;
    } rows[] = {
        {"in view: nothing moves", 3, 0, 0},
        {"down to line 10: it becomes the last row", line10, 8, 0},
        {"far along line 10: the caret's column becomes the last", line10 + 25, 8, 16},
        {"a character counts once, whatever its bytes", line10 + 27, 8, 17},
        {"line 9's start is in view: back to the left edge only", line10 - 8, 8, 0},
        {"to the top", 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        edit::select(e, r.caret, r.caret);
        edit::scrollToCaret(e);
        EXPECT_EQ(edit::firstVisible(e).line, r.line);
        EXPECT_EQ(edit::firstVisible(e).column, r.column);
    }
    edit::select(e, -1, -1);
    edit::scrollToCaret(e);
    setControlText(e, "new");
    EXPECT_EQ(edit::firstVisible(e).line, 0) << "a new text shows from its start";
}

TEST_F(ControlsTest, UndoCutCopyPaste) {
    WindowId e = edit("abc");
    edit::select(e, 0, 1);
    edit::cut(e);
    EXPECT_EQ(controlText(e), "bc");
    std::string board;
    EXPECT_EQ(clipboard::getText(board), ClipStatus::Ok);
    EXPECT_EQ(board, "a");
    // The caret goes to the end first, so the "a" cut from the front comes back behind "bc".
    edit::select(e, 2, 2);
    edit::paste(e);
    EXPECT_EQ(controlText(e), "bca");
    ASSERT_TRUE(edit::canUndo(e));
    // Only the latest change, the paste, is taken back; the earlier cut stays done.
    edit::undo(e);
    EXPECT_EQ(controlText(e), "bc");
    edit::select(e, 0, -1);
    edit::clear(e);
    EXPECT_EQ(controlText(e), "");
    setControlText(e, "new");
    EXPECT_FALSE(edit::canUndo(e)) << "a text set by the program is not undone";
}

// The edit's original procedure, which filterTabs calls. It has to be set before the next message
// is delivered to the edit, and it is global because a procedure receives only its window and
// message.
Procedure editOwn = nullptr;
std::vector<KeyCode> filtered;
// Records each key, then swallows Tab by returning without the call to the original. Everything
// else, including messages that are not keys, must be passed on or the edit would stop working.
intptr_t filterTabs(WindowId w, Message& m) {
    if (m.kind == Msg::KeyDown) filtered.push_back(m.as<KeyP>().key);
    if (m.kind == Msg::KeyDown && m.as<KeyP>().key == key::Tab) return 0;
    return editOwn(w, m);
}

TEST_F(ControlsTest, AProcedurePutInFrontSeesTheKeysFirst) {
    WindowId e = edit("ab");
    edit::select(e, 2, 2);
    filtered.clear();
    editOwn = replaceProcedure(e, filterTabs);
    headless::key(e, key::Tab);
    headless::key(e, key::Left);
    drain();
    // Tab is in the list although the edit never got it; Left went through and moved the caret
    // from 2 to 1.
    EXPECT_EQ(filtered, (std::vector<KeyCode>{key::Tab, key::Left}));
    EXPECT_EQ(edit::selection(e).start, 1) << "the keys passed on reach the edit";
}

TEST_F(ControlsTest, ButtonsClickOnReleaseInsideAndBarsKeepTheirRange) {
    WindowId b = createControl(BUTTON_CLASS, host, 7, {10, 10, 60, 30}, 0, "Go");
    headless::mouse(b, RawKind::ButtonPress, {5, 5});
    // Mouse points are relative to the button, which is 50 wide, so a release at x = 70 is outside
    // and cancels the press. Only the second pair, released at 6, 6, makes the single notice
    // expected below.
    headless::mouse(b, RawKind::ButtonRelease, {70, 5});
    headless::mouse(b, RawKind::ButtonPress, {5, 5});
    headless::mouse(b, RawKind::ButtonRelease, {6, 6});
    drain();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].id, 7);
    EXPECT_EQ(controlText(b), "Go");
    setDefaultLook(b, true);
    EXPECT_TRUE(hasDefaultLook(b));

    WindowId bar = createControl(SCROLLBAR_CLASS, host, 0, {0, 0, 0, 0}, style::Vertical);
    setScrollInfo(bar, Bar::Vertical, {0, 29999, 300, 15000, true});
    EXPECT_EQ(scrollInfo(bar, Bar::Vertical).position, 15000);
    EXPECT_TRUE(scrollBarEnabled(bar, Bar::Vertical));
    // The range 0 to 99 has 100 positions and the page covers all 100. In the setting before, a
    // page of 300 out of 30000 left room to scroll.
    setScrollInfo(bar, Bar::Vertical, {0, 99, 100, 0, true});
    EXPECT_FALSE(scrollBarEnabled(bar, Bar::Vertical)) << "nothing to scroll: disabled";
}

// A class of the program's: it finds the dialog being built, as "Popup" controls do.
WindowId building;
std::vector<std::pair<int32_t, bool>> madeDuringBuild; // id, the dialog was known
// The initialisation and the commands a dialog procedure received, as text with their numbers, so
// one comparison checks their order.
std::vector<std::string> dialogSaw;

intptr_t knobProc(WindowId w, Message& m) {
    if (m.kind == Msg::Created) madeDuringBuild.push_back({idOf(w), parentOf(w) == building});
    return 0;
}

// Only records and answers false to everything. It closes nothing on a cancel command, which lets
// the test go on using the dialog after Esc.
bool modelessProc(WindowId dialog, Message& m) {
    if (m.kind == Msg::DialogInit) dialogSaw.push_back("init " + std::to_string(templateOf(dialog)));
    if (m.kind == Msg::Command) dialogSaw.push_back("command " + std::to_string(m.as<CommandP>().id));
    return false;
}

TEST_F(ControlsTest, AModelessTemplateIsBuiltFromControls) {
    ErrorList errors;
    useResources(Resources::parse(R"(
dialog 44 "Node" "MS Sans Serif" 8 200 100
  text 1 "&Name:" 4 4 40 10
  edit 10 "first" 4 16 80 12
  control 540 "Knob" "" 100 16 60 12
  button 20 "&Go" 4 40 30 14 default
  button 21 "Stop" 40 40 30 14
end
)",
                                  errors));
    ASSERT_TRUE(errors.empty());
    // Item 540 of the template names this class, so it must be registered before the dialog is
    // opened.
    registerWindowClass({"Knob", knobProc, false, 0});
    madeDuringBuild.clear();
    dialogSaw.clear();
    building = WindowId{};
    // Each window made takes the next slot: the dialog's is known before its items are made.
    WindowId dialog = openDialog(44, host, [](WindowId d, Message& m) {
        if (m.kind == Msg::DialogInit) building = d;
        return modelessProc(d, m);
    }, nullptr);
    ASSERT_TRUE(isWindow(dialog));
    EXPECT_EQ(dialogSaw, (std::vector<std::string>{"init 44"})) << "DialogInit comes after the items";
    // Only item 540 is of the Knob class, so exactly one creation is recorded.
    ASSERT_EQ(madeDuringBuild.size(), 1u);
    EXPECT_EQ(madeDuringBuild[0].first, 540);
    EXPECT_EQ(classOf(item(dialog, 10)), "Edit");
    EXPECT_EQ(controlText(item(dialog, 10)), "first");
    EXPECT_EQ(classOf(item(dialog, 540)), "Knob");
    // 8 points at 72 dpi: 4 units 4 pixels across, 8 units 10 down.
    EXPECT_EQ(frameOf(item(dialog, 540)), (Rect{100, 20, 160, 35}));
    EXPECT_TRUE(hasDefaultLook(item(dialog, 20)));
    EXPECT_EQ(showStateOf(dialog), ShowState::Hidden) << "shown only when asked";
    for (int32_t id : {1, 10, 20}) {
        ASSERT_TRUE(fontOf(item(dialog, id))) << id;
        // At 72 dpi 8 points are 8 pixels, written as a negative height like the other fonts here.
        EXPECT_EQ(*fontOf(item(dialog, id)), (FontSpec{"MS Sans Serif", -8, 400, false, false})) << "the template's font";
    }

    // The dialog keys of a message for one of its controls: Tab, Enter, Esc.
    setFocus(item(dialog, 10));
    Message tab{item(dialog, 10), Msg::KeyDown, KeyP{key::Tab, NoMods, 1, 0}, 0, {}};
    EXPECT_TRUE(dialogKeyboard(dialog, tab));
    // Tab follows the order of the template, from the edit to the item after it.
    EXPECT_EQ(focusWindow(), item(dialog, 540));
    Message enter{item(dialog, 540), Msg::KeyDown, KeyP{key::Enter, NoMods, 1, 0}, 0, {}};
    // The focus is on the knob, not on a button, so Enter presses the default button, 20. After
    // the default moves to 21, the same message presses that one.
    EXPECT_TRUE(dialogKeyboard(dialog, enter));
    setDefaultButton(dialog, 21);
    EXPECT_FALSE(hasDefaultLook(item(dialog, 20)));
    EXPECT_TRUE(dialogKeyboard(dialog, enter));
    Message esc{dialog, Msg::KeyDown, KeyP{key::Esc, NoMods, 1, 0}, 0, {}};
    EXPECT_TRUE(dialogKeyboard(dialog, esc));
    Message elsewhere{host, Msg::KeyDown, KeyP{key::Tab, NoMods, 1, 0}, 0, {}};
    // The host is the dialog's parent, yet its Tab is refused and adds no command to the list
    // checked below.
    EXPECT_FALSE(dialogKeyboard(dialog, elsewhere)) << "keys of other windows are not the dialog's";
    drain();
    // The edit told its dialog of the focus (10), then the keys' commands came.
    EXPECT_EQ(dialogSaw, (std::vector<std::string>{"init 44", "command 10", "command 20", "command 21", "command 2"}));

    // With its close box disabled the dialog ignores it; Esc still cancels.
    dialogSaw.clear();
    EXPECT_TRUE(closeBoxEnabled(dialog));
    enableCloseBox(dialog, false);
    EXPECT_FALSE(closeBoxEnabled(dialog));
    RawInput closeBox;
    closeBox.kind = RawKind::CloseBox;
    closeBox.window = dialog;
    reportInput(closeBox);
    drain();
    EXPECT_TRUE(dialogSaw.empty());
    // Esc does not depend on the close box. It gives the first of the two cancel commands expected
    // below, and the close box, once enabled again, gives the second.
    EXPECT_TRUE(dialogKeyboard(dialog, esc));
    enableCloseBox(dialog, true);
    reportInput(closeBox);
    drain();
    EXPECT_EQ(dialogSaw, (std::vector<std::string>{"command 2", "command 2"}));

    // The edit's id is fetched while the dialog still exists, since afterwards item finds nothing.
    // Destroying the dialog destroys its controls with it.
    WindowId e = item(dialog, 10);
    destroyWindow(dialog);
    EXPECT_FALSE(isWindow(e));
    EXPECT_FALSE(item(dialog, 10));
    EXPECT_FALSE(openDialog(45, host, modelessProc, nullptr)) << "no such template";
    // Puts an empty set in place so that template 44 does not stay behind for later tests.
    useResources(Resources{});
}

} // namespace
