// The face's menus: the menu bar by window kind with its accelerator table, the states
// of a popup's items brought up to date as it opens, and short-lived popup menus made from
// item lists. An item list is lines separated by "\n": a line's '&' characters are
// dropped, at most 64 characters of it are kept, an empty line is one blank, "\-" is a
// separator and a line beginning "\\" stands for the rest of it; entries count from 1 in
// list order, separators included.
#pragma once

#include "Platform/Basics.h"

#include <cstdint>
#include <functional>

// The kind whose menu bar is shown; -1 before the first.
extern int32_t WindowMenuKind_fc;
constexpr int32_t MENU_LINE_LEN_fc = 64;
constexpr int32_t FIRST_POPUP_ID_fc = 5000;

// Position of the first item whose text is exactly `text` (at most 100 characters of each
// item compared), -1 when none.
int32_t FindMenuItem_fc(platform::MenuId menu, const char* text);

// The menu-state query the menus and the toolbar ask (the program installs its own);
// without one every state is left as the resource has it.
using CommandStatusQuery_fc = void (*)(int32_t command, int32_t* enabled, int32_t* checked, const char** text,
                                       char* buffer);
void SetCommandStatusQuery_fc(CommandStatusQuery_fc query);
void QueryCommandStatus_fc(int32_t command, int32_t* enabled, int32_t* checked, const char** text, char* buffer);

// The menu bar, Window popup and accelerators of a window kind; the kind already shown
// changes nothing.
void ShowMenuBarOfKind_fc(int32_t kind);
// Brings a popup's item states and texts up to date; the Window popups keep theirs.
void UpdateMenuPopup_fc(platform::MenuId popup);

// One line of the list into `buffer` (MENU_LINE_LEN_fc + 1 bytes): the rest of the list
// after it, or NULL when it was the last.
const char* NextMenuLine_fc(const char* list, char* buffer);
// Line n (from 1) into `buffer`: 0, or -1 when the list has fewer lines (the buffer then
// holds the last line read).
int32_t MenuListLine_fc(const char* list, int32_t n, char* buffer);

struct popupplacement_fc {
    int32_t separators = 0; // separators before the current entry
};
// A popup with an item per line, identifiers from `firstid` by line index (from 0).
platform::MenuId BuildPopupMenu_fc(const char* list, int32_t firstid, int32_t current, popupplacement_fc* placement);
// Shows the list at (x, y), logical units of the current drawing window, the current entry
// under the point: the entry chosen (from 1), or the current one when nothing was. With
// `currentnow`, the check mark follows the entry it gives, asked again after each message
// the menu's loop delivers (what the menu is about may change while it shows).
int32_t PopUpMenuSelect_fc(const char* list, int32_t current, int32_t x, int32_t y, bool* chosen,
                           const std::function<int32_t()>& currentnow = {});
