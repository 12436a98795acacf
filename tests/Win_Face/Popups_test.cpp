// Popups on the headless platform: the popups of template 440 filled by number, face-drawn
// popups with labels, choosing through the popup menu, hiding, and the box's layout.
#include "Win_Face/Popups.h"

#include "Basic/Types.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/headless/Headless.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceMenus.h"
#include "Face/TextMeasure.h"
#include "support/DialogFixture.h"

#include <string>

using namespace platform;

namespace {

// Drives popups of two kinds, those that fill a control of a dialog template and are addressed by
// number, and those the face draws itself and addresses by item. Both keep their state in a
// popup_fc behind the dialog item, which popupOf reaches with an unchecked cast, so it may be
// given only items made by the popup calls. Menu choices are scripted with answerPopup before the
// click that opens the menu. The last two tests compare the computed layout with what is actually
// drawn.
class PopupsTest : public DialogFixture {
  protected:
    popup_fc* popupOf(dialogitem_fc* item) { return static_cast<popup_fc*>(item->object); }
};

TEST_F(PopupsTest, TemplatePopupsAreFilledChosenAndHiddenByNumber) {
    dialog_fc* d = fromTemplate();
    ASSERT_NE(d, nullptr);
    // Entries are separated by newlines and counted from 1, so 2 selects Decision. 530 is the
    // control that serves as the label, and it is shown and hidden together with the popup.
    MakeOSPopupItem_fc(d, 540, 530, "&Nature\nDecision\nUtility", 2);
    EXPECT_EQ(OSPopupChoice_fc(d, 540), 2);
    EXPECT_STREQ(OSPopupChoiceText_fc(d, 540), "Decision");
    dialogitem_fc* item = FindOSItem_fc(540, d);
    popup_fc* pu = popupOf(item);
    EXPECT_TRUE(pu->visible);
    EXPECT_EQ(pu->labelcontrol, 530);
    Rect label = frameOf(platform::item(d->hwnd, 530)), box = frameOf(pu->control);
    EXPECT_EQ(pu->labelrect.left, label.left);
    EXPECT_EQ(pu->box.right, box.right);
    EXPECT_EQ(item->activerect.top, box.top);

    SetOSPopupChoice_fc(d, 540, 1);
    EXPECT_STREQ(OSPopupChoiceText_fc(d, 540), "Nature") << "the '&' is dropped";

    HideOSPopupItem_fc(d, 540);
    EXPECT_FALSE(pu->visible);
    EXPECT_EQ(showStateOf(platform::item(d->hwnd, 530)), ShowState::Hidden);
    // The label is shown by hand so that a second hide which still acted would be noticed: it
    // would turn Normal back into Hidden.
    showWindow(platform::item(d->hwnd, 530), ShowState::Normal);
    HideOSPopupItem_fc(d, 540); // hidden already: nothing changes
    EXPECT_EQ(showStateOf(platform::item(d->hwnd, 530)), ShowState::Normal);
    // The choice was set to 1 while the popup was visible, so reading 1 here shows that the 3 was
    // dropped.
    SetOSPopupChoice_fc(d, 540, 3);
    EXPECT_EQ(OSPopupChoice_fc(d, 540), 1) << "a hidden popup keeps its choice";
    HideOSPopupItem_fc(d, 999); // no such popup
}

TEST_F(PopupsTest, TheControlTellsItsDialogOfFocusAndClicks) {
    dialog_fc* d = fromTemplate();
    MakeOSPopupItem_fc(d, 541, 0, "a\nb", 1);
    WindowId control = popupOf(FindOSItem_fc(541, d))->control;
    // Events from building the dialog and the popup are thrown away, so that the list below holds
    // only what the focus change and the press cause.
    events.clear();
    setFocus(control);
    headless::mouse(control, RawKind::ButtonPress, {3, 3});
    drain();
    std::vector<std::pair<int32_t, int32_t>> seen; // kind, control id
    for (const event_fc& ev : events)
        if (ev.controlid == 541) seen.push_back({ev.kind, ev.controlid});
    // The order matters, and so does the count: pressing the button on a control that already has
    // the focus must not report the focus a second time.
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{GIVE_FOCUS_fc, 541}, {MOUSE_DOWN_fc, 541}}));

    // Choosing from the menu: the entry under the popup, or nothing.
    headless::answerPopup([](MenuId, Point, bool) { return FIRST_POPUP_ID_fc + 1; });
    event_fc click;
    // The control id is the one field set here; it is how the click finds its popup.
    click.controlid = 541;
    EXPECT_EQ(OSPopupClick_fc(d, &click), 2);
    EXPECT_STREQ(OSPopupChoiceText_fc(d, 541), "b");
    headless::answerPopup([](MenuId, Point, bool) { return 0; });
    EXPECT_EQ(OSPopupClick_fc(d, &click), 0);
}

TEST_F(PopupsTest, FaceDrawnPopupsWithLabels) {
    dialog_fc* d = faceDrawn(nullptr, false);
    rect r{100, 20, 220, 40};
    dialogitem_fc* item = MakePopupItem_fc(d, "Kind:", "one\ntwo\nthree", 3, &r, true, nullptr);
    ASSERT_NE(item, nullptr);
    popup_fc* pu = popupOf(item);
    EXPECT_TRUE(pu->facedrawn);
    EXPECT_EQ(item->owner, d);
    EXPECT_STREQ(PopupChoiceText_fc(item), "three");
    int32_t width = TextWidthIn_fc("Kind:", LabelFont__fc);
    // The label ends up left of the box by its own width in the label font plus a gap of 2. It
    // starts 5 below the box's top (20 + 5 = 25), and the drawn area reaches 2 past the box's
    // right edge (220 + 2 = 222).
    EXPECT_EQ(pu->labelrect.left, 100 - width - 2);
    EXPECT_EQ(pu->labelrect.top, 25);
    EXPECT_EQ(item->drawnrect.left, pu->labelrect.left) << "the drawn area holds the label";
    EXPECT_EQ(item->drawnrect.right, 222);

    // Refilled in place: the same item and control.
    WindowId control = pu->control;
    // Passing the existing item as the last argument reuses it. The null label clears the earlier
    // one, which shows as a labelrect.right of 0.
    EXPECT_EQ(MakePopupItem_fc(d, nullptr, "x\ny", 1, &r, true, item), item);
    EXPECT_EQ(pu->control, control);
    EXPECT_EQ(pu->labelrect.right, 0);
    EXPECT_STREQ(PopupChoiceText_fc(item), "x");

    // A click pops the menu; the entry already chosen answers true and changes nothing.
    headless::answerPopup([](MenuId, Point, bool) { return FIRST_POPUP_ID_fc; });
    EXPECT_TRUE(PopupClick_fc(item));
    EXPECT_EQ(PopupChoice_fc(item), 1);
    headless::answerPopup([](MenuId, Point, bool) { return FIRST_POPUP_ID_fc + 1; });
    // The point (150, 30) lies inside the box of 100 to 220 by 20 to 40, so the dialog passes the
    // click to the popup and answers with the item only if an entry was chosen.
    EXPECT_EQ(DialogClick_fc(d, 150, 30, false), item);
    EXPECT_EQ(PopupChoice_fc(item), 2);
    headless::answerPopup([](MenuId, Point, bool) { return 0; });
    EXPECT_EQ(DialogClick_fc(d, 150, 30, false), nullptr) << "nothing chosen";

    EXPECT_EQ(SetPopupChoice_fc(nullptr, 2), 0);
    EXPECT_EQ(SetPopupChoice_fc(item, 2), 2);
    DisposeDialogItem_fc(item, true);
    // The control id was saved in a local, so this check does not have to reach through the
    // disposed item.
    EXPECT_FALSE(isWindow(control));
}

TEST_F(PopupsTest, ANumberPastTheListShowsItsLastEntry) {
    dialog_fc* d = faceDrawn(nullptr, false);
    rect r{100, 20, 220, 40};
    dialogitem_fc* item = MakePopupItem_fc(d, nullptr, "one\ntwo", 1, &r, true, nullptr);
    // The number 5 in a list of two is reported once as an internal error, which has to be
    // announced before the call; the choice is then held to the last entry.
    ExpectInternalErrors(1);
    SetPopupChoice_fc(item, 5);
    EXPECT_STREQ(PopupChoiceText_fc(item), "two");
}

TEST_F(PopupsTest, TheBoxShowsACutCopyOrOnlyTheArrow) {
    dialog_fc* d = faceDrawn(nullptr, false);
    // Rows keep only a pointer into this string, so it has to outlive the table.
    std::string wide(40, 'W');
    struct Row {
        const char* name;
        int32_t width; // of the box
        const char* entry;
        bool drawn;
        bool cut;
    } rows[] = {
        {"a short entry fits", 200, "Nature", true, false},
        {"a wide entry is cut and ends in _", 120, wide.c_str(), true, true},
        {"inner width 52 shows only the arrow", 55, "ab", false, false},
        {"inner width 53 shows the text", 56, "a", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rect r{10, 10, 10 + row.width, 30};
        dialogitem_fc* item = MakePopupItem_fc(d, nullptr, row.entry, 1, &r, true, nullptr);
        popuplayout_fc layout = PopupLayout__fc(popupOf(item));
        // The inner box is 3 narrower than the popup. Text is drawn from an inner width of 53 on:
        // a box of 55 leaves 52 and shows no text, while 56 leaves 53 and does.
        EXPECT_EQ(layout.inner.right - layout.inner.left, row.width - 3);
        EXPECT_EQ(layout.drawtext, row.drawn);
        int32_t centred = (layout.inner.left + layout.inner.right) / 2 - 5;
        // Beside text the arrow starts 15 before the inner right edge; alone, it starts 5 left of
        // the middle.
        EXPECT_EQ(layout.arrowx, row.drawn ? layout.inner.right - 15 : centred);
        if (row.cut) {
            ASSERT_FALSE(layout.text.empty());
            EXPECT_EQ(layout.text.back(), '_');
            // The text's room is the inner width less 22, so a box of 120 leaves 117 - 22 = 95,
            // and the closing underscore has to fit in that as well.
            EXPECT_LE(TextWidthIn_fc(layout.text.c_str(), PopupFont__fc),
                      layout.inner.right - layout.inner.left - 22);
        }
        DrawPopup_fc(item);
        EXPECT_STREQ(PopupChoiceText_fc(item), row.entry) << "drawing never shortens the shown text";
        DisposeDialogItem_fc(item, false);
    }
}

TEST_F(PopupsTest, DrawingTheBox) {
    dialog_fc* d = faceDrawn(nullptr, false);
    ShowDialog_fc(d);
    std::string wide(40, 'W');
    struct Row {
        const char* name;
        const char* list;
        int32_t width;
        bool text;  // a run of text is drawn
        bool arrow; // the arrow is copied
    } rows[] = {
        {"an empty list draws nothing", "", 120, false, false},
        {"a wide entry is drawn cut", wide.c_str(), 120, true, true},
        {"a narrow box has only its arrow", "ab", 55, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rect r{10, 10, 10 + row.width, 30};
        dialogitem_fc* item = MakePopupItem_fc(d, nullptr, row.list, 1, &r, true, nullptr);
        popuplayout_fc layout = PopupLayout__fc(popupOf(item));
        // Cleared after the item is made, so that only the operations of DrawPopup_fc are counted.
        headless::inspect::clearDrawOps();
        DrawPopup_fc(item);
        std::vector<DrawOp> ops = headless::inspect::drawOps();
        if (!*row.list) {
            EXPECT_TRUE(ops.empty());
        }
        std::string drawn;
        // The value -1 stands for no arrow copied; it cannot be mistaken for a real position, as
        // the box begins at 10.
        int32_t arrowAt = -1;
        for (const DrawOp& op : ops) {
            if (op.kind == DrawKind::Text) drawn += op.text;
            if (op.kind == DrawKind::CopyBits) arrowAt = op.box.left;
        }
        EXPECT_EQ(!drawn.empty(), row.text);
        if (row.text) {
            EXPECT_EQ(drawn, layout.text);
            // Holds because the one row that draws text has an entry too wide for its box. A row
            // with a fitting entry would need this check made conditional.
            EXPECT_EQ(drawn.back(), '_');
        }
        EXPECT_EQ(arrowAt, row.arrow ? layout.arrowx : -1);
        DisposeDialogItem_fc(item, false);
    }
}

} // namespace
