// Window classes and windows: the tree, titles, show states, enable flags, dirty marks and
// the MDI window list. Windows live in a slot table with generations; a destroyed window's
// handle stays invalid for good. An MDI client lists its children in creation order and
// mirrors them in its Window popup as "1 title" … with ids from its first child id, the
// active one checked.
#pragma once

#include "Platform/Basics.h"
#include "Platform/Message.h"
#include "Platform/backend/Backend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using Procedure = intptr_t (*)(WindowId, Message&);

struct WindowClass {
    std::string name;
    Procedure procedure = nullptr;
    bool doubleClicks = false;
    int32_t icon = 0;
};

struct CreateSpec {
    WindowKind kind = WindowKind::TopLevel;
    std::string className;
    std::string title;
    WindowId parent;
    int32_t id = 0;
    MenuId menu; // menu bar of a top-level window
    intptr_t createParam = 0;
};

// False when a class of that name (compared without case) exists already.
bool registerWindowClass(const WindowClass& cls);
bool isWindowClass(const std::string& name);
// Sends Created before it returns; a window whose procedure answers -1 is destroyed again.
WindowId createWindow(const CreateSpec& spec);
// The client of an MDI frame, listing its children in `windowMenu` with ids from `firstChildId`.
WindowId createMdiClient(WindowId frame, MenuId windowMenu, int32_t firstChildId, int32_t id);
// Destroys the children first; each gets Destroying while it still exists.
void destroyWindow(WindowId window);
bool isWindow(WindowId window);
std::vector<WindowId> allWindows();

void setUserData(WindowId window, intptr_t data);
intptr_t userData(WindowId window);
Procedure replaceProcedure(WindowId window, Procedure procedure);
Procedure procedureOf(WindowId window);
std::string classOf(WindowId window);
WindowKind kindOf(WindowId window);
WindowId parentOf(WindowId window);
int32_t idOf(WindowId window);
bool doubleClicksOf(WindowId window);
intptr_t createParamOf(WindowId window);

void setTitle(WindowId window, const std::string& title);
std::string titleOf(WindowId window);
void showWindow(WindowId window, ShowState state);
ShowState showStateOf(WindowId window);
void enableWindow(WindowId window, bool enable);
bool isEnabled(WindowId window);
void setMenuBar(WindowId frame, MenuId menu);
MenuId menuBarOf(WindowId frame);
void setClientSize(WindowId window, Size size);
Size clientSize(WindowId window);

// The frame's default answers: CloseAsked destroys the window.
intptr_t defaultHandling(WindowId window, Message& message);

// MDI.
std::vector<WindowId> mdiChildren(WindowId client);
WindowId activeChild(WindowId client);
void activateChild(WindowId client, WindowId child);
// Switches the Window popup the list is mirrored in.
void setClientMenus(WindowId client, MenuId windowPopup);

// The range of a window's own scroll bar.
struct ScrollRange {
    int32_t min = 0, max = 0;
};
void setScrollRange(WindowId window, Bar bar, ScrollRange range);
ScrollRange scrollRange(WindowId window, Bar bar);

// Repaint marks.
void markForRepaint(WindowId window);
void markUpToDate(WindowId window);
WindowId firstDirtyWindow();

} // namespace platform

namespace platform {
// Destroys every window and forgets the classes (the platform's stop).
void resetWindows();
} // namespace platform
