// The menu states of a net window's commands: whether each item is enabled, whether it is
// checked, and the texts of Undo and Redo, which name the command of the step they would
// take back or do again (the newer, or for Redo the older, of the view's and the net's).
#pragma once

#include <cstdint>

struct vnet;

// Room the caller's text buffer gives the Undo and Redo texts (at least).
constexpr int32_t MENU_STATE_TEXT_LEN_vn = 128;

// NetMenuState_vn(command, view, ...): the state of a command that reads the view's net;
// false when the view has no net or the command is none of these.
bool NetMenuState_vn(int32_t command, const vnet* view, int32_t* enabled, int32_t* checked);

// "&Undo %s\tCtrl+Z" or "&Redo %s\tCtrl+Shift+Z" with the name of the command code of the
// step Undo would take back, or Redo do again, by the stamps of the first steps of the
// view's and the net's lists (equal stamps: the net's; -3 when both lists are empty), the
// name empty for a code of 0 or below, written into `buffer` (MENU_STATE_TEXT_LEN_vn
// bytes).
const char* UndoItemText_vn(const vnet* view, bool redo, char* buffer);
