// Messages as typed records: what a window procedure receives. Key codes are our own 0-255
// numbering (letters and digits are their ASCII codes); every message carries its time on
// the platform's monotonic clock and the cursor's screen position when it was made.
#pragma once

#include "Platform/Basics.h"

#include <cstdint>
#include <string>
#include <variant>

namespace platform {

enum class Msg : uint8_t {
    Created, Destroying, CloseAsked, EndSessionAsked, Quit, Repaint, Resized, Activated, ChildActivated,
    FocusIn, FocusOut, KeyDown, KeyUp, Character, SysKeyDown, SysKeyUp, SysCharacter, MouseMove, ButtonDown,
    ButtonUp, ButtonDouble, TimerFired, Scrolled, Command, Notice, CursorWanted, MenuOpening, HelpWanted,
    DialogInit, FindReplace, TextIn, Call
};

using KeyCode = uint8_t;

// The named keys of our numbering; letters and digits are 'A'-'Z' and '0'-'9'.
namespace key {
constexpr KeyCode None = 0, Cancel = 3, Backspace = 8, Tab = 9, Enter = 13, Shift = 16, Ctrl = 17, Alt = 18,
                  Pause = 19, CapsLock = 20, Esc = 27, Space = 32, PageUp = 33, PageDown = 34, End = 35,
                  Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46, Help = 47,
                  F1 = 112, F12 = 123, ScrollLock = 145, Comma = 188, Period = 190;
}

enum Mods : uint8_t { NoMods = 0, ShiftMod = 1, CtrlMod = 2, AltMod = 4 };

enum class Source : uint8_t { Menu, Accelerator, Control, Toolbar };
enum class Bar : uint8_t { Horizontal, Vertical };
// 0-5 in this order are the codes the face translates; the two ends it ignores.
enum class ScrollCode : uint8_t { LineBack, LineOn, PageBack, PageOn, ThumbReleased, ThumbMoving, ToStart, ToEnd };
enum class MouseButton : uint8_t { Left, Right, Middle };

struct CommandP {
    int32_t id = 0;
    int32_t notice = 0;
    WindowId control; // none for menus, accelerators and tool buttons
    Source source = Source::Menu;
};
struct ScrollP {
    Bar bar = Bar::Vertical;
    ScrollCode code = ScrollCode::LineBack;
    int32_t thumb = 0;
    WindowId control;
};
struct KeyP {
    KeyCode key = 0;
    uint8_t mods = NoMods;
    int32_t repeat = 1;
    char text = 0; // the character the key types, 0 for none
};
struct MouseP {
    MouseButton button = MouseButton::Left;
    Point client;
    uint8_t mods = NoMods;
};
struct SizeP {
    Size size;
};
struct ActivateP {
    bool active = false;
    WindowId activated; // of ChildActivated: the child becoming active
};
struct TimerP {
    int32_t id = 0;
};
struct QuitP {
    int32_t code = 0;
};
struct MenuP {
    MenuId menu;
};
// Who runs a call posted to the thread: the automation transport or the exchange.
enum class CallChannel : uint8_t { Automation, Exchange };
struct CallP {
    uint64_t ticket = 0;
    CallChannel channel = CallChannel::Automation;
};
struct ToolButton;
// What a toolbar asks of its owner (the frame), as a Notice.
enum class ToolbarNotice : uint8_t { ButtonInfo, BeginAdjust, EndAdjust, MayInsert, MayDelete, Changed, Reset,
                                     Help, TipText };
struct ToolbarP {
    ToolbarNotice notice = ToolbarNotice::ButtonInfo;
    ToolbarId toolbar;
    int32_t index = 0;            // of ButtonInfo, MayInsert, MayDelete: the place asked about
    int32_t command = 0;          // of TipText
    ToolButton* button = nullptr; // of ButtonInfo: filled by the owner
    std::string* text = nullptr;  // of ButtonInfo and TipText: filled by the owner
    int32_t textRoom = 0;         // characters the text may have
};

// Console text for the Messages window, lent for the send.
struct TextP {
    const char* text = nullptr;
};
// What a find or replace dialog asks of its owner (the texts are in the owner's FindTexts).
enum class FindAction : uint8_t { Closing, FindNext, Replace, ReplaceAll };
struct FindP {
    FindAction action = FindAction::FindNext;
};

using Params = std::variant<std::monostate, CommandP, ScrollP, KeyP, MouseP, SizeP, ActivateP, TimerP, QuitP,
                            MenuP, CallP, ToolbarP, TextP, FindP>;

struct Message {
    WindowId window;
    Msg kind = Msg::Quit;
    Params params;
    int64_t time = 0;
    Point screen;

    template <class P>
    const P& as() const {
        static const P none{};
        const P* p = std::get_if<P>(&params);
        return p ? *p : none;
    }
};

} // namespace platform
