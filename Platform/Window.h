// Window classes and windows: the tree, titles, show states, enable flags, dirty marks and
// the MDI window list. Windows live in a slot table with generations; a destroyed window's
// handle stays invalid for good. An MDI client lists its children in creation order and
// mirrors them in its Window popup as "1 title" … with ids from its first child id, the
// active one checked.
#pragma once

#include "Platform/Basics.h"
#include "Platform/Message.h"
#include "Platform/Region.h"
#include "Platform/backend/Backend.h"

#include <cstdint>
#include <functional>
#include <optional>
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
    uint32_t style = 0; // of a control: the bits of Controls.h's `style`
};

// Where a window goes: its frame in the parent's client coordinates (none: the system's
// default place) and its own scroll bars.
struct Placement {
    std::optional<Rect> frame;
    bool hBar = false, vBar = false;
};

// False when a class of that name (compared without case) exists already.
bool registerWindowClass(const WindowClass& cls);
bool isWindowClass(const std::string& name);
// Sends Created before it returns; a window whose procedure answers -1 is destroyed again.
WindowId createWindow(const CreateSpec& spec);
WindowId createWindow(const CreateSpec& spec, const Placement& placement);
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
uint32_t styleOf(WindowId window);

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

// Geometry. A frame lies in its parent's client coordinates. Where the toolkit does not
// report client sizes itself, a document window's client is its frame less the screen's
// client inset and frame extra, and a change of it is posted as Resized.
void placeWindow(WindowId window, Rect frame);
Rect frameOf(WindowId window);
// The frame the window has when restored, whatever its show state now.
Rect restoredFrameOf(WindowId window);
bool hasScrollBar(WindowId window, Bar bar);

// The frame's default answers: CloseAsked destroys the window.
intptr_t defaultHandling(WindowId window, Message& message);

// The active top-level or owned window (a frame or a modeless dialog): the one losing it gets
// Activated (false), the one getting it Activated (true); the same one again changes nothing.
// A client point of `window` on the screen when the window system knows where the window
// is; none headless, where the caller adds up the frames itself.
std::optional<Point> screenPointOf(WindowId window, Point client);
void activateWindow(WindowId window);

// MDI.
std::vector<WindowId> mdiChildren(WindowId client);
WindowId activeChild(WindowId client);
// True when the child is still the active document of its MDI client.
bool isActiveChild(WindowId child);
void activateChild(WindowId client, WindowId child);
// Switches the Window popup the list is mirrored in.
void setClientMenus(WindowId client, MenuId windowPopup);
// Switches the frame's menu bar too.
void setClientMenus(WindowId client, MenuId bar, MenuId windowPopup);
// Side by side in a grid, stepped from the top left, or the minimised ones along the
// bottom of the client.
void tileChildren(WindowId client);
void cascadeChildren(WindowId client);
void arrangeIcons(WindowId client);
// True when a shown sibling above the window (towards the top of the order) overlaps it.
bool isWindowCovered(WindowId window);

// The range of a window's own scroll bar.
struct ScrollRange {
    int32_t min = 0, max = 0;
};
void setScrollRange(WindowId window, Bar bar, ScrollRange range);
ScrollRange scrollRange(WindowId window, Bar bar);
// A scroll bar whole: its range, page and position (kept within min..max - page + 1).
// With `disableWhenIdle` a bar that has nothing to scroll shows disabled, not hidden.
struct ScrollInfo {
    int32_t min = 0, max = 0, page = 0, position = 0;
    bool disableWhenIdle = false;
};
void setScrollInfo(WindowId window, Bar bar, ScrollInfo info);
ScrollInfo scrollInfo(WindowId window, Bar bar);
bool scrollBarEnabled(WindowId window, Bar bar);

// Repaint marks, in client pixels. A mark without an area is the whole client; marks join
// into their bounding rectangle. The pump takes a marked window's marks into a Repaint
// message; beginRepaint gives what was marked until then and clears it.
void markForRepaint(WindowId window, std::optional<Rect> area = std::nullopt, bool erase = false);
// Without an area every mark goes; an area takes off what it covers of a mark.
void markUpToDate(WindowId window, std::optional<Rect> area = std::nullopt);
// A region of client pixels up to date: what it leaves of a mark keeps its bounds.
void markUpToDate(WindowId window, const Region& area);
// Marked, or told to repaint and not yet painted.
bool needsRepaint(WindowId window);
Rect repaintBounds(WindowId window);
WindowId firstDirtyWindow();
struct Repaint {
    bool started = false; // false while the window is being painted already
    Rect bounds;
};
// The background of what is repainted is erased first when a mark asked for it.
Repaint beginRepaint(WindowId window);
void endRepaint(WindowId window);
bool isPainting(WindowId window);
// Moves the surface's pixels and marks by (dx, dy) and marks the band they uncovered.
void scrollContents(WindowId window, int32_t dx, int32_t dy, bool erase);

// Shows a cursor over the window: 1 the I-beam, 3 the wait cursor, 36 the arrow, any other
// number the resource cursor of that number; the arrow when there is none. The number shown.
int32_t showCursor(WindowId window, int32_t number);
int32_t shownCursor();

} // namespace platform

namespace platform {
// Destroys every window and forgets the classes (the platform's stop).
void resetWindows();
// The pump takes a window's marks into its Repaint message.
void takeRepaintMarks(WindowId window);
// What a toolkit reports of its own moves and activations.
void notePlaced(WindowId window, Rect frame);
void noteChildActivated(WindowId child);
// The user activated a top-level or owned window: the messages are posted.
void noteActivated(WindowId window);
// Runs a toolkit call that may resize windows at once (a document brought forward over a
// maximised one is maximised with it) and then sends the Resized messages it reported, as
// the size changes of a program's own call are sent: the window is laid out for its new
// size before the call returns, also inside a long command that delivers nothing.
void sendSizesChangedBy(const std::function<void()>& call);
} // namespace platform
