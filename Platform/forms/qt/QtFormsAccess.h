// For the forms' Qt tests: the widgets that show a form and its controls.
#pragma once

#include "Platform/forms/qt/QtForms.h"

#include <QMainWindow>
#include <QRect>
#include <QToolButton>
#include <QWidget>

namespace platform::forms::qtaccess {

QMainWindow* mainWindow(QtToolkit& toolkit);
// The canvas of a child form (nullptr when it is not shown).
QWidget* canvasOf(QtToolkit& toolkit, const Form& form);
// The native widget of a scroll bar, list, combo box or rich text box.
QWidget* widgetOf(QtToolkit& toolkit, const Control& control);
QToolButton* toolButton(QtToolkit& toolkit, int index);
// A control's rectangle in its form's canvas, in pixels.
QRect rectOf(const Control& control);

} // namespace platform::forms::qtaccess
