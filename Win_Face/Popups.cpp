// Popups: the "Popup" control, making and filling popups of both kinds, hiding, choosing.
// Their drawing is in PopupDrawing.cpp.
#include "Win_Face/Popups.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/TextMeasure.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceMenus.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Primitives.h"
#include "Win_Face/RepaintMarks.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

using namespace platform;

namespace {

// Runs a choice box from the making of its control, through clicks and changes of choice, to its
// disposal. Creating the control makes the popup object and its dialog item during the creation
// message; the item's address is stored with the window, where later messages look it up.
// `DialogBeingBuilt__fc` must therefore name the dialog while a control is created. The two making
// methods then fill in list, choice and rectangles. Focus, clicks and opening keys are only
// reported to the parent as commands; the menu itself runs in `PopupClick_fc`.
constexpr int32_t SUCCESS = 0; // what MenuListLine_fc gives for a line it found

rect grown(const rect& r, int32_t by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// A rectangle of zeros is not treated as empty and would stretch the result to the origin, so the
// caller unites only when there is a label.
rect unite(const rect& a, const rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

rect clientRectOf(WindowId control) {
    Rect f = frameOf(control);
    return {f.left, f.top, f.right, f.bottom};
}

// The shown buffer, made once, filled with entry `chosen` of the list (empty for no list).
void fillShown(popup_fc* pu) {
    if (!pu->shown) pu->shown = static_cast<char*>(newzeromem_ut(POPUP_SHOWN_SIZE_fc, 1));
    // With no list the lookup is skipped and the text is emptied, while `chosen` keeps the number
    // it was given.
    if (pu->choices.empty()) {
        pu->shown[0] = 0;
        return;
    }
    int32_t res = MenuListLine_fc(pu->choices.c_str(), pu->chosen, pu->shown);
    ASSERT_SY(res >= SUCCESS);
}

// The popup of the "Popup" control numbered `popitem` in the dialog.
dialogitem_fc* osPopupItem(const dialog_fc* dlog, int32_t popitem) {
    // The number may belong to an item of another kind; that also gives NULL, so callers need only
    // one test.
    dialogitem_fc* item = FindOSItem_fc(popitem, dlog);
    return item && item->itemtype == POPUP_DIALOG_ITEM ? item : nullptr;
}

// `code` is 0 when the popup gains the focus and 1 when it should open. The control's number goes
// along so that the dialog can find the item again.
Message commandFrom(WindowId control, int32_t code) {
    WindowId parent = parentOf(control);
    return Message{parent, Msg::Command, CommandP{idOf(control), code, control, Source::Control}, tickCount(), {}};
}

// Down, Space and F4, and Alt+Down, the keys a person drops a list down with.
bool opensmenu(Msg kind, const KeyP& k) {
    // With Alt held only Down opens the menu, so Alt+F4 and Alt+Space give false and go on to the
    // default handling.
    const bool alt = (k.mods & AltMod) != 0;
    if (kind == Msg::SysKeyDown || alt) return alt && k.key == key::Down;
    return k.key == key::Down || k.key == key::Space || k.key == key::F1 + 3;
}

// The "Popup" control's creation: a popup object and an item of the dialog being built.
intptr_t popupCreated(WindowId hwnd) {
    ASSERT_OR_RETURN_SY(strcasecmp(classOf(hwnd).c_str(), szPopupClass__fc) == 0, 0);
    dialog_fc* dlog = DialogBeingBuilt__fc;
    ASSERT_OR_RETURN_SY(dlog && TYPEOF(dlog) == DIALOG_TYPE, 0);
    auto* pu = new popup_fc;
    pu->type = POPUP_DLGITEM_TYPE;
    pu->control = hwnd;
    dialogitem_fc* item = NewDialogItem_fc(POPUP_DIALOG_ITEM, dlog);
    // Nothing else owns the popup yet, so it is deleted here. The window's user data stays unset,
    // and `MakePopupItem_fc` notices the missing item by that.
    if (!item) {
        delete pu;
        return 0;
    }
    item->object = pu;
    item->OSItemNum = idOf(hwnd);
    setUserData(hwnd, reinterpret_cast<intptr_t>(item));
    return 0;
}

} // namespace

// Both the item's kind and the object's own type tag must match before the untyped `object`
// pointer is used as a popup.
popup_fc* PopupOf__fc(const dialogitem_fc* item) {
    ASSERT_OR_RETURN_SY(item && item->itemtype == POPUP_DIALOG_ITEM, nullptr);
    auto* pu = static_cast<popup_fc*>(item->object);
    ASSERT_OR_RETURN_SY(pu && TYPEOF(pu) == POPUP_DLGITEM_TYPE, nullptr);
    return pu;
}

void FreePopup__fc(popup_fc* pu) {
    if (!pu) return;
    if (isWindow(pu->control)) {
        // Cleared before the window is destroyed, so that messages arriving during the destruction
        // get the default handling instead of reaching a popup that is going away.
        setUserData(pu->control, 0);
        destroyWindow(pu->control);
    }
    freemem_ut(pu->shown);
    delete pu;
}

intptr_t PopupWndProc_fc(WindowId hwnd, Message& msg) {
    switch (msg.kind) {
    case Msg::Created: return popupCreated(hwnd);
    case Msg::Destroying:
    case Msg::Command: return defaultHandling(hwnd, msg);
    default: break;
    }
    // Empty until `popupCreated` has finished and again once `FreePopup__fc` has cleared it;
    // messages at those times get the default handling.
    auto* item = reinterpret_cast<dialogitem_fc*>(userData(hwnd));
    if (!item || !PopupOf__fc(item)) return defaultHandling(hwnd, msg);
    switch (msg.kind) {
    case Msg::FocusIn: sendTo(parentOf(hwnd), commandFrom(hwnd, 0)); return 0;
    case Msg::ButtonDown: sendTo(parentOf(hwnd), commandFrom(hwnd, 1)); return 0;
    case Msg::KeyDown:
    case Msg::SysKeyDown:
        // The keys that drop a list down open the menu as a click does.
        if (opensmenu(msg.kind, msg.as<KeyP>())) {
            sendTo(parentOf(hwnd), commandFrom(hwnd, 1));
            return 0;
        }
        return defaultHandling(hwnd, msg);
    case Msg::Repaint:
        // `endRepaint` is paired only with a repaint that did start.
        if (beginRepaint(hwnd).started) {
            DrawPopup_fc(item);
            endRepaint(hwnd);
        }
        return 0;
    default: return defaultHandling(hwnd, msg);
    }
}

// With `existing`, the item and its control are kept and only the contents and place are set anew;
// otherwise a control is created first. The control gets an empty rectangle, and the popup's place
// is held in `box` and `activerect`.
dialogitem_fc* MakePopupItem_fc(dialog_fc* dlog, const char* label, const char* choices, int32_t chosen,
                                const rect* r, bool shown, dialogitem_fc* existing) {
    ASSERT_OR_RETURN_SY(dlog && r, nullptr);
    dialogitem_fc* item = existing;
    if (!item) {
        DialogBeingBuilt__fc = dlog;
        WindowId control = createControl(szPopupClass__fc, dlog->hwnd, 0, {0, 0, 0, 0},
                                         style::Border | style::Group | style::TabStop);
        DialogBeingBuilt__fc = nullptr;
        // `popupCreated` has already run inside `createControl`, so the new item can be read from
        // the window at once.
        item = reinterpret_cast<dialogitem_fc*>(userData(control));
        ASSERT_OR_RETURN_SY(item && item->itemtype == POPUP_DIALOG_ITEM, nullptr);
        ASSERT_OR_RETURN_SY(dlog == item->owner, nullptr);
    }
    popup_fc* pu = PopupOf__fc(item);
    if (!pu) return nullptr;
    if (!existing) pu->visible = pu->facedrawn = true;
    item->active = shown;
    item->hidden = !shown;
    pu->chosen = chosen;
    pu->choices = choices ? choices : "";
    pu->haslabel = label != nullptr;
    pu->label = label ? label : "";
    pu->labelcontrol = 0;
    fillShown(pu);
    pu->box = item->activerect = *r;
    item->drawnrect = grown(*r, 2);
    pu->labelrect = {0, 0, 0, 0};
    if (label) {
        int32_t width = TextWidthIn_fc(label, LabelFont__fc);
        // The label ends 2 units left of the box and starts 5 below its top: a box at left 100
        // with a label 40 wide gives a label from 58 to 98.
        pu->labelrect = {r->left - width - 2, r->top + 5, r->left - 2, r->bottom};
        item->drawnrect = unite(item->drawnrect, pu->labelrect);
    }
    if (shown && !dlog->hidden) {
        SetDrawWindow_fc(dlog);
        rect box = grown(*r, 2);
        PaintRect_fc(&box, EraseColor_fc);
        InvalWindowRect_fc(&item->drawnrect, dlog);
    }
    return item;
}

void MakeOSPopupItem_fc(dialog_fc* dlog, int32_t popitem, int32_t labelitem, const char* choices, int32_t chosen) {
    ASSERT_OR_RETURN_SY(dlog && dlog->hwnd, );
    SetDrawWindow_fc(dlog);
    dialogitem_fc* item = osPopupItem(dlog, popitem);
    // A control missing from the template is reported by an assertion, then created with the
    // number asked for, so that the second lookup finds it.
    if (!item) {
        ASSERT_FAILED_SY("0");
        DialogBeingBuilt__fc = dlog;
        createControl(szPopupClass__fc, dlog->hwnd, popitem, {0, 0, 0, 0}, style::TabStop);
        DialogBeingBuilt__fc = nullptr;
        item = osPopupItem(dlog, popitem);
        ASSERT_OR_RETURN_SY(item && item->OSItemNum == popitem, );
    }
    popup_fc* pu = PopupOf__fc(item);
    if (!pu) return;
    pu->choices = choices ? choices : "";
    pu->labelcontrol = labelitem;
    pu->chosen = chosen;
    pu->visible = true;
    fillShown(pu);
    pu->labelrect = {0, 0, 0, 0};
    if (labelitem) {
        // The qualifier is needed because the local variable `item` hides the platform's function
        // of that name.
        WindowId label = platform::item(dlog->hwnd, labelitem);
        pu->labelrect = clientRectOf(label);
        // `HideOSPopupItem_fc` hides and disables the label control, so making the popup again has
        // to undo both.
        showWindow(label, ShowState::Normal);
        enableWindow(label, true);
    }
    pu->box = item->activerect = clientRectOf(pu->control);
    item->drawnrect = grown(pu->box, 2);
    markForRepaint(pu->control);
    InvalWindowRect_fc(&pu->box, dlog);
}

// The control window stays; the box is painted over and `visible` cleared, which makes
// `PopupClick_fc` and `SetOSPopupChoice_fc` ignore the popup until `MakeOSPopupItem_fc` sets it
// again.
void HideOSPopupItem_fc(dialog_fc* dlog, int32_t popitem) {
    dialogitem_fc* item = osPopupItem(dlog, popitem);
    popup_fc* pu = item ? PopupOf__fc(item) : nullptr;
    if (!pu || !pu->visible) return;
    pu->visible = false;
    SetDrawWindow_fc(dlog);
    rect box = grown(pu->box, 2);
    PaintRect_fc(&box, FaceColor__fc);
    if (pu->labelcontrol) {
        WindowId label = platform::item(dlog->hwnd, pu->labelcontrol);
        showWindow(label, ShowState::Hidden);
        enableWindow(label, false);
    }
}

int32_t SetPopupChoice_fc(dialogitem_fc* item, int32_t n) {
    if (!item || item->itemtype != POPUP_DIALOG_ITEM) return 0;
    auto* pu = static_cast<popup_fc*>(item->object);
    ASSERT_OR_RETURN_SY(pu && TYPEOF(pu) == POPUP_DLGITEM_TYPE, 0);
    if (n == pu->chosen) return n;
    pu->chosen = n;
    // A popup fresh from a template has no buffer until one of the making methods or this one
    // needs it.
    if (!pu->shown) pu->shown = static_cast<char*>(newzeromem_ut(POPUP_SHOWN_SIZE_fc, 1));
    int32_t res = MenuListLine_fc(pu->choices.c_str(), n, pu->shown);
    ASSERT_SY(res >= SUCCESS);
    if (!item->hidden) DrawPopup_fc(item);
    return n;
}

void SetOSPopupChoice_fc(dialog_fc* dlog, int32_t popitem, int32_t n) {
    dialogitem_fc* item = osPopupItem(dlog, popitem);
    ASSERT_OR_RETURN_SY(item, );
    popup_fc* pu = PopupOf__fc(item);
    if (pu && pu->visible) SetPopupChoice_fc(item, n);
}

// Since entries count from 1, a result of 0 can stand for no popup.
int32_t PopupChoice_fc(const dialogitem_fc* item) {
    ASSERT_OR_RETURN_SY(item, 0);
    ASSERT_OR_RETURN_SY(item->itemtype == POPUP_DIALOG_ITEM, 0);
    popup_fc* pu = PopupOf__fc(item);
    return pu ? pu->chosen : 0;
}

int32_t OSPopupChoice_fc(const dialog_fc* dlog, int32_t popitem) { return PopupChoice_fc(osPopupItem(dlog, popitem)); }

// The pointer belongs to the popup: its text changes with the next choice, and it is gone after
// `FreePopup__fc`.
const char* PopupChoiceText_fc(const dialogitem_fc* item) {
    popup_fc* pu = item ? PopupOf__fc(item) : nullptr;
    return pu && pu->shown ? pu->shown : "";
}

const char* OSPopupChoiceText_fc(const dialog_fc* dlog, int32_t popitem) {
    return PopupChoiceText_fc(osPopupItem(dlog, popitem));
}

bool PopupClick_fc(dialogitem_fc* item) {
    if (!item || item->itemtype != POPUP_DIALOG_ITEM) return false;
    auto* pu = static_cast<popup_fc*>(item->object);
    if (!pu || TYPEOF(pu) != POPUP_DLGITEM_TYPE || !pu->visible) return false;
    dialog_fc* dlog = item->owner;
    SetDrawWindow_fc(dlog);
    bool labelled = pu->haslabel || pu->labelcontrol;
    // The strip runs from 2 units outside the label to the box's left edge, and its height follows
    // the menu bar. A label at left 58, top 25, a box at left 100 and a bar of 20 give {56, 23,
    // 100, 42}.
    rect area{pu->labelrect.left - 2, pu->labelrect.top - 2, pu->box.left,
              pu->labelrect.top + screen().menuBarHeight - 3};
    if (labelled) {
        ValidWindowRect_fc(&area, dlog);
        InvertPopupLabel__fc(&area);
    }
    bool chosen = false;
    int32_t n = PopUpMenuSelect_fc(pu->choices.c_str(), pu->chosen, pu->box.left, pu->box.top, &chosen);
    if (labelled) {
        // The second inversion undoes the first only if it covers the same area of the same
        // window, so the draw window is set again after the menu.
        SetDrawWindow_fc(dlog);
        InvertPopupLabel__fc(&area);
    }
    // Picking the entry already chosen still returns true, though `SetPopupChoice_fc` then has
    // nothing to redraw.
    if (chosen) SetPopupChoice_fc(item, n);
    return chosen;
}

int32_t OSPopupClick_fc(dialog_fc* dlog, const event_fc* ev) {
    if (!ev) return 0;
    dialogitem_fc* item = osPopupItem(dlog, ev->controlid);
    if (!item || !PopupClick_fc(item)) return 0;
    return PopupChoice_fc(item);
}
