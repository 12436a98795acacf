// Menu trees and accelerator tables in slot tables with generations.
#include "Platform/Menu.h"

#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Resources.h"

#include <vector>

namespace platform {

namespace {

// Menus form trees by id, not by pointer: a popup item holds the MenuId of another record here,
// and each function looks its record up again through menuRec. A stale or empty id finds nothing,
// so reads answer none or -1 and edits leave the items alone. Loading builds a tree from the
// resources, edits count up one shared generation, and accelerator tables live in a second table
// with the same slot rules.
struct MenuRec {
    uint32_t generation = 0;
    bool alive = false;
    std::vector<MenuItem> items;
};

// Rows keep the order of the resource, and that order matters: matchAccelerator takes the first
// row that fits.
struct AccelRec {
    uint32_t generation = 0;
    bool alive = false;
    std::vector<Accelerator> table;
};

// Slot 0 is a placeholder that stands for "no menu"; find refuses it and newSlot starts behind it,
// so both tables must hold at least this one entry.
std::vector<MenuRec> menus(1);
std::vector<AccelRec> accels(1);
uint64_t generationCount = 0;

// An id fits only while its slot is alive with the same generation: {2, 1} finds nothing once slot
// 2 was given out again as generation 2. The pointer is good only until newSlot grows the table.
template <class Rec, class Id>
Rec* find(std::vector<Rec>& table, Id id) {
    if (id.slot == 0 || id.slot >= table.size()) return nullptr;
    Rec& r = table[id.slot];
    return r.alive && r.generation == id.generation ? &r : nullptr;
}

template <class Rec, class Id>
Id newSlot(std::vector<Rec>& table) {
    // The lowest dead slot is reused before the table grows.
    uint32_t i = 1;
    while (i < table.size() && table[i].alive) ++i;
    if (i == table.size()) table.emplace_back();
    Rec& r = table[i];
    // Everything is reset except the generation, which goes up by one, so ids of the slot's former
    // owner stop matching.
    r = Rec{r.generation + 1, true, {}};
    return Id{i, r.generation};
}

MenuRec* menuRec(MenuId id) { return find(menus, id); }

// Searches depth first in item order, so of two items with one command the first met wins. Popup
// entries and separators never match, even for command 0. Menus must not contain themselves, or
// the search would not end.
MenuItem* itemOfCommand(MenuId menu, int32_t command) {
    MenuRec* m = menuRec(menu);
    if (!m) return nullptr;
    for (MenuItem& item : m->items) {
        if (item.kind == MenuItem::Command && item.command == command) return &item;
        if (item.kind == MenuItem::Popup)
            if (MenuItem* inner = itemOfCommand(item.sub, command)) return inner;
    }
    return nullptr;
}

// Holds the menu by id throughout, because building a nested popup calls makeMenu, which may move
// the records. A popup is complete before it is appended to its parent.
MenuId build(const std::vector<MenuSpec::Entry>& entries) {
    MenuId menu = makeMenu();
    for (const MenuSpec::Entry& e : entries) {
        if (e.kind == MenuSpec::Entry::Separator) appendSeparator(menu);
        else if (e.kind == MenuSpec::Entry::Popup) appendPopup(menu, build(e.entries), e.text);
        else appendItem(menu, e.command, e.text);
    }
    return menu;
}

void changed() { ++generationCount; }

} // namespace

MenuId loadMenu(const std::string& name) {
    const MenuSpec* spec = currentResources().menu(name);
    return spec ? build(spec->entries) : MenuId{};
}

MenuId makeMenu() {
    changed();
    return newSlot<MenuRec, MenuId>(menus);
}

void destroyMenu(MenuId menu) {
    MenuRec* m = menuRec(menu);
    if (!m) return;
    // The items are taken out and the record marked dead before the popups are visited, so a popup
    // that leads back here finds a stale id and the recursion ends.
    std::vector<MenuItem> items = std::move(m->items);
    m->alive = false;
    for (const MenuItem& item : items)
        if (item.kind == MenuItem::Popup) destroyMenu(item.sub);
    changed();
}

bool isMenu(MenuId menu) { return menuRec(menu) != nullptr; }

void appendItem(MenuId menu, int32_t command, const std::string& text) {
    if (MenuRec* m = menuRec(menu)) m->items.push_back({MenuItem::Command, command, text, {}, true, false});
    changed();
}

void appendSeparator(MenuId menu) {
    if (MenuRec* m = menuRec(menu)) m->items.push_back({MenuItem::Separator, 0, "", {}, true, false});
    changed();
}

void appendPopup(MenuId menu, MenuId popup, const std::string& text) {
    if (MenuRec* m = menuRec(menu)) m->items.push_back({MenuItem::Popup, 0, text, popup, true, false});
    changed();
}

void removeItem(MenuId menu, int32_t pos) {
    MenuRec* m = menuRec(menu);
    if (!m || pos < 0 || pos >= static_cast<int32_t>(m->items.size())) return;
    // Copied first, since erase destroys the item and its popup id is needed afterwards.
    MenuItem item = m->items[static_cast<size_t>(pos)];
    m->items.erase(m->items.begin() + pos);
    if (item.kind == MenuItem::Popup) destroyMenu(item.sub);
    changed();
}

// -1 means no such menu, 0 an empty one.
int32_t itemCount(MenuId menu) {
    MenuRec* m = menuRec(menu);
    return m ? static_cast<int32_t>(m->items.size()) : -1;
}

// The pointer goes into the menu's own item list: adding or removing items there, or destroying
// the menu, ends its use.
const MenuItem* itemAt(MenuId menu, int32_t pos) {
    MenuRec* m = menuRec(menu);
    if (!m || pos < 0 || pos >= static_cast<int32_t>(m->items.size())) return nullptr;
    return &m->items[static_cast<size_t>(pos)];
}

int32_t itemCommand(MenuId menu, int32_t pos) {
    const MenuItem* item = itemAt(menu, pos);
    return item && item->kind == MenuItem::Command ? item->command : -1;
}

MenuId subMenu(MenuId menu, int32_t pos) {
    const MenuItem* item = itemAt(menu, pos);
    return item && item->kind == MenuItem::Popup ? item->sub : MenuId{};
}

std::string itemText(MenuId menu, int32_t pos) {
    const MenuItem* item = itemAt(menu, pos);
    return item ? item->text : std::string();
}

// Answers whether the command was found, in this menu or a popup below it, not whether the text
// differed; setting the same text counts as a change too.
bool setItemText(MenuId menu, int32_t command, const std::string& text) {
    MenuItem* item = itemOfCommand(menu, command);
    if (item) item->text = text, changed();
    return item != nullptr;
}

bool enableItem(MenuId menu, int32_t command, bool enable) {
    MenuItem* item = itemOfCommand(menu, command);
    if (item) item->enabled = enable, changed();
    return item != nullptr;
}

bool checkItem(MenuId menu, int32_t command, bool check) {
    MenuItem* item = itemOfCommand(menu, command);
    if (item) item->checked = check, changed();
    return item != nullptr;
}

uint64_t menuGeneration() { return generationCount; }

int32_t choosePopupEntry(MenuId menu, Point screen, WindowId owner, bool rightButtonToo,
                         const std::function<void()>& follow) {
    if (!isMenu(menu) || !platformStarted()) return 0;
    // Lent to the backend by reference along with the scope, so both must stay in place until
    // runModal returns. It stays 0 when nothing is chosen.
    int32_t chosen = 0;
    ModalScope scope{WindowId{}};
    backend().openPopup(menu, screen, owner, rightButtonToo, chosen, scope);
    runModal(scope, nullptr, follow);
    return chosen;
}

AccelId loadAccelerators(const std::string& name) {
    const std::vector<AccelSpec>* spec = currentResources().accelerators(name);
    if (!spec) return {};
    AccelId id = newSlot<AccelRec, AccelId>(accels);
    for (const AccelSpec& a : *spec) find(accels, id)->table.push_back({a.key, a.mods, a.command});
    return id;
}

void destroyAccelerators(AccelId table) {
    if (AccelRec* a = find(accels, table)) a->alive = false;
}

const std::vector<Accelerator>* acceleratorsOf(AccelId table) {
    AccelRec* a = find(accels, table);
    return a ? &a->table : nullptr;
}

bool matchAccelerator(WindowId frame, AccelId table, const Message& message) {
    const std::vector<Accelerator>* entries = acceleratorsOf(table);
    if (!entries || (message.kind != Msg::KeyDown && message.kind != Msg::SysKeyDown)) return false;
    const KeyP& k = message.as<KeyP>();
    for (const Accelerator& a : *entries) {
        // Modifiers must match exactly: with only a Ctrl+S row, Ctrl+Shift+S does not fire.
        if (a.key != k.key || a.mods != k.mods) continue;
        Message command{frame, Msg::Command, CommandP{a.command, 1, {}, Source::Accelerator}, message.time, message.screen};
        // Nothing of the table is read after the send, because the frame's handler may destroy or
        // replace it.
        sendTo(frame, command);
        return true;
    }
    return false;
}

void resetMenus() {
    // One placeholder entry remains for slot 0. Generations start over, so ids from before the
    // reset must not be kept.
    menus.assign(1, MenuRec{});
    accels.assign(1, AccelRec{});
    changed();
}

} // namespace platform
