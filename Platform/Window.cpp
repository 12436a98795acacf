// The window table and the MDI list kept in the client's Window popup.
#include "Platform/Window.h"

#include "Platform/Controls.h"
#include "Platform/Draw.h"
#include "Platform/Menu.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Resources.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <utility>

namespace platform {

namespace {

// Keeps a record of every window in a slot table, with its frame, show state, menu, scroll bars
// and repaint marks, and for MDI clients the order and activation of their documents. Calls change
// the record first and then tell the backend, if the platform has started; the note functions
// record what has already happened and post messages instead of sending them. Sending runs a
// window's procedure at once, which may create or destroy windows, so records must be looked up
// again after it. Repaint marks go from dirty to pending when the pump takes them, and are cleared
// when painting begins.
struct WindowRec {
    uint32_t generation = 0;
    bool alive = false;
    CreateSpec spec;
    Placement placement;
    Procedure procedure = nullptr;
    bool doubleClicks = false;
    intptr_t userData = 0;
    ShowState show = ShowState::Hidden;
    bool enabled = true;
    MenuId menu;
    Size size;
    Rect frame;
    Rect restored; // the frame when shown normal
    ScrollInfo bars[2];
    Rect dirty;    // marked, not yet taken by the pump
    Rect pending;  // taken into a Repaint message, not yet painted
    // One flag for dirty and pending together: beginRepaint has the marked bounds filled white
    // when it is set.
    bool erase = false;
    bool painting = false;
    // of an MDI client
    std::vector<WindowId> children;
    std::vector<WindowId> zorder; // top first
    WindowId active;
    MenuId windowPopup;
    int32_t firstChildId = 0;
    int32_t listedItems = 0; // items this client appended to its popup
};

// findClass returns pointers into this list, and registering a class may move it.
std::vector<WindowClass> classes;
std::vector<WindowRec> windows(1); // slot 0 is no window
int32_t cursorNumber = 36;
WindowId activeTop; // the active top-level or owned window
constexpr int32_t ICON_WIDTH = 160, ICON_HEIGHT = 24, CASCADE_STEP = 24;

// Null for slot 0, a dead slot or an id from an earlier use of the slot. The pointer ends when
// newSlot grows the table, so it must not be kept across the making of a window.
WindowRec* rec(WindowId id) {
    if (id.slot == 0 || id.slot >= windows.size()) return nullptr;
    WindowRec& w = windows[id.slot];
    return w.alive && w.generation == id.generation ? &w : nullptr;
}

// Names match without regard to case, so "Edit" finds "EDIT".
const WindowClass* findClass(const std::string& name) {
    for (const WindowClass& c : classes)
        if (strcasecmp(c.name.c_str(), name.c_str()) == 0) return &c;
    return nullptr;
}

// A slot made fresh: nothing of the window that had it before is kept but the generation.
WindowId newSlot() {
    // The slot stays dead until createWindow sets alive; until then rec refuses the new id.
    uint32_t i = 1;
    while (i < windows.size() && windows[i].alive) ++i;
    if (i == windows.size()) windows.emplace_back();
    uint32_t generation = windows[i].generation + 1;
    windows[i] = WindowRec{};
    windows[i].generation = generation;
    return {i, generation};
}

WindowId clientOf(WindowId child) {
    WindowRec* w = rec(child);
    return w && w->spec.kind == WindowKind::MdiChild ? w->spec.parent : WindowId{};
}

// Rewrites the client's part of its Window popup: a separator, then "n title" per child.
void relistChildren(WindowId client) {
    WindowRec* c = rec(client);
    if (!c || !isMenu(c->windowPopup)) return;
    // The entries are taken off the end of the popup by count, so this client's items must be the
    // last ones there.
    for (; c->listedItems > 0; --c->listedItems) removeItem(c->windowPopup, itemCount(c->windowPopup) - 1);
    if (c->children.empty()) return;
    appendSeparator(c->windowPopup);
    int32_t n = 0;
    for (WindowId child : c->children) {
        // The command uses n before the step and the label n after it: the first child gets
        // firstChildId and the label "1 title". chooseListedChild relies on this order.
        int32_t command = c->firstChildId + n++;
        appendItem(c->windowPopup, command, std::to_string(n) + " " + titleOf(child));
        checkItem(c->windowPopup, command, child == c->active);
    }
    // The separator counts too: three children make four items.
    c->listedItems = n + 1;
}

void unlistChild(WindowId child) {
    WindowId client = clientOf(child);
    WindowRec* c = rec(client);
    if (!c) return;
    std::erase(c->children, child);
    std::erase(c->zorder, child);
    // The topmost document left takes over the activation here, but is not told; destroyWindow
    // tells it.
    if (c->active == child) c->active = c->zorder.empty() ? WindowId{} : c->zorder.front();
    relistChildren(client);
}

void raise(WindowRec& client, WindowId child) {
    std::erase(client.zorder, child);
    client.zorder.insert(client.zorder.begin(), child);
}

// Without a size yet, a mark would be cut down to nothing and lost, so a large area is used.
Rect wholeClient(const WindowRec& w) {
    if (w.size.width <= 0 || w.size.height <= 0) return {0, 0, 16383, 16383};
    return {0, 0, w.size.width, w.size.height};
}

// What is left of `a` when `b` is taken off, as far as that is a rectangle.
Rect cut(Rect a, const Rect& b) {
    // Taking 0,0,100,40 off 0,0,100,100 leaves 0,40,100,100. A band through the middle or a corner
    // would leave more than one rectangle, so `a` then stays whole: too much may be painted, but
    // not too little.
    if (!a.intersects(b)) return a;
    bool spansWidth = b.left <= a.left && b.right >= a.right;
    bool spansHeight = b.top <= a.top && b.bottom >= a.bottom;
    if (spansWidth && spansHeight) return {};
    if (spansWidth && b.top <= a.top) a.top = b.bottom;
    else if (spansWidth && b.bottom >= a.bottom) a.bottom = b.top;
    else if (spansHeight && b.left <= a.left) a.left = b.right;
    else if (spansHeight && b.right >= a.right) a.right = b.left;
    return a.empty() ? Rect{} : a;
}

// The client a frame gives where the toolkit leaves sizes to us.
Size clientOfFrame(const WindowRec& w, const Rect& frame) {
    // A maximised document loses only its scroll bars, a normal one its caption and borders as the
    // screen measures them; other kinds have a client as large as their frame. The result depends
    // on the show state, which must be set before.
    if (w.spec.kind != WindowKind::MdiChild) return {frame.width(), frame.height()};
    if (w.show == ShowState::Maximised) {
        int32_t bar = screen().scrollBarExtent;
        return {std::max(0, frame.width() - (w.placement.vBar ? bar : 0)), std::max(0, frame.height() - (w.placement.hBar ? bar : 0))};
    }
    const Screen& s = screen();
    return {std::max(0, frame.width() - s.clientInset.x - s.frameExtra.width),
            std::max(0, frame.height() - s.clientInset.y - s.frameExtra.height)};
}

void applyFrame(WindowId id, const Rect& frame) {
    WindowRec* w = rec(id);
    if (!w) return;
    w->frame = frame;
    // The frame of a maximised window or an icon must not replace the one it returns to.
    if (w->show != ShowState::Maximised && w->show != ShowState::Minimised) w->restored = frame;
    // Where the backend reports sizes itself, the size is left to it. Otherwise it is worked out
    // here, and Resized is posted only when it really changed.
    if (platformStarted() && backend().reportsSizes()) return;
    Size size = clientOfFrame(*w, frame);
    if (size == w->size) return;
    w->size = size;
    postTo(id, Message{id, Msg::Resized, SizeP{size}, 0, {}});
}

// The system's default place of the n-th document window: stepped down, three quarters of
// the client.
Rect defaultFrame(WindowId client, size_t n) {
    // In a client of 640 by 480 a window is 480 by 360, and min(160, 120) / 24 gives 5 steps. The
    // window with n = 6 therefore takes step 1, at 24,24,504,384.
    Size c = clientSize(client);
    if (c.width <= 0 || c.height <= 0) c = {640, 480};
    int32_t width = c.width * 3 / 4, height = c.height * 3 / 4;
    // At least one step, or a small client would make the remainder below divide by zero.
    int32_t steps = std::max<int32_t>(1, std::min(c.width - width, c.height - height) / CASCADE_STEP);
    int32_t at = static_cast<int32_t>(n % static_cast<size_t>(steps)) * CASCADE_STEP;
    return {at, at, at + width, at + height};
}

std::vector<WindowId> childrenShown(const WindowRec& c, bool minimised) {
    std::vector<WindowId> list;
    for (WindowId child : c.children) {
        ShowState show = showStateOf(child);
        if (show == ShowState::Hidden) continue;
        if ((show == ShowState::Minimised) == minimised) list.push_back(child);
    }
    return list;
}

void arrangeBy(WindowId client, Arrangement how) {
    WindowRec* c = rec(client);
    // The backend may do the arranging itself; the rest runs only when it declines or has not
    // started.
    if (!c || (platformStarted() && backend().arrange(client, how))) return;
    Size area = c->size;
    if (how == Arrangement::Icons) {
        // Icons fill rows from the bottom left upwards. In a client of 500 by 300, three fit in a
        // row, and the fifth (n = 4) stands at x 160, y 252.
        int32_t perRow = std::max(1, area.width / ICON_WIDTH), n = 0;
        for (WindowId child : childrenShown(*c, true)) {
            int32_t x = n % perRow * ICON_WIDTH, y = area.height - (n / perRow + 1) * ICON_HEIGHT;
            placeWindow(child, {x, y, x + ICON_WIDTH, y + ICON_HEIGHT});
            ++n;
        }
        return;
    }
    std::vector<WindowId> list = childrenShown(*c, false);
    if (list.empty()) return;
    int32_t n = static_cast<int32_t>(list.size());
    // placeWindow changes only the restored frame of a maximised child, so these are made normal
    // first.
    for (WindowId child : list)
        if (showStateOf(child) == ShowState::Maximised) showWindow(child, ShowState::Normal);
    if (how == Arrangement::Cascade) {
        // Four windows in a width of 800 are 728 wide, and the last, at 72, ends at 800. With many
        // windows the width stops shrinking at two thirds, and the last ones reach past the edge.
        int32_t width = std::max(area.width - (n - 1) * CASCADE_STEP, area.width * 2 / 3);
        int32_t height = std::max(area.height - (n - 1) * CASCADE_STEP, area.height * 2 / 3);
        int32_t i = 0;
        for (auto it = list.rbegin(); it != list.rend(); ++it, ++i) // the first made ends lowest and rightmost
            placeWindow(*it, {i * CASCADE_STEP, i * CASCADE_STEP, i * CASCADE_STEP + width, i * CASCADE_STEP + height});
        return;
    }
    // Five windows give 3 columns and (5 + 2) / 3 = 2 rows; the last cell stays empty.
    int32_t columns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    int32_t rows = (n + columns - 1) / columns;
    for (int32_t i = 0; i < n; ++i) {
        int32_t col = i % columns, row = i / columns;
        // Multiplying before dividing makes neighbours share their edges: a width of 100 in 3
        // columns is cut at 0, 33, 66 and 100, with no gap from rounding.
        placeWindow(list[static_cast<size_t>(i)], {area.width * col / columns, area.height * row / rows,
                                                   area.width * (col + 1) / columns, area.height * (row + 1) / rows});
    }
}

// The MDI client of a frame, none for any other window.
WindowId clientOfFrame(WindowId frame) {
    for (WindowId w : allWindows())
        if (rec(w)->spec.kind == WindowKind::MdiClient && rec(w)->spec.parent == frame) return w;
    return {};
}

// A frame that becomes active again gives its document back its activation: a dialog or
// box that was active meanwhile took the document's menus and tools with it.
Message childActivation(WindowId child) { return Message{child, Msg::ChildActivated, ActivateP{true, child}, 0, {}}; }

// A numbered entry of the frame's Window popup: its document comes forward, restored when
// it was an icon.
bool chooseListedChild(WindowId frame, int32_t command) {
    WindowId client = clientOfFrame(frame);
    WindowRec* c = rec(client);
    // With firstChildId 500 and three children, 500 to 502 are accepted. A frame without an MDI
    // client has no record here and gives false.
    if (!c || command < c->firstChildId || command >= c->firstChildId + int32_t(c->children.size())) return false;
    WindowId child = c->children[size_t(command - c->firstChildId)];
    if (showStateOf(child) == ShowState::Minimised) showWindow(child, ShowState::Normal);
    activateChild(client, child);
    return true;
}

} // namespace

bool registerWindowClass(const WindowClass& cls) {
    if (cls.name.empty() || findClass(cls.name)) return false;
    classes.push_back(cls);
    return true;
}

bool isWindowClass(const std::string& name) { return findClass(name) != nullptr; }

WindowId createWindow(const CreateSpec& spec) { return createWindow(spec, Placement{}); }

WindowId createWindow(const CreateSpec& spec, const Placement& placement) {
    // Must come before findClass, whose pointer would not survive a registration.
    registerControlClasses();
    const WindowClass* cls = findClass(spec.className);
    // An MDI client may go without a registered class; its procedure is then null.
    if (!cls && spec.kind != WindowKind::MdiClient) return {};
    // Top-level and owned windows may stand alone (a box with no owner); the rest need a parent.
    if (spec.kind != WindowKind::TopLevel && spec.kind != WindowKind::Owned && !rec(spec.parent)) return {};
    WindowId id = newSlot();
    WindowRec& w = windows[id.slot];
    w.alive = true;
    w.spec = spec;
    w.placement = placement;
    w.procedure = cls ? cls->procedure : nullptr;
    w.doubleClicks = cls && cls->doubleClicks;
    w.menu = spec.menu;
    // The child is listed, active and on top before its procedure hears Created, so the procedure
    // already finds it among its client's documents.
    if (spec.kind == WindowKind::MdiChild) {
        WindowRec* c = rec(spec.parent);
        c->children.push_back(id);
        c->active = id;
        raise(*c, id);
        relistChildren(spec.parent);
    }
    // The child is already counted in the list, hence the - 1: the first document gets n = 0.
    Rect frame = placement.frame ? *placement.frame
                 : spec.kind == WindowKind::MdiChild ? defaultFrame(spec.parent, rec(spec.parent)->children.size() - 1)
                                                     : Rect{};
    w.frame = w.restored = frame;
    // The window is still hidden here, so this gives the client size of a normal frame.
    if (spec.kind == WindowKind::MdiChild) w.size = clientOfFrame(w, frame);
    if (platformStarted()) backend().windowCreated(id, spec.kind, spec.parent);
    // The procedure refuses the window by answering -1. It is then destroyed in the usual way,
    // which takes it off the MDI list again.
    if (sendTo(id, Message{id, Msg::Created, {}, 0, {}}) == -1) {
        destroyWindow(id);
        return {};
    }
    // A document window learns its first size as it would any later one. Windows made while
    // it was created (its controls) may have moved the table: the record is looked up again.
    if (spec.kind == WindowKind::MdiChild && isWindow(id) && !(platformStarted() && backend().reportsSizes()))
        postTo(id, Message{id, Msg::Resized, SizeP{rec(id)->size}, 0, {}});
    return isWindow(id) ? id : WindowId{};
}

// The popup and the first command are set after creation, and relistChildren does nothing without
// a popup, so documents must be made after this returns.
WindowId createMdiClient(WindowId frame, MenuId windowMenu, int32_t firstChildId, int32_t id) {
    CreateSpec spec{WindowKind::MdiClient, "MDIClient", "", frame, id, {}, 0};
    WindowId client = createWindow(spec);
    if (WindowRec* c = rec(client)) {
        c->windowPopup = windowMenu;
        c->firstChildId = firstChildId;
        c->show = ShowState::Normal;
    }
    return client;
}

void destroyWindow(WindowId window) {
    if (!rec(window)) return;
    // Windows that name this one as parent go first, and theirs before them. allWindows returns a
    // copy, so the recursion may change the table; ids that died meanwhile have no parent and are
    // passed over.
    for (WindowId child : allWindows())
        if (parentOf(child) == window) destroyWindow(child);
    // Sent while the record is still alive, so the procedure can still ask about its window.
    sendTo(window, Message{window, Msg::Destroying, {}, 0, {}});
    WindowRec* w = rec(window);
    if (!w) return; // destroyed while it was told
    WindowId client = clientOf(window);
    // Must be read before unlistChild, which passes the activation on.
    bool wasActiveChild = client && activeChild(client) == window;
    unlistChild(window);
    forgetWindowTimers(window);
    forgetWindowContext(window);
    forgetControl(window);
    if (activeTop == window) activeTop = {};
    if (capture() == window) releaseCapture();
    if (platformStarted()) backend().windowDestroyed(window);
    // From here on rec refuses the id; the backend was told while it still held.
    w->alive = false;
    w->children.clear();
    // The document under the one that went is the active one now, and is told so.
    if (WindowId next = wasActiveChild ? activeChild(client) : WindowId{}) {
        if (platformStarted()) backend().childActivated(next);
        sendTo(next, childActivation(next));
    }
}

bool isWindow(WindowId window) { return rec(window) != nullptr; }

std::vector<WindowId> allWindows() {
    std::vector<WindowId> all;
    for (uint32_t i = 1; i < windows.size(); ++i)
        if (windows[i].alive) all.push_back({i, windows[i].generation});
    return all;
}

void setUserData(WindowId window, intptr_t data) {
    if (WindowRec* w = rec(window)) w->userData = data;
}
intptr_t userData(WindowId window) { return rec(window) ? rec(window)->userData : 0; }

// Returns the procedure that was there, so that a new one can pass messages on to it.
Procedure replaceProcedure(WindowId window, Procedure procedure) {
    WindowRec* w = rec(window);
    if (!w) return nullptr;
    return std::exchange(w->procedure, procedure);
}
Procedure procedureOf(WindowId window) { return rec(window) ? rec(window)->procedure : nullptr; }
std::string classOf(WindowId window) { return rec(window) ? rec(window)->spec.className : std::string(); }
// An id of no window also gives Child, so use isWindow to tell them apart.
WindowKind kindOf(WindowId window) { return rec(window) ? rec(window)->spec.kind : WindowKind::Child; }
WindowId parentOf(WindowId window) { return rec(window) ? rec(window)->spec.parent : WindowId{}; }
int32_t idOf(WindowId window) { return rec(window) ? rec(window)->spec.id : 0; }
bool doubleClicksOf(WindowId window) { return rec(window) && rec(window)->doubleClicks; }
intptr_t createParamOf(WindowId window) { return rec(window) ? rec(window)->spec.createParam : 0; }
uint32_t styleOf(WindowId window) { return rec(window) ? rec(window)->spec.style : 0; }

void setTitle(WindowId window, const std::string& title) {
    WindowRec* w = rec(window);
    if (!w) return;
    w->spec.title = title;
    // The title of a document is also its entry in the Window popup.
    if (WindowId client = clientOf(window)) relistChildren(client);
    if (platformStarted()) backend().titleChanged(window);
}
std::string titleOf(WindowId window) { return rec(window) ? rec(window)->spec.title : std::string(); }

void showWindow(WindowId window, ShowState state) {
    WindowRec* w = rec(window);
    if (!w) return;
    ShowState was = w->show;
    // Set before applyFrame, which reads it to choose the client size and to decide whether the
    // restored frame changes.
    w->show = state;
    if (w->spec.kind == WindowKind::MdiChild && state != was) {
        if (state == ShowState::Maximised) {
            Size c = clientSize(w->spec.parent);
            applyFrame(window, {0, 0, c.width, c.height});
        } else if (state == ShowState::Normal && was != ShowState::Hidden) {
            // Coming back from an icon or from maximised brings back the old frame. A window that
            // was hidden already has its frame and keeps it.
            applyFrame(window, w->restored);
        }
    }
    if (platformStarted()) backend().showWindow(window, state);
}
ShowState showStateOf(WindowId window) { return rec(window) ? rec(window)->show : ShowState::Hidden; }

void enableWindow(WindowId window, bool enable) {
    if (WindowRec* w = rec(window)) w->enabled = enable;
}
bool isEnabled(WindowId window) { return rec(window) && rec(window)->enabled; }

void setMenuBar(WindowId frame, MenuId menu) {
    WindowRec* w = rec(frame);
    if (!w) return;
    w->menu = menu;
    if (platformStarted()) backend().menuBarChanged(frame);
}
MenuId menuBarOf(WindowId frame) { return rec(frame) ? rec(frame)->menu : MenuId{}; }

void setClientSize(WindowId window, Size size) {
    if (WindowRec* w = rec(window)) w->size = size;
}
Size clientSize(WindowId window) { return rec(window) ? rec(window)->size : Size{}; }

void placeWindow(WindowId window, Rect frame) {
    WindowRec* w = rec(window);
    if (!w) return;
    // A maximised child keeps filling the client; only the frame it returns to changes.
    if (w->spec.kind == WindowKind::MdiChild && w->show == ShowState::Maximised) {
        w->restored = frame;
        return;
    }
    // The record changes before the backend is told, as windowPlaced passes only the id.
    applyFrame(window, frame);
    if (platformStarted()) backend().windowPlaced(window);
}

// Records a frame without calling the backend or posting Resized, unlike placeWindow.
void notePlaced(WindowId window, Rect frame) {
    if (WindowRec* w = rec(window)) {
        w->frame = frame;
        if (w->show == ShowState::Normal || w->show == ShowState::Hidden) w->restored = frame;
    }
}

Rect frameOf(WindowId window) { return rec(window) ? rec(window)->frame : Rect{}; }
Rect restoredFrameOf(WindowId window) { return rec(window) ? rec(window)->restored : Rect{}; }
bool hasScrollBar(WindowId window, Bar bar) {
    WindowRec* w = rec(window);
    return w && (bar == Bar::Horizontal ? w->placement.hBar : w->placement.vBar);
}

// A Command that names no listed document is ignored. Repaint clears the marks without painting,
// or the window would go on needing a repaint.
intptr_t defaultHandling(WindowId window, Message& message) {
    switch (message.kind) {
    case Msg::Command: chooseListedChild(window, message.as<CommandP>().id); return 0;
    case Msg::CloseAsked: destroyWindow(window); return 0;
    case Msg::Repaint: markUpToDate(window); return 0;
    default: return 0;
    }
}


std::optional<Point> screenPointOf(WindowId window, Point client) {
    if (!isWindow(window) || !platformStarted()) return std::nullopt;
    return backend().screenPoint(window, client);
}

void activateWindow(WindowId window) {
    if (window == activeTop || !isWindow(window)) return;
    WindowId was = activeTop;
    // Set before messages go out, so a procedure that activates the same window again returns at
    // once. The window losing the activation is told first.
    activeTop = window;
    if (platformStarted()) backend().windowActivated(window);
    if (isWindow(was)) sendTo(was, Message{was, Msg::Activated, ActivateP{false, window}, tickCount(), {}});
    sendTo(window, Message{window, Msg::Activated, ActivateP{true, window}, tickCount(), {}});
    // The procedures may have activated another window meanwhile; then the document is not told.
    if (WindowId child = activeChild(clientOfFrame(window)); child && activeTop == window) sendTo(child, childActivation(child));
}

// The counterpart of activateWindow for a change that has already happened: the backend is not
// told, and the messages are posted, so no procedure runs within this call.
void noteActivated(WindowId window) {
    if (window == activeTop || !isWindow(window)) return;
    WindowId was = activeTop;
    activeTop = window;
    if (isWindow(was)) postTo(was, Message{was, Msg::Activated, ActivateP{false, window}, tickCount(), {}});
    postTo(window, Message{window, Msg::Activated, ActivateP{true, window}, tickCount(), {}});
    if (WindowId child = activeChild(clientOfFrame(window))) postTo(child, childActivation(child));
}

std::vector<WindowId> mdiChildren(WindowId client) {
    return rec(client) ? rec(client)->children : std::vector<WindowId>{};
}
WindowId activeChild(WindowId client) { return rec(client) ? rec(client)->active : WindowId{}; }
bool isActiveChild(WindowId child) { return child && activeChild(clientOf(child)) == child; }

// Unlike noteChildActivated, this does not stop when the child is already active: it is raised and
// told again, and only the message to the previous one is left out.
void activateChild(WindowId client, WindowId child) {
    WindowRec* c = rec(client);
    if (!c || std::find(c->children.begin(), c->children.end(), child) == c->children.end()) return;
    WindowId was = c->active;
    c->active = child;
    raise(*c, child);
    relistChildren(client);
    if (platformStarted()) sendSizesChangedBy([child] { backend().childActivated(child); });
    if (was && was != child) sendTo(was, Message{was, Msg::ChildActivated, ActivateP{false, child}, 0, {}});
    sendTo(child, Message{child, Msg::ChildActivated, ActivateP{true, child}, 0, {}});
}

void noteChildActivated(WindowId child) {
    WindowId client = clientOf(child);
    WindowRec* c = rec(client);
    // activateChild sets the active child before it calls the backend, so a report of that same
    // child ends here instead of being told twice.
    if (!c || c->active == child) return;
    WindowId was = c->active;
    c->active = child;
    raise(*c, child);
    relistChildren(client);
    if (was) postTo(was, Message{was, Msg::ChildActivated, ActivateP{false, child}, 0, {}});
    postTo(child, Message{child, Msg::ChildActivated, ActivateP{true, child}, 0, {}});
}

void tileChildren(WindowId client) { arrangeBy(client, Arrangement::Tile); }
void cascadeChildren(WindowId client) { arrangeBy(client, Arrangement::Cascade); }
void arrangeIcons(WindowId client) { arrangeBy(client, Arrangement::Icons); }

// Walks down from the top and stops at the window itself. One shown sibling above that overlaps it
// even partly is enough; a window that is no MDI child is not covered.
bool isWindowCovered(WindowId window) {
    WindowRec* c = rec(clientOf(window));
    if (!c) return false;
    Rect mine = frameOf(window);
    for (WindowId above : c->zorder) {
        if (above == window) return false;
        ShowState show = showStateOf(above);
        if (show != ShowState::Hidden && frameOf(above).intersects(mine)) return true;
    }
    return false;
}

void setClientMenus(WindowId client, MenuId bar, MenuId windowPopup) {
    setMenuBar(parentOf(client), bar);
    setClientMenus(client, windowPopup);
}

void setClientMenus(WindowId client, MenuId windowPopup) {
    WindowRec* c = rec(client);
    if (!c) return;
    if (isMenu(c->windowPopup))
        for (; c->listedItems > 0; --c->listedItems) removeItem(c->windowPopup, itemCount(c->windowPopup) - 1);
    // Needed when the old popup no longer exists: with a count left over, relistChildren would
    // take that many items off the end of the new popup, which are not this client's.
    c->listedItems = 0;
    c->windowPopup = windowPopup;
    relistChildren(client);
}

// Page and position are carried over and brought within the new range by setScrollInfo.
void setScrollRange(WindowId window, Bar bar, ScrollRange range) {
    ScrollInfo info = scrollInfo(window, bar);
    info.min = range.min;
    info.max = range.max;
    setScrollInfo(window, bar, info);
}
ScrollRange scrollRange(WindowId window, Bar bar) {
    ScrollInfo info = scrollInfo(window, bar);
    return {info.min, info.max};
}

// Brings the values into range in order, as each limit rests on the one before. For 0 to 99 with a
// page of 20 the last position is 99 - 19 = 80, so 95 becomes 80. A maximum below the minimum is
// raised to it.
void setScrollInfo(WindowId window, Bar bar, ScrollInfo info) {
    WindowRec* w = rec(window);
    if (!w) return;
    info.max = std::max(info.max, info.min);
    info.page = std::clamp(info.page, 0, info.max - info.min + 1);
    int32_t last = info.max - std::max(info.page - 1, 0);
    info.position = std::clamp(info.position, info.min, std::max(info.min, last));
    w->bars[static_cast<size_t>(bar)] = info;
    if (platformStarted()) backend().scrollBarChanged(window, bar);
}
ScrollInfo scrollInfo(WindowId window, Bar bar) {
    return rec(window) ? rec(window)->bars[static_cast<size_t>(bar)] : ScrollInfo{};
}
// False when a page covers the whole range: for 0 to 99 a page of 100 leaves nothing to scroll, a
// page of 99 still one step.
bool scrollBarEnabled(WindowId window, Bar bar) {
    ScrollInfo info = scrollInfo(window, bar);
    return info.page <= info.max - info.min;
}

void markForRepaint(WindowId window, std::optional<Rect> area, bool erase) {
    WindowRec* w = rec(window);
    if (!w) return;
    Rect r = area ? area->intersected(wholeClient(*w)) : wholeClient(*w);
    if (r.empty()) return;
    // Marks are kept as one rectangle: 0,0,10,10 and 90,90,100,100 together mark 0,0,100,100. A
    // request to erase holds until the marks are gone or painting begins.
    w->dirty = w->dirty.united(r);
    w->erase = w->erase || erase;
    if (platformStarted()) backend().wake();
}
void markUpToDate(WindowId window, std::optional<Rect> area) {
    WindowRec* w = rec(window);
    if (!w) return;
    // Without an area both marks are cleared; with one, cut may leave a mark whole.
    w->dirty = area ? cut(w->dirty, *area) : Rect{};
    w->pending = area ? cut(w->pending, *area) : Rect{};
    if (w->dirty.empty() && w->pending.empty()) w->erase = false;
}
void markUpToDate(WindowId window, const Region& area) {
    WindowRec* w = rec(window);
    if (!w) return;
    // Marks are rectangles: what the region leaves of each keeps its bounds.
    w->dirty = Region::rect(w->dirty).subtracted(area).bounds();
    w->pending = Region::rect(w->pending).subtracted(area).bounds();
    if (w->dirty.empty() && w->pending.empty()) w->erase = false;
}
bool needsRepaint(WindowId window) {
    WindowRec* w = rec(window);
    return w && (!w->dirty.empty() || !w->pending.empty());
}
Rect repaintBounds(WindowId window) {
    WindowRec* w = rec(window);
    return w ? w->dirty.united(w->pending) : Rect{};
}
// Looks only at dirty, so a window whose marks are all pending is not found a second time while
// its Repaint is on the way.
WindowId firstDirtyWindow() {
    for (uint32_t i = 1; i < windows.size(); ++i)
        if (windows[i].alive && !windows[i].dirty.empty()) return {i, windows[i].generation};
    return {};
}
void takeRepaintMarks(WindowId window) {
    if (WindowRec* w = rec(window)) {
        // Added to what is pending already, so marks taken earlier but not yet painted are kept.
        w->pending = w->pending.united(w->dirty);
        w->dirty = {};
    }
}

Repaint beginRepaint(WindowId window) {
    WindowRec* w = rec(window);
    // A second call while the window is painting gets an empty result and leaves the marks alone.
    if (!w || w->painting) return {};
    w->painting = true;
    Rect bounds = w->dirty.united(w->pending);
    bool erase = w->erase;
    // Cleared before the painting, so areas marked while it goes on count as new marks and bring
    // another repaint.
    w->dirty = w->pending = {};
    w->erase = false;
    if (erase && !bounds.empty() && platformStarted()) backend().filled(window, bounds, Color{255, 255, 255});
    if (!bounds.empty()) limitPainting(windowContext(window), bounds);
    return {true, bounds};
}
// Must follow beginRepaint: it lets the next painting start and lifts the limit on the drawing
// area.
void endRepaint(WindowId window) {
    if (WindowRec* w = rec(window)) w->painting = false;
    if (isWindow(window)) limitPainting(windowContext(window), std::nullopt);
}
bool isPainting(WindowId window) { return rec(window) && rec(window)->painting; }

void scrollContents(WindowId window, int32_t dx, int32_t dy, bool erase) {
    WindowRec* w = rec(window);
    if (!w || (dx == 0 && dy == 0)) return;
    Rect all = wholeClient(*w);
    // Old marks move with the contents they belong to, before the uncovered strips are marked.
    // With dy = -10 and a height of 100, the strip from 90 to 100 is marked.
    w->dirty = w->dirty.moved(dx, dy).intersected(all);
    w->pending = w->pending.moved(dx, dy).intersected(all);
    if (platformStarted()) backend().contentsScrolled(window, dx, dy);
    int32_t width = all.width(), height = all.height();
    if (dx > 0) markForRepaint(window, Rect{0, 0, dx, height}, erase);
    if (dx < 0) markForRepaint(window, Rect{width + dx, 0, width, height}, erase);
    if (dy > 0) markForRepaint(window, Rect{0, 0, width, dy}, erase);
    if (dy < 0) markForRepaint(window, Rect{0, height + dy, width, height}, erase);
}

int32_t showCursor(WindowId window, int32_t number) {
    const ImageSpec* image = nullptr;
    // These three numbers are passed on without an image. Another number missing from the
    // resources becomes 36, so the result may differ from what was asked.
    if (number != 1 && number != 3 && number != 36) {
        image = currentResources().cursor(number);
        if (!image) number = 36;
    }
    cursorNumber = number;
    if (platformStarted()) backend().cursorShown(window, number, image);
    return number;
}
int32_t shownCursor() { return cursorNumber; }

void resetWindows() {
    // Top-level windows go first and take their children with them; the second round destroys what
    // is left. The table itself stays, so generations go on counting and old ids stay stale.
    for (WindowId w : allWindows())
        if (kindOf(w) == WindowKind::TopLevel) destroyWindow(w);
    for (WindowId w : allWindows()) destroyWindow(w);
    classes.clear();
    cursorNumber = 36;
    activeTop = {};
}

} // namespace platform
