// Start and stop of the platform, the program's own facts and the screen's metrics.
// One backend serves the process between startPlatform and stopPlatform.
#pragma once

#include "Platform/Basics.h"
#include "Platform/backend/Backend.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct Program {
    std::string path;   // of the running program
    std::string folder; // with a trailing '/'
    std::vector<std::string> arguments; // the words as the system passed them
    std::string commandLine; // path and words, a word with a blank in double quotes
    ShowState requestedShow = ShowState::Normal;
};

struct Screen {
    Rect workArea{0, 0, 1280, 1024};
    int32_t dpi = 72;
    int32_t scrollBarExtent = 17;
    int32_t menuBarHeight = 20;
    // Where a document window's client area sits inside its frame (left, top), and what the
    // frame adds on the right and at the bottom, a scroll bar included.
    Point clientInset{4, 23};
    Size frameExtra{20, 20};
    // The system's colours of buttons: face, highlight and dark shadow.
    Color buttonFace{192, 192, 192}, buttonHighlight{255, 255, 255}, buttonDarkShadow{64, 64, 64};
};

void startPlatform(std::unique_ptr<Backend> backend, int argc, char** argv);
// Destroys every window, menu and timer left and lets the backend go.
void stopPlatform();
bool platformStarted();
Backend& backend();

const Program& program();
const Screen& screen();
void setScreen(const Screen& metrics);
void beep();
void warningBeep();

// Joins a program path and its words as a command line is shown.
std::string joinCommandLine(const std::string& path, const std::vector<std::string>& words);

} // namespace platform
