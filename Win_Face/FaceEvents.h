// Face events: the one record the command runner understands, made from a window message,
// and the pump step the main loop runs. Kinds are command numbers or the event kinds of the
// command-name table; -1 is a message with no event, 0 a null event.
#pragma once

#include "Face/Events.h"
#include "Platform/Message.h"

#include <cstdint>

struct window_fc;

struct toolbutton_fc; // a row of the tool-button table

struct event_fc {
    int32_t kind = -1;
    platform::Point where; // screen
    bool dbl = false;
    window_fc* window = nullptr;
    platform::Point local; // logical
    void* item = nullptr;  // dialog item under the local point
    int32_t controlid = 0;
    const toolbutton_fc* toolbutton = nullptr;
    int32_t key = 0;
    char ch = 0;
    bool shift = false, command = false, ctrl = false, alt = false;
    double scrollfraction = 0;
    int32_t newwidth = 0, newheight = 0;
    int32_t scrollpos = 0;
    int64_t time = 0;
    platform::Message msg; // the raw message
};

// Event kinds the translation produces.
enum : int32_t {
    NULL_EVENT_fc = 0, INIT_WINDOW_fc = 9, UPDATE_WINDOW_fc = 10, ACTIVATE_fc = 11, DEACTIVATE_fc = 12,
    RESIZE_fc = 13, CLOSE_WINDOW_fc = 15, ABORT_fc = 18, MOVE_BEGIN_fc = 30, MOVE_END_fc = 31,
    PAGE_UP_fc = 32, PAGE_DOWN_fc = 33, PAGE_LEFT_fc = 34, PAGE_RIGHT_fc = 35, LINE_UP_fc = 36,
    LINE_DOWN_fc = 37, LINE_LEFT_fc = 38, LINE_RIGHT_fc = 39, SCROLL_H_fc = 40, SCROLL_V_fc = 41,
    GIVE_FOCUS_fc = 60, MOUSE_DOWN_fc = 100, MOUSE_UP_fc = 102, RIGHT_DOWN_fc = 110, RIGHT_UP_fc = 112,
    MOUSE_PAUSED_fc = 115, KEY_DOWN_fc = 130, KEY_UP_fc = 150
};

// Event kinds no translation produces, which the runner and the view still serve when
// code sends them: the after-command hook, always (16) or for a nonzero point (17), the
// view's pause, a repeated key, and the ignored disk operation.
enum : int32_t {
    AFTER_COMMAND_fc = 16, RESUME_fc = 17, PAUSE_fc = 48, KEY_REPEAT_fc = 140, DISK_OPERATION_fc = 160
};

// Control notices the dialog rows read.
enum : int32_t { BUTTON_CLICKED_fc = 0, EDIT_FOCUS_fc = 0x100, EDIT_CHANGED_fc = 0x300,
                 EDIT_SCROLLED_H_fc = 0x601, EDIT_SCROLLED_V_fc = 0x602 };

void ClearEvent_fc(event_fc* ev);
// Keeps the message in the event with its screen point and time.
void FillEventMessage_fc(event_fc* ev, const platform::Message& msg);
// Translates the kept message. `window` is the dialog when a dialog procedure asks, else
// NULL (the record linked from the message's window is used).
bool EventFromMessage_fc(event_fc* ev, window_fc* window);
// Position and fraction of a thumb event of `bar`.
void ScrollEventInfo_fc(event_fc* ev, const platform::Message& msg, platform::Bar bar);

// One step of the message pump; always false (the pump yields no event).
bool PumpMessage_fc();
// The main loop's event source: pumps one message and gives no event.
event_fc* NextEvent_fc();

bool MouseButtonDown_fc();
platform::Point* GetMousePoint_fc(platform::Point* out, window_fc* window);
// Takes a waiting left-button press (a double click too) or release of the window: whether
// it was a release, and its point in the window's client. Other buttons' are dropped.
bool MouseUpPending_fc(window_fc* window, bool* up, platform::Point* point);

// The tool-button row of a command event is the toolbar's (ToolButtonOfCommand_fc); a test
// may install a lookup of its own, NULL puts the toolbar's back.
void SetToolButtonLookup_fc(const toolbutton_fc* (*lookup)(int32_t command));

// The single-step pause point of long loops (StepPause_fc) is the portable face's, in
// Face/Events.h, so that the engine's loops reach it.
