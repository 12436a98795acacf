// The XOR feedback of the mouse drags, drawn through one picture: what a step of a drag
// shows is recorded once as a picture of the window's drawing (its zoom and scrolling
// included), played to draw it and played again to take it away. At most one picture is
// shown at a time, and taking it away repeats its drawing exactly, whatever changed since.
#pragma once

#include <functional>

struct picture_fc;
struct vnet;

class XorFeedback_vn {
  public:
    explicit XorFeedback_vn(vnet* view) : view_(view) {}
    ~XorFeedback_vn() { Hide(); }
    XorFeedback_vn(const XorFeedback_vn&) = delete;
    XorFeedback_vn& operator=(const XorFeedback_vn&) = delete;

    // Takes down what is shown, records what `draw` draws in XOR into the view's window and
    // shows it. Nothing is shown without a window.
    void Show(const std::function<void()>& draw);
    // Takes down what is shown, if anything.
    void Hide();
    bool Shown() const { return shown_ != nullptr; }

  private:
    vnet* view_;
    picture_fc* shown_ = nullptr;
};

// Test hook: called with the view each time feedback was taken down; none by default.
void SetXorFeedbackHiddenHook_vn(void (*hook)(vnet* view));
