// The main form owns every net window; a window unloaded inside an event stays in memory
// until the outermost event returns, so no handler runs on a destroyed window.
#include "viewer/MainForm.h"

#include "viewer/model/NetReader.h"
#include "viewer/model/ViewerLog.h"

#include <ctime>
#include <filesystem>

namespace {
// Gives an empty string when the formatted time does not fit in the buffer, because strftime then
// returns 0.
std::string LocalTime(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}
} // namespace

// The %x and %X forms follow the C library's current locale, so the wording can differ between
// machines.
std::string ShortDate() { return LocalTime("%x"); }
std::string ShortTime() { return LocalTime("%X"); }

pf::Font LabelFont() { return pf::Font{"MS Sans Serif", 9.75f, true}; }

MsgAnswer FormsViewerServices::messageBox(const std::string& text, const std::string& title, MsgIcon icon,
                                          MsgButtons buttons) {
    pf::BoxAnswer answer = pf::msgBox(text, buttons == MsgButtons::OkCancel ? pf::BoxButtons::OkCancel : pf::BoxButtons::Ok,
                                      icon == MsgIcon::Warning ? pf::BoxIcon::Exclamation : pf::BoxIcon::None, title);
    // Every answer other than Cancel counts as Ok.
    return answer == pf::BoxAnswer::Cancel ? MsgAnswer::Cancel : MsgAnswer::Ok;
}
float FormsViewerServices::textWidth(const std::string& text) { return pf::textWidth(LabelFont(), text); }
std::string FormsViewerServices::dateText() { return ShortDate(); }
std::string FormsViewerServices::timeText() { return ShortTime(); }

mdiMain::mdiMain(ApplicationLink& application, std::string program, ViewerServices& services)
    : pf::MdiForm("K-ROD Project"), state(services), link(application), tarvekProgram(std::move(program)) {
    WindowState = 2;
    BackColor = pf::rgb(171, 171, 171); // the application workspace
    Width = pf::screenWidth();
    Height = pf::screenHeight();
    buildMenus();
    buildToolbar();
    onLoad = [this] { guard([this] { Form_Load(); }); };
    onUnload = [this] { guard([this] { Form_Unload(); }); };
    onCloseChild = [this](pf::Form& child) {
        guard([&] {
            // A child of another form class gives a null pointer here and is passed over.
            if (auto* w = dynamic_cast<frmDisplayNet*>(&child)) unloadWindow(*w);
        });
    };
}

mdiMain::~mdiMain() = default;

void mdiMain::buildMenus() {
    // Builds one menu entry and routes its click through guard. Headings and separators pass
    // nullptr, which becomes an empty function, so their onClick stays unset.
    auto item = [this](const char* name, const char* caption, std::function<void()> click) {
        pf::MenuItem m;
        m.name = name;
        m.caption = caption;
        if (click) m.onClick = [this, click] { guard(click); };
        return m;
    };
    pf::MenuItem file = item("mnuFile", "&File", nullptr);
    file.items = {item("mnuOpen", "Open", [this] { mnuOpen_Click(); }),
                  item("mnuClose", "Close", [this] { mnuClose_Click(); }),
                  item("mnuSeparator1", "-", nullptr),
                  item("mnuWindowList", "Window List", nullptr),
                  item("mnuSeparator2", "-", nullptr),
                  item("nmuExit", "&Exit", [this] { nmuExit_Click(); })};
    // The entry is addressed by position: 3 is Window List. Adding an entry before it means
    // changing this index as well.
    file.items[3].windowList = true;
    pf::MenuItem arrangeMenu = item("mnuArrange", "&Arrange", nullptr);
    arrangeMenu.items = {item("mnuCascade", "Cascade", [this] { arrange(0); }),
                         item("mnuTileHorizontal", "Tile Horizontal", [this] { arrange(1); }),
                         item("mnuTileVertical", "Tile Vertical", [this] { arrange(2); }),
                         item("mnuArrangeIcons", "Arrange Icons", [this] { arrange(3); })};
    arrangeMenu.items[3].checked = true; // for good: nothing clears it
    // The menus are copied into the list, so their entries and flags have to be complete by now.
    menus = {file, arrangeMenu};
}

void mdiMain::buildToolbar() {
    using pf::ButtonStyle;
    struct Button {
        const char *caption, *key, *tip;
    };
    static const Button kButtons[] = {
        {"Query", "NodesX", "Marks the clicked node as evidence node"},
        {"Known", "NodesZ", "Marks the clicked node as blocking node"},
        {"Observation", "AllYs", "Given sets of Xs and Zs Finds all Ys"},
        {nullptr, nullptr, nullptr},
        {"Edit", "EditMode", "Set the active net to Edit Mode"},
        {"Clear", "ClearNet", "Clears all Marked Node and paths"},
        {nullptr, nullptr, nullptr},
        {"Select", "SelectNodes", "Select Nodes (One or Two)"},
        {"Simple", "MaxD-Sep", "Simple bloking set"},
        {"Essential", "MinD-Sep", "Finds a minimal set of nodes that d-separates two nodes."},
        {"Isolate", "IsolateNode", "Finds the set of nodes that isolates the clicked node from the rest of the net."},
        {nullptr, nullptr, nullptr},
        {"Pairs list", "PairsList", "Creats List of pairs of nodes"},
        {"Paths", "AllPaths", "Finds all paths between two nodes and display a list."},
        {nullptr, nullptr, nullptr},
        {"Print", "Print", "Print the active screen"},
    };
    for (const Button& b : kButtons) {
        // A row without a key is a gap between button groups.
        if (b.key)
            toolbar.add(b.caption, b.key, b.tip, ButtonStyle::ButtonGroup);
        else
            toolbar.add("", "", "", ButtonStyle::Placeholder);
    }
    toolbar.onButtonClick = [this](pf::ToolButton& button) { guard([&] { Toolbar1_ButtonClick(button); }); };
}

// ---- Start and end

void mdiMain::Form_Load() {
    for (int slot = 1; slot <= kMaxWindows; ++slot)
        AddNode(slot, state.FreeWindowSlots);
    CheckMarkerFile(state);
    // MarkerMissing has to be settled by the marker check before the folder is chosen.
    state.WorkFolder = state.MarkerMissing ? std::filesystem::current_path().string() : FixedWorkFolder();
    std::string failure = link.start(tarvekProgram);
    // An empty text means success. After a failed start the viewer goes on, and applicationStarted
    // stays false so that endViewer does not ask the application to quit.
    if (failure.empty())
        applicationStarted = true;
    else
        ShowMessage("K_ROD could not start Tarvek: " + failure);
    Check(OpenViewerLog(state));
}

void mdiMain::Form_Unload() { endViewer(); }

void mdiMain::endViewer() {
    // Exit, the form's Unload and a ViewerEnding caught in guard all lead here; once the first
    // call has finished, later ones do nothing.
    if (ended) return;
    // The loop runs over its own list, so unloading a child cannot disturb the iteration.
    std::vector<pf::Form*> open = children();
    for (pf::Form* child : open)
        unloadChild(*child);
    state.Log.close();
    if (applicationStarted) link.quit();
    // Set only after the children are unloaded, because guard drops every event once it is true.
    ended = true;
    if (onEnded) onEnded();
}

// ---- Menus

void mdiMain::mnuOpen_Click() {
    if (state.FreeWindowSlots.Count == 0) {
        ShowMessage("At most four nets can be open at a time.");
        return;
    }
    // The window joins the list before it is shown, so it has an owner even if its load breaks
    // off. The reference stays valid when the vector grows, since the form itself is on the heap.
    windows.push_back(std::make_unique<frmDisplayNet>(*this));
    frmDisplayNet& w = *windows.back();
    try {
        showChild(w);
    } catch (const WindowUnloading&) {
        unloadWindow(w);
    }
}

void mdiMain::mnuClose_Click() {
    if (frmDisplayNet* w = activeNet()) unloadWindow(*w);
}

void mdiMain::nmuExit_Click() { endViewer(); }

// Null when no form is active or the active one is not a net window; callers must test it.
frmDisplayNet* mdiMain::activeNet() const { return dynamic_cast<frmDisplayNet*>(activeForm()); }

void mdiMain::unloadWindow(frmDisplayNet& w) { unloadChild(w); }

void mdiMain::log(const frmDisplayNet& w, const std::string& eventText) {
    Check(LogEvent(state, w.window.Caption, eventText));
}

// ---- Events

void mdiMain::guard(const std::function<void()>& event) {
    if (ended) return;
    if (depth_ > 0) {
        event();
        return;
    }
    ++depth_;
    bool ending = false;
    try {
        event();
    } catch (const ViewerEnding&) {
        ending = true;
    } catch (const WindowUnloading&) {
    } catch (const std::exception& e) {
        ShowMessage(e.what());
    }
    --depth_;
    // Ending is put off until the event has unwound, so the children are not unloaded beneath a
    // running handler.
    if (ending) endViewer();
    collect();
    pf::toolkit().refresh();
}

void mdiMain::collect() {
    // Erasing the pointer destroys the form, so no reference to an unloaded window may be kept
    // beyond this point.
    std::erase_if(windows, [](const std::unique_ptr<frmDisplayNet>& w) { return w->unloaded(); });
}
