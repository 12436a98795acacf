// The Qt backend's modal windows and where the keyboard goes around them.
#include "Platform/qt/QtModals.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>

namespace platform::qtmodals {

namespace {

// By modal: the window that had the keyboard when it was shown.
std::map<const QObject*, QPointer<QWidget>> cameOver;

QPointer<QWidget> takeCameOver(const QObject* modal) {
    auto it = cameOver.find(modal);
    if (it == cameOver.end()) return nullptr;
    QPointer<QWidget> window = it->second;
    cameOver.erase(it);
    return window;
}

// The window has the keyboard, itself or, a modal one, through a popup open over it (a file
// name's completions, which the Return that accepts a file dialog closes only after the
// dialog: no other window's popup can open while a modal waits).
bool hadKeyboard(const QWidget* window) {
    QWindow* focus = QGuiApplication::focusWindow();
    if (!focus || !window->windowHandle()) return false;
    if (focus == window->windowHandle()) return true;
    const QWidget* popup = QApplication::activePopupWidget();
    return window->isModal() && popup && focus == popup->windowHandle();
}

} // namespace

// Modal to the whole program, not to its owner's windows alone (as QDialog::open makes it):
// the toolkit hands the keyboard a blocked window gives up to the modal that blocks it, and
// for a window-modal one that is the owner. A box raised from the node dialog then left the
// keyboard with the frame it is blocked with, and took no key.
void showModal(QDialog* dialog) {
    if (!cameOver.count(dialog))
        QObject::connect(dialog, &QObject::destroyed, [dialog] { cameOver.erase(dialog); });
    cameOver[dialog] = QApplication::activeWindow();
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void returnKeyboard(QObject* hidden) {
    auto* closed = qobject_cast<QWidget*>(hidden);
    if (!closed || !closed->isWindow() || closed->windowType() != Qt::Dialog) return;
    const QPointer<QWidget> before = takeCameOver(closed);
    if (!hadKeyboard(closed)) return;
    QWidget* next = QApplication::activeModalWidget();
    if (!next || next == closed) next = before && before->isVisible() ? before.data() : closed->parentWidget();
    // Asked of the window itself: the toolkit takes a window whose transient child has the
    // keyboard, as the closed one still has, for active already.
    QWindow* window = next && next->isVisible() ? next->window()->windowHandle() : nullptr;
    if (window) window->requestActivate();
}

} // namespace platform::qtmodals
