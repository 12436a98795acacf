// Popups: a dialog's choice box, a sunken box showing the chosen entry of a newline-separated
// list with an arrow, optionally labelled, that pops up the whole list when clicked. A popup is
// the object of a POPUP_DIALOG_ITEM; in a template dialog it comes from a "Popup" control of
// the resource, in a face-drawn one the face makes it at a rectangle. Entries count from 1.
// `shown` always holds the chosen entry whole; drawing cuts a copy of it to the box.
#pragma once

#include "Basic/Coord.h"
#include "Platform/Message.h"
#include "Win_Face/FaceState.h"

#include <cstdint>
#include <string>

struct dialogitem_fc;
struct event_fc;

constexpr const char* szPopupClass__fc = "Popup";
constexpr int32_t POPUP_SHOWN_SIZE_fc = 66;

struct popup_fc {
    uint16_t type = 0;         // POPUP_DLGITEM_TYPE
    int32_t labelcontrol = 0;  // a template's label control, 0 for none
    int32_t chosen = 0;
    std::string choices;
    bool haslabel = false;     // a face-drawn popup's label text
    std::string label;
    bool visible = false;
    bool facedrawn = false;
    rect box{0, 0, 0, 0};
    rect labelrect{0, 0, 0, 0};
    char* shown = nullptr;     // POPUP_SHOWN_SIZE_fc bytes, made once
    platform::WindowId control;
};

intptr_t PopupWndProc_fc(platform::WindowId hwnd, platform::Message& msg);

dialogitem_fc* MakePopupItem_fc(dialog_fc* dlog, const char* label, const char* choices, int32_t chosen,
                                const rect* r, bool shown, dialogitem_fc* existing);
void MakeOSPopupItem_fc(dialog_fc* dlog, int32_t popitem, int32_t labelitem, const char* choices, int32_t chosen);
void HideOSPopupItem_fc(dialog_fc* dlog, int32_t popitem);

int32_t SetPopupChoice_fc(dialogitem_fc* item, int32_t n);
void SetOSPopupChoice_fc(dialog_fc* dlog, int32_t popitem, int32_t n);
int32_t PopupChoice_fc(const dialogitem_fc* item);
int32_t OSPopupChoice_fc(const dialog_fc* dlog, int32_t popitem);
// The shown text itself (not a copy).
const char* PopupChoiceText_fc(const dialogitem_fc* item);
const char* OSPopupChoiceText_fc(const dialog_fc* dlog, int32_t popitem);
bool PopupClick_fc(dialogitem_fc* item);
// The chosen number, or 0 when nothing was chosen.
int32_t OSPopupClick_fc(dialog_fc* dlog, const event_fc* ev);
void DrawPopup_fc(dialogitem_fc* item);

// The popup's box (and the arrow bitmap, resource 20): the drawing the popups share.
void DrawPopupBox_fc(const rect* r);
// Inverts a popup's label area while its menu is up.
void InvertPopupLabel__fc(const rect* area);
// Where DrawPopup_fc puts the shown text and the arrow in the inner box: the text cut to the
// room (ending in "_" when cut; empty when nothing of it is drawn) and the arrow's left.
struct popuplayout_fc {
    rect inner;
    std::string text;
    bool drawtext;
    int32_t arrowx;
    int32_t baseline; // offset of the text's baseline above the inner bottom
};
popuplayout_fc PopupLayout__fc(const popup_fc* pu);
// Frees a popup object and destroys its control.
void FreePopup__fc(popup_fc* pu);
// The popup object of an item; NULL (after an assertion) for anything else.
popup_fc* PopupOf__fc(const dialogitem_fc* item);
