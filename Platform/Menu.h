// Menus as trees of items and accelerator tables, loaded from the resources. A menu item
// keeps its text whole (a "\t" part is the shortcut label only: keys reach our tables, not
// the toolkit's). A matched accelerator is sent to the frame as a Command from Accelerator.
#pragma once

#include "Platform/Basics.h"
#include "Platform/Message.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct MenuItem {
    enum Kind : uint8_t { Command, Separator, Popup } kind = Command;
    int32_t command = 0;
    std::string text;
    MenuId sub;
    bool enabled = true;
    bool checked = false;
};

struct Accelerator {
    KeyCode key = 0;
    uint8_t mods = NoMods;
    int32_t command = 0;
    friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// A menu of the current resources, or none when it has no such menu.
MenuId loadMenu(const std::string& name);
MenuId makeMenu();
// Destroys the menu and its popups.
void destroyMenu(MenuId menu);
bool isMenu(MenuId menu);
void appendItem(MenuId menu, int32_t command, const std::string& text);
void appendSeparator(MenuId menu);
void appendPopup(MenuId menu, MenuId popup, const std::string& text);
// Removes the item at `pos`; a popup there is destroyed with it.
void removeItem(MenuId menu, int32_t pos);
int32_t itemCount(MenuId menu);
const MenuItem* itemAt(MenuId menu, int32_t pos);
int32_t itemCommand(MenuId menu, int32_t pos);
MenuId subMenu(MenuId menu, int32_t pos);
std::string itemText(MenuId menu, int32_t pos);
bool setItemText(MenuId menu, int32_t command, const std::string& text);
bool enableItem(MenuId menu, int32_t command, bool enable);
bool checkItem(MenuId menu, int32_t command, bool check);
// Increases whenever any menu changes, so a backend knows to rebuild its bar.
uint64_t menuGeneration();

// Shows a popup menu at a screen point, owned by `owner`, and pumps until it closes: the
// command chosen, or 0. Nothing is posted. With `rightButtonToo` the right button chooses
// as well as the left. `follow` runs after each message the menu's loop delivers; the
// states it gives the menu's items show at once.
int32_t choosePopupEntry(MenuId menu, Point screen, WindowId owner, bool rightButtonToo,
                         const std::function<void()>& follow = {});

AccelId loadAccelerators(const std::string& name);
void destroyAccelerators(AccelId table);
const std::vector<Accelerator>* acceleratorsOf(AccelId table);
// When `message` is a key press of the table, sends its command to `frame` and answers true.
bool matchAccelerator(WindowId frame, AccelId table, const Message& message);

} // namespace platform

namespace platform {
// Forgets every menu and table (the platform's stop).
void resetMenus();
} // namespace platform
