// The window table and the MDI list kept in the client's Window popup.
#include "Platform/Window.h"

#include "Platform/Menu.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"

#include <algorithm>
#include <strings.h>
#include <utility>

namespace platform {

namespace {

struct WindowRec {
    uint32_t generation = 0;
    bool alive = false;
    CreateSpec spec;
    Procedure procedure = nullptr;
    bool doubleClicks = false;
    intptr_t userData = 0;
    ShowState show = ShowState::Hidden;
    bool enabled = true;
    bool dirty = false;
    MenuId menu;
    Size size;
    ScrollRange bars[2];
    // of an MDI client
    std::vector<WindowId> children;
    WindowId active;
    MenuId windowPopup;
    int32_t firstChildId = 0;
    int32_t listedItems = 0; // items this client appended to its popup
};

std::vector<WindowClass> classes;
std::vector<WindowRec> windows(1); // slot 0 is no window

WindowRec* rec(WindowId id) {
    if (id.slot == 0 || id.slot >= windows.size()) return nullptr;
    WindowRec& w = windows[id.slot];
    return w.alive && w.generation == id.generation ? &w : nullptr;
}

const WindowClass* findClass(const std::string& name) {
    for (const WindowClass& c : classes)
        if (strcasecmp(c.name.c_str(), name.c_str()) == 0) return &c;
    return nullptr;
}

WindowId newSlot() {
    for (uint32_t i = 1; i < windows.size(); ++i)
        if (!windows[i].alive) return {i, ++windows[i].generation};
    windows.emplace_back();
    windows.back().generation = 1;
    return {static_cast<uint32_t>(windows.size() - 1), 1};
}

WindowId clientOf(WindowId child) {
    WindowRec* w = rec(child);
    return w && w->spec.kind == WindowKind::MdiChild ? w->spec.parent : WindowId{};
}

// Rewrites the client's part of its Window popup: a separator, then "n title" per child.
void relistChildren(WindowId client) {
    WindowRec* c = rec(client);
    if (!c || !isMenu(c->windowPopup)) return;
    for (; c->listedItems > 0; --c->listedItems) removeItem(c->windowPopup, itemCount(c->windowPopup) - 1);
    if (c->children.empty()) return;
    appendSeparator(c->windowPopup);
    int32_t n = 0;
    for (WindowId child : c->children) {
        int32_t command = c->firstChildId + n++;
        appendItem(c->windowPopup, command, std::to_string(n) + " " + titleOf(child));
        checkItem(c->windowPopup, command, child == c->active);
    }
    c->listedItems = n + 1;
}

void unlistChild(WindowId child) {
    WindowId client = clientOf(child);
    WindowRec* c = rec(client);
    if (!c) return;
    std::erase(c->children, child);
    if (c->active == child) c->active = c->children.empty() ? WindowId{} : c->children.back();
    relistChildren(client);
}

} // namespace

bool registerWindowClass(const WindowClass& cls) {
    if (cls.name.empty() || findClass(cls.name)) return false;
    classes.push_back(cls);
    return true;
}

bool isWindowClass(const std::string& name) { return findClass(name) != nullptr; }

WindowId createWindow(const CreateSpec& spec) {
    const WindowClass* cls = findClass(spec.className);
    if (!cls && spec.kind != WindowKind::MdiClient) return {};
    // Top-level and owned windows may stand alone (a box with no owner); the rest need a parent.
    if (spec.kind != WindowKind::TopLevel && spec.kind != WindowKind::Owned && !rec(spec.parent)) return {};
    WindowId id = newSlot();
    WindowRec& w = windows[id.slot];
    w.alive = true;
    w.spec = spec;
    w.procedure = cls ? cls->procedure : nullptr;
    w.doubleClicks = cls && cls->doubleClicks;
    w.menu = spec.menu;
    if (spec.kind == WindowKind::MdiChild) {
        WindowRec* c = rec(spec.parent);
        c->children.push_back(id);
        c->active = id;
        relistChildren(spec.parent);
    }
    if (platformStarted()) backend().windowCreated(id, spec.kind, spec.parent);
    if (sendTo(id, Message{id, Msg::Created, {}, 0, {}}) == -1) {
        destroyWindow(id);
        return {};
    }
    return isWindow(id) ? id : WindowId{};
}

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
    for (WindowId child : allWindows())
        if (parentOf(child) == window) destroyWindow(child);
    sendTo(window, Message{window, Msg::Destroying, {}, 0, {}});
    WindowRec* w = rec(window);
    if (!w) return; // destroyed while it was told
    unlistChild(window);
    forgetWindowTimers(window);
    if (capture() == window) releaseCapture();
    if (platformStarted()) backend().windowDestroyed(window);
    w->alive = false;
    w->children.clear();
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

Procedure replaceProcedure(WindowId window, Procedure procedure) {
    WindowRec* w = rec(window);
    if (!w) return nullptr;
    return std::exchange(w->procedure, procedure);
}
Procedure procedureOf(WindowId window) { return rec(window) ? rec(window)->procedure : nullptr; }
std::string classOf(WindowId window) { return rec(window) ? rec(window)->spec.className : std::string(); }
WindowKind kindOf(WindowId window) { return rec(window) ? rec(window)->spec.kind : WindowKind::Child; }
WindowId parentOf(WindowId window) { return rec(window) ? rec(window)->spec.parent : WindowId{}; }
int32_t idOf(WindowId window) { return rec(window) ? rec(window)->spec.id : 0; }
bool doubleClicksOf(WindowId window) { return rec(window) && rec(window)->doubleClicks; }
intptr_t createParamOf(WindowId window) { return rec(window) ? rec(window)->spec.createParam : 0; }

void setTitle(WindowId window, const std::string& title) {
    WindowRec* w = rec(window);
    if (!w) return;
    w->spec.title = title;
    if (WindowId client = clientOf(window)) relistChildren(client);
    if (platformStarted()) backend().titleChanged(window);
}
std::string titleOf(WindowId window) { return rec(window) ? rec(window)->spec.title : std::string(); }

void showWindow(WindowId window, ShowState state) {
    WindowRec* w = rec(window);
    if (!w) return;
    w->show = state;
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

intptr_t defaultHandling(WindowId window, Message& message) {
    switch (message.kind) {
    case Msg::CloseAsked: destroyWindow(window); return 0;
    case Msg::Repaint: markUpToDate(window); return 0;
    default: return 0;
    }
}

std::vector<WindowId> mdiChildren(WindowId client) {
    return rec(client) ? rec(client)->children : std::vector<WindowId>{};
}
WindowId activeChild(WindowId client) { return rec(client) ? rec(client)->active : WindowId{}; }

void activateChild(WindowId client, WindowId child) {
    WindowRec* c = rec(client);
    if (!c || std::find(c->children.begin(), c->children.end(), child) == c->children.end()) return;
    WindowId was = c->active;
    c->active = child;
    relistChildren(client);
    if (was && was != child) sendTo(was, Message{was, Msg::ChildActivated, ActivateP{false, child}, 0, {}});
    sendTo(child, Message{child, Msg::ChildActivated, ActivateP{true, child}, 0, {}});
}

void setClientMenus(WindowId client, MenuId windowPopup) {
    WindowRec* c = rec(client);
    if (!c) return;
    if (isMenu(c->windowPopup))
        for (; c->listedItems > 0; --c->listedItems) removeItem(c->windowPopup, itemCount(c->windowPopup) - 1);
    c->listedItems = 0;
    c->windowPopup = windowPopup;
    relistChildren(client);
}

void setScrollRange(WindowId window, Bar bar, ScrollRange range) {
    if (WindowRec* w = rec(window)) w->bars[static_cast<size_t>(bar)] = range;
}
ScrollRange scrollRange(WindowId window, Bar bar) {
    return rec(window) ? rec(window)->bars[static_cast<size_t>(bar)] : ScrollRange{};
}

void markForRepaint(WindowId window) {
    if (WindowRec* w = rec(window)) w->dirty = true;
}
void markUpToDate(WindowId window) {
    if (WindowRec* w = rec(window)) w->dirty = false;
}
WindowId firstDirtyWindow() {
    for (uint32_t i = 1; i < windows.size(); ++i)
        if (windows[i].alive && windows[i].dirty) return {i, windows[i].generation};
    return {};
}

void resetWindows() {
    for (WindowId w : allWindows())
        if (kindOf(w) == WindowKind::TopLevel) destroyWindow(w);
    for (WindowId w : allWindows()) destroyWindow(w);
    classes.clear();
}

} // namespace platform
