// Window records and their system windows: making, disposing, finding, sizing, refitting,
// repaint brackets and cursors.
#include "Win_Face/FaceWindows.h"

#include "Basic/Error.h"
#include "Basic/FilePath.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/CommandNumbers.h"
#include "Face/Display.h"
#include "Face/FaceServices.h"
#include "Face/Messages.h"
#include "Face/Waits.h"
#include "Platform/Draw.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Primitives.h"
#include "Win_Face/RepaintMarks.h"
#include "Win_Face/Scrolling.h"
#include "Win_Face/Toolbar.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

using namespace platform;

// Makes, links, sizes, repaints and disposes of the records that stand behind the system windows.
// NewWindow_fc creates a record and then its system window, LinkWindowRecord_fc joins the two, and
// DisposeWindow_fc takes them apart in reverse. FaceWindows_fc lists the records and MyWindows__fc
// the linked handles; a record pointer read from a window is checked against both before
// ActiveFaceWindow_fc returns it. Size changes meet in WindowResized_fc, which brings the client
// size, visible part and scroll bars back into agreement. Visible and document sizes are logical
// units, while client and frame sizes are device pixels.
std::vector<window_fc*> FaceWindows_fc;
std::vector<WindowId> MyWindows__fc;
window_fc* ClientWindow_fc = nullptr;
void** PressedToolButton_fc = nullptr;
windowmetrics_fc WindowMetrics__fc;

namespace {

constexpr int32_t MAX_TITLE = 256;
int32_t nextChildId = 1; // identifiers of the children made, in turn

void measureScreen() {
    const Screen& s = screen();
    windowmetrics_fc& m = WindowMetrics__fc;
    // An empty work area falls back to 640 by 480, which makes the usable area 3, 3 to 637, 477.
    Rect work = s.workArea.empty() ? Rect{0, 0, 640, 480} : s.workArea;
    m.screen = rect{work.left, work.top, work.right, work.bottom};
    m.screensize = coord{work.width(), work.height()};
    m.usable = rect{work.left + 3, work.top + 3, work.right - 3, work.bottom - 3};
    m.scrollbar = s.scrollBarExtent;
    m.inset = coord{s.clientInset.x, s.clientInset.y};
    m.extra = coord{s.frameExtra.width, s.frameExtra.height};
}

// The largest frame that shows the whole document at the window's zoom.
coord largestFrame(const window_fc* win) {
    const windowmetrics_fc& m = WindowMetrics__fc;
    auto side = [&](int32_t doc, int32_t inset, int32_t extra) {
        // Computed as a double and capped before the cast, since a large document at a high zoom
        // could exceed the int32_t range.
        double px = doc * win->zoom + inset + extra;
        return static_cast<int32_t>(std::min<double>(px, MAX_WINDOW_SIZE_fc));
    };
    return {side(win->doc.x, m.inset.x, m.extra.x), side(win->doc.y, m.inset.y, m.extra.y)};
}

// Device pixels per logical unit of the window's mapping, on each axis.
void ratioOf(const window_fc* win, double* rx, double* ry) {
    *rx = *ry = win->zoom;
    if (!win->grc) return;
    // The mapping's whole-number extents can differ slightly from the zoom: 801 pixels at zoom 2
    // are cut to 400 units, a ratio of 2.0025. An axis with a zero extent keeps the zoom, which
    // avoids dividing by zero.
    Mapping m = mappingOf(win->grc->hdc);
    if (m.windowExtent.width != 0) *rx = double(m.viewportExtent.width) / m.windowExtent.width;
    if (m.windowExtent.height != 0) *ry = double(m.viewportExtent.height) / m.windowExtent.height;
}

void freeRecord(window_fc* win) {
    // The list and DrawWindow__fc must let go of the record before the delete, or they would keep
    // a dangling pointer.
    RemoveFaceWindow_fc(win);
    if (DrawWindow__fc == win) DrawWindow__fc = nullptr;
    delete win;
}

} // namespace

void AddFaceWindow_fc(window_fc* record) {
    setUserData(record->hwnd, reinterpret_cast<intptr_t>(record));
    record->self = record;
    // A record from NewWindowRecord_fc is already listed when it gets linked, so the test prevents
    // a second entry.
    if (!IsFaceWindow_fc(record)) FaceWindows_fc.push_back(record);
}

void RemoveFaceWindow_fc(window_fc* record) { std::erase(FaceWindows_fc, record); }

bool IsFaceWindow_fc(const window_fc* record) {
    // Compares addresses without reading through the pointer, so it can judge a pointer whose
    // record may be gone.
    return record && std::find(FaceWindows_fc.begin(), FaceWindows_fc.end(), record) != FaceWindows_fc.end();
}

window_fc* FaceWindowLinked_fc(WindowId window) { return reinterpret_cast<window_fc*>(userData(window)); }

// Starting runs stage 1 for the screen measures and stage 2 for the client record; ending undoes
// stage 2, and the frame stage takes down the toolbar. Any other combination does nothing.
void InitWindows_fc(bool start, int32_t stage) {
    if (start && stage == 1) {
        measureScreen();
    } else if (start && stage == 2) {
        auto* client = new window_fc;
        // The client's record is not put into FaceWindows_fc, so IsFaceWindow_fc and the title
        // search do not find it.
        client->type = WINDOW_TYPE;
        client->hwnd = hwndClient__fc;
        client->self = client;
        if (client->hwnd) client->grc = NewGrc_fc(client);
        ClientWindow_fc = client;
        SetDrawWindow_fc(nullptr);
        PressedToolButton_fc = NewPointerCell_fc();
    } else if (!start && stage == 2) {
        if (ClientWindow_fc) {
            FreeObject_fc(ClientWindow_fc->grc);
            if (DrawWindow__fc == ClientWindow_fc) DrawWindow__fc = nullptr;
            delete ClientWindow_fc;
            ClientWindow_fc = nullptr;
        }
        delete PressedToolButton_fc;
        PressedToolButton_fc = nullptr;
        // Drops the pointers only; the records themselves are deleted through freeRecord.
        FaceWindows_fc.clear();
        FaceWindows_fc.shrink_to_fit();
    } else if (!start && stage == FRAME_WINDOWS_STAGE_fc) {
        InitToolbar_fc(false);
        // Only the handle is cleared; the context object lives on until stage 2 ends.
        if (ClientWindow_fc && ClientWindow_fc->grc) ClientWindow_fc->grc->hdc = {};
    }
}

bool LinkWindowRecord_fc(WindowId hwnd, window_fc* win) {
    ASSERT_OR_RETURN_SY(win && (win->type == WINDOW_TYPE || win->type == DIALOG_TYPE), false);
    // The handle must be stored first, because AddFaceWindow_fc attaches the record to
    // record->hwnd.
    win->hwnd = hwnd;
    AddFaceWindow_fc(win);
    MyWindows__fc.push_back(hwnd);
    win->grc = NewGrc_fc(win);
    return true;
}

void UnlinkSystemWindow_fc(WindowId hwnd) { std::erase(MyWindows__fc, hwnd); }

window_fc* NewWindowRecord_fc(void* owner) {
    auto* win = new window_fc;
    win->type = WINDOW_TYPE;
    win->owner = owner;
    win->self = win;
    // The record is listed before it has a system window, so code that walks the list must expect
    // an empty hwnd.
    FaceWindows_fc.push_back(win);
    return win;
}

// Creates the record, passes it to the system window as its creation parameter, and then fits the
// visible part and mapping to the client size the window really got. `*out` stays null until
// everything has succeeded.
void NewWindow_fc(window_fc** out, const char* title, const rect* frame, void* owner, int32_t docwidth,
                  int32_t docheight, int32_t visleft, int32_t vistop, bool hbar, bool vbar, double zoom) {
    *out = nullptr;
    window_fc* win = NewWindowRecord_fc(owner);
    win->doc = {docwidth, docheight};
    win->visible.left = visleft;
    win->visible.top = vistop;
    win->hbar = hbar;
    win->vbar = vbar;
    // Read before the new child exists, since creating it may change which child is active. A
    // maximised active document makes the new one open maximised too.
    WindowId top = activeChild(hwndClient__fc);
    bool maximise = top && showStateOf(top) == ShowState::Maximised;
    Placement place;
    place.hBar = hbar;
    place.vBar = vbar;
    // A null frame or a negative left edge leaves the placement's frame unset.
    if (frame && frame->left >= 0) place.frame = Rect{frame->left, frame->top, frame->right, frame->bottom};
    CreateSpec spec{WindowKind::MdiChild, "Generic", title ? title : "", hwndClient__fc, nextChildId++, {},
                    reinterpret_cast<intptr_t>(win)};
    WindowId hwnd = createWindow(spec, place);
    // Creation counts as successful only if the record was linked to this very handle on the way.
    // A window left unlinked is destroyed, and the context and record are freed.
    if (!hwnd || win->hwnd != hwnd) {
        if (hwnd) destroyWindow(hwnd);
        CurrentDisplay_fc().MessageBox(0, 5, 3, "Can't create window (maybe Windows system resources are consumed)",
                                       "Tarvek", false);
        FreeObject_fc(win->grc);
        freeRecord(win);
        return;
    }
    if (maximise) showWindow(hwnd, ShowState::Maximised);
    win->zoom = zoom > 0 ? zoom : 1.0;
    Size client = clientSize(hwnd);
    win->client = {client.width, client.height};
    // Client pixels become logical units with the fraction cut off: 801 pixels at zoom 2 show 400
    // units.
    win->visible.right = win->visible.left + static_cast<int32_t>(client.width / win->zoom);
    win->visible.bottom = win->visible.top + static_cast<int32_t>(client.height / win->zoom);
    SetZoomMapping_fc(win->grc, client.width, client.height, static_cast<int32_t>(client.width / win->zoom),
                      static_cast<int32_t>(client.height / win->zoom));
    ScrollTo_fc(visleft, vistop, win);
    // Only a hidden window is shown, so one maximised above is not put back to normal.
    if (showStateOf(hwnd) == ShowState::Hidden) showWindow(hwnd, ShowState::Normal);
    activateChild(hwndClient__fc, hwnd);
    SetDrawWindow_fc(win);
    SetScrollPositions_fc(win);
    *out = win;
}

void DisposeWindow_fc(window_fc* win) {
    if (!win) return;
    // The kind has to be read while the system window still exists.
    const bool document = win->hwnd && kindOf(win->hwnd) == WindowKind::MdiChild;
    if (win->hwnd) destroyWindow(win->hwnd);
    // The last document gone takes its menus with it: a window that closes is not told it
    // lost its activation, and no other document gets it.
    if (document && hwndClient__fc && isWindow(hwndClient__fc) && !activeChild(hwndClient__fc)) SetMenuBar_fc(menubar::NoDocument);
    std::erase(MyWindows__fc, win->hwnd);
    win->hwnd = {};
    if (DrawWindow__fc == win) {
        // Cleared before looking for a successor, so that the draw window does not refer to the
        // record being disposed of. The active window takes over unless it is this same record.
        DrawWindow__fc = nullptr;
        window_fc* active = ActiveFaceWindow_fc();
        SetDrawWindow_fc(active != win ? active : nullptr);
    }
    FreeObject_fc(win->grc);
    win->grc = nullptr;
    freeRecord(win);
}

window_fc* FindWindowByTitle_fc(const char* name, const window_fc* skip) {
    if (!name) return nullptr;
    size_t length = std::strlen(name);
    for (window_fc* win : FaceWindows_fc) {
        if (win == skip || !win->hwnd) continue;
        std::string title = titleOf(win->hwnd).substr(0, MAX_TITLE);
        const char* part = namepart_ut(title.c_str());
        // Matches the beginning of the name part without regard to case, so "rep" finds "Report".
        // An empty name matches the first listed window that has a handle and is not `skip`.
        if (strncasecmp(part, name, length) == 0) return win;
    }
    return nullptr;
}

void GetPlacementRect_fc(WindowId hwnd, rect* out) {
    // Takes the restored frame, so a maximised window reports the frame it will return to.
    Rect r = restoredFrameOf(hwnd);
    *out = rect{r.left, r.top, r.right, r.bottom};
}

void GetWindowFrame_fc(const window_fc* win, rect* out) {
    if (!win || !win->hwnd) {
        *out = rect{0, 0, 0, 0};
        return;
    }
    GetPlacementRect_fc(win->hwnd, out);
}

void SetWindowSize_fc(window_fc* win, int32_t width, int32_t height) {
    ASSERT_OR_RETURN_SY(win && win->type != DIALOG_TYPE, );
    coord largest = largestFrame(win);
    // The inner max keeps the upper bound from falling below the minimum for a small document;
    // std::clamp is undefined when its bounds are reversed.
    width = std::clamp(width, MIN_WINDOW_WIDTH_fc, std::max(MIN_WINDOW_WIDTH_fc, largest.x));
    height = std::clamp(height, MIN_WINDOW_HEIGHT_fc, std::max(MIN_WINDOW_HEIGHT_fc, largest.y));
    Rect restored = restoredFrameOf(win->hwnd);
    if (restored.width() == width && restored.height() == height) return;
    placeWindow(win->hwnd, {restored.left, restored.top, restored.left + width, restored.top + height});
    // When the call comes from WindowResized_fc itself, the `refitting` flag makes this one return
    // at once.
    WindowResized_fc(win);
}

// A frame that cannot shrink (maximised, or held by the toolkit) sends no new size, and a
// toolkit may send one while we resize: so the refit goes on with the client size the
// window really has, and a refit inside a refit of the same window does nothing.
void WindowResized_fc(window_fc* win) {
    if (!win || !win->hwnd || win->refitting) return;
    // No path may return between here and the reset at the end, or the window would ignore every
    // later resize.
    win->refitting = true;
    Size client = clientSize(win->hwnd);
    bool docSmaller = win->doc.x * win->zoom < client.width || win->doc.y * win->zoom < client.height;
    if (docSmaller) {
        const windowmetrics_fc& m = WindowMetrics__fc;
        // Asks for the frame of the present client size and leaves the shrinking to
        // SetWindowSize_fc. With a document 400 wide at zoom 1, a client of 500, and inset and
        // extra of 4 each, it asks for 508 and is capped at 408, if the minimum is lower.
        SetWindowSize_fc(win, client.width + m.inset.x + m.extra.x, client.height + m.inset.y + m.extra.y);
        client = clientSize(win->hwnd);
    }
    win->client = {client.width, client.height};
    double rx, ry;
    ratioOf(win, &rx, &ry);
    win->visible.right = win->visible.left + static_cast<int32_t>(client.width / rx);
    win->visible.bottom = win->visible.top + static_cast<int32_t>(client.height / ry);
    SetScrollBars_fc(win);
    // A larger client can reach past the document's end. With a document 1000 wide and a visible
    // right edge of 1100, the excess is 100 units, scrolled back as 200 pixels at a ratio of 2.
    int32_t overx = std::max(0, win->visible.right - win->doc.x), overy = std::max(0, win->visible.bottom - win->doc.y);
    if (overx > 0 || overy > 0) ScrollBy_fc(-static_cast<int32_t>(overx * rx), -static_cast<int32_t>(overy * ry), win);
    win->refitting = false;
}

void PlaceSizeGrip_fc(window_fc* dialog) {
    if (!dialog || !isWindow(dialog->sizegrip) || !dialog->hwnd) return;
    Size client = clientSize(dialog->hwnd);
    int32_t bar = WindowMetrics__fc.scrollbar;
    // A square as wide as a scroll bar in the lower right corner: for a 300 by 200 client and a
    // bar of 16, it runs from 284, 184 to 300, 200.
    placeWindow(dialog->sizegrip, {client.width - bar, client.height - bar, client.width, client.height});
    bool maximised = showStateOf(dialog->hwnd) == ShowState::Maximised;
    enableWindow(dialog->sizegrip, !maximised);
    showWindow(dialog->sizegrip, maximised ? ShowState::Hidden : ShowState::Normal);
}

void SetDocSize_fc(window_fc* win, int32_t width, int32_t height) {
    if (!win) return;
    double rx, ry;
    ratioOf(win, &rx, &ry);
    // The view is first scrolled back by whatever would lie past the new size, while win->doc
    // still holds the old one.
    int32_t overx = std::max(0, win->visible.right - width), overy = std::max(0, win->visible.bottom - height);
    if (overx > 0 || overy > 0) ScrollBy_fc(-static_cast<int32_t>(overx * rx), -static_cast<int32_t>(overy * ry), win);
    // Tested again after scrolling, as the view may simply be larger than the new document. With 0
    // to 400 visible and a new width of 300, the window is then sized for 300 units.
    bool stillPast = win->visible.right > width || win->visible.bottom > height;
    int32_t visw = win->visible.right - win->visible.left, vish = win->visible.bottom - win->visible.top;
    // Must precede SetWindowSize_fc, which takes its upper limit from win->doc.
    win->doc = {width, height};
    if (stillPast && win->hwnd) {
        const windowmetrics_fc& m = WindowMetrics__fc;
        SetWindowSize_fc(win, static_cast<int32_t>(std::min(visw, width) * win->zoom) + m.inset.x + m.extra.x,
                         static_cast<int32_t>(std::min(vish, height) * win->zoom) + m.inset.y + m.extra.y);
    }
    SetScrollBars_fc(win);
}

window_fc* ActiveFaceWindow_fc() {
    WindowId active = activeChild(hwndClient__fc);
    // The handle is checked first because the user data of a window not linked here need not be a
    // record pointer.
    if (!active || std::find(MyWindows__fc.begin(), MyWindows__fc.end(), active) == MyWindows__fc.end()) return nullptr;
    window_fc* win = FaceWindowLinked_fc(active);
    return IsFaceWindow_fc(win) ? win : nullptr;
}

void InvalWindow_fc(window_fc* win) {
    // A window being painted or already waiting for a repaint needs no further mark.
    if (!win || !win->hwnd || isPainting(win->hwnd) || needsRepaint(win->hwnd)) return;
    if (IsWindowCovered_fc(win)) {
        markForRepaint(win->hwnd);
        return;
    }
    // One pixel is enough for a paint message: the first one the MDI client shows.
    Rect frame = frameOf(win->hwnd);
    bool maximised = showStateOf(win->hwnd) == ShowState::Maximised;
    // With a frame at -50 and an inset of 4, the client begins at -46, so pixel 46 is the first
    // one inside the MDI client.
    int32_t x = maximised ? 0 : std::max(0, -(frame.left + WindowMetrics__fc.inset.x));
    int32_t y = maximised ? 0 : std::max(0, -(frame.top + WindowMetrics__fc.inset.y));
    markForRepaint(win->hwnd, Rect{x, y, x + 1, y + 1});
}

void SetWindowTitle_fc(window_fc* win, const char* text) {
    if (win && win->hwnd) setTitle(win->hwnd, text ? text : "");
}

grc* BeginUpdate_fc(window_fc* win, rect* bounds) {
    if (!win || !win->grc || win->grc->NowPrinting) return nullptr;
    // Brackets do not nest: a set updateinfo.hdc means one is still open for this window.
    ASSERT_OR_RETURN_SY(!win->updateinfo.hdc, nullptr);
    Repaint r = beginRepaint(win->hwnd);
    // From here the bracket is open, even if an empty area makes the result null, so EndUpdate_fc
    // must still follow; that is why it accepts a null context.
    win->updateinfo = {win->grc->hdc, r.bounds};
    ASSERT_SY(win->grc->hdc == win->updateinfo.hdc);
    ASSERT_OR_RETURN_SY(bounds, nullptr);
    // The repaint bounds arrive in device pixels, while the caller gets them in the window's
    // logical units.
    Point a = toLogical(win->grc->hdc, {r.bounds.left, r.bounds.top});
    Point b = toLogical(win->grc->hdc, {r.bounds.right, r.bounds.bottom});
    *bounds = r.bounds.empty() ? rect{0, 0, 0, 0} : rect{a.x, a.y, b.x, b.y};
    if (bounds->left == 0 && bounds->top == 0 && bounds->right == 0 && bounds->bottom == 0) return nullptr;
    return win->grc;
}

void EndUpdate_fc(window_fc* win, grc* context) {
    ASSERT_OR_RETURN_SY(win && win->updateinfo.hdc, );
    ASSERT_SY(!context || context == win->grc);
    endRepaint(win->hwnd);
    // Clearing the handle is what lets the next BeginUpdate_fc pass its check.
    win->updateinfo.hdc = {};
}

void ClearVisibleArea_fc(window_fc* win) {
    if (!win) return;
    window_fc* previous = DrawWindow__fc;
    SetDrawWindow_fc(win);
    rect area = win->visible;
    // One unit more on each side covers the part of a unit lost when the visible size was cut to
    // whole numbers, such as the last half unit of 400.5.
    area.left -= 1, area.top -= 1, area.right += 1, area.bottom += 1;
    PaintRect_fc(&area, EraseColor_fc);
    InvalWindowRect_fc(&area, win);
    SetDrawWindow_fc(previous);
}

void SetWindowCursor_fc(int32_t kind, window_fc* win) {
    if (!win) return;
    // The kind is kept even when the mouse is elsewhere, and a later ApplyCursor_fc shows it.
    win->cursor = kind;
    if (win->hwnd && windowUnderMouse() == win->hwnd) ApplyCursor_fc(win);
}

void ApplyCursor_fc(window_fc* win) {
    WindowId hwnd = win ? win->hwnd : WindowId{};
    // The wait cursor overrides the window's own without changing win->cursor, so that one returns
    // on the next call after the wait ends.
    if (WaitCursorOn_fc()) showCursor(hwnd, 3);
    else showCursor(hwnd, win ? win->cursor : 36);
}
