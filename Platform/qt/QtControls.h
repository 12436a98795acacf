// The Qt widgets of the controls (Controls.h) and of the classes the program registers: they
// follow the core's model and report what the user does as raw input. Keys pressed in a
// control are taken from Qt and reported; the control's procedure gives them back through
// `replayKey`, so a procedure put in front of the control sees every key first.
#pragma once

#include "Platform/Basics.h"
#include "Platform/Message.h"

class QWidget;
class QKeyEvent;
class QObject;
class QScrollBar;

namespace platform::qtcontrols {

// The widget of a child window of a control class (or of a class of the program's, a
// transparent widget that takes the mouse), made in `parent`.
QWidget* make(WindowId control, QWidget* parent);
// The widget follows the core's model (text, selection, margins, default look, range).
void sync(WindowId control, QWidget* widget);
// The control a widget belongs to, none for other widgets.
WindowId controlOf(const QObject* object);
// A key Qt is delivering to a control's widget: kept for replay; true when it is taken from Qt.
bool takeKey(QObject* object, QKeyEvent* event, KeyCode code);
// Gives a kept key back to the widget; false when none of that key is kept.
bool replayKey(WindowId control, QWidget* widget, const Message& key);
// True while a kept key is being given back (the filter lets it through).
bool replayingKey();
// Brings a control's caret into view (at once, or when it is shown); false for no widget.
bool showCaret(QWidget* widget);
// Forgets the keys kept for a control being destroyed.
void forget(WindowId control);
// The bar draws no thumb while it has nothing to scroll (its range is one position), as a
// disabled bar shows an empty track; the style's thumb would otherwise fill the track.
void showNoThumbWhenIdle(QScrollBar* bar);
// Pixels of 4 horizontal and 8 vertical dialog units of the font.
Size baseUnits(const char* family, int32_t points);

} // namespace platform::qtcontrols
