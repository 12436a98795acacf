// What a backend gives the core: a clock, waiting and waking, and the native side of
// windows and menus. Backends only report raw input (`reportInput`); the core turns it into
// messages in its pump, so procedures never run inside a native handler.
#pragma once

#include "Platform/Asks.h"
#include "Platform/Basics.h"
#include "Platform/Draw.h"
#include "Platform/Message.h"
#include "Platform/Resources.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RawKind : uint8_t { KeyPress, KeyRelease, ButtonPress, ButtonRelease, MouseMove, Resize, CloseBox,
                               MenuChoice, Scroll, EndSession, Clicked,
                               // the toolkit moved or sized a window itself (`frame`), or made
                               // a document window the active one
                               Placed, ChildActivated,
                               // a native edit control's text or selection as the user left it
                               // (`edited`, `selection`); a control the user gave the focus
                               Edited, FocusChanged,
                               // the user activated a top-level or owned window
                               Activated,
                               // a toolbar button's command (`command`)
                               ToolChoice };

// One piece of raw input as a native handler saw it.
struct RawInput {
    RawKind kind = RawKind::KeyPress;
    WindowId window;
    KeyCode key = 0;
    uint8_t mods = NoMods;
    char text = 0;
    MouseButton button = MouseButton::Left;
    Point point; // client coordinates
    Point screen;
    Size size;
    int32_t command = 0; // of a menu choice; of a click, the control's id
    ScrollP scroll;
    Rect frame; // of Placed: the window's frame in its parent's client
    std::string edited;      // of Edited: the whole text, CR LF line ends
    int32_t selection[2]{};  // of Edited: start and end, in bytes of `edited`
    bool textChanged = false; // of Edited: the text changed (else only the selection)
};

enum class Arrangement : uint8_t { Tile, Cascade, Icons };
// What became of a clipboard request; NoText: the clipboard holds no text.
enum class ClipStatus : uint8_t { Ok, Busy, Failed, NoText };
struct CustomizeState;
class PrintDevices;

enum class ShowState : uint8_t { Hidden, Normal, Minimised, Maximised };
enum class WindowKind : uint8_t { TopLevel, MdiClient, MdiChild, Child, Owned };

class ModalScope;

class Backend {
  public:
    virtual ~Backend() = default;
    // Milliseconds on a monotonic clock.
    virtual int64_t now() = 0;
    // Waits at most `timeout` ms (negative: until input) for native events, reporting what
    // arrives. False when nothing can ever arrive (a headless script is spent).
    virtual bool wait(int64_t timeout) = 0;
    // Reports the input already waiting, without blocking.
    virtual void poll() = 0;
    // Ends a wait from any thread.
    virtual void wake() = 0;

    virtual void windowCreated(WindowId, WindowKind, WindowId parent) { (void)parent; }
    virtual void windowDestroyed(WindowId) {}
    virtual void showWindow(WindowId, ShowState) {}
    virtual void titleChanged(WindowId) {}
    virtual void menuBarChanged(WindowId) {}
    // True when the toolkit reports client sizes itself (as Resize input); else the core
    // works them out from the frames it is given.
    virtual bool reportsSizes() { return false; }
    virtual void windowPlaced(WindowId) {}
    // True when the toolkit arranged the children itself and reports their frames.
    virtual bool arrange(WindowId client, Arrangement how) { (void)client, (void)how; return false; }
    virtual void childActivated(WindowId child) { (void)child; }
    // The program activated a top-level or owned window: it comes to the front.
    virtual void windowActivated(WindowId window) { (void)window; }
    virtual void scrollBarChanged(WindowId, Bar) {}
    // The window's surface: its pixels moved by (dx, dy); a rectangle filled.
    virtual void contentsScrolled(WindowId, int32_t dx, int32_t dy) { (void)dx, (void)dy; }
    virtual void filled(WindowId, Rect device, Color color) { (void)device, (void)color; }
    // One drawing operation of Draw.h, in device pixels, into a window's surface or a bitmap.
    virtual void draw(const DrawOp& op) { (void)op; }
    // A font's measures and a text's width at an em height of `em` pixels. By default the
    // no-display metric (Draw.h), which headless devices use.
    virtual TextMetrics fontMetrics(const FontSpec& font, int32_t em);
    virtual int32_t textWidth(const FontSpec& font, int32_t em, std::string_view text);
    // Colour planes times bits per pixel of the screen.
    virtual int32_t colorBits() { return 24; }
    // A display list within `frame` (device pixels at `dpi`) as an SVG document or a PNG
    // image; empty when the backend cannot write them.
    virtual std::string exportPicture(const std::vector<DrawOp>& ops, Rect frame, int32_t dpi, bool svg) {
        (void)ops, (void)frame, (void)dpi, (void)svg;
        return {};
    }
    virtual void bitmapReleased(BitmapId bitmap) { (void)bitmap; }
    // Cursor 1 the I-beam, 3 the wait cursor, 36 the arrow, else `image` with its hot spot.
    virtual void cursorShown(WindowId, int32_t number, const ImageSpec* image) { (void)number, (void)image; }
    // The clipboard's text: by default one text in memory for the process.
    virtual ClipStatus clipboardPut(const std::string& text, std::string* why);
    // Exactly the bytes another program left, whatever they hold.
    virtual ClipStatus clipboardGet(std::string& bytes, std::string* why);
    virtual bool clipboardHasText();
    // A picture on the clipboard as SVG and PNG; by default kept in memory for the process.
    virtual ClipStatus clipboardPutPicture(const std::string& svg, const std::string& png, std::string* why);
    // A popup menu at a screen point; `chosen` gets the command or 0, then the scope ends.
    virtual void openPopup(MenuId menu, Point screen, WindowId owner, bool rightButtonToo, int32_t& chosen,
                           ModalScope& scope);
    virtual void toolbarChanged(ToolbarId) {}
    // The customisation dialog over `state`; the scope ends when it closes.
    virtual void openCustomize(CustomizeState& state, ModalScope& scope);
    virtual void tipChanged(TipId) {}
    // The printers and their dialogs; none: nothing can print.
    virtual PrintDevices* printDevices() { return nullptr; }
    virtual void beep(bool warning) { (void)warning; }
    virtual Point cursor() { return {}; }
    // The modifier keys the keyboard holds now, as the window system knows them; none when
    // the backend cannot tell (the core then goes by the input it was given).
    virtual std::optional<uint8_t> modifiersHeld() { return std::nullopt; }
    // The longest time between the presses of a double click, as the user's desktop sets it.
    virtual int64_t doubleClickInterval() { return 500; }
    // A client point of a window on the screen, as the window system placed it; none when
    // the backend leaves that to the core's own geometry.
    virtual std::optional<Point> screenPoint(WindowId window, Point client) { (void)window, (void)client; return std::nullopt; }
    // The program's first idle moment: nothing is waiting and no timer is due.
    virtual void idle() {}

    // Modal asks. Each shows its native side and ends `scope` once the user answered
    // (from a native handler or at once); the core pumps meanwhile. A backend without
    // the native side answers Cancel.
    virtual void openBox(const BoxSpec&, BoxAnswer& answer, ModalScope& scope);
    // A template dialog whose windows the core has made: the backend shows them; clicks
    // come back as `Clicked` input.
    virtual void dialogOpened(WindowId dialog, const DialogSpec&, ModalScope& scope);
    virtual void dialogClosing(WindowId dialog) { (void)dialog; }
    virtual void itemTextSet(WindowId item, const std::string& text) { (void)item, (void)text; }
    // The text the user typed into a native edit; false when the core's copy holds.
    virtual bool itemTextTyped(WindowId item, std::string& text) { (void)item, (void)text; return false; }
    virtual void focusItem(WindowId item) { (void)item; }
    // A control's model (text, selection, margins, default look, range) changed: the native
    // widget follows it.
    virtual void controlChanged(WindowId control) { (void)control; }
    // A key message reaching a control's own procedure: true when the native widget took it
    // (and reports what it did as Edited input); false leaves it to the core's model.
    virtual bool controlKey(WindowId control, const Message& key) { (void)control, (void)key; return false; }
    // Brings an edit's caret into view by the widget's own measures; false without a widget.
    virtual bool scrollCaretIntoView(WindowId control) { (void)control; return false; }
    // A dialog's close box was enabled or disabled (`closeBoxEnabled`).
    virtual void closeBoxChanged(WindowId dialog) { (void)dialog; }
    // A modeless template dialog is about to get its controls; it shows when shown.
    virtual void modelessOpening(WindowId dialog, const DialogSpec& spec) { (void)dialog, (void)spec; }
    // The pixels of 4 horizontal and 8 vertical dialog units of a template font: by default
    // the no-display metric (em height h: characters 3h/5 wide, lines h + h/4 high).
    virtual Size dialogBaseUnits(const std::string& font, int32_t points);
    virtual void openFileDialog(const FileAsk&, FileAnswer& answer, ModalScope& scope);
    virtual void openFontDialog(FontChoice&, bool& chosen, ModalScope& scope);
    // The system's fixed-pitch font.
    virtual FontChoice fixedFont() { return FontChoice{"Courier New", 90, false, false, false}; }
    virtual void setWaitCursor(bool on) { (void)on; }
    // The desktop's handler for an address; false when none took it.
    virtual bool openAddress(const std::string& url) { (void)url; return false; }
    // Starts a program from an argument vector, never through a shell: its process id.
    virtual std::optional<int64_t> startProgram(const std::string& path, const std::vector<std::string>& args) {
        (void)path, (void)args;
        return std::nullopt;
    }
};

// Hands one piece of raw input to the core (GUI thread only).
void reportInput(const RawInput& input);
// A key or button going down or up in a window that is not the core's (a file or print
// dialog, a box): the held state follows it, and no message is made.
void reportHeldOnly(const RawInput& input);
// The keyboard and mouse went to another program: nothing is held as far as the core can
// tell, since their releases will not be seen.
void forgetHeldInput();

} // namespace platform
