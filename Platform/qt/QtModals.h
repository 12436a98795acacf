// The Qt backend's modal windows (boxes, prompts, the file, font, print and customisation
// dialogs) and where the keyboard goes around them. A modal of ours waits over the whole
// program and has the keyboard while it shows; when it goes, the keyboard goes back to the
// window it came over. Nothing but a window manager would hand the keyboard on otherwise.
#pragma once

class QDialog;
class QObject;

namespace platform::qtmodals {

// Shows the dialog modal to the whole program, its keyboard's return noted.
void showModal(QDialog* dialog);

// A window of ours that the toolkit hid: when it had the keyboard, the keyboard goes to a
// modal still waiting, else back to the window it came over, else to its parent.
void returnKeyboard(QObject* hidden);

} // namespace platform::qtmodals
