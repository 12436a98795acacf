// Mouse input given to the toolkit as the window system gives it: to a top-level window at a
// point, so that the toolkit itself finds the widget under it, blocks it under a modal
// window and activates what a click activates, as for a person's click. (Events posted to a
// widget skip all of that.) The entry is the toolkit's own, the one its test library uses.
#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <QWindow>

Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

// A left-button press or release at a point of `widget`, delivered through its top-level
// window. Each event's time is later than the last, and a press is never taken with the
// one before for a double click.
inline void SystemMouse(QWidget* widget, QEvent::Type type, QPoint at) {
    static int time = 0;
    time += type == QEvent::MouseButtonPress ? 1000 : 20;
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    const QPoint local = widget->mapTo(top, at);
    const bool held = type == QEvent::MouseButtonPress;
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), held ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
                        type, Qt::NoModifier, time);
}
