// Dialog records: window records of type DIALOG_TYPE. A template dialog (`useOS`) is made by
// the platform from a dialog resource and addressed by control numbers; a face-drawn dialog is
// an MDI child of class "GenDialog" whose items the face makes, draws and hit-tests. Both turn
// their messages into face events and run them through the program's command runner. A record
// is listed in FaceWindows_fc from its making until DisposeDialog_fc frees it; while `closing`
// is set its events are dropped, and while `hidden` nothing of it is drawn.
#pragma once

#include "Basic/Coord.h"
#include "Platform/Draw.h"
#include "Platform/Message.h"
#include "Platform/Window.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"

#include <cstdint>

struct brush;
struct font;
struct event_fc;
struct dialogitem_fc;

// The dialog whose system window or "Popup" control is being made; set only around those calls.
extern dialog_fc* DialogBeingBuilt__fc;
// Colours made at the dialog start from the system's button face, highlight and dark shadow.
extern brush* FaceColor__fc;
extern brush* HighlightColor__fc;
extern brush* ShadowColor__fc;
// Permanent fonts: "Arial" 9 for text edits and popup labels, "Arial" 10 for button titles,
// "Arial" 9 bold for a popup's shown entry.
extern font* TextEditFont__fc;
extern font* ButtonFont__fc;
extern font* LabelFont__fc;
extern font* PopupFont__fc;

// Bitmap resource 20, the popup's arrow.
extern platform::BitmapId PopupArrow__fc;

constexpr const char* GEN_DIALOG_CLASS_fc = "GenDialog";

// What the face cannot reach of the program's layer, installed by the program before the
// dialog start: the command runner events go through, and the child window procedure of the
// "GenDialog" class.
using EventRunner_fc = int32_t (*)(event_fc* ev);
void SetDialogHooks_fc(EventRunner_fc runner, platform::Procedure childProc);

// Stage 0 (once, at the program's start): the classes "GenDialog" and "Popup". Any other
// stage: with `start` the colours, the four fonts and the popup arrow, else they go again.
void InitDialogs_fc(bool start, int32_t stage);

// A hidden dialog owned by `owner`: a template dialog made from `templ`, or a face-drawn one
// at `frame` (the system's place when none or its left is negative), with a size grip when
// asked. *out is NULL when no system window could be made.
void NewDialog_fc(dialog_fc** out, int32_t templ, void* owner, const char* title, void* ignored, bool useOS,
                  const rect* frame, bool sizegrip);
// The template dialogs' procedure.
bool OSDialogProc_fc(platform::WindowId hwnd, platform::Message& msg);
void DisposeDialog_fc(dialog_fc* dlog);
void ShowDialog_fc(dialog_fc* dlog);
void SetDialogTitle_fc(window_fc* win, const char* text);
// Activates a document, text editor or dialog window, restored when it was minimised.
void BringWindowToFront_fc(window_fc* win);

bool HasDefaultItem_fc(const dialog_fc* dlog);
void SetDefaultItem_fc(bool flag, dialogitem_fc* item, dialog_fc* dlog);
void SetOSDefaultButton_fc(bool flag, int32_t number, dialog_fc* dlog);

// The command runner the hooks installed, for the dialog modules.
int32_t RunDialogEvent__fc(event_fc* ev);
