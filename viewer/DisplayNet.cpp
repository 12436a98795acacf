// The net window's controls are made once, in the order of their design, so later ones lie
// in front; node pictures, labels and arrows are loaded over them as the net is drawn.
#include "viewer/DisplayNet.h"

#include "viewer/Explanations.h"
#include "viewer/MainForm.h"
#include "viewer/NetDrawing.h"
#include "viewer/ResultViews.h"
#include "viewer/model/DSeparation.h"
#include "viewer/model/FileOpeners.h"
#include "viewer/model/NetReader.h"
#include "viewer/model/ViewerText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using pf::Control;
using pf::Kind;

namespace {

const pf::Font kSansBold825{"MS Sans Serif", 8.25f, true};
const pf::Font kSans975{"MS Sans Serif", 9.75f, false};

// Returns the control it was given, so a caller can set one more property in the same statement.
Control& Place(Control& c, float left, float top, float width, float height) {
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
    return c;
}

// Cuts toward zero: a height of 6375 divided by 20 is 318.75 and gives a margin of 318.
float Whole(float value) { return std::trunc(value); }
// A difference clamped at the whole: the first operand alone when it is negative.
float OrWhole(float a, float b) { return a - b < 0 ? a : a - b; }
// Keeps a scroll bar's maximum within the signed 16-bit range: 40000 becomes 32767, while -500
// stays as it is. Clamping comes before the cast, which drops any fraction.
int Int16(float value) { return static_cast<int>(std::clamp(value, -32768.0f, 32767.0f)); }

} // namespace

// The control members are bound while the controls are created, and each container must exist
// before what lies in it: Picture1 before its bars and Picture2, Picture2 before the frames, each
// frame before its contents. C++ initialises members in the order the class declares them, so the
// declarations must keep this order too. The load and unload handlers run without main.guard, so
// what Form_Load rethrows goes straight to whoever loads the form.
frmDisplayNet::frmDisplayNet(mdiMain& owner)
    : pf::Form("The Net"), main(owner), state(owner.state), Picture1(add(Kind::PictureBox, "Picture1")),
      HScroll1(add(Kind::ScrollBar, "HScroll1", &Picture1)), VScroll1(add(Kind::ScrollBar, "VScroll1", &Picture1)),
      Picture2(add(Kind::PictureBox, "Picture2", &Picture1)), frapaths(add(Kind::Frame, "frapaths", &Picture2)),
      cmdPath(addArray(Kind::CommandButton, "cmdPath", &frapaths)),
      fraMinSets(add(Kind::Frame, "fraMinSets", &Picture2)), lstMinSets(add(Kind::ListBox, "lstMinSets", &fraMinSets)),
      fraCbo(add(Kind::Frame, "fraCbo", &Picture2)), cboPairsList(add(Kind::ComboBox, "cboPairsList", &fraCbo)),
      fraRtb(add(Kind::Frame, "fraRtb", &Picture2)), rtbDSeparation(add(Kind::RichTextBox, "rtbDSeparation", &fraRtb)),
      imgNode(addArray(Kind::Image, "imgNode", &Picture2)),
      lblNodeTitle(addArray(Kind::Label, "lblNodeTitle", &Picture2)),
      lneArc(addArray(Kind::Line, "lneArc", &Picture2)), lneArcHead1(addArray(Kind::Line, "lneArcHead1", &Picture2)),
      lneArcHead2(addArray(Kind::Line, "lneArcHead2", &Picture2)) {
    window.Caption = Caption;
    WindowState = 2;
    BackColor = pf::rgb(255, 255, 255);
    ForeColor = pf::rgb(0, 0, 255);
    AutoRedraw = true;
    Width = owner.clientWidth();
    Height = owner.clientHeight();
    buildControls();
    onLoad = [this] { Form_Load(); };
    onResize = [this] { main.guard([this] { Form_Resize(); }); };
    onUnload = [this] { Form_Unload(); };
    onActivate = [this] { main.guard([this] { Form_Activate(); }); };
    onDeactivate = [this] { main.guard([this] { Form_Deactivate(); }); };
}

void frmDisplayNet::buildControls() {
    Place(Picture1, 1440, 360, 5655, 6375).BorderStyle = 1;
    Place(HScroll1, 480, 5880, 4095, 300).Horizontal = true;
    Place(VScroll1, 5160, 720, 300, 4095).Horizontal = false;
    Place(Picture2, 240, 120, 4695, 5535).BorderStyle = 1;
    // The canvas moves against the bar: a value of 600 puts Picture2.Left at -600. keepInView
    // relies on this when it takes -Picture2.Left as the left edge of the view.
    HScroll1.onChange = [this](Control& bar) { main.guard([&] { Picture2.Left = static_cast<float>(-bar.Value()); }); };
    VScroll1.onChange = [this](Control& bar) { main.guard([&] { Picture2.Top = static_cast<float>(-bar.Value()); }); };
    Picture2.onDragDrop = [this](Control&, Control& source, float x, float y) {
        main.guard([&] { Picture2_DragDrop(source, x, y); });
    };

    Place(frapaths, 840, 4320, 3615, 975).setCaption("Paths");
    Control& path = Place(cmdPath(0), 480, 360, 375, 375);
    path.setCaption("1");
    path.BackColor = pf::rgb(192, 192, 255);
    path.Style = 1;
    path.font = kSansBold825;
    path.onClick = [this](Control& b) { main.guard([&] { cmdPath_Click(b.index()); }); };

    Place(fraMinSets, 1440, 960, 3015, 1815).setCaption("All Minimal Blocking Sets Of Nodes");
    Place(lstMinSets, 240, 360, 2535, 1260).font = kSans975;
    lstMinSets.onClick = [this](Control&) { main.guard([this] { lstMinSets_Click(); }); };
    Place(fraCbo, 1320, 120, 3255, 705).setCaption("Pairs List");
    Place(cboPairsList, 120, 240, 3015, 315).Sorted = true;
    cboPairsList.Visible = false;
    cboPairsList.onClick = [this](Control&) { main.guard([this] { cboPairsList_Click(); }); };
    Place(fraRtb, 960, 3000, 3495, 1150).setCaption("Verbal Explanation");
    Place(rtbDSeparation, 120, 240, 3135, 750);
    // The frames start a drag by themselves and are moved by Picture2_DragDrop when dropped on the
    // canvas. Only the explanation frame is visible from the start.
    for (Control* frame : {&frapaths, &fraMinSets, &fraCbo, &fraRtb}) {
        frame->BackColor = pf::rgb(255, 255, 255);
        frame->DragMode = 1;
        frame->Visible = frame == &fraRtb;
    }

    // Nodes are numbered from 1, so element 0 of the picture and label arrays belongs to no node;
    // Picture2_DragDrop turns it away by its index.
    Control& image = Place(imgNode(0), 0, 0, kNodeSize, kNodeSize);
    image.Picture = kTemplatePicture;
    image.Stretch = true;
    image.DragMode = 1;
    image.onClick = [this](Control& c) { main.guard([&] { NodeClick(c.index(), " Key: Node: "); }); };
    Control& label = lblNodeTitle(0);
    label.Tag = "0";
    label.BorderStyle = 1;
    label.Alignment = 2;
    label.Transparent = true;
    label.font = LabelFont();
    label.AutoSize = true;
    label.setCaption("Label1");
    label.DragMode = 1;
    label.onClick = [this](Control& c) { main.guard([&] { NodeClick(c.index(), " Key: Node Title: "); }); };
    for (pf::ControlArray* line : {&lneArc, &lneArcHead1, &lneArcHead2})
        (*line)(0).BorderWidth = 2;
}

// The caption is held twice, by the form and by the window record that the model functions
// receive; changing it here keeps the two equal.
void frmDisplayNet::setCaption(const std::string& caption) {
    Caption = caption;
    window.Caption = caption;
}

// Picture and mark change together, because the click handlers decide by the mark while the person
// goes by the picture.
void frmDisplayNet::setNode(int i, const char* picture, int value) {
    imgNode(i).Picture = picture;
    mark(i) = value;
}

// ---- Load, layout, unload

void frmDisplayNet::Form_Load() {
    Place(Picture2, 0, 0, pf::screenWidth(), pf::screenHeight());
    // A free slot is taken off the list as soon as it is used, so that no second window gets the
    // same index. This comes before the first use of net() below, and Form_Unload gives the index
    // back.
    if (state.FreeWindowSlots.Count > 0) {
        window.WindowIndex = state.FreeWindowSlots.item(1);
        RemoveNode(window.WindowIndex, state.FreeWindowSlots);
    }
    Picture1.BorderStyle = 0;
    Picture2.BorderStyle = 0;
    layOut(false);
    // Entry 0 is an unused blank, so that path numbers start at 1 and match the loop in
    // cmdPath_Click.
    net().PathLines.assign(1, std::string());
    main.dlgGetNet.CancelError = true;
    // The first two handlers pass their exceptions on, so ending the viewer or unloading the
    // window is not turned into the message that any other standard exception gets.
    try {
        loadNet();
    } catch (const ViewerEnding&) {
        throw;
    } catch (const WindowUnloading&) {
        throw;
    } catch (const std::exception&) {
        ShowMessage("Form_Load(), No file was chosen");
    }
}

void frmDisplayNet::loadNet() {
    main.dlgGetNet.InitDir = state.MarkerMissing ? std::filesystem::current_path().string() : FixedNetsFolder();
    std::optional<std::string> chosen =
        pf::showOpen({"Open", main.dlgGetNet.InitDir, "Net files (*.dne;*.dnet)|*.dne;*.dnet|All files (*)|*"});
    // A cancelled dialog leaves by exception like a failed step, so everything below can count on
    // having a file name.
    if (!chosen) throw pf::RunTimeError("Cancel was selected.");
    main.dlgGetNet.FileName = *chosen;
    InputFile file;
    Check(OpenInputFile(state, file, *chosen));
    setCaption(*chosen);
    // The status is kept and checked only after the close, so a read that reports failure still
    // releases the file.
    ViewerStatus read = ReadNet(state, window, file);
    file.close();
    Check(read);
    // Linking waits until the whole file is read, because a node may name a parent whose own entry
    // comes later. Drawing follows linking, since arcs need the links.
    Check(LinkNodes(state.services, nodes(), window.NumOfNodes));
    DrawNet(*this, static_cast<int>(kNetAreaHeight), static_cast<int>(kNetAreaWidth));
    static const char* const kReleased[] = {"NodesX",   "NodesZ",   "ClearNet",    "SelectNodes", "MaxD-Sep",
                                            "MinD-Sep", "IsolateNode", "PairsList", "AllPaths",    "Print"};
    pf::Toolbar& bar = main.toolbar;
    for (int i = 1; i <= bar.count(); ++i) {
        pf::ToolButton& b = bar.Buttons(i);
        // The value goes to the shared toolbar and to this window's own memory at once, so the
        // next Form_Activate brings back the same state.
        if (b.Key == "EditMode") b.Value = ButtonState[b.Key] = 1;
        for (const char* key : kReleased)
            if (b.Key == key) b.Value = ButtonState[b.Key] = 0;
        // NodeClick looks up these positions to learn the current mode. The toolbar counts from 1,
        // which leaves 0 to mean that there is no such button.
        if (b.Key == "NodesX") ButtonIndex.NodesX = i;
        if (b.Key == "NodesZ") ButtonIndex.NodesZ = i;
        if (b.Key == "SelectNodes") ButtonIndex.SelectNodes = i;
    }
}

// Picture1 is sized first because the places, lengths and ranges of both bars are worked out from
// it. Form_Load passes false and Form_Resize true, which first takes over the form's outer size
// and keeps the space left beside the bars from going below zero.
void frmDisplayNet::layOut(bool clamp) {
    auto atZero = [clamp](float v) { return clamp ? std::max(0.0f, v) : v; };
    if (clamp) {
        Picture1.Height = Height;
        Picture1.Width = Width;
    }
    // A size is never negative, whatever the frame gives.
    Place(Picture1, 0, 0, std::max(0.0f, std::round(atZero(ScaleWidth() - VScroll1.Width))),
          std::max(0.0f, std::round(atZero(ScaleHeight() - HScroll1.Height))));
    Picture2.Left = Picture2.Top = 0;
    // With a view 4000 high and a bar 300 high the bar sits at 3700. With a view only 200 high the
    // difference would be negative, so the bar goes to 200 instead.
    HScroll1.Top = OrWhole(Picture1.Height, HScroll1.Height);
    HScroll1.Left = 0;
    HScroll1.Width = OrWhole(Picture1.Width, VScroll1.Width);
    VScroll1.Top = 0;
    VScroll1.Left = OrWhole(Picture1.Width, VScroll1.Width);
    VScroll1.Height = OrWhole(Picture1.Height, HScroll1.Height);
    // The view is back at the canvas's corner, and so are the bars.
    HScroll1.setMax(Int16(Picture2.Width - Picture1.Width));
    VScroll1.setMax(Int16(Picture2.Height - Picture1.Height));
    HScroll1.setValue(0);
    VScroll1.setValue(0);
    // A bar shows only when the canvas is larger than the view. A canvas 15000 wide in a view of
    // 10000 gives a maximum of 5000 and a visible bar; in a view of 16000 the maximum is -1000 and
    // the bar is hidden.
    VScroll1.Visible = Picture1.Height < Picture2.Height;
    HScroll1.Visible = Picture1.Width < Picture2.Width;
}

void frmDisplayNet::Form_Resize() {
    // The layout must come first: the frame positions below read the new size of Picture1, and
    // keepInView also needs the canvas back at its corner and the bars' visibility settled.
    layOut(true);
    fraCbo.Top = 250;
    fraCbo.Left = Width - fraCbo.Width - Whole(fraRtb.Width / 20);
    // Leaves a gap as high as the pairs frame itself: 250 + 2 * 705 puts the top at 1660.
    fraMinSets.Top = fraCbo.Top + 2 * fraCbo.Height;
    fraMinSets.Left = Width - fraCbo.Width - Whole(fraRtb.Width / 20);
    // Takes off a margin on both sides and the bar: an inner width of 9000, a form height of 6000
    // and a bar of 300 give 9000 - 600 - 300 = 8100. The text box, 120 from the left, then becomes
    // 8100 - 240 = 7860 wide. Both stop at zero in a narrow window.
    fraRtb.Width = std::max(0.0f, Picture1.ScaleWidth() - 2 * Whole(Height / 20) - VScroll1.Width);
    rtbDSeparation.Width = std::max(0.0f, fraRtb.Width - 2 * rtbDSeparation.Left);
    fraRtb.Top = std::max(0.0f, Picture1.ScaleHeight() - fraRtb.Height - HScroll1.Height - Whole(Height / 20));
    fraRtb.Left = Whole(Width / 40);
    keepInView(fraCbo);
    keepInView(fraMinSets);
}

// Works in canvas coordinates, as the frames are children of Picture2; the visible part begins at
// the negated canvas position and ends before any bar that shows.
void frmDisplayNet::keepInView(pf::Control& frame) {
    float viewLeft = -Picture2.Left, viewTop = -Picture2.Top;
    float viewRight = viewLeft + Picture1.Width - (VScroll1.Visible ? VScroll1.Width : 0);
    float viewBottom = viewTop + Picture1.Height - (HScroll1.Visible ? HScroll1.Height : 0);
    // The left and top limits are applied last, so they win when a frame does not fit. A frame
    // 3255 wide in a view from 0 to 3000 is first pushed to -255 and then brought back to 0, which
    // keeps its beginning visible.
    frame.Left = std::max(viewLeft, std::min(frame.Left, viewRight - frame.Width));
    frame.Top = std::max(viewTop, std::min(frame.Top, viewBottom - frame.Height));
}

void frmDisplayNet::Form_Unload() {
    // An index below 1 means the window never held a slot, so there is nothing to clear or give
    // back. Otherwise the net is emptied before the index returns to the list, and the next holder
    // does not find the old data.
    if (window.WindowIndex < 1) return;
    net() = EmptyNet;
    AddNode(window.WindowIndex, state.FreeWindowSlots);
}

// ---- Toolbar memory

namespace {
// Only buttons with these keys are remembered for each window; any other button keeps its value
// when the active window changes.
const char* const kKeys[] = {"NodesX",      "NodesZ",   "AllYs",    "EditMode",    "ClearNet",  "SelectNodes",
                             "MaxD-Sep",    "MinD-Sep", "IsolateNode", "PairsList", "AllPaths", "Print"};
bool IsKey(const std::string& key) {
    return std::any_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; });
}
} // namespace

void frmDisplayNet::Form_Deactivate() {
    pf::Toolbar& bar = main.toolbar;
    for (int i = 1; i <= bar.count(); ++i)
        if (IsKey(bar.Buttons(i).Key)) ButtonState[bar.Buttons(i).Key] = bar.Buttons(i).Value;
}

void frmDisplayNet::Form_Activate() {
    pf::Toolbar& bar = main.toolbar;
    for (int i = 1; i <= bar.count(); ++i) {
        pf::ToolButton& b = bar.Buttons(i);
        if (!IsKey(b.Key)) continue;
        b.Value = ButtonState[b.Key];
        // Edit shown pressed must mean the nodes drag, whatever mode turned dragging off
        // while the window's buttons were stored.
        if (b.Key == "EditMode" && b.Value == 1) SetNodeDragMode(*this, 1);
    }
}

// Picture and label are switched together because either one can be dragged to move the node.
void SetNodeDragMode(frmDisplayNet& w, int mode) {
    for (int i = 1; i <= w.window.NumOfNodes; ++i) {
        w.imgNode(i).DragMode = mode;
        w.lblNodeTitle(i).DragMode = mode;
    }
}

// ---- Drops and clicks

void frmDisplayNet::Picture2_DragDrop(Control& source, float x, float y) {
    // A dropped frame has no arcs or partner control, so moving its corner to the drop point is
    // all it needs.
    if (source.kind() == Kind::Frame) {
        main.log(*this, " Key: Move Frame " + source.Caption());
        source.Left = x;
        source.Top = y;
        return;
    }
    bool picture = source.name() == "imgNode";
    int i = source.index();
    // Anything that is not the picture or label of a real node is ignored. The test must stay
    // ahead of the log line, which already uses the index to read the node.
    if ((!picture && source.name() != "lblNodeTitle") || i < 1 || i > window.NumOfNodes) return;
    main.log(*this, " Key: Move Node: " + nodes()[i].Label);
    source.Left = x;
    source.Top = y;
    if (picture)
        PlaceLabel(imgNode(i), lblNodeTitle(i));
    else
        PlaceImage(lblNodeTitle(i), imgNode(i));
    // Each link keeps its arc number k, so the redraw addresses the arc it already has. The two
    // loops differ in one flag, true for links to children and false for links from parents; a
    // node with two children and one parent gets three redraws. They run after both controls have
    // moved.
    NodeRec& node = nodes()[i];
    for (int s = 1; s <= node.ChildCount; ++s) {
        int k = node.child(s).Arc;
        DrawArc(*this, i, s, k, window.NumOfArcs, false, true, kBlack);
    }
    for (int s = 1; s <= node.ParentCount; ++s) {
        int k = node.parent(s).Arc;
        DrawArc(*this, i, s, k, window.NumOfArcs, false, false, kBlack);
    }
}

void frmDisplayNet::NodeClick(int i, const std::string& eventText) {
    main.log(*this, eventText + nodes()[i].Label);
    // The check on the position comes first, so a button that was never found counts as released
    // and is not asked for.
    auto pressed = [this](int position) { return position > 0 && main.toolbar.Buttons(position).Value == 1; };
    if (pressed(ButtonIndex.SelectNodes)) {
        // A second click on a chosen node takes the choice back and clears whichever place held
        // it. With 3 as first and 7 as second, clicking 3 leaves 0 and 7; the next node clicked
        // then becomes the first again, because an empty first place is filled before the second.
        if (mark(i) == MarkChosen) {
            setNode(i, kNodePicture, MarkPlain);
            --NumOfChosenNodes;
            (ChosenFirst == i ? ChosenFirst : ChosenSecond) = 0;
            return;
        }
        if (NumOfChosenNodes != 0 && ChosenFirst != 0) {
            ChosenSecond = i;
            setNode(i, kRoadSignUpPicture, MarkChosen);
        } else {
            ChosenFirst = i;
            setNode(i, kRoadSignPicture, MarkChosen);
        }
        ++NumOfChosenNodes;
    } else if (pressed(ButtonIndex.NodesX)) {
        setNode(i, kRoadSignPicture, MarkQueryX);
    } else if (pressed(ButtonIndex.NodesZ)) {
        setNode(i, kNoSignPicture, MarkKnownZ);
    }
}

void frmDisplayNet::cboPairsList_Click() {
    std::string text = cboPairsList.Text;
    if (text.empty()) {
        ShowMessage("Text is : " + text);
        return;
    }
    // Old marks are cleared before the new pair is set, or the clearing would wipe out the pair as
    // well.
    ClearNetMarks(*this);
    fraMinSets.Visible = false;
    // The labels are what stands before the first < and after the first >, without outer blanks:
    // "a <-> b" gives "a" and "b". Without a < the whole text is the first label, and without a >
    // the second is empty.
    size_t open = text.find('<'), close = text.find('>');
    std::string first = TrimBlanks(text.substr(0, open));
    std::string second = TrimBlanks(close == std::string::npos ? "" : text.substr(close + 1));
    ChosenFirst = NodeByLabel(state, window, first);
    ChosenSecond = NodeByLabel(state, window, second);
    main.log(*this, " Key: PairsList: " + first + ", " + second);
    // The lookup gives 0 for a label it does not find. Unless both are found neither node is
    // marked, and the message appears instead.
    if (ChosenFirst != 0 && ChosenSecond != 0) {
        setNode(ChosenFirst, kRoadSignPicture, MarkChosen);
        setNode(ChosenSecond, kRoadSignUpPicture, MarkChosen);
        NumOfChosenNodes += 2;
    } else {
        ShowMessage(" Problem in finding nodes in net ");
    }
    pf::Toolbar& bar = main.toolbar;
    // Every button is released, then SelectNodes is pressed, so the next click on a node changes
    // the pair just shown.
    for (int i = 1; i <= bar.count(); ++i)
        bar.Buttons(i).Value = 0;
    if (pf::ToolButton* select = bar.byKey("SelectNodes")) select->Value = 1;
}

void frmDisplayNet::lstMinSets_Click() {
    std::string line = lstMinSets.List(lstMinSets.ListIndex);
    main.log(*this, " Key: Minimal List: " + line);
    // The result of an earlier line is wiped, while the chosen pair keeps its marks because the
    // explanation below is about it.
    for (int i = 1; i <= window.NumOfNodes; ++i)
        if (mark(i) != MarkChosen) setNode(i, kNodePicture, MarkPlain);
    // The added comma lets the last label be cut off like the others. The line "a,b" builds ",
    // <a>, <b>", and dropping the first two characters below leaves "<a>, <b>".
    std::string rest = line + ",", setText;
    for (size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
        int n = NodeByLabel(state, window, rest.substr(0, comma));
        if (n == 0) continue; // a piece naming no label (a label holding a comma)
        setNode(n, kNoSignPicture, MarkResult);
        setText += ", <" + nodes()[n].Label + ">";
    }
    if (setText.size() > 2) setText.erase(0, 2);
    ExplainPair(explanation(), nodes(), setText, ChosenFirst, ChosenSecond);
    HighlightLabel(explanation(), nodes(), ChosenFirst, kLightBlue);
    HighlightLabel(explanation(), nodes(), ChosenSecond, kBlue);
}

void frmDisplayNet::cmdPath_Click(int k) {
    main.log(*this, " Key: Show Path " + std::to_string(k));
    std::vector<std::string> lines = net().PathLines;
    // All paths go back to black before one turns red, since paths can share arcs and the last
    // colour drawn stays. With three paths the list has four entries; k = 2 blackens 1 to 3 and
    // then reddens 2. A number outside the list leaves all of them black.
    for (size_t j = 1; j < lines.size(); ++j)
        HighlightPath(*this, lines[j], kBlack);
    if (k >= 1 && k < static_cast<int>(lines.size())) HighlightPath(*this, lines[k], kRed);
}
