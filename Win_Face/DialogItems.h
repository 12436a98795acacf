// Items of dialogs: buttons, text edits, popups and grids of text cells in a face-drawn dialog
// (and the popups of template dialogs). An item's index is always its place in its dialog's
// list; its drawn rectangle holds everything it paints, its active rectangle where it takes
// the mouse. Item kinds (BUTTON_DIALOG_ITEM …) and the type words of their objects
// (BUTTON_DLGITEM_TYPE …) are two families and never mixed.
#pragma once

#include "Basic/Coord.h"
#include "Platform/Message.h"
#include "Platform/Window.h"
#include "Win_Face/FaceState.h"

#include <cstdint>
#include <string>

struct font;

enum : int32_t { BUTTON_DIALOG_ITEM = 1, TEXTEDIT_DIALOG_ITEM = 4, POPUP_DIALOG_ITEM = 5, GRID_DIALOG_ITEM = 6 };

struct dialogitem_fc {
    dialog_fc* owner = nullptr;
    int32_t itemtype = 0;
    int32_t index = 0;
    void* object = nullptr; // button_fc, textedit_fc, popup_fc or the grid
    rect activerect{0, 0, 0, 0};
    rect drawnrect{0, 0, 0, 0};
    bool active = true;
    bool hidden = false;
    int32_t OSItemNum = 0;
};

struct button_fc {
    uint16_t type; // BUTTON_DLGITEM_TYPE
    std::string title;
};

struct textedit_fc {
    uint16_t type; // TEXTEDIT_DLGITEM_TYPE
    font* fo;
    platform::WindowId edit;
};

// The grid of text cells lives above the face: its owner installs the four calls the items
// make of it. Without them no grid item can be made.
struct gridcalls_fc {
    void* (*make)(dialog_fc* dlog, const rect* r1, const rect* r2);
    void (*draw)(void* grid, const rect* r);
    // 1: handled, 0: not, -1: the owner refused the move.
    int32_t (*click)(void* grid, int32_t x, int32_t y, bool shift, dialogitem_fc* item);
    void (*free)(void* grid);
};
void SetGridCalls_fc(const gridcalls_fc* calls);

// The system edit control's own procedure, kept when a text edit's control is subclassed.
extern platform::Procedure EditProc__fc;

dialogitem_fc* NewDialogItem_fc(int32_t kind, dialog_fc* dlog);
dialogitem_fc* MakeButtonItem_fc(dialog_fc* dlog, const char* title, const rect* r, bool shown);
// NULL when the edit control cannot be made (nothing of the item remains then).
dialogitem_fc* MakeTextEditItem_fc(dialog_fc* dlog, const char* text, void* ignored, const rect* r, font* fo,
                                   bool shown);
// NULL when no grid can be made.
dialogitem_fc* MakeGridItem_fc(dialog_fc* dlog, const rect* r1, const rect* r2, bool shown);
void DisposeDialogItem_fc(dialogitem_fc* item, bool erasenow);
// Frees the item and its object (the keyboard focus first leaves its control).
void FreeDialogItem_fc(dialogitem_fc* item);
void MoveDialogItem_fc(dialogitem_fc* item, int32_t position);
dialogitem_fc* DialogItemAt_fc(int32_t x, int32_t y, const dialog_fc* dlog);
dialogitem_fc* DialogItemAtPoint_fc(const dialog_fc* dlog, int32_t x, int32_t y, void* ignored);
dialogitem_fc* FindOSItem_fc(int32_t number, const dialog_fc* dlog);
// The item clicked when its handler took the click, NADDR when the grid's owner refused, else NULL.
void* DialogClick_fc(dialog_fc* dlog, int32_t x, int32_t y, bool shift);
void RedrawDialogItems_fc(dialog_fc* dlog, const rect* r);
void DrawDialogItem_fc(dialogitem_fc* item, const rect* r);
void EraseDialogItem_fc(dialogitem_fc* item);

dialogitem_fc* FocusItem_fc(const dialog_fc* dlog);
void SetFocusItem_fc(dialogitem_fc* item, dialog_fc* dlog);
void FocusNextTextEdit_fc(dialog_fc* dlog);

// A new string (freemem_ut), CR LF turned into LF.
char* GetTextEditText_fc(dialogitem_fc* item);
int32_t TextEditLength_fc(dialogitem_fc* item);
void SetTextEditSelection_fc(dialogitem_fc* item, int32_t start, int32_t end);
bool GetTextEditSelection_fc(dialogitem_fc* item, int32_t* start, int32_t* end);
void SetTextEditCaret_fc(dialogitem_fc* item, int32_t position, dialog_fc* dlog);
void TextEditClearCommand_fc(int32_t command, dialogitem_fc* item, void* ignored);
// Put in front of every text edit's control: the keys that move between items go to the dialog.
intptr_t TextEditKeyFilter_fc(platform::WindowId hwnd, platform::Message& msg);

void DrawButton_fc(dialogitem_fc* item);
// Inverts a button's rounded area (corner 12 by 12) in the current context.
void InvertButton__fc(const rect* r);
// Follows the mouse while its button is held: true when it was released inside the button.
bool TrackButton_fc(dialogitem_fc* item);
