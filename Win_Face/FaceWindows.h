// Window records: one per document window or face-drawn dialog, tied to its system window
// (an MDI child of class "Generic"). A record keeps the document's size in logical units,
// the visible part of it, the magnification and the scroll origin in pixels; the window's
// context maps logical units to client pixels with window origin 0 and viewport origin the
// negated scroll origin, so the visible left and top are always the logical point of pixel
// (0, 0). A record is listed in `FaceWindows_fc` from its making to its disposal and linked
// from its system window's user data, so a message for a disposed record is seen.
#pragma once

#include "Basic/Coord.h"
#include "Platform/Basics.h"

#include <cstdint>
#include <vector>

struct grc;
struct dialogitem_fc;

// The system's paint record while an update runs; its context is none otherwise.
struct updateinfo_fc {
    platform::ContextId hdc;
    platform::Rect paint; // client pixels
};

struct window_fc {
    uint16_t type = 0; // WINDOW_TYPE or DIALOG_TYPE
    platform::WindowId hwnd = {}; // none before creation and after disposal
    bool active = false;
    bool useOS = false;    // a dialog made from a resource dialog
    bool closing = false;  // a dialog being closed
    void* owner = nullptr; // of a window: its document; of a dialog: the window record it belongs to
    struct grc* grc = nullptr;
    double zoom = 1.0;
    coord scroll{0, 0};     // device offset of the visible area from the document's origin
    coord client{0, 0};     // client size in pixels
    rect visible{0, 0, 0, 0}; // logical
    coord doc{0, 0};        // logical document size
    coord step{10, 10};     // pixels of automatic scrolling and the line step of paging
    int32_t cursor = 36;
    window_fc* self = nullptr; // the system window's link leads here
    // of a dialog: its items in list order, each item's index its place in the list
    std::vector<dialogitem_fc*> items = {};
    bool hidden = false;          // not shown yet: nothing of it is drawn
    bool sizegripwanted = false;  // a face-drawn dialog gets a size grip
    bool hasdefault = false;      // a default button is set
    dialogitem_fc* defaultitem = nullptr; // the face-drawn default button
    int32_t defaultid = 1;        // the control number of a template's default button
    dialogitem_fc* focusitem = nullptr;   // the face-drawn text edit with the caret
    platform::WindowId sizegrip = {};
    platform::TipId tooltip = {};
    bool hbar = false, vbar = false;
    updateinfo_fc updateinfo = {};
    int32_t lastmouse = 0; // packed position of the last mouse move
    bool refitting = false; // WindowResized_fc runs for this window
};

// Every window and dialog record, in the order made; the system windows of the program's
// MDI children; the record of the MDI client, the drawing target when no document is.
extern std::vector<window_fc*> FaceWindows_fc;
extern std::vector<platform::WindowId> MyWindows__fc;
extern window_fc* ClientWindow_fc;
// The cell holding the tool button shown pressed for the current editing mode.
extern void** PressedToolButton_fc;

struct windowmetrics_fc {
    rect screen{0, 0, 640, 480}; // the desktop's client rectangle
    coord screensize{640, 480};
    rect usable{3, 3, 637, 477}; // 3 pixels inside it
    int32_t scrollbar = 17;
    coord inset{4, 23}; // the client's left and top inside a window's frame
    coord extra{20, 20}; // what a frame adds on the right and at the bottom
};
extern windowmetrics_fc WindowMetrics__fc;
constexpr int32_t MIN_WINDOW_WIDTH_fc = 44, MIN_WINDOW_HEIGHT_fc = 34, MAX_WINDOW_SIZE_fc = 16383;
// The stage of InitWindows_fc that the frame's destruction stops.
constexpr int32_t FRAME_WINDOWS_STAGE_fc = 3;

// Links a record to its system window and lists it.
void AddFaceWindow_fc(window_fc* record);
// Unlists a record (its window's link may outlive it).
void RemoveFaceWindow_fc(window_fc* record);
bool IsFaceWindow_fc(const window_fc* record);
// The record linked from a window of ours, NULL for other windows.
window_fc* FaceWindowLinked_fc(platform::WindowId window);

// Start 1: the metrics; start 2: the client's record made the drawing target and the
// pressed-button cell; stop 2 frees them and the list; stop at the frame's destruction:
// the toolbar's stop and the client's context released.
void InitWindows_fc(bool start, int32_t stage);
window_fc* NewWindowRecord_fc(void* owner);
// What a child's creation does with the record it was given: the handle kept, the window
// linked to it and listed, its context made. False (after an assertion) for anything but a
// window or dialog record.
bool LinkWindowRecord_fc(platform::WindowId hwnd, window_fc* win);
// A child being destroyed leaves the list of the program's children.
void UnlinkSystemWindow_fc(platform::WindowId hwnd);
// A record and its "Generic" child; *out is NULL when the child could not be made.
void NewWindow_fc(window_fc** out, const char* title, const rect* frame, void* owner, int32_t docwidth,
                  int32_t docheight, int32_t visleft, int32_t vistop, bool hbar, bool vbar, double zoom);
void DisposeWindow_fc(window_fc* win);
// The first record (other than `skip`, with a system window) whose title's name part begins
// with `name`, without regard to case.
window_fc* FindWindowByTitle_fc(const char* name, const window_fc* skip);
void GetWindowFrame_fc(const window_fc* win, rect* out);
void GetPlacementRect_fc(platform::WindowId hwnd, rect* out);
void SetWindowSize_fc(window_fc* win, int32_t width, int32_t height);
void WindowResized_fc(window_fc* win);
void PlaceSizeGrip_fc(window_fc* dialog);
void SetDocSize_fc(window_fc* win, int32_t width, int32_t height);
window_fc* ActiveFaceWindow_fc();
void InvalWindow_fc(window_fc* win);
void SetWindowTitle_fc(window_fc* win, const char* text);
// The context to paint with and the logical bounds to paint, or NULL (an update that
// found nothing to paint must still be ended).
grc* BeginUpdate_fc(window_fc* win, rect* bounds);
void EndUpdate_fc(window_fc* win, grc* context);
void ClearVisibleArea_fc(window_fc* win);
void SetWindowCursor_fc(int32_t kind, window_fc* win);
void ApplyCursor_fc(window_fc* win);
