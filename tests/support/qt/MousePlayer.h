// Mouse steps for a window's canvas on the Qt backend, posted as the toolkit would post
// them and played 40 ms apart by a timer, so that they also arrive while the program's own
// loops (drags, the link tool) poll the toolkit.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "Basic/Coord.h"

// A left-button event of the canvas at a point of its client.
inline void PostMouse(QWidget* canvas, QEvent::Type type, coord at, bool held) {
    const QPointF local(at.x, at.y);
    const QPointF global = canvas->mapToGlobal(local);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = held ? Qt::LeftButton : Qt::NoButton;
    QCoreApplication::postEvent(canvas, new QMouseEvent(type, local, global, button, buttons, Qt::NoModifier));
}

// Ctrl held and the left button pressed on the canvas, and both let go: posted as the
// toolkit posts them, the program's queue then finds them held, which is how a user halts
// a long operation. The press itself stays in the queue for the canvas, as a real one does.
inline void PostCtrlPress(QWidget* canvas, coord at) {
    QCoreApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier));
    PostMouse(canvas, QEvent::MouseButtonPress, at, true);
}

inline void PostCtrlRelease(QWidget* canvas, coord at) {
    PostMouse(canvas, QEvent::MouseButtonRelease, at, false);
    QCoreApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier));
}

struct MousePlayer {
    explicit MousePlayer(QWidget* target) : canvas(target) {}
    QWidget* canvas;
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    QTimer timer;

    void press(coord at) { steps.push_back([this, at] { PostMouse(canvas, QEvent::MouseButtonPress, at, true); }); }
    void move(coord at, bool held) {
        steps.push_back([this, at, held] { PostMouse(canvas, QEvent::MouseMove, at, held); });
    }
    void release(coord at) { steps.push_back([this, at] { PostMouse(canvas, QEvent::MouseButtonRelease, at, false); }); }
    // Both clicks in one step: on a loaded machine the timer's steps can fall further apart
    // than the double-click time, and the program would then see two single clicks.
    void doubleClick(coord at) {
        steps.push_back([this, at] {
            for (int k = 0; k < 2; ++k) {
                PostMouse(canvas, QEvent::MouseButtonPress, at, true);
                PostMouse(canvas, QEvent::MouseButtonRelease, at, false);
            }
        });
    }
    void then(std::function<void()> step) { steps.push_back(std::move(step)); }
    void play() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (next < steps.size()) steps[next++]();
        });
        timer.start(40);
    }
    bool done() const { return next >= steps.size(); }
};
