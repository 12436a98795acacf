// Waiting for the screen's state in Qt tests, never for a time: a window on the screen
// (mapped and exposed), and the toolkit idle (nothing left to deliver, the last paint
// flushed). Each wait has a generous limit, so that a loaded machine only makes it longer
// and a fault still ends the test.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

// True once `holds()` does, the toolkit's events running meanwhile; false after `limitMs`.
template <class Holds>
bool QtWaitUntil(Holds&& holds, int limitMs = 60000) {
    QDeadlineTimer limit(limitMs);
    while (!holds()) {
        if (limit.hasExpired()) return holds();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!holds()) QThread::msleep(2); // the display server's answer is on its way
    }
    return true;
}

// True once the widget's window is on the screen.
inline bool QtWaitUntilExposed(QWidget* widget, int limitMs = 60000) {
    return QtWaitUntil([widget] { return widget && widget->windowHandle() && widget->windowHandle()->isExposed(); },
                       limitMs);
}

// The toolkit's events run until three rounds in a row find nothing to deliver (the display
// server given a moment to answer in each), within `limitMs`.
inline void QtSettle(int limitMs = 60000) {
    QDeadlineTimer limit(limitMs);
    auto* dispatcher = QAbstractEventDispatcher::instance();
    for (int quiet = 0; quiet < 3 && !limit.hasExpired();) {
        QCoreApplication::sendPostedEvents();
        const bool delivered = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
        quiet = delivered ? 0 : quiet + 1;
        if (!delivered) QThread::msleep(2);
    }
}
