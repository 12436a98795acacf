// The display of the windowed program. Until the Messages window and the boxes exist it
// answers as the no-display does, and mirrors the Messages text and every box's text to
// standard output so the user sees them; keys, sounds, the halt keys and the face's own
// starts come from the platform.
#pragma once

#include "Face/Display.h"

class WinDisplay_fc : public NoDisplay_fc {
  public:
    DisplayAnswer_fc MessageBox(int32_t number, int32_t severity, int32_t level, const char* text,
                                const char* caption, bool withcancel) override;
    void Sound(bool warning) override;
    void MessagesText(const char* text) override;
    // Waits for a key of the program's windows; end of input when the program quits.
    int TextKey() override;
    void FaceStarts(bool start, int32_t part) override;
    // A halt key held (Ctrl+Break, Pause, Ctrl with the left button) asks whether to halt.
    bool UserBreak() override;
};
