// What a backend gives the core: a clock, waiting and waking, and the native side of
// windows and menus. Backends only report raw input (`reportInput`); the core turns it into
// messages in its pump, so procedures never run inside a native handler.
#pragma once

#include "Platform/Asks.h"
#include "Platform/Basics.h"
#include "Platform/Message.h"
#include "Platform/Resources.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class RawKind : uint8_t { KeyPress, KeyRelease, ButtonPress, ButtonRelease, MouseMove, Resize, CloseBox,
                               MenuChoice, Scroll, EndSession, Clicked };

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
};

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
    virtual void beep(bool warning) { (void)warning; }
    virtual Point cursor() { return {}; }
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
    virtual void openFileDialog(const FileAsk&, FileAnswer& answer, ModalScope& scope);
    virtual void openFontDialog(FontChoice&, bool& chosen, ModalScope& scope);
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

} // namespace platform
