// The forms on screen with Qt: the MDI main form as a main window with its menus, toolbar
// and child windows, each child form a canvas that draws its pictures, labels, lines,
// frames and buttons, with native scroll bars, lists, combo boxes and a read-only rich
// text mirror over it. Std-only header.
#pragma once

#include "Platform/forms/Forms.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::forms {

class QtToolkit : public Toolkit {
  public:
    // Makes the QApplication unless one exists, and installs itself as the forms' toolkit.
    static std::unique_ptr<QtToolkit> make(int& argc, char** argv);
    ~QtToolkit() override = default;

    // The pictures images show by name (PNG bytes); a toolbar button shows "tool-<key>.png".
    virtual void addPictures(const std::vector<std::pair<std::string, std::string>>& pictures) = 0;
    // Builds and shows the main form's window (maximised when its WindowState says so).
    virtual void show(MdiForm& main) = 0;
    // Runs the event loop until quit(); the exit code.
    virtual int exec() = 0;
    virtual void quit(int code) = 0;
    // Writes a PNG of the main window as the screen shows it; false when it cannot.
    virtual bool grabMainWindow(const std::string& path) = 0;
    // Runs `work` once the main window is on the screen and the loop has nothing else to do.
    virtual void atFirstIdle(std::function<void()> work) = 0;
    // Where PDFs go when there is no printer (the documents folder by default).
    virtual void setPdfFolder(const std::string& folder) = 0;
};

} // namespace platform::forms
