// Modal template dialogs, their keys, message boxes and the wait cursor.
#include "Platform/Dialog.h"

#include "Platform/Controls.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <strings.h>
#include <vector>

namespace platform {

namespace {

// Builds dialogs from templates, runs the modal ones in a loop of their own and leaves the
// modeless ones to the program's loop. Each open dialog has a DialogState under its window's slot,
// and whether that state has a scope tells modal from modeless. dialogKeyboard turns keys into
// focus moves or into Command messages posted to the dialog, which dialogProc hands to the
// program's procedure first. closeModal ends the scope, after which runDialog takes the dialog
// down and returns the result; a modeless state goes when its window is destroyed.
constexpr const char* DIALOG_CLASS = "#dialog";
constexpr const char* ITEM_CLASS = "#item";

// The text is the dialog's own copy, brought up to date by setItemText and itemText. The window is
// none if it could not be made.
struct ItemState {
    DialogItemSpec::Kind kind;
    int32_t id;
    WindowId window;
    std::string text;
};

// runDialog and openDialog fill the first seven fields by position, so a new field belongs after
// items. A defaultId of 0 means no default button, and focus is an index into items. The scope
// lives on runDialog's stack, so the state must be erased before that function returns.
struct DialogState {
    int32_t templ = 0;
    DialogProcedure procedure = nullptr;
    void* param = nullptr;
    ModalScope* scope = nullptr; // none for a modeless dialog
    int32_t defaultId = 0;
    size_t focus = 0;
    std::vector<ItemState> items;
    bool closeBox = true;
};

// A map, because runDialog holds a reference to its state while the dialog may open others, and
// adding entries leaves that reference valid.
std::map<uint32_t, DialogState> dialogs; // by the dialog window's slot
// The last is the innermost dialog, the one whose keys previewModal handles.
std::vector<WindowId> modalStack;
bool waitCursorOn = false;

DialogState* stateOf(WindowId dialog) {
    auto it = dialogs.find(dialog.slot);
    return it != dialogs.end() && isWindow(dialog) ? &it->second : nullptr;
}

ItemState* itemOf(WindowId dialog, int32_t id) {
    DialogState* d = stateOf(dialog);
    if (!d) return nullptr;
    // The first match wins where several items share an id.
    for (ItemState& i : d->items)
        if (i.id == id) return &i;
    return nullptr;
}

bool focusable(const ItemState& i) {
    return i.kind == DialogItemSpec::Edit || i.kind == DialogItemSpec::Button || i.kind == DialogItemSpec::Control;
}

bool within(WindowId window, WindowId dialog) {
    // Climbs through the parents, so the dialog itself counts and so does a window nested inside
    // one of its controls.
    for (WindowId w = window; w; w = parentOf(w))
        if (w == dialog) return true;
    return false;
}

// The item the keyboard focus is in, when the user or the program moved it there.
void followFocus(DialogState& d) {
    // A focus outside the items leaves the index alone, so Tab goes on from the item last used.
    WindowId f = focusWindow();
    for (size_t i = 0; i < d.items.size(); ++i)
        if (d.items[i].window == f) d.focus = i;
}

void postCommand(WindowId dialog, int32_t id) {
    // Posted, so the procedure runs from the message loop and not inside the key handling or
    // clickItem. An id without an item still sends its command, with no control in it.
    ItemState* i = itemOf(dialog, id);
    postTo(dialog, Message{dialog, Msg::Command, CommandP{id, 0, i ? i->window : WindowId{}, Source::Control}, 0, {}});
}

// Esc and the close box: command 2 from no control, so that a dialog whose button 2 means
// something else can tell them apart.
void postCancel(WindowId dialog) {
    postTo(dialog, Message{dialog, Msg::Command, CommandP{2, 0, {}, Source::Control}, 0, {}});
}

intptr_t dialogProc(WindowId dialog, Message& msg) {
    DialogState* d = stateOf(dialog);
    // The program's procedure goes first, and true from it ends the handling here.
    if (d && d->procedure && d->procedure(dialog, msg)) return 0;
    // With the close box disabled the request is dropped. A modal dialog's window is not destroyed
    // here; the procedure decides on command 2.
    if (msg.kind == Msg::CloseAsked && (!d || d->closeBox)) postCancel(dialog);
    // A modeless dialog's state goes with its window.
    if (msg.kind == Msg::Destroying && d && !d->scope) {
        // The backend hears of the closing while the state can still be looked up. Modal dialogs
        // are left out because runDialog does the same for them.
        if (platformStarted()) backend().dialogClosing(dialog);
        dialogs.erase(dialog.slot);
    }
    return 0;
}

intptr_t itemProc(WindowId, Message&) { return 0; }

void registerClasses() {
    // Asked again for each dialog, since a platform stop forgets the classes.
    if (!isWindowClass(DIALOG_CLASS)) registerWindowClass({DIALOG_CLASS, dialogProc, false, 0});
    if (!isWindowClass(ITEM_CLASS)) registerWindowClass({ITEM_CLASS, itemProc, false, 0});
}

bool isLineEdit(WindowId w) {
    return strcasecmp(classOf(w).c_str(), EDIT_CLASS) == 0 && !(styleOf(w) & style::MultiLine);
}

// Tab onto a field selects its whole text, so that what is typed replaces it. The field's
// dialog hears of the focus first and may keep it where it was (a text it refused).
void moveFocus(DialogState& d, bool back) {
    size_t n = d.items.size();
    for (size_t step = 1; step <= n; ++step) {
        // Adding n before subtracting keeps the unsigned index from wrapping: of 4 items, going
        // back from 0 gives (0 + 4 - 1) % 4 = 3. The last step returns to the starting item, so a
        // lone focusable item gets the focus again, and without items the loop does not run.
        size_t i = back ? (d.focus + n - step) % n : (d.focus + step) % n;
        if (!focusable(d.items[i])) continue;
        d.focus = i;
        const WindowId entered = d.items[i].window;
        setFocus(entered);
        // The -1 stands for the text's end. The focus is asked for again because setFocus runs
        // procedures that may have moved it.
        if (focusWindow() == entered && isLineEdit(entered)) edit::select(entered, 0, -1);
        return;
    }
}

char mnemonicOf(const std::string& text) {
    // "&&" is a literal ampersand and is stepped over as a pair: in "Save && &Quit" the first find
    // gives 5, the next starts at 7 and finds 8, and the answer is 'Q'. The letter is made upper
    // case to match the key codes; no mnemonic, or a '&' at the very end, gives 0.
    size_t amp = text.find('&');
    while (amp != std::string::npos && amp + 1 < text.size() && text[amp + 1] == '&') amp = text.find('&', amp + 2);
    return amp == std::string::npos || amp + 1 >= text.size()
               ? 0
               : static_cast<char>(std::toupper(static_cast<unsigned char>(text[amp + 1])));
}

// A mnemonic clicks its button; a label's mnemonic gives the focus to the item after it.
bool runMnemonic(WindowId dialog, DialogState& d, char letter) {
    for (size_t i = 0; i < d.items.size(); ++i) {
        if (mnemonicOf(d.items[i].text) != letter) continue;
        if (d.items[i].kind == DialogItemSpec::Button) {
            postCommand(dialog, d.items[i].id);
            return true;
        }
        // Putting the index on the label and moving forward lands on the next item that can take
        // the focus, with the same selecting of text as Tab.
        d.focus = i;
        moveFocus(d, false);
        return true;
    }
    return false;
}

bool previewModal(Message& msg) {
    if (modalStack.empty()) return false;
    WindowId dialog = modalStack.back();
    // Messages for windows outside the innermost dialog pass untouched, as do those for windows
    // nested deeper than its direct children.
    if (msg.window != dialog && parentOf(msg.window) != dialog) return false;
    return dialogKeyboard(dialog, msg);
}

// An item's frame in the dialog's client pixels, from its dialog units.
Rect itemFrame(const DialogSpec& spec, const DialogItemSpec& s) {
    Size base = platformStarted() ? backend().dialogBaseUnits(spec.font, spec.points) : Size{4, 8};
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height. Right and bottom are converted from the summed units, so neighbours meet without a
    // rounding gap: with a base width of 7, an item at 5 that is 5 wide spans 8 to 17, and one at
    // 10 starts at 17.
    auto x = [&](int32_t units) { return units * base.width / 4; };
    auto y = [&](int32_t units) { return units * base.height / 8; };
    return {x(s.x), y(s.y), x(s.x + s.width), y(s.y + s.height)};
}

// A modeless dialog's items are controls of their classes; a modal one's are the backend's
// own, but for controls of a class of the program's.
WindowId makeItem(WindowId dialog, const DialogSpec& spec, const DialogItemSpec& s, bool modeless) {
    Rect frame = itemFrame(spec, s);
    uint32_t bits = style::TabStop | (s.isDefault ? style::DefaultLook : 0);
    if (s.kind == DialogItemSpec::Control) return createControl(s.className, dialog, s.id, frame, bits, s.text);
    if (!modeless) return createWindow({WindowKind::Child, ITEM_CLASS, s.text, dialog, s.id, {}, 0});
    switch (s.kind) {
    case DialogItemSpec::Edit: {
        uint32_t scrolling = s.multiLine ? style::MultiLine | style::AutoScrollV : style::AutoScrollH;
        return createControl(EDIT_CLASS, dialog, s.id, frame, bits | style::Border | scrolling, s.text);
    }
    case DialogItemSpec::Button: return createControl(BUTTON_CLASS, dialog, s.id, frame, bits, s.text);
    default: {
        // Labels and frames are made without the bits above, so they carry no TabStop.
        uint32_t border = s.kind == DialogItemSpec::Frame ? style::Border : 0;
        return createControl(STATIC_CLASS, dialog, s.id, frame, border, s.text);
    }
    }
}

// The template's font at the screen's resolution, for the items of a modeless dialog.
FontId templateFont(const DialogSpec& spec) {
    FontSpec font;
    font.family = spec.font;
    // Negative, to mean the em height: 8 points at 96 dpi give 8 * 96 / 72 = 10, stored as -10. At
    // least 1, since a height of 0 would lose that meaning.
    font.height = -std::max(1, spec.points * screen().dpi / 72);
    return makeFont(font);
}

void makeItems(WindowId dialog, DialogState& d, const DialogSpec& spec) {
    FontId font = d.scope == nullptr ? templateFont(spec) : FontId{};
    for (const DialogItemSpec& s : spec.items) {
        WindowId w = makeItem(dialog, spec, s, d.scope == nullptr);
        if (font && w) setFont(w, font);
        // Kept even when the window could not be made, so the indexes follow the template's order,
        // which Tab and label mnemonics depend on.
        d.items.push_back({s.kind, s.id, w, s.text});
        if (s.isDefault) d.defaultId = s.id;
    }
    // The controls keep the font's description, so the handle can go now.
    if (font) release(font);
    // The size serves as the mark for none found. It ends as 0, which is no valid index when there
    // are no items, hence the bounds checks where focus is read.
    d.focus = d.items.size();
    for (size_t i = 0; i < d.items.size(); ++i)
        if (focusable(d.items[i])) {
            d.focus = i;
            break;
        }
    if (d.focus == d.items.size()) d.focus = 0;
}

} // namespace

int32_t runDialog(int32_t templ, WindowId owner, DialogProcedure procedure, void* param) {
    const DialogSpec* spec = currentResources().dialog(templ);
    if (!spec) return -1;
    registerClasses();
    // Declared before the state that points to it, and alive until after that state is erased.
    ModalScope scope(owner);
    WindowId dialog = createWindow({WindowKind::Owned, DIALOG_CLASS, spec->title, owner, templ, {}, 0});
    if (!dialog) return -1;
    DialogState& d = dialogs[dialog.slot];
    d = DialogState{templ, procedure, param, &scope, 0, 0, {}};
    makeItems(dialog, d, *spec);
    // Pushed before DialogInit is sent, so a dialog that procedure opens lands above this one.
    modalStack.push_back(dialog);
    sendTo(dialog, Message{dialog, Msg::DialogInit, {}, 0, {}});
    // A procedure that calls closeModal during DialogInit has ended the scope already, and the
    // dialog is then not opened on the screen.
    if (!scope.ended() && platformStarted()) backend().dialogOpened(dialog, *spec, scope);
    int32_t result = runModal(scope, previewModal);
    modalStack.pop_back();
    // The backend is told while state and window both exist. The state goes before the window, so
    // messages sent during the destruction find no state in dialogProc and do not reach the
    // program's procedure.
    if (platformStarted()) backend().dialogClosing(dialog);
    dialogs.erase(dialog.slot);
    destroyWindow(dialog);
    return result;
}

WindowId openDialog(int32_t templ, WindowId owner, DialogProcedure procedure, void* param) {
    const DialogSpec* spec = currentResources().dialog(templ);
    if (!spec) return {};
    registerClasses();
    WindowId dialog = createWindow({WindowKind::Owned, DIALOG_CLASS, spec->title, owner, templ, {}, 0});
    if (!dialog) return {};
    DialogState& d = dialogs[dialog.slot];
    d = DialogState{templ, procedure, param, nullptr, 0, 0, {}};
    Size base = platformStarted() ? backend().dialogBaseUnits(spec->font, spec->points) : Size{4, 8};
    placeWindow(dialog, {0, 0, spec->width * base.width / 4, spec->height * base.height / 8});
    // The template's size is that of the client area, so it is set as such after the window is
    // placed.
    setClientSize(dialog, {spec->width * base.width / 4, spec->height * base.height / 8});
    if (platformStarted()) backend().modelessOpening(dialog, *spec);
    makeItems(dialog, d, *spec);
    sendTo(dialog, Message{dialog, Msg::DialogInit, {}, 0, {}});
    // The procedure may have destroyed the dialog during DialogInit; the caller then gets none and
    // not a dead window.
    return isWindow(dialog) ? dialog : WindowId{};
}

void closeModal(WindowId dialog, int32_t result) {
    // Ends the loop and nothing else: window and items remain until runDialog resumes, so a
    // procedure can still read them after this call. A modeless dialog has no scope and is not
    // affected.
    if (DialogState* d = stateOf(dialog); d && d->scope) d->scope->end(result);
}

bool dialogKeyboard(WindowId dialog, Message& msg) {
    DialogState* d = stateOf(dialog);
    if (!d || (msg.kind != Msg::KeyDown && msg.kind != Msg::SysKeyDown) || !within(msg.window, dialog)) return false;
    // The user may have clicked another item since the last key, so the index is brought up to
    // date before it is used.
    followFocus(*d);
    const KeyP& k = msg.as<KeyP>();
    switch (k.key) {
    case key::Tab: moveFocus(*d, (k.mods & ShiftMod) != 0); return true;
    case key::Enter:
        // Without a default button Enter belongs to the focused control (a new line in a
        // multi-line edit).
        if (!d->defaultId) return false;
        postCommand(dialog, d->defaultId);
        return true;
    case key::Esc: postCancel(dialog); return true;
    default: break;
    }
    bool inEdit = d->focus < d->items.size() && d->items[d->focus].kind == DialogItemSpec::Edit;
    bool letter = (k.key >= 'A' && k.key <= 'Z') || (k.key >= '0' && k.key <= '9');
    // In an edit a bare letter is text and needs Alt to act as a mnemonic; on a button the letter
    // alone is enough. With Ctrl it is left for others.
    if (!letter || (inEdit && !(k.mods & AltMod)) || (k.mods & CtrlMod)) return false;
    return runMnemonic(dialog, *d, static_cast<char>(k.key));
}

WindowId item(WindowId dialog, int32_t id) {
    ItemState* i = itemOf(dialog, id);
    return i ? i->window : WindowId{};
}

int32_t templateOf(WindowId dialog) {
    DialogState* d = stateOf(dialog);
    return d ? d->templ : 0;
}

void* dialogParam(WindowId dialog) {
    DialogState* d = stateOf(dialog);
    return d ? d->param : nullptr;
}

void setItemText(WindowId dialog, int32_t id, const std::string& text) {
    ItemState* i = itemOf(dialog, id);
    if (!i) return;
    // mnemonicOf reads this copy, so a new text can also change the item's mnemonic.
    i->text = text;
    if (platformStarted()) backend().itemTextSet(i->window, text);
}

std::string itemText(WindowId dialog, int32_t id) {
    ItemState* i = itemOf(dialog, id);
    if (!i) return {};
    // What the user types is fetched when asked for and not followed key by key. Without a backend
    // the answer is the last text set.
    if (platformStarted()) backend().itemTextTyped(i->window, i->text);
    return i->text;
}

void setDefaultButton(WindowId dialog, int32_t id) {
    DialogState* d = stateOf(dialog);
    if (!d) return;
    // The old look goes off before the new one goes on, so setting the same button again leaves it
    // drawn as default. An id without an item is still stored, and Enter then posts it.
    if (ItemState* old = itemOf(dialog, d->defaultId)) setDefaultLook(old->window, false);
    d->defaultId = id;
    if (ItemState* now = itemOf(dialog, id)) setDefaultLook(now->window, true);
}

int32_t defaultButton(WindowId dialog) {
    DialogState* d = stateOf(dialog);
    return d ? d->defaultId : 0;
}

WindowId focusedItem(WindowId dialog) {
    DialogState* d = stateOf(dialog);
    if (d) followFocus(*d);
    return d && d->focus < d->items.size() ? d->items[d->focus].window : WindowId{};
}

void clickItem(WindowId dialog, int32_t id) { postCommand(dialog, id); }

void enableCloseBox(WindowId dialog, bool on) {
    DialogState* d = stateOf(dialog);
    if (!d || d->closeBox == on) return;
    d->closeBox = on;
    if (platformStarted()) backend().closeBoxChanged(dialog);
}

bool closeBoxEnabled(WindowId dialog) {
    DialogState* d = stateOf(dialog);
    // A window without dialog state counts as having its close box enabled.
    return !d || d->closeBox;
}

BoxAnswer messageBox(const BoxSpec& spec) {
    ModalScope scope(spec.owner);
    BoxAnswer answer = BoxAnswer::Cancel;
    if (!platformStarted()) return answer;
    // The answer is a local handed to the backend along with the scope, so both must live until
    // runModal returns. It stays Cancel unless the backend sets it, and without a platform no box
    // is shown.
    backend().openBox(spec, answer, scope);
    runModal(scope);
    return answer;
}

void setWaitCursor(bool on) {
    // A plain switch and not a count: turning it on twice takes one off to undo.
    if (on == waitCursorOn) return;
    waitCursorOn = on;
    if (platformStarted()) backend().setWaitCursor(on);
}

} // namespace platform

namespace platform {
void resetDialogs() {
    // Forgets the records alone; no window is destroyed and the backend is not told.
    dialogs.clear();
    modalStack.clear();
    waitCursorOn = false;
}
} // namespace platform
