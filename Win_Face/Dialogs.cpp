// Dialog records: the dialog start, making and disposing both kinds, the template dialogs'
// procedure, showing, titles, activation and default buttons.
#include "Win_Face/Dialogs.h"

#include "Basic/Error.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/Display.h"
#include "Face/Fonts.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Platform.h"
#include "Platform/Window.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Popups.h"

#include <algorithm>
#include <utility>

using namespace platform;

// Makes, shows and disposes dialogs of two kinds that share one record type. NewDialog_fc fills a
// record, then has the platform build a template dialog or an MDI child around it; the window must
// be written into the record during that call, or the making counts as failed. OSDialogProc_fc
// turns a template dialog's messages into events for the installed runner. The hooks must be set
// before stage 0 of InitDialogs_fc, which registers the window classes. DrawWindow__fc and
// ActiveDialog_fc may point at a record, so disposing a template dialog takes it out of both.
dialog_fc* DialogBeingBuilt__fc = nullptr;
brush* FaceColor__fc = nullptr;
brush* HighlightColor__fc = nullptr;
brush* ShadowColor__fc = nullptr;
font* TextEditFont__fc = nullptr;
font* ButtonFont__fc = nullptr;
font* LabelFont__fc = nullptr;
font* PopupFont__fc = nullptr;
BitmapId PopupArrow__fc;

namespace {

EventRunner_fc eventRunner = nullptr;
Procedure childProcedure = nullptr;
int32_t nextDialogId = 1; // identifiers of the face-drawn dialogs' windows, in turn
constexpr int32_t SIZE_GRIP_ID = 100;

// Scales channels from 0..255 to 0..1, so 51 becomes 0.2; the divisor must stay floating-point,
// since an integer one would cut fractions to 0.
brush* colorOf(Color c) { return NewColor_fc(c.red / 255.0, c.green / 255.0, c.blue / 255.0); }

font* permanentFont(const char* family, int32_t size, int32_t style) {
    fontspec_fc spec;
    InitFontSpec_fc(&spec);
    spec.style = style;
    spec.permanent = true;
    return NewFont_fc(family, size, &spec);
}

void startDialogs() {
    if (FaceColor__fc) return; // started already
    const Screen& s = screen();
    FaceColor__fc = colorOf(s.buttonFace);
    ShadowColor__fc = colorOf(s.buttonDarkShadow);
    HighlightColor__fc = colorOf(s.buttonHighlight);
    TextEditFont__fc = permanentFont("Arial", 9, 0);
    ButtonFont__fc = permanentFont("Arial", 10, 0);
    LabelFont__fc = permanentFont("Arial", 9, 0);
    PopupFont__fc = permanentFont("Arial", 9, BOLD_STYLE);
    PopupArrow__fc = loadBitmap(20);
}

void stopDialogs() {
    release(PopupArrow__fc);
    PopupArrow__fc = {};
    for (font** f : {&TextEditFont__fc, &ButtonFont__fc, &LabelFont__fc, &PopupFont__fc}) {
        DestroyFont_fc(*f);
        *f = nullptr;
    }
    // FaceColor__fc doubles as the started mark: setting it back to null is what lets startDialogs
    // run again.
    for (brush** c : {&FaceColor__fc, &ShadowColor__fc, &HighlightColor__fc}) {
        FreeColor_fc(*c);
        *c = nullptr;
    }
}

// A record of type DIALOG_TYPE with the dialog fields as the making leaves them.
dialog_fc* newDialogRecord(void* owner, bool useOS, bool sizegrip) {
    dialog_fc* dlog = NewWindowRecord_fc(owner);
    dlog->type = DIALOG_TYPE;
    dlog->useOS = useOS;
    dlog->scroll = {0, 0};
    dlog->visible = {0, 0, 8191, 8191};
    dlog->doc = {16383, 16383};
    dlog->hidden = true;
    dlog->sizegripwanted = sizegrip;
    dlog->defaultid = 1;
    dlog->closing = false;
    return dlog;
}

// The record leaves the window list and the drawing state before the delete, so neither is left
// holding a freed pointer.
void freeRecord(dialog_fc* dlog) {
    RemoveFaceWindow_fc(dlog);
    if (DrawWindow__fc == dlog) DrawWindow__fc = nullptr;
    delete dlog;
}

bool makeTemplateDialog(dialog_fc* dlog, int32_t templ) {
    DialogBeingBuilt__fc = dlog;
    WindowId hwnd = openDialog(templ, hwndFrame__fc, OSDialogProc_fc, dlog);
    DialogBeingBuilt__fc = nullptr;
    // openDialog delivers DialogInit to OSDialogProc_fc, which stores the window in the record. A
    // window whose first message was refused leaves dlog->hwnd different, and the making fails.
    return hwnd && dlog->hwnd == hwnd;
}

bool makeFaceDrawnDialog(dialog_fc* dlog, const char* title, const rect* frame) {
    // Read before the new child exists: afterwards the active child could be the new one, and the
    // maximised state to carry over would be lost.
    WindowId top = activeChild(hwndClient__fc);
    bool maximise = top && showStateOf(top) == ShowState::Maximised;
    Placement place;
    if (frame && frame->left >= 0) place.frame = Rect{frame->left, frame->top, frame->right, frame->bottom};
    CreateSpec spec{WindowKind::MdiChild, GEN_DIALOG_CLASS_fc, title ? title : "", hwndClient__fc, nextDialogId++, {},
                    reinterpret_cast<intptr_t>(dlog)};
    WindowId hwnd = createWindow(spec, place);
    // Nothing here sets dlog->hwnd; the class's window procedure has to do it from the record
    // pointer passed in the spec. A window that did not take up the record is destroyed again.
    if (!hwnd || dlog->hwnd != hwnd) {
        if (hwnd) destroyWindow(hwnd);
        return false;
    }
    // The system window is shown although dlog->hidden is still true; SetDefaultItem_fc therefore
    // draws nothing until ShowDialog_fc clears that flag.
    showWindow(hwnd, maximise ? ShowState::Maximised : ShowState::Normal);
    activateChild(hwndClient__fc, hwnd);
    if (dlog->sizegripwanted) {
        Rect at = frame ? Rect{frame->left, frame->top, frame->right, frame->bottom} : Rect{};
        dlog->sizegrip = createControl(SIZEGRIP_CLASS, hwnd, SIZE_GRIP_ID, at, 0);
        PlaceSizeGrip_fc(dlog);
    }
    SetDrawWindow_fc(dlog);
    SetPen_fc(nullptr);
    return true;
}

} // namespace

// The child procedure is read when InitDialogs_fc registers the class, so setting it later does
// not change that registration. The runner is looked up at each event and may be replaced at any
// time.
void SetDialogHooks_fc(EventRunner_fc runner, Procedure childProc) {
    eventRunner = runner;
    childProcedure = childProc;
}

// With no runner installed the answer is 1, which OSDialogProc_fc reports as not handled.
int32_t RunDialogEvent__fc(event_fc* ev) { return eventRunner ? eventRunner(ev) : 1; }

void InitDialogs_fc(bool start, int32_t stage) {
    if (stage == 0) {
        ASSERT_OR_RETURN_SY(start == true, );
        bool good = registerWindowClass({GEN_DIALOG_CLASS_fc, childProcedure, true, 26});
        ASSERT_SY(good);
        bool atom = registerWindowClass({szPopupClass__fc, PopupWndProc_fc, false, 0});
        ASSERT_SY(atom);
        return;
    }
    start ? startDialogs() : stopDialogs();
}

void NewDialog_fc(dialog_fc** out, int32_t templ, void* owner, const char* title, void*, bool useOS,
                  const rect* frame, bool sizegrip) {
    *out = nullptr;
    dialog_fc* dlog = newDialogRecord(owner, useOS, sizegrip);
    bool made = useOS ? makeTemplateDialog(dlog, templ) : makeFaceDrawnDialog(dlog, title, frame);
    if (!made) {
        // Only a failed face-drawn dialog is reported to the person; a failed template dialog
        // shows only as NULL in *out.
        if (!useOS)
            CurrentDisplay_fc().MessageBox(0, 5, 3, "Can't create dialog (maybe Windows system resources are consumed)",
                                           "Tarvek", false);
        // A failed making may already have added items or a context, so these go before the record
        // that holds them.
        for (dialogitem_fc* item : std::exchange(dlog->items, {})) FreeDialogItem_fc(item);
        FreeObject_fc(dlog->grc);
        freeRecord(dlog);
        return;
    }
    // For a template dialog this is the first use of the title; with a null title the window keeps
    // the one it was made with.
    if (title) SetDialogTitle_fc(dlog, title);
    *out = dlog;
}

// The steps of the template procedure for the dialog's first message: the record learns
// its window and gets its context.
static dialog_fc* initTemplateRecord(WindowId hwnd) {
    auto* dlog = static_cast<dialog_fc*>(dialogParam(hwnd));
    ASSERT_OR_RETURN_SY(dlog && TYPEOF(dlog) == DIALOG_TYPE, nullptr);
    dlog->hwnd = hwnd;
    AddFaceWindow_fc(dlog);
    dlog->grc = NewGrc_fc(dlog);
    SetDrawWindow_fc(dlog);
    SetPen_fc(nullptr);
    return dlog;
}

// DialogInit brings the record as the dialog's parameter; other messages find it through the
// window, and a window without a listed record gets false. True is returned only for a Command
// whose event the runner answered with 0.
bool OSDialogProc_fc(WindowId hwnd, Message& msg) {
    dialog_fc* dlog = nullptr;
    if (msg.kind == Msg::DialogInit) {
        dlog = initTemplateRecord(hwnd);
        if (!dlog) return false;
    } else {
        dlog = FaceWindowLinked_fc(hwnd);
        if (!dlog || !IsFaceWindow_fc(dlog)) return false;
        ASSERT_OR_RETURN_SY(TYPEOF(dlog) == DIALOG_TYPE, false);
    }
    event_fc ev;
    FillEventMessage_fc(&ev, msg);
    if (!EventFromMessage_fc(&ev, dlog)) return false;
    if (ev.kind == ACTIVATE_fc) ActiveDialog_fc = dlog;
    // Cleared only if this dialog is still the active one, so a late deactivation cannot wipe out
    // another dialog that has activated meanwhile.
    if (ev.kind == DEACTIVATE_fc && ActiveDialog_fc == dlog) ActiveDialog_fc = nullptr;
    if (ev.kind == RESIZE_fc) WindowResized_fc(dlog);
    // dlog must not be read after this call, because the event may have disposed of the dialog.
    int32_t result = RunDialogEvent__fc(&ev);
    return msg.kind == Msg::Command && result == 0;
}

void DisposeDialog_fc(dialog_fc* dlog) {
    if (!dlog) return;
    // Set before anything is torn down, so that events raised by the destruction are dropped
    // instead of reaching a half-freed dialog.
    dlog->closing = true;
    if (ActiveDialog_fc == dlog) ActiveDialog_fc = nullptr;
    // The list is emptied before the first item is freed, so code reached from the freeing finds
    // no dangling items in it.
    for (dialogitem_fc* item : std::exchange(dlog->items, {})) FreeDialogItem_fc(item);
    dlog->focusitem = dlog->defaultitem = nullptr;
    if (!dlog->useOS) return DisposeWindow_fc(dlog);
    // The frame takes the activation back, and with it the document under the dialog.
    if (dlog->hwnd) destroyWindow(dlog->hwnd);
    dlog->hwnd = {};
    activateWindow(hwndFrame__fc);
    FreeObject_fc(dlog->grc);
    dlog->grc = nullptr;
    // Has to be noted now: freeRecord clears DrawWindow__fc itself, and a test after it could no
    // longer tell that drawing must move to the active window.
    bool drawing = DrawWindow__fc == dlog;
    freeRecord(dlog);
    if (drawing) SetDrawWindow_fc(ActiveFaceWindow_fc());
}

void ShowDialog_fc(dialog_fc* dlog) {
    if (!dlog) return;
    dlog->hidden = false;
    if (!dlog->hwnd) return;
    if (dlog->useOS) {
        showWindow(dlog->hwnd, ShowState::Normal);
        activateWindow(dlog->hwnd);
        return;
    }
    if (showStateOf(dlog->hwnd) == ShowState::Hidden) showWindow(dlog->hwnd, ShowState::Normal);
    markForRepaint(dlog->hwnd); // what was made while hidden is drawn now
}

void SetDialogTitle_fc(window_fc* win, const char* text) {
    if (win && win->hwnd) setTitle(win->hwnd, text ? text : "");
}

void BringWindowToFront_fc(window_fc* win) {
    if (!win || !win->hwnd || !isWindow(win->hwnd)) return;
    // Windows other than MDI children end here, so restoring from minimised applies to MDI
    // children alone.
    if (kindOf(win->hwnd) != WindowKind::MdiChild) return activateWindow(win->hwnd);
    activateChild(hwndClient__fc, win->hwnd);
    if (showStateOf(win->hwnd) == ShowState::Minimised) showWindow(win->hwnd, ShowState::Normal);
}

bool HasDefaultItem_fc(const dialog_fc* dlog) { return dlog && dlog->hasdefault; }

// Moves the default mark between items and redraws both unless the dialog is hidden. A true flag
// with a null item just removes the present default.
void SetDefaultItem_fc(bool flag, dialogitem_fc* item, dialog_fc* dlog) {
    ASSERT_OR_RETURN_SY(dlog && !dlog->useOS, );
    if (flag == dlog->hasdefault && (!flag || item == dlog->defaultitem)) return;
    dialogitem_fc* old = dlog->hasdefault ? dlog->defaultitem : nullptr;
    // The mark is gone before the old item is redrawn, so that drawing finds no default in the
    // record.
    dlog->hasdefault = false;
    dlog->defaultitem = nullptr;
    if (old && !dlog->hidden) DrawDialogItem_fc(old, &old->drawnrect);
    if (!flag || !item) return;
    dlog->hasdefault = true;
    dlog->defaultitem = item;
    if (!dlog->hidden) DrawDialogItem_fc(item, &item->drawnrect);
}

void SetOSDefaultButton_fc(bool flag, int32_t number, dialog_fc* dlog) {
    ASSERT_OR_RETURN_SY(dlog && dlog->useOS, );
    // defaultid counts only together with hasdefault: a new record has defaultid 1, yet asking for
    // button 1 while hasdefault is false still goes through to the platform.
    if (flag == dlog->hasdefault && (!flag || number == dlog->defaultid)) return;
    dlog->hasdefault = flag;
    dlog->defaultid = flag ? number : 0;
    setDefaultButton(dlog->hwnd, dlog->defaultid);
}
