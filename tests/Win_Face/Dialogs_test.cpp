// Dialogs on the headless platform: making both kinds and disposing them, the template
// procedure and the active dialog, default buttons, control texts, scroll-bar ranges, and the
// items of face-drawn dialogs (text edits, their key filter and focus, buttons, grids).
#include "Win_Face/Dialogs.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Resources.h"
#include "Platform/headless/Headless.h"
#include "Win_Face/DialogControls.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Popups.h"
#include "support/DialogFixture.h"

#include <cstring>
#include <string>

using namespace platform;

namespace {

// Exercises dialogs through their public calls and through simulated keys and mouse, then reads
// back the controls, the recorded events or the recorded drawing operations. Items of a face-drawn
// dialog live in the ordered list d->items, which settles hit testing, focus order and each item's
// index, while template controls are reached by number. Input is queued, so drain() has to run
// before events is examined. The allocation hook and the grid table are global, and the tests that
// set them also clear them.
class DialogsTest : public DialogFixture {};

TEST_F(DialogsTest, AFaceDrawnDialogIsAHiddenRecordWithItsWindowAndGrip) {
    rect frame{20, 20, 320, 220};
    dialog_fc* d = faceDrawn(&frame, true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, DIALOG_TYPE);
    EXPECT_FALSE(d->useOS);
    // A new dialog stays hidden until ShowDialog_fc, which leaves time to add items first.
    EXPECT_TRUE(d->hidden);
    EXPECT_EQ(d->defaultid, 1);
    EXPECT_EQ(d->visible.right, 8191);
    EXPECT_EQ(d->doc.x, 16383);
    EXPECT_EQ(classOf(d->hwnd), "GenDialog");
    EXPECT_EQ(titleOf(d->hwnd), "dialog");
    EXPECT_EQ(DrawWindow__fc, d);
    ASSERT_TRUE(isWindow(d->sizegrip));
    EXPECT_EQ(idOf(d->sizegrip), 100);
    Size client = clientSize(d->hwnd);
    // The grip is a 17 by 17 square in the lower right corner of the client area, so its place
    // follows from the client size and not from the frame passed in.
    EXPECT_EQ(frameOf(d->sizegrip), (Rect{client.width - 17, client.height - 17, client.width, client.height}));
    ShowDialog_fc(d);
    EXPECT_FALSE(d->hidden);
    DisposeDialog_fc(d);
    EXPECT_FALSE(IsFaceWindow_fc(d));
}

TEST_F(DialogsTest, ADialogWhoseWindowCannotBeMadeLeavesNothing) {
    refuseWindows = true;
    size_t before = FaceWindows_fc.size();
    EXPECT_EQ(faceDrawn(nullptr, false), nullptr);
    // The record must be taken out of the window list again when its window fails, or the list
    // would keep a dialog without a window.
    EXPECT_EQ(FaceWindows_fc.size(), before);
    auto boxes = CallsOf(DisplayKind_fc::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't create dialog (maybe Windows system resources are consumed)");
}

TEST_F(DialogsTest, TheTemplatesPopupControlsMakeTheirItemsWhileItIsBuilt) {
    dialog_fc* d = fromTemplate();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->useOS);
    EXPECT_EQ(FaceWindowLinked_fc(d->hwnd), d);
    // The test adds no items itself: these five come from the popup controls in the template, in
    // the order in which the controls are created.
    ASSERT_EQ(d->items.size(), 5u);
    EXPECT_EQ(d->items[0]->OSItemNum, 540);
    EXPECT_EQ(d->items[1]->OSItemNum, 541);
    EXPECT_EQ(d->items[4]->OSItemNum, 543);
    EXPECT_EQ(FindOSItem_fc(541, d), d->items[1]);
    EXPECT_EQ(d->items[0]->owner, d);

    // The active dialog follows activation and goes with the dialog.
    ShowDialog_fc(d);
    EXPECT_EQ(ActiveDialog_fc, d);
    DisposeDialog_fc(d);
    EXPECT_EQ(ActiveDialog_fc, nullptr);
}

TEST_F(DialogsTest, TemplateControlsByNumber) {
    dialog_fc* d = fromTemplate();
    SetOSItemText_fc(530, "one\ntwo", d);
    // The control stores line ends as CR LF, so the 7 characters passed in become 8. That is why
    // the selection and the caret below end at 8.
    EXPECT_EQ(controlText(item(d->hwnd, 530)), "one\r\ntwo");
    char* back = GetOSItemText_fc(530, d);
    EXPECT_STREQ(back, "one\ntwo");
    // GetOSItemText_fc returns an allocated copy with plain line feeds, and the caller has to free
    // it.
    freemem_ut(back);
    SelectOSItemText_fc(530, d);
    EXPECT_EQ(edit::selection(item(d->hwnd, 530)).end, 8);
    // A caret position past the end is cut to the text's length, 8.
    SetOSItemCaret_fc(530, 50000, d);
    EXPECT_EQ(focusWindow(), item(d->hwnd, 530));
    EXPECT_EQ(edit::selection(item(d->hwnd, 530)).start, 8);
    EXPECT_TRUE(OSItemEditCommand_fc(1200, 530, d));
    // The commands build on each other: 310 empties the edit after 1200, and 300 brings the text
    // back. The false result for 350 shows that a command can also be turned down.
    EXPECT_TRUE(OSItemEditCommand_fc(310, 530, d));
    EXPECT_EQ(controlText(item(d->hwnd, 530)), "");
    EXPECT_TRUE(OSItemEditCommand_fc(300, 530, d));
    EXPECT_EQ(controlText(item(d->hwnd, 530)), "one\r\ntwo");
    EXPECT_FALSE(OSItemEditCommand_fc(350, 530, d));
    // The tab distance reaches the control in other units, 3 becoming 12, while the margin below
    // is passed on unchanged.
    SetOSItemTabStops_fc(3, 530, d);
    EXPECT_EQ(edit::tabStops(item(d->hwnd, 530)), 12);
    SetOSItemLeftMargin_fc(5, 530, d);
    EXPECT_EQ(edit::margins(item(d->hwnd, 530)).left, 5);
    // Hiding also disables the control, so both states are checked here, and showing it must
    // enable it again.
    HideOSItem_fc(560, d);
    EXPECT_EQ(showStateOf(item(d->hwnd, 560)), ShowState::Hidden);
    EXPECT_FALSE(isEnabled(item(d->hwnd, 560)));
    ShowOSItem_fc(560, d);
    EXPECT_TRUE(isEnabled(item(d->hwnd, 560)));
    HideOSItem_fc(999, d); // no such control: nothing

    // Only one of the two buttons may look like the default: giving it to 511 must leave 510
    // without it.
    SetOSDefaultButton_fc(true, 511, d);
    EXPECT_EQ(defaultButton(d->hwnd), 511);
    EXPECT_TRUE(hasDefaultLook(item(d->hwnd, 511)));
    EXPECT_FALSE(hasDefaultLook(item(d->hwnd, 510)));
    SetOSDefaultButton_fc(false, 511, d);
    EXPECT_FALSE(hasDefaultLook(item(d->hwnd, 511)));
    EXPECT_FALSE(HasDefaultItem_fc(d));
}

TEST_F(DialogsTest, ControlTextsWithoutMemoryKeepTheOldTextAndReport) {
    dialog_fc* d = fromTemplate();
    WindowId e = item(d->hwnd, 530);
    SetControlText_fc(e, "kept");
    std::string wide;
    for (int i = 0; i < 2500; ++i) wide += "\xc3\xa9"; // 5000 bytes: their copies cannot be had
    // The limit lies between the sizes in play: a copy of the 5000 bytes fails, while small
    // requests, such as those for the error report, still succeed.
    memsystemfails_ut = [](size_t size) { return size > 4000; };
    SetControlText_fc(e, wide.c_str());
    rept* set = lasterror_sy(env);
    // Text and number are copied now because the failing read further down reports an error of its
    // own.
    std::string setText = set ? set->text : "";
    int32_t setNumber = set ? set->number : 0;
    // The platform call puts the long text straight into the control, past the face's failing
    // copy, so that the read has something too large to fetch.
    setControlText(e, wide);
    char* text = GetControlText_fc(e);
    rept* get = lasterror_sy(env);
    // Memory is given back before the checks, so that they and the test framework can allocate
    // normally.
    memsystemfails_ut = nullptr;
    // A failed read gives an empty string and not null, and the caller frees it as usual.
    EXPECT_STREQ(text, "");
    freemem_ut(text);
    EXPECT_EQ(setNumber, -2446);
    // Cut at 20 bytes on a character boundary, never padded.
    EXPECT_NE(setText.find("to display text starting '\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9...'"),
              std::string::npos)
        << setText;
    EXPECT_EQ(get ? get->number : 0, -2186);
    EXPECT_NE(std::string(get ? get->text : "").find("to enter text"), std::string::npos);
    // The direct call above replaced the first "kept", so the old text is set again before the
    // failing write is repeated.
    setControlText(e, "kept");
    memsystemfails_ut = [](size_t size) { return size > 4000; };
    SetControlText_fc(e, wide.c_str());
    memsystemfails_ut = nullptr;
    EXPECT_EQ(controlText(e), "kept") << "the old text stays";
}

TEST_F(DialogsTest, ScrollBarRangesAreScaledInSixtyFourBits) {
    dialog_fc* d = faceDrawn(nullptr, false);
    WindowId bar = NewScrollBar_fc(d, VERTICAL_BAR);
    WindowId across = NewScrollBar_fc(d, HORIZONTAL_BAR);
    EXPECT_EQ(idOf(across), idOf(bar) + 1);
    // Totals above 30000 are scaled to 30000 steps. In the first row position 30000 of 60000
    // becomes 15000 and page 600 becomes 300. In the third, 177000 * 30000 is 5310000000, too
    // large for 32 bits, and divided by 177147 gives 29975. The last row has a page of 50 for 40
    // lines, so the page is cut to 40.
    struct Row {
        int32_t position, page, total;
        ScrollInfo expected;
    } rows[] = {
        {30000, 600, 60000, {0, 29999, 300, 15000, true}},
        {100, 300, 30000, {0, 29999, 300, 100, true}},
        {177000, 30, 177147, {0, 29999, 5, 29975, true}}, // 3^11 rows: past 71582 rows 32 bits overflow
        {0, 50, 40, {0, 39, 40, 0, true}},
    };
    for (const Row& r : rows) {
        SetScrollBarRange_fc(bar, r.position, r.page, r.total);
        ScrollInfo got = scrollInfo(bar, Bar::Vertical);
        EXPECT_EQ(got.max, r.expected.max);
        EXPECT_EQ(got.page, r.expected.page);
        EXPECT_EQ(got.position, r.expected.position);
    }
    // This relies on the last row of the table still being in force, where the page covers the
    // whole range.
    EXPECT_FALSE(scrollBarEnabled(bar, Bar::Vertical)) << "nothing to scroll: disabled";
    rect at{10, 10, 27, 200};
    MoveScrollBar_fc(bar, d, &at);
    EXPECT_EQ(frameOf(bar), (Rect{10, 10, 27, 200}));
    DestroyScrollBar_fc(bar);
    EXPECT_FALSE(isWindow(bar));
    // Destroying an empty id must do nothing, so callers need not check whether a bar was ever
    // made.
    DestroyScrollBar_fc(WindowId{});
}

TEST_F(DialogsTest, TextEditSelectionsAndTexts) {
    dialog_fc* d = faceDrawn(nullptr, false);
    std::string longText(40000, 'x');
    dialogitem_fc* te = MakeTextEditItem_fc(d, longText.c_str(), nullptr, &edit1, nullptr, true);
    ASSERT_NE(te, nullptr);
    EXPECT_EQ(te->OSItemNum, 1);
    EXPECT_EQ(te->drawnrect.top, edit1.top + 1);
    WindowId e = static_cast<textedit_fc*>(te->object)->edit;
    // The control starts two units below the requested top and keeps the other three edges, so it
    // is two units less tall than the rectangle passed in.
    EXPECT_EQ(frameOf(e), (Rect{edit1.left, edit1.top + 2, edit1.right, edit1.bottom}));
    ASSERT_TRUE(fontOf(e)) << "the control shows the item's font";
    EXPECT_EQ(*fontOf(e), (FontSpec{"Arial", -9, 400, false, false})) << "the default, 9 points at 72 dpi";
    SetTextEditSelection_fc(te, 5, 50000);
    int32_t start = 0, end = 0;
    ASSERT_TRUE(GetTextEditSelection_fc(te, &start, &end));
    EXPECT_EQ(start, 5);
    // The end comes back as 32000, although 50000 was asked for and the text passed in had 40000
    // characters.
    EXPECT_EQ(end, 32000);
    SetControlText_fc(e, "a\nb");
    // The length counts what the control holds: a, CR, LF and b make 4, though the text read back
    // has 3 characters.
    EXPECT_EQ(TextEditLength_fc(te), 4);
    char* text = GetTextEditText_fc(te);
    EXPECT_STREQ(text, "a\nb");
    freemem_ut(text);
    SetTextEditCaret_fc(te, 1, d);
    EXPECT_EQ(focusWindow(), e);
    TextEditClearCommand_fc(340, te, nullptr);
    EXPECT_EQ(TextEditLength_fc(te), 0);

    dialogitem_fc* button = MakeButtonItem_fc(d, "OK", &button1, true);
    // Passing the wrong kind of item is reported as an internal error and answered with false.
    ExpectInternalErrors(1);
    EXPECT_FALSE(GetTextEditSelection_fc(button, &start, &end)) << "a button is no text edit";
}

TEST_F(DialogsTest, TheKeyFilterSendsTheKeysThatLeaveAnItemToTheDialog) {
    dialog_fc* d = faceDrawn(nullptr, false);
    // Left and Right leave an item only when nothing is selected and the caret is already at that
    // end. The empty text is the exception, where both ends coincide: Right leaves and Left stays.
    // Tab, Enter, Up and Down go to the dialog even from the middle of the text, and the selection
    // must then be untouched.
    struct Row {
        const char* name;
        const char* text;
        int32_t start, end;
        KeyCode key;
        bool toDialog;
        int32_t selStart, selEnd; // after the key
    } rows[] = {
        {"Left in an empty item stays", "", 0, 0, key::Left, false, 0, 0},
        {"Right in an empty item goes to the dialog", "", 0, 0, key::Right, true, 0, 0},
        {"Left with the whole text selected collapses to 0", "abc", 0, 3, key::Left, false, 0, 0},
        {"Left with the caret at 0 goes to the dialog", "abc", 0, 0, key::Left, true, 0, 0},
        {"Left with a part selected from 0 is the edit's", "abc", 0, 2, key::Left, false, 0, 0},
        {"Left inside is the edit's", "abc", 2, 2, key::Left, false, 1, 1},
        {"Right at the end goes to the dialog", "abc", 3, 3, key::Right, true, 3, 3},
        {"Right inside is the edit's", "abc", 1, 1, key::Right, false, 2, 2},
        {"Tab goes to the dialog", "abc", 1, 1, key::Tab, true, 1, 1},
        {"Enter goes to the dialog", "abc", 1, 1, key::Enter, true, 1, 1},
        {"Up goes to the dialog", "abc", 1, 1, key::Up, true, 1, 1},
        {"Down goes to the dialog", "abc", 1, 1, key::Down, true, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets a fresh text edit, disposed at the end of the round, so no selection or
        // focus carries over to the next.
        dialogitem_fc* te = MakeTextEditItem_fc(d, r.text, nullptr, &edit1, nullptr, true);
        WindowId e = static_cast<textedit_fc*>(te->object)->edit;
        edit::select(e, r.start, r.end);
        // Events caused by making the item and selecting its text are flushed and dropped first,
        // so that only the key under test is counted.
        drain();
        events.clear();
        headless::key(e, r.key);
        drain();
        bool reached = false;
        // Only a key event that names the dialog as its window counts as having reached it.
        for (const event_fc& ev : events) reached = reached || (ev.kind == KEY_DOWN_fc && ev.window == d);
        EXPECT_EQ(reached, r.toDialog);
        EXPECT_EQ(edit::selection(e).start, r.selStart);
        EXPECT_EQ(edit::selection(e).end, r.selEnd);
        DisposeDialogItem_fc(te, false);
    }
}

TEST_F(DialogsTest, TheFocusWrapsOverTheTextEditsOnly) {
    dialog_fc* d = faceDrawn(nullptr, false);
    dialogitem_fc* a = MakeTextEditItem_fc(d, "short", nullptr, &edit1, nullptr, true);
    MakeButtonItem_fc(d, "OK", &button1, true);
    dialogitem_fc* b = MakeTextEditItem_fc(d, "fourteen chars", nullptr, &edit2, nullptr, true);
    EXPECT_EQ(FocusItem_fc(d), a) << "the first text edit has the focus";
    // The button sits between the two text edits in the list and has to be skipped, and the second
    // call has to wrap from the last edit to the first.
    FocusNextTextEdit_fc(d);
    EXPECT_EQ(FocusItem_fc(d), b);
    int32_t start, end;
    GetTextEditSelection_fc(b, &start, &end);
    EXPECT_EQ(start, 0);
    // The text has 14 characters, one more than the longest that is still selected whole.
    EXPECT_EQ(end, 0) << "a text of more than 13 characters gets the caret at 0";
    FocusNextTextEdit_fc(d);
    EXPECT_EQ(FocusItem_fc(d), a);
    GetTextEditSelection_fc(a, &start, &end);
    EXPECT_EQ(end, 5) << "a short text is selected whole";
    EXPECT_EQ(focusWindow(), static_cast<textedit_fc*>(a->object)->edit);

    // Disposing the focused edit hands the focus to the remaining one. The list is then the button
    // at 0 and b at 1, where b was at 2 before.
    DisposeDialogItem_fc(a, true);
    EXPECT_EQ(FocusItem_fc(d), b);
    EXPECT_EQ(b->index, 1) << "the list is renumbered";
    DisposeDialogItem_fc(b, false);
    EXPECT_EQ(FocusItem_fc(d), nullptr) << "the only text edit leaves no focus item";
    EXPECT_FALSE(focusWindow());
}

TEST_F(DialogsTest, ATextEditWhoseControlFailsLeavesNoItem) {
    dialog_fc* d = faceDrawn(nullptr, false);
    MakeButtonItem_fc(d, "OK", &button1, true);
    WindowId hwnd = d->hwnd;
    // The edit control has no window to go into.
    d->hwnd = WindowId{hwnd.slot, hwnd.generation + 1};
    EXPECT_EQ(MakeTextEditItem_fc(d, "x", nullptr, &edit1, nullptr, true), nullptr);
    // The real id goes back before anything else uses the dialog's window.
    d->hwnd = hwnd;
    // Only the button may remain. A half-made text edit left in the list, as the focus item or in
    // hit testing would point to an item without a control.
    ASSERT_EQ(d->items.size(), 1u);
    EXPECT_EQ(d->focusitem, nullptr);
    EXPECT_EQ(DialogItemAt_fc(edit1.left + 1, edit1.top + 1, d), nullptr);
}

TEST_F(DialogsTest, AChangeInTextEditThirteenIsAKeyEventNotAResize) {
    dialog_fc* d = faceDrawn(nullptr, false);
    rect r{0, 0, 10, 10};
    // Item numbers count up from 1, so twelve buttons are needed to give the text edit the number
    // 13.
    for (int i = 0; i < 12; ++i) MakeButtonItem_fc(d, "b", &r, false);
    dialogitem_fc* te = MakeTextEditItem_fc(d, "", nullptr, &edit1, nullptr, true);
    ASSERT_EQ(te->OSItemNum, 13);
    WindowId e = static_cast<textedit_fc*>(te->object)->edit;
    drain();
    events.clear();
    headless::key(e, 'A', NoMods, 'A');
    drain();
    std::vector<int32_t> kinds;
    for (const event_fc& ev : events) kinds.push_back(ev.kind);
    // The control's number travels with its change notice, and 13 must not be taken for a kind of
    // window message there.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), RESIZE_fc), 0);
    bool changed = false;
    // The change is told as a key event with the edit's number and character 0.
    for (const event_fc& ev : events) changed = changed || (ev.kind == KEY_DOWN_fc && ev.controlid == 13 && ev.ch == 0);
    EXPECT_TRUE(changed);
}

TEST_F(DialogsTest, ItemsAreFoundInListOrderAndMoved) {
    dialog_fc* d = faceDrawn(nullptr, false);
    rect big{0, 0, 100, 100}, small{10, 10, 20, 20};
    dialogitem_fc* first = MakeButtonItem_fc(d, "big", &big, true);
    dialogitem_fc* second = MakeButtonItem_fc(d, "small", &small, true);
    dialogitem_fc* hidden = MakeButtonItem_fc(d, "hidden", &small, false);
    // Both rectangles contain the point, and the earlier item in the list wins, not the smaller
    // one.
    EXPECT_EQ(DialogItemAt_fc(15, 15, d), first);
    EXPECT_EQ(DialogItemAt_fc(100, 50, d), nullptr) << "right and bottom are outside";
    EXPECT_EQ(DialogItemAt_fc(0, 0, d), first) << "left and top are inside";
    // An index past the end is cut to the last place: of three items, the moved one ends at 2. The
    // small button then comes first in the list and is found at the same point.
    MoveDialogItem_fc(first, 99);
    EXPECT_EQ(d->items.back(), first);
    EXPECT_EQ(first->index, 2);
    EXPECT_EQ(DialogItemAtPoint_fc(d, 15, 15, nullptr), second);
    EXPECT_EQ(hidden->active, false);
    window_fc plain{};
    // The record's type is what tells a dialog from a plain window, so the search has to check it
    // before it looks for any items.
    plain.type = WINDOW_TYPE;
    EXPECT_EQ(DialogItemAt_fc(15, 15, &plain), nullptr) << "no dialog";
}

TEST_F(DialogsTest, DefaultItems) {
    dialog_fc* d = faceDrawn(nullptr, false);
    dialogitem_fc* a = MakeButtonItem_fc(d, "A", &button1, true);
    dialogitem_fc* b = MakeButtonItem_fc(d, "B", &button2, true);
    EXPECT_FALSE(HasDefaultItem_fc(d));
    SetDefaultItem_fc(true, a, d);
    EXPECT_TRUE(HasDefaultItem_fc(d));
    // Making b the default replaces a, since the dialog holds a single default item.
    SetDefaultItem_fc(true, b, d);
    EXPECT_EQ(d->defaultitem, b);
    DisposeDialogItem_fc(b, false);
    EXPECT_FALSE(HasDefaultItem_fc(d)) << "the default button went";
    // The pointer must be cleared with the item, or Enter could later act on a freed button. The
    // former default, a, does not take over.
    EXPECT_EQ(d->defaultitem, nullptr);
}

// A grid behind the four calls: it answers clicks as told.
int32_t gridAnswer = 1;
int gridsFreed = 0;
// The lambdas capture nothing, so the answer to a click and the count of freed grids pass through
// the two globals. The grid itself is just an allocated int, handed around as an untyped pointer
// that the last call must delete as an int.
const gridcalls_fc FAKE_GRID = {
    [](dialog_fc*, const rect*, const rect*) -> void* { return new int(6); },
    [](void*, const rect*) {},
    [](void*, int32_t, int32_t, bool, dialogitem_fc*) { return gridAnswer; },
    [](void* grid) {
        delete static_cast<int*>(grid);
        ++gridsFreed;
    },
};

TEST_F(DialogsTest, ClicksByKind) {
    dialog_fc* d = faceDrawn(nullptr, false);
    // Without a table of grid calls there is nothing to create the grid, so no item is made.
    EXPECT_EQ(MakeGridItem_fc(d, &button1, &button2, true), nullptr) << "no grid exists yet";
    SetGridCalls_fc(&FAKE_GRID);
    rect r1{200, 200, 300, 250}, r2{200, 250, 320, 300};
    dialogitem_fc* grid = MakeGridItem_fc(d, &r1, &r2, true);
    ASSERT_NE(grid, nullptr);
    // The active rectangle encloses both parts of the grid: right edges 300 and 320 give 320,
    // bottoms 250 and 300 give 300.
    EXPECT_EQ(grid->activerect.right, 320);
    EXPECT_EQ(grid->activerect.bottom, 300);
    dialogitem_fc* te = MakeTextEditItem_fc(d, "", nullptr, &edit1, nullptr, true);
    dialogitem_fc* button = MakeButtonItem_fc(d, "OK", &button1, true);

    // The grid's answer selects one of three results: 1 gives the item, 0 gives null and -1 gives
    // NADDR. NADDR is not an item, so a caller has to test for it as well as for null before using
    // the result.
    gridAnswer = 1;
    EXPECT_EQ(DialogClick_fc(d, 210, 210, false), grid);
    gridAnswer = 0;
    EXPECT_EQ(DialogClick_fc(d, 210, 210, false), nullptr);
    gridAnswer = -1;
    EXPECT_EQ(DialogClick_fc(d, 210, 210, false), NADDR) << "the owner refused the move";
    EXPECT_EQ(DialogClick_fc(d, edit1.left + 1, edit1.top + 1, false), te);
    EXPECT_EQ(DialogClick_fc(d, 900, 900, false), nullptr);

    // The button follows the mouse: released outside, no item.
    Point inside{button1.left + 2, button1.top + 2}, outside{button1.right + 30, button1.top + 2};
    // Press and release are queued before the call, because DialogClick_fc itself follows the
    // mouse until the button is let go. The place of the release decides: 30 units past the right
    // edge cancels the click.
    headless::mouse(d->hwnd, RawKind::ButtonPress, inside);
    headless::mouse(d->hwnd, RawKind::ButtonRelease, outside);
    EXPECT_EQ(DialogClick_fc(d, inside.x, inside.y, false), nullptr);
    headless::mouse(d->hwnd, RawKind::ButtonPress, inside);
    headless::mouse(d->hwnd, RawKind::ButtonRelease, inside);
    EXPECT_EQ(DialogClick_fc(d, inside.x, inside.y, false), button);
    drain();

    gridsFreed = 0;
    DisposeDialog_fc(d);
    EXPECT_EQ(gridsFreed, 1);
    // The table is removed only after the dialog is disposed, as the disposal still needs its call
    // to free the grid.
    SetGridCalls_fc(nullptr);
}

TEST_F(DialogsTest, ScrollingADrawnAreaErasesBeyondTheLargestStep) {
    dialog_fc* d = faceDrawn(nullptr, false);
    SetDrawWindow_fc(d);
    // The largest step that still scrolls is 16383 in either direction, so 16384 and -16384 fill
    // the area instead of moving its contents.
    rect area{0, 0, 200, 100};
    struct Row {
        int32_t dx, dy;
        DrawKind kind;
    } rows[] = {{16384, 0, DrawKind::Fill}, {16383, 0, DrawKind::Scroll}, {0, -16384, DrawKind::Fill}, {5, 5, DrawKind::Scroll}};
    for (const Row& r : rows) {
        // Clearing the record for each row makes the first operation found below the one this
        // scroll caused.
        headless::inspect::clearDrawOps();
        ScrollDrawRect_fc(&area, r.dx, r.dy, true);
        std::vector<DrawOp> ops = headless::inspect::drawOps();
        ASSERT_FALSE(ops.empty()) << r.dx;
        EXPECT_EQ(ops.front().kind, r.kind) << r.dx;
    }
}

TEST_F(DialogsTest, AButtonIsItsCentredTitleInTwoRoundedFrames) {
    dialog_fc* d = faceDrawn(nullptr, false);
    ShowDialog_fc(d);
    dialogitem_fc* b = MakeButtonItem_fc(d, "OK", &button1, true);
    headless::inspect::clearDrawOps();
    RedrawDialogItems_fc(d, &button1);
    int frames = 0;
    std::string title;
    for (const DrawOp& op : headless::inspect::drawOps()) {
        if (op.kind == DrawKind::RoundRect) ++frames;
        // The title is collected over all text operations, so the check holds even if it is drawn
        // in several pieces.
        if (op.kind == DrawKind::Text) title += op.text;
    }
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(title, "OK");
    // The flag is set directly on the item, so the empty record shows that DrawDialogItem_fc
    // checks it itself.
    b->hidden = true;
    headless::inspect::clearDrawOps();
    DrawDialogItem_fc(b, &button1);
    EXPECT_TRUE(headless::inspect::drawOps().empty()) << "a hidden item is not drawn";
}

} // namespace
