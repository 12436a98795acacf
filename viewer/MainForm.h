// The viewer's main form: the process-wide state (net records, slots, working folder, log),
// the File and Arrange menus, the toolbar, the open net windows, and the hold on the
// application. Every event runs inside `guard`, which ends the viewer when a procedure asks
// for it and destroys unloaded windows once no handler of theirs is running.
#pragma once

#include "viewer/ApplicationLink.h"
#include "viewer/DisplayNet.h"
#include "viewer/ViewerForms.h"
#include "viewer/model/ViewerState.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The model's screen services over the forms: boxes, the label font's width, the date.
class FormsViewerServices : public ViewerServices {
  public:
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons) override;
    float textWidth(const std::string& text) override;
    std::string dateText() override;
    std::string timeText() override;
};

// The label font of the node labels, in which every width of the viewer is measured.
pf::Font LabelFont();

class mdiMain : public pf::MdiForm {
  public:
    // `tarvekProgram`: the application's program file, started at Load.
    mdiMain(ApplicationLink& link, std::string tarvekProgram, ViewerServices& services);
    ~mdiMain() override;

    ViewerState state;
    ApplicationLink& link;
    std::string tarvekProgram;
    bool applicationStarted = false;
    bool ended = false;
    std::function<void()> onEnded; // the program leaves its loop
    // dlgGetNet, the open dialog every net window uses.
    struct {
        bool CancelError = false;
        std::string InitDir;
        std::string FileName;
    } dlgGetNet;
    std::vector<std::unique_ptr<frmDisplayNet>> windows;

    void Form_Load();
    void Form_Unload();
    void mnuOpen_Click();
    void mnuClose_Click();
    void nmuExit_Click();
    void Toolbar1_ButtonClick(pf::ToolButton& button);

    // The active net window, if any.
    frmDisplayNet* activeNet() const;
    // Appends "Net: " caption event text to the log.
    void log(const frmDisplayNet& w, const std::string& eventText);
    // Runs one event: the viewer ends when a procedure asks, and unloaded windows go.
    void guard(const std::function<void()>& event);
    // Unloads a net window (its Unload returns its slot).
    void unloadWindow(frmDisplayNet& w);

  private:
    void buildMenus();
    void buildToolbar();
    void endViewer();
    void collect();
    int depth_ = 0;
};

// The log's start line and date forms, for the program and its tests.
std::string ShortDate();
std::string ShortTime();
