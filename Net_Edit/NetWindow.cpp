// The net window's side of a view: opening, title, repaint, zoom, scrolling, Go Back,
// pages, closing, and the view screen installed for the view model.

#include "Net_Edit/NetWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Basic/Error.h"
#include "Basic/FilePath.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/edit/NetEdits.h"
#include "NetModel/Holds.h"
#include "NetModel/Net.h"
#include "Face/Colors.h"
#include "Face/FaceServices.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "Net_Edit/NetDraw.h"
#include "Net_Edit/NetPrinting.h"
#include "Net_Edit/ProbEditWindow.h"
#include "Net_Edit/NodeDialogs.h"
#include "ViewModel/NetFileCommands.h"
#include "ViewModel/VNMove.h"
#include "ViewModel/VNNotices.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewScreen.h"
#include "ViewModel/ViewScrolls.h"
#include "Basic/ServiceTables.h"
#include "Win_Face/ClosingAgreed.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/RepaintMarks.h"
#include "Win_Face/Scrolling.h"
#include "Win_Face/TextEditors.h"

namespace {

constexpr double MAX_MAGNIFICATION = 4.0;
constexpr double LEAST_MAGNIFICATION = 0.01;
constexpr double FIT_MARGIN = 0.95;

void (*closinghook)(const vnet*, bnet*) = nullptr;
vnet* currentview = nullptr;

bool isnetwindow(const window_fc* win) {
    if (!win || win->type != WINDOW_TYPE || !win->owner) return false;
    uint16_t word = 0;
    std::memcpy(&word, win->owner, sizeof word);
    return (word & TYPE_CODE_MASK) == VNET_TYPE;
}

// The file's name without a "dne" or "dnet" extension (case ignored).
std::string withoutnetextension(const char* file) {
    std::string name = file ? file : "";
    const char* ext = extpart_ut(name.c_str());
    if (streqli(ext, "dne") || streqli(ext, "dnet")) name.resize(static_cast<size_t>(ext - name.c_str()) - 1);
    return name;
}

// Whether a net window other than the view's shows a net file of the same name part.
bool namepartshownelsewhere(const vnet* view, const std::string& namepart) {
    for (const window_fc* win : FaceWindows_fc) {
        if (win == view->Window || !win->hwnd || !isnetwindow(win)) continue;
        const auto* other = static_cast<const vnet*>(win->owner);
        const std::string path = withoutnetextension(other->FileName());
        if (streqli(namepart_ut(path.c_str()), namepart.c_str())) return true;
    }
    return false;
}

bool modified(const vnet* view) { return view->curstamp != view->savedstamp || view->NetModified(); }

int32_t visiblewidth(const window_fc* win) { return win->visible.right - win->visible.left; }
int32_t visibleheight(const window_fc* win) { return win->visible.bottom - win->visible.top; }

coord middle(const rect& box) { return coord{(box.left + box.right) / 2, (box.top + box.bottom) / 2}; }

bool inside(const rect& box, coord p) { return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom; }

// The view's frame, scroll position and magnification as its open window has them, and
// the frame of its open description editor, which then opens again with the view.
void keepwindowstate(vnet* view) {
    window_fc* win = view->Window;
    if (win && win->hwnd) {
        GetWindowFrame_fc(win, &view->windowposn);
        view->scrollposn = coord{win->visible.left, win->visible.top};
        view->magnification = win->zoom;
    }
    if (view->CommentEditor) {
        GetWindowFrame_fc(view->CommentEditor, &view->CommentWindowPosn);
        view->CommentShowing = true;
    }
}

// ---- The description editor: a bound text editor whose window is the view's
//      `CommentEditor` while it is open ----

texteditor_fc* descriptioneditor(const vnet* view) {
    return view->CommentEditor ? static_cast<texteditor_fc*>(view->CommentEditor->owner) : nullptr;
}

bool descriptionchanged(const vnet* view) { return EditorModified_fc(descriptioneditor(view)); }

// The editor's text becomes the net's description when it differs; the editor counts as
// unchanged from then on.
void takedescription(vnet* view) {
    texteditor_fc* editor = descriptioneditor(view);
    bnet* net = view->GetRealNet();
    if (!editor || !net) return;
    char* text = GetEditorText_fc(editor, true);
    if (!text) return;
    if (std::strcmp(text, net->comment ? net->comment : "") == 0) {
        freemem_ut(text);
        return;
    }
    ChangeNetComment_bn(net, text);
}

// The editor goes with its view without being asked; it opens again with the view.
void disposedescription(vnet* view) {
    texteditor_fc* editor = descriptioneditor(view);
    if (!editor) return;
    GetWindowFrame_fc(view->CommentEditor, &view->CommentWindowPosn);
    view->CommentShowing = true;
    view->CommentEditor = nullptr;
    editor->closecallback = nullptr;
    CloseEditor_fc(editor);
}

bool within(const rect& inner, const rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Asks for a number of pages in one direction until it is at least what the nodes need;
// false when cancelled.
bool askpages(double* pages, double needed, double largest, double current, const char* prompt,
              const char* toosmall) {
    *pages = current;
    for (;;) {
        if (!AskNumber_fc(pages, nullptr, 1, largest, false, "%s", prompt)) return false;
        if (*pages >= needed) return true;
        AlertUser_fc(toosmall, needed);
        *pages = current;
    }
}

// The net is saved when its saved stamps and the view's equal their current ones.
bool nowsaved(const vnet* view) { return !modified(view); }

}  // namespace

// ---- Title ----

std::string vnet::Title() const {
    const std::string path = withoutnetextension(FileName());
    std::string title = namepart_ut(path.c_str());
    if (namepartshownelsewhere(this, title)) title = path;
    if (dispname) title += std::string("-") + dispname;
    if (modified(this)) title += " *";
    return title;
}

void vnet::RenewTitle() {
    if (Window) SetWindowTitle_fc(Window, Title().c_str());
}

// ---- Opening ----

namespace {

// A description editor that was showing opens with the window: after it when its frame
// lies inside the window's (so that the window does not cover it), else before it.
void opennetwindow(vnet* view) {
    if (view->Window) return;
    const bool editorfirst = view->CommentShowing &&
                             !(view->CommentWindowPosn.left != -1 && within(view->CommentWindowPosn, view->windowposn));
    if (editorfirst) {
        view->ShowDescription();
        view->CommentShowing = false;
    }
    const std::string title = view->Title();
    NewWindow_fc(&view->Window, title.c_str(), &view->windowposn, view, view->drawingbnds.right,
                 view->drawingbnds.bottom, view->scrollposn.x, view->scrollposn.y, true, true, view->magnification);
    if (!view->Window) return;
    view->magnification = view->Window->zoom;
    // A paint the window asked for while it was being made found no view to draw yet.
    view->InvalidateAll();
    if (view->CommentShowing) {
        view->ShowDescription();
        view->CommentShowing = false;
    }
}

}  // namespace

void vnet::ShowDescription() {
    if (CommentEditor) {
        BringWindowToFront_fc(CommentEditor);
        return;
    }
    const bnet* net = GetRealNet();
    const std::string title = std::string("Description of net ") + (net && net->name ? net->name : "");
    texteditor_fc* editor = NewBoundTextEditor_fc(title.c_str(), net && net->comment ? net->comment : "",
                                                  &CommentWindowPosn, DescriptionClosed_vn, this);
    if (!editor) return;
    editor->aboutnet = net;
    // The first typed letter makes the net unsaved, so the title says so at once.
    editor->changedcallback = [](void* data) { static_cast<vnet*>(data)->RenewTitle(); };
    CommentEditor = EditorWindow_fc(editor);
}

bool DescriptionClosed_vn(void* data, bool apply, texteditor_fc* editor) {
    auto* view = static_cast<vnet*>(data);
    if (apply) takedescription(view);
    GetWindowFrame_fc(EditorWindow_fc(editor), &view->CommentWindowPosn);
    view->CommentEditor = nullptr;
    // A save made while it was open marked it showing; closed now, it stays closed.
    view->CommentShowing = false;
    return true;
}

// ---- Painting ----

void vnet::Repaint() {
    if (!Window) return;
    rect bounds{};
    grc* context = BeginUpdate_fc(Window, &bounds);
    if (context) {
        const bool marks = hilited == HILITED;
        if (marks) EraseMarks();
        DrawViewIn_vn(this, bounds);
        if (marks) ShowMarks();
    }
    EndUpdate_fc(Window, context);
    if (hilited == HILITE_LATER) ShowMarks();
}

void vnet::InvalidateAll() {
    if (Window) ClearVisibleArea_fc(Window);
}

// ---- Zoom ----

double vnet::MinMagnification() const {
    if (!Window) return LEAST_MAGNIFICATION;
    const double largest = std::max(Window->client.x, Window->client.y);
    return std::max(LEAST_MAGNIFICATION, largest / MAX_DRAWING_COORD);
}

void vnet::SetMagnification(double m, const char* label, int32_t x, int32_t y) {
    m = std::clamp(m, LEAST_MAGNIFICATION, MAX_MAGNIFICATION);
    if (m == magnification) return;
    const double previous = magnification;
    prevmagnification = previous;
    magnification = m;
    if (label) ConsolePrintf_fc("Zooming%s to magnification %.0f %%.\n", label, m * 100);
    if (!Window) return;
    if (x == -1) {
        const rect& visible = Window->visible;
        coord centre = middle(visible);
        if (m >= previous) {
            centre = selectnodes.empty() ? gobackring[gobacknewest] : middle(VNodesBounds_vn(&selectnodes, false));
            if (!inside(visible, centre)) centre = middle(visible);
        }
        x = centre.x, y = centre.y;
    }
    SetZoom_fc(Window, m, x, y);
    if (m < previous) EnlargeDrawingSize(visiblewidth(Window), visibleheight(Window));
}

void vnet::ZoomOut() { SetMagnification(std::max(MinMagnification(), magnification / std::sqrt(2.0)), " out", -1, -1); }
void vnet::ZoomIn() { SetMagnification(magnification * std::sqrt(2.0), " in", -1, -1); }
void vnet::ZoomNormal() { SetMagnification(1.0, nullptr, -1, -1); }
void vnet::ZoomBack() { SetMagnification(prevmagnification, nullptr, -1, -1); }

void vnet::ZoomToFit() {
    if (!Window) return;
    rect box{};
    NodesBounds(&box);
    const int32_t width = box.right - box.left, height = box.bottom - box.top;
    if (width <= 0 || height <= 0) return;
    double m = std::min(static_cast<double>(Window->client.x) / width, static_cast<double>(Window->client.y) / height) *
               FIT_MARGIN;
    if (m < MinMagnification()) {
        m = MinMagnification();
    } else if (m > 1) {
        m = 1;
    }
    const coord centre = middle(box);
    if (m != magnification) {
        SetMagnification(m, "", centre.x, centre.y);
    } else {
        CenterOn(centre.x, centre.y);
    }
}

void vnet::ZoomPercent() {
    double percent = magnification * 100;
    if (!AskNumber_fc(&percent, nullptr, MinMagnification() * 100, MAX_MAGNIFICATION * 100, false, "%s",
                      "Enter zoom magnification percent (50 is half size)"))
        return;
    SetMagnification(percent * 0.01, nullptr, -1, -1);
}

// ---- Scrolling ----

void vnet::ScrollHome() {
    if (Window) ScrollToOrigin_fc(Window);
}
void vnet::ScrollEnd() {
    if (Window) ScrollToEnd_fc(Window);
}
void vnet::CenterOn(int32_t x, int32_t y) {
    if (Window) CenterOn_fc(x, y, Window);
}
bool vnet::KeepVisible(int32_t x, int32_t y) { return Window && ScrollPointIntoView_fc(x, y, Window); }
bool vnet::ShowRect(const rect& box) { return Window && ScrollRectIntoView_fc(&box, Window); }
void vnet::ScrollTo(int32_t x, int32_t y) {
    if (Window) ScrollTo_fc(x, y, Window);
}
void vnet::ScrollBy(int32_t dx, int32_t dy) {
    if (Window)
        ScrollBy_fc(static_cast<int32_t>(std::lround(dx * Window->zoom)), static_cast<int32_t>(std::lround(dy * Window->zoom)),
                    Window);
}

void vnet::GoBack() {
    const coord point = StepGoBack();
    CenterOn(point.x, point.y);
}

// ---- Pages ----

void vnet::SetPages() {
    RefreshPageSize();
    rect box{};
    NodesBounds(&box);
    const double pw = pagesize.x > 0 ? pagesize.x : 1, ph = pagesize.y > 0 ? pagesize.y : 1;
    const double currentwide = drawingbnds.right / pw, currenttall = drawingbnds.bottom / ph;
    double wide = 0, tall = 0;
    if (!askpages(&wide, box.right / pw, std::floor(MAX_DRAWING_COORD / pw), currentwide, "Enter number of pages wide",
                  "Objects extend %f pages wide, so can't be narrower than that"))
        return;
    if (!askpages(&tall, box.bottom / ph, std::floor(MAX_DRAWING_COORD / ph), currenttall, "Enter number of pages tall",
                  "Objects extend %f pages tall, so can't be shorter than that"))
        return;
    if (wide == currentwide && tall == currenttall) return;
    SetDrawingSize(static_cast<int32_t>(std::lround(wide * pw)), static_cast<int32_t>(std::lround(tall * ph)));
}

void vnet::ShowPageBreaks(bool show) {
    if (show == showpagebreaks) return;
    DrawPageBreaks(show);
    showpagebreaks = show;
}

// ---- Closing ----

namespace {

// The questions before a window closes: its dialogs' unapplied changes, then its net's
// unsaved ones, saved on a yes. False when the window is to stay. The net is held while they
// wait, so no client frees it under them; what is saved is the net as it stands then. The
// save question comes while the description editor is still open, so that its text counts
// as a change and a save takes it; the editor goes only with the window. Closing, the
// dialogs close as they are answered; before an Exit or a Close All they are only asked, and
// close with the window once every window has been asked.
bool askedbeforeclosing(vnet* view, bool quitting, bool closedialogs) {
    if (ClosingAgreed_fc(view)) return true;
    Hold_bn hold(view->rlnet, Holder_bn::Question);
    // The view keeps its node dialogs and table editors: they go first.
    if (!(closedialogs ? CloseViewDialogs_vn(view, true) : AskViewDialogs_vn(view))) return false;
    if (!modified(view)) return true;
    view->Repaint();
    const char* file = view->FileName();
    const char* name = file && *file ? namepart_ut(file) : "Doc";
    bool save = false;
    if (!AskSaveChanges_fc(name, nullptr, quitting, &save)) return false;
    // A save that failed or whose file question was cancelled keeps the window: the work
    // is never dropped unsaved after a yes.
    if (save) {
        SaveNetFile_vn(view->rlnet, nullptr, false);
        if (!nowsaved(view)) return false;
    }
    return true;
}

}  // namespace

bool AskBeforeClosing_vn(vnet* view, bool quitting) {
    if (!askedbeforeclosing(view, quitting, false)) return false;
    AgreeToClose_fc(view);
    return true;
}

void vnet::CloseWindow(bool quitting, bool freenet) {
    if (!askedbeforeclosing(this, quitting, true)) {
        abortstate_ut = USER_ABORT;
        return;
    }
    DisposeNetWindow_vn(this, freenet);
}

// The window goes without a question: the caller has decided (a net freed by a program).
void DisposeNetWindow_vn(vnet* view, bool freenet) {
    CloseViewDialogs_vn(view, false);  // a view goes only without dialogs
    bnet* net = view->rlnet;
    vnet* const self = view;
    const bool lastview = freenet && net && net->visnet && net->visnet->count == 1 && net->visnet->items[0] == self;
    if (currentview == self) currentview = nullptr;
    disposedescription(self);
    if (closinghook) closinghook(self, lastview ? net : nullptr);
    window_fc* win = self->Window;
    self->Window = nullptr;
    if (win) {
        win->owner = nullptr;
        DisposeWindow_fc(win);
    }
    FreeVNet_vn(self, true);
    if (lastview) FreeNetIfNoViews_vn(net);
}

vnet* CurrentView_vn() { return currentview; }

std::vector<bnet*> NetsOfWindows_vn() {
    std::vector<bnet*> nets;
    for (const window_fc* win : FaceWindows_fc) {
        if (!win->hwnd || !isnetwindow(win)) continue;
        bnet* net = static_cast<const vnet*>(win->owner)->GetRealNet();
        if (net && std::find(nets.begin(), nets.end(), net) == nets.end()) nets.push_back(net);
    }
    return nets;
}
void SetCurrentView_vn(vnet* view) { currentview = view; }

void SetWindowClosingHook_vn(void (*hook)(const vnet*, bnet*)) { closinghook = hook; }

// ---- The view screen of net windows ----

namespace {

class NetWindowScreen : public ViewScreen_vn {
  public:
    void DrawPart(vnpart* part) override { DrawPartInWindow_vn(part); }
    void DrawPartOutline(vnpart* part, const brush* color) override { DrawPartOutlineInWindow_vn(part, color); }
    void RedrawPartValues(vnpart* part) override { RedrawPartValuesInWindow_vn(part); }
    void DrawNode(vnode* vnd, bool linksin, bool linksout, const rect* clip) override {
        DrawVNode_vn(vnd, linksin, linksout, clip);
    }
    void EraseNode(vnode* vnd, bool asbox, bool linksin, bool linksout) override {
        EraseVNode_vn(vnd, asbox, linksin, linksout);
    }
    void DrawLink(vnode* vnd, int32_t i) override { DrawVLink_vn(vnd, i, false); }
    void EraseLink(vnode* vnd, int32_t i) override { DrawVLink_vn(vnd, i, true); }
    bool DrawingOutput() override { return DrawingOutput_vn(); }
    void DrawSelectionMarks(vnet* view, bool invert) override {
        DrawNodeMarks_vn(&view->selectnodes, invert ? nullptr : EraseColor_fc);
        DrawLinkMarks_vn(&view->selectlinks, invert ? nullptr : EraseColor_fc);
    }
    void InvertNodeMark(vnode* vnd) override { DrawVNodeMark_vn(vnd, nullptr); }
    void InvertLinkMark(vnode* vnd, int32_t i) override { DrawVLinkMark_vn(vnd, i, nullptr); }
    void RequestPaint(vnet* view) override {
        if (view->Window) InvalWindow_fc(view->Window);
    }
    void OpenWindow(vnet* view) override { opennetwindow(view); }
    void RenewTitle(vnet* view) override { view->RenewTitle(); }
    void InvalidateAll(vnet* view) override { view->InvalidateAll(); }
    void DrawingSizeChanged(vnet* view) override {
        if (view->Window) SetDocSize_fc(view->Window, view->drawingbnds.right, view->drawingbnds.bottom);
    }
    void RefreshPageSize(vnet* view) override { RefreshPrintPageSize_vn(view); }
    bool DescriptionChanged(const vnet* view) override { return descriptionchanged(view); }
    void TakeDescription(vnet* view) override { takedescription(view); }
    void KeepWindowState(vnet* view) override { keepwindowstate(view); }
    bool ShownArea(const vnet* view, rect* area) override {
        if (!view->Window) return false;
        *area = view->Window->visible;
        return true;
    }
    bool CloseWindow(vnet* view, bool, bool freenet) override {
        DisposeNetWindow_vn(view, freenet);
        return true;
    }
    void OpenProbEdit(bnode* node, const int32_t* parentstates) override {
        parentstates ? OpenProbEditAtRow_vn(node, parentstates) : OpenProbEdit_vn(node);
    }
    bool NotifyNodeDialogs(int32_t kind, vnode* vnd, bool begin, bool ask) override {
        return NotifyNodeDialogWindows_vn(kind, vnd, begin, ask);
    }
    void CloseNodeDialogs(vnode* vnd) override { CloseNodeDialogWindows_vn(vnd); }
};

NetWindowScreen netscreen;

// Find Next, nudges and spreading ask the window to bring what they touched into view.
bool showrect(vnet* view, const rect& box) { return view->ShowRect(box); }
bool keepvisible(vnet* view, int32_t x, int32_t y) { return view->KeepVisible(x, y); }
const viewscrolls_vn netscrolls = {FILLED_BY_NAME(showrect), FILLED_BY_NAME(keepvisible)};

}  // namespace

void InstallNetWindows_vn() {
    SetViewScreen_vn(&netscreen);
    SetViewScrolls_vn(&netscrolls);
}
void UninstallNetWindows_vn() {
    SetViewScreen_vn(nullptr);
    SetViewScrolls_vn(nullptr);
}
