// Menu bars by kind, popup states, item lists and popup menus.
#include "Win_Face/FaceMenus.h"

#include "Basic/Error.h"
#include "Face/CommandNumbers.h"
#include "Platform/Draw.h"
#include "Platform/Menu.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"

#include <cstring>
#include <string>

using namespace platform;

// Switches the menu bar and accelerators with the window kind, refreshes popup items from an
// installed status query, and runs popup menus built from item lists. PopUpMenuSelect_fc has
// BuildPopupMenu_fc turn the list into items through NextMenuLine_fc, shows the menu, and converts
// the chosen identifier back into an entry number. WindowMenuKind_fc holds the kind last switched
// to, which lets ShowMenuBarOfKind_fc skip repeated work. Identifiers and entry numbers both count
// separators, so the two must stay in step.
int32_t WindowMenuKind_fc = -1;

namespace {

CommandStatusQuery_fc statusquery = nullptr;
constexpr int32_t STATUS_TEXT_LEN = 256;

struct KindMenus {
    MenuId bar, popup;
    AccelId table;
};

KindMenus menusOf(menubar::Bar bar) {
    switch (bar) {
    case menubar::Bar::Init: return {hMenuInit__fc, hMenuInitWindow__fc, hAccelInit__fc};
    case menubar::Bar::TextEditor: return {hMenuTextEditor__fc, hMenuTextEditorWindow__fc, hAccelTextEditor__fc};
    case menubar::Bar::BNet: return {hMenuBNet__fc, hMenuBNetWindow__fc, hAccelBNet__fc};
    }
    return {};
}

} // namespace

int32_t FindMenuItem_fc(MenuId menu, const char* text) {
    // Item text is cut to 100 characters but the wanted text is not, so a longer `text` finds
    // nothing.
    for (int32_t pos = 0; pos < itemCount(menu); ++pos)
        if (itemText(menu, pos).substr(0, 100) == text) return pos;
    return -1;
}

void SetCommandStatusQuery_fc(CommandStatusQuery_fc query) { statusquery = query; }

void QueryCommandStatus_fc(int32_t command, int32_t* enabled, int32_t* checked, const char** text, char* buffer) {
    if (statusquery) statusquery(command, enabled, checked, text, buffer);
}

void ShowMenuBarOfKind_fc(int32_t kind) {
    if (kind == WindowMenuKind_fc) return;
    if (const menubar::Entry* row = menubar::EntryOf(kind)) {
        const KindMenus menus = menusOf(row->bar);
        setClientMenus(hwndClient__fc, menus.bar, menus.popup);
        CurrentAccel_fc = menus.table;
    } else if (hwndFrame__fc && platformStarted()) {
        // A kind with no row keeps the previous menus and accelerators; only the backend is told,
        // and only once there is a frame and a started platform.
        backend().menuBarChanged(hwndFrame__fc);
    }
    WindowMenuKind_fc = kind;
}

void UpdateMenuPopup_fc(MenuId popup) {
    if (popup == hMenuInitWindow__fc || popup == hMenuBNetWindow__fc || popup == hMenuTextEditorWindow__fc) return;
    for (int32_t pos = 0; pos < itemCount(popup); ++pos) {
        const MenuItem* item = itemAt(popup, pos);
        if (!item || item->kind != MenuItem::Command) continue;
        // The -1 marks a state the query left unanswered, so with no query installed the items
        // stay as they are.
        int32_t command = item->command, enabled = -1, checked = -1;
        const char* text = nullptr;
        char buffer[STATUS_TEXT_LEN] = "";
        QueryCommandStatus_fc(command, &enabled, &checked, &text, buffer);
        if (text) setItemText(popup, command, text);
        if (enabled != -1) enableItem(popup, command, enabled == 1);
        if (checked != -1) checkItem(popup, command, checked == 1);
    }
}

const char* NextMenuLine_fc(const char* list, char* buffer) {
    buffer[0] = '\0';
    if (!list || !*list) return nullptr;
    const char* end = std::strchr(list, '\n');
    size_t length = end ? static_cast<size_t>(end - list) : std::strlen(list);
    int32_t n = 0;
    // A dropped '&' does not count towards the limit, and characters past the limit are skipped up
    // to the line's end.
    for (size_t i = 0; i < length && n < MENU_LINE_LEN_fc; ++i)
        if (list[i] != '&') buffer[n++] = list[i];
    if (n == 0) buffer[n++] = ' ';
    buffer[n] = '\0';
    return end ? end + 1 : nullptr;
}

int32_t MenuListLine_fc(const char* list, int32_t n, char* buffer) {
    buffer[0] = '\0';
    const char* rest = list;
    for (int32_t line = 1; line <= n; ++line) {
        if (!rest || !*rest) return -1;
        rest = NextMenuLine_fc(rest, buffer);
    }
    return 0;
}

MenuId BuildPopupMenu_fc(const char* list, int32_t firstid, int32_t current, popupplacement_fc* placement) {
    MenuId popup = makeMenu();
    ASSERT_OR_RETURN_SY(isMenu(popup), MenuId{});
    if (placement) placement->separators = 0;
    char line[MENU_LINE_LEN_fc + 1];
    int32_t index = 0;
    for (const char* rest = list; rest && *rest; ++index) {
        rest = NextMenuLine_fc(rest, line);
        if (line[0] == '\\' && line[1] == '-' && line[2] == '\0') {
            appendSeparator(popup);
            // The separator at `index` is entry index + 1: with current 3, one at index 1 is entry
            // 2 and counts.
            if (placement && index + 1 < current) ++placement->separators;
            continue;
        }
        if (line[0] == '\\' && line[1] != '\\') {
            ASSERT_FAILED_SY("a menu list line begins with a backslash that is not \"\\-\" or \"\\\\\"");
            break;
        }
        // After the test above, a leading backslash is known to be doubled, so skipping one leaves
        // one to show.
        appendItem(popup, firstid + index, line[0] == '\\' ? line + 1 : line);
    }
    return popup;
}

namespace {

// A client point of a window in screen coordinates: where the window system shows the
// window, else added up from the frames.
Point onScreen(WindowId window, Point p) {
    if (std::optional<Point> shown = screenPointOf(window, p)) return *shown;
    for (WindowId w = window; w; w = parentOf(w)) {
        Rect frame = frameOf(w);
        p.x += frame.left;
        p.y += frame.top;
        // The client area of a child that is not maximised starts inset from its frame's corner,
        // so the frame offset alone would fall short.
        if (kindOf(w) == WindowKind::MdiChild && showStateOf(w) != ShowState::Maximised) {
            p.x += WindowMetrics__fc.inset.x;
            p.y += WindowMetrics__fc.inset.y;
        }
    }
    return p;
}

} // namespace

int32_t PopUpMenuSelect_fc(const char* list, int32_t current, int32_t x, int32_t y, bool* chosen,
                           const std::function<int32_t()>& currentnow) {
    if (chosen) *chosen = false;
    bool leftHeld = buttonDownNow(MouseButton::Left);
    popupplacement_fc placement;
    MenuId popup = BuildPopupMenu_fc(list, FIRST_POPUP_ID_fc, current, &placement);
    if (!popup) return current;
    checkItem(popup, FIRST_POPUP_ID_fc + current - 1, true);
    window_fc* win = DrawWindow__fc;
    Point p{x, y};
    if (ggrcon) p = toDevice(ggrcon->hdc, p);
    int32_t itemHeight = screen().menuBarHeight - 2;
    // Raises the menu so that the current entry lies at the point, taking a separator as half an
    // item high. With itemHeight 20, current 3 and one separator before it, that is 40 up and 10
    // back, 30 in all.
    p.y -= (current - 1) * itemHeight;
    p.y += placement.separators * itemHeight / 2;
    WindowId owner = win ? win->hwnd : WindowId{};
    int32_t checked = current;
    auto follow = [&] {
        const int32_t now = currentnow();
        if (now == checked) return;
        checkItem(popup, FIRST_POPUP_ID_fc + checked - 1, false);
        checkItem(popup, FIRST_POPUP_ID_fc + now - 1, true);
        checked = now;
    };
    // Without `currentnow` an empty function is passed, because `follow` would call an empty
    // std::function and throw.
    int32_t id = choosePopupEntry(popup, onScreen(owner, p), owner, !leftHeld,
                                  currentnow ? std::function<void()>(follow) : std::function<void()>());
    destroyMenu(popup);
    if (id == 0) return current;
    if (chosen) *chosen = true;
    // Identifier 5002 belongs to list index 2, and 5002 - 4999 gives entry 3.
    return id - (FIRST_POPUP_ID_fc - 1);
}
