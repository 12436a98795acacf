// Native child controls: the classes "Edit", "Button", "ScrollBar", "SizeGrip" and "Static"
// (names compare without case), registered by the core whenever a window is made. A control
// is a child window; its notices reach the parent as Commands from the control. An edit keeps
// its text with CR LF line ends and counts positions in bytes of it; its selection always lies
// within the text (start <= end). Keys reach a control through its own procedure, so a
// procedure put in front of it (`replaceProcedure`) sees them first.
#pragma once

#include "Platform/Basics.h"
#include "Platform/Draw.h"
#include "Platform/Message.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

constexpr const char* EDIT_CLASS = "Edit";
constexpr const char* BUTTON_CLASS = "Button";
constexpr const char* SCROLLBAR_CLASS = "ScrollBar";
constexpr const char* SIZEGRIP_CLASS = "SizeGrip";
constexpr const char* STATIC_CLASS = "Static";

// Style bits of a control (CreateSpec::style).
namespace style {
constexpr uint32_t Border = 1u << 0;
constexpr uint32_t KeepSelection = 1u << 1; // an edit shows its selection when not focused
constexpr uint32_t AutoScrollH = 1u << 2;
constexpr uint32_t AutoScrollV = 1u << 3;
constexpr uint32_t MultiLine = 1u << 4;
constexpr uint32_t Vertical = 1u << 5;      // a scroll bar's direction
constexpr uint32_t TabStop = 1u << 6;
constexpr uint32_t Group = 1u << 7;
constexpr uint32_t DefaultLook = 1u << 8;   // a button drawn as the default one
} // namespace style

// The notices a control sends its parent (CommandP::notice).
namespace notice {
constexpr int32_t Clicked = 0;
constexpr int32_t EditFocus = 0x100;
constexpr int32_t EditChanged = 0x300;
constexpr int32_t EditFull = 0x501;
constexpr int32_t EditScrolledH = 0x601;
constexpr int32_t EditScrolledV = 0x602;
} // namespace notice

// Makes the built-in control classes known again (the platform's stop forgets classes).
void registerControlClasses();

// A visible child control of `className` at `frame` (client pixels of the parent).
WindowId createControl(const std::string& className, WindowId parent, int32_t id, Rect frame, uint32_t styleBits,
                       const std::string& text = {});

// The text of any control: an edit's model, else its title.
void setControlText(WindowId control, const std::string& text);
std::string controlText(WindowId control);

// The keyboard focus: FocusOut to the window losing it, FocusIn to the one getting it (an
// edit then tells its parent EditFocus). None clears it.
void setFocus(WindowId window);
WindowId focusWindow();

void setDefaultLook(WindowId button, bool on);
bool hasDefaultLook(WindowId button);

// The font a control shows its text in. The control keeps the font's description, so the
// caller may release the font at once; an unknown font gives back the toolkit's own, which is
// also what a control has until it is given one (none).
void setFont(WindowId control, FontId font);
std::optional<FontSpec> fontOf(WindowId control);

namespace edit {
struct Selection {
    int32_t start = 0, end = 0;
};
Selection selection(WindowId control);
// Positions past the text end at it; a negative end means the text end.
void select(WindowId control, int32_t start, int32_t end);
int32_t length(WindowId control);
// Replaces the selection with `text` and puts the caret after it; an undoable change can be
// taken back by `undo` until the next one. A change of text tells the parent EditChanged.
void replaceSelection(WindowId control, const std::string& text, bool undoable);
bool canUndo(WindowId control);
void undo(WindowId control);
void cut(WindowId control);
void copy(WindowId control);
void paste(WindowId control);
void clear(WindowId control);
void setMargins(WindowId control, int32_t left, int32_t right);
struct Margins {
    int32_t left = 0, right = 0;
};
Margins margins(WindowId control);
// Tab stops every `units` dialog-template units.
void setTabStops(WindowId control, int32_t units);
int32_t tabStops(WindowId control);
// At most `bytes` of text (0: no limit of ours); typing past it tells the parent EditFull.
void setLimit(WindowId control, int32_t bytes);
// Scrolls the least that brings the caret into view. A native widget does it by its own
// measures; without one the model's first visible line and column follow the caret, the
// rows and columns that fit worked out from the control's size, margins and font (the
// no-display metric). New text scrolls back to the start.
void scrollToCaret(WindowId control);
struct FirstVisible {
    int32_t line = 0, column = 0; // column: characters from the line's start
};
FirstVisible firstVisible(WindowId control);
// True when `key` (a KeyDown) goes to an edit control that edits with it: select all, copy,
// cut, paste, undo, and the deleting and inserting keys. Such a key is the control's before
// any accelerator of its frame, so Ctrl+A selects the field's text and not the document.
bool takesKey(const Message& key);
} // namespace edit

} // namespace platform

namespace platform {
struct RawInput;
// Forgets a destroyed window's control model.
void forgetControl(WindowId window);
// What a native widget reports: an edit's text and selection, a focus the user moved.
void noteEdited(const RawInput& input);
void noteFocused(WindowId window);
} // namespace platform
