// Mouse and key input given to the toolkit as the window system gives it. A click goes to
// a top-level window at a point, so that the toolkit itself finds the widget under it,
// blocks it under a modal window and activates what a click activates, as for a person's
// click; a key goes to the window that has the keyboard. (Events posted to a widget skip
// all of that.) The entries are the toolkit's own, the ones its test library uses.
#pragma once

#include <QEvent>
#include <QGuiApplication>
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

Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorepeat, ushort count);

// A key typed as the window system gives it: to the window that has the keyboard, with
// Ctrl pressed before it and let go after it when `mods` holds Ctrl. False when no window
// has the keyboard: a person's key then reaches nothing.
inline bool SystemKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QWindow* window = QGuiApplication::focusWindow();
    if (!window) return false;
    const bool ctrl = mods & Qt::ControlModifier;
    if (ctrl) qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, {}, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyPress, key, mods, text, false, 1);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, mods, text, false, 1);
    if (ctrl) qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Control, mods & ~Qt::ControlModifier, {}, false, 1);
    // The toolkit queues what the window system gives: taken now, the keys wait in the
    // program's own queue.
    QCoreApplication::processEvents();
    return true;
}
