// Template dialogs and message boxes. A template dialog is an owned window made from a
// dialog resource, its items child windows numbered by their ids; its procedure sees
// every message first, and the dialog keys (Tab, Shift+Tab, Enter for the default button,
// Esc for 2 from no control, mnemonics) are ours in both backends. A modal dialog lives
// exactly as long as its `runDialog` call; a modeless one (`openDialog`) until its window is
// destroyed, and its items are controls of their classes (Controls.h, or a class the program
// registered, made while the dialog is built so that it can find its dialog).
#pragma once

#include "Platform/Asks.h"
#include "Platform/Basics.h"
#include "Platform/Message.h"

#include <cstdint>
#include <string>

namespace platform {

// Answers true when it handled the message; the default handling follows otherwise
// (a close box is Command 2).
using DialogProcedure = bool (*)(WindowId dialog, Message&);

// Runs the template modally: DialogInit first, then until `closeModal`. -1 when the
// template does not exist or a quit ended the loop.
int32_t runDialog(int32_t templ, WindowId owner, DialogProcedure procedure, void* param);
void closeModal(WindowId dialog, int32_t result);
// Makes the template as a modeless dialog owned by `owner`, hidden: its items, then
// DialogInit to the procedure. None when the template does not exist. `showWindow` shows it;
// `destroyWindow` ends it.
WindowId openDialog(int32_t templ, WindowId owner, DialogProcedure procedure, void* param);
// The dialog keys of a message for the dialog or one of its items; true when the key was one
// of them (the pump then delivers it no further).
bool dialogKeyboard(WindowId dialog, Message& message);

WindowId item(WindowId dialog, int32_t id);
int32_t templateOf(WindowId dialog);
void* dialogParam(WindowId dialog);
void setItemText(WindowId dialog, int32_t id, const std::string& text);
std::string itemText(WindowId dialog, int32_t id);
// The button of that id becomes the default (drawn so), the old one plain again.
void setDefaultButton(WindowId dialog, int32_t id);
int32_t defaultButton(WindowId dialog);
WindowId focusedItem(WindowId dialog);
// What a click on the item does: its Command reaches the dialog through the queue.
void clickItem(WindowId dialog, int32_t id);
// A dialog's close box: while disabled it is shown so and does nothing (no Command 2), as a
// dialog whose only way out is its own button needs. Esc still gives Command 2.
void enableCloseBox(WindowId dialog, bool on);
bool closeBoxEnabled(WindowId dialog);

BoxAnswer messageBox(const BoxSpec& spec);

// The wait cursor over every window of the program, while `on`.
void setWaitCursor(bool on);

} // namespace platform

namespace platform {
// Forgets the dialogs and the wait cursor (the platform's stop).
void resetDialogs();
} // namespace platform
