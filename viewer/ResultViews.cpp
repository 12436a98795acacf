// The result frames take their sizes from the explanation frame and the pairs frame, so
// they stay beside it wherever the user has dragged it; every width is measured in the
// node labels' font.
#include "viewer/ResultViews.h"

#include "viewer/MainForm.h"
#include "viewer/NetDrawing.h"
#include "viewer/model/ResultFiles.h"

#include <algorithm>
#include <cmath>

namespace {

float Whole(float value) { return std::trunc(value); }

float LabelTextWidth(frmDisplayNet& w, const std::string& text) { return pf::textWidth(w.lblNodeTitle(0).font, text); }

// Buttons in rows from the left, each row as high as the button before it plus 10.
void PlacePathButtons(frmDisplayNet& w, int count) {
    // The frame's width has to be set before this runs, because the row break is tested against
    // it. With a frame 100 wide and buttons 30 wide, button 1 stands at 10, button 2 at 44 since
    // 10 + 60 fits, and button 3 starts a new row since 44 + 60 does not.
    for (int k = 1; k <= count; ++k) {
        pf::Control& button = w.cmdPath(k);
        if (k == 1) {
            button.Left = 10;
            button.Top = button.Height / 2;
        } else {
            const pf::Control& before = w.cmdPath(k - 1);
            if (before.Left + 2 * before.Width > w.frapaths.Width) {
                button.Left = 10;
                button.Top = before.Top + before.Height + 10;
            } else {
                button.Left = before.Left + before.Width + 4;
                button.Top = before.Top;
            }
        }
        button.Visible = true;
    }
}

} // namespace

void FillPairsList(frmDisplayNet& w);

void ShowPaths(frmDisplayNet& w) {
    // A reference, so it sees what ReadPathLines fills in below; the count of buttons is one less
    // than its entries.
    std::vector<std::string>& lines = w.net().PathLines;
    // Element 0 stays loaded. The old buttons go before the file is read, so a net without paths
    // shows none of them.
    for (int k = 1; k <= w.cmdPath.UBound(); ++k)
        if (w.cmdPath.isLoaded(k)) w.cmdPath.unload(k);
    w.frapaths.Visible = false;
    Check(ReadPathLines(w.state, w.window));
    int count = static_cast<int>(lines.size()) - 1;
    if (count == 0) return;
    w.frapaths.Visible = true;
    for (int k = 1; k <= count; ++k)
        w.cmdPath.load(k).setCaption(std::to_string(k));
    const pf::Control& rtb = w.fraRtb;
    w.frapaths.Height = rtb.Height;
    w.frapaths.Width = rtb.Width / 4;
    w.frapaths.Top = rtb.Top - rtb.Height;
    w.frapaths.Left = rtb.Left;
    PlacePathButtons(w, count);
    const pf::Control& last = w.cmdPath(count);
    // The height set above was provisional, since the right one is known only once the last button
    // is placed. One row of buttons 20 high starts at 10 and gives 10 + 20 + 10 = 40; Top is then
    // taken again so that the frame's bottom meets fraRtb's top.
    w.frapaths.Height = last.Top + last.Height + last.Height / 2;
    w.frapaths.Top = rtb.Top - w.frapaths.Height;
}

void HighlightPath(frmDisplayNet& w, const std::string& line, pf::ColorValue colour) {
    std::vector<PathArc> arcs;
    PathLineArcs(w.state, w.window, line, arcs);
    for (const PathArc& a : arcs) {
        int k = w.nodes()[a.parent].child(a.slot).Arc;
        if (k < 1 || !w.lneArc.isLoaded(k)) continue;
        DrawArc(w, a.parent, a.slot, k, w.window.NumOfArcs, false, true, colour);
    }
}

// ViewerEnding and WindowUnloading don't derive from std::exception, so what Check throws passes
// this handler and still ends the event.
void ShowPairsList(frmDisplayNet& w) {
    try {
        FillPairsList(w);
    } catch (const std::exception&) {
        ShowMessage("No file was chosen");
    }
}

void FillPairsList(frmDisplayNet& w) {
    std::vector<std::string> items;
    Check(ReadPairsList(w.state, w.window, items));
    w.cboPairsList.Clear();
    bool empty = items.empty();
    w.fraCbo.Visible = !empty;
    w.cboPairsList.Visible = !empty;
    for (const std::string& item : items)
        w.cboPairsList.AddItem(item);
    // The list gets the text width plus 500, then the frame grows by the list's left margin on
    // both sides: text 1500 and margin 100 give a list of 2000 and a frame of 2200. Left depends
    // on that final width.
    w.fraCbo.Width = LabelTextWidth(w, w.window.MaxStringPair) + 500;
    w.cboPairsList.Width = w.fraCbo.Width;
    w.fraCbo.Width = w.fraCbo.Width + 2 * w.cboPairsList.Left;
    w.fraCbo.Top = 250;
    w.fraCbo.Left = w.Width - w.fraCbo.Width - Whole(w.fraRtb.Width / 20);
    w.keepInView(w.fraCbo);
}

void ShowMinimalSets(frmDisplayNet& w) {
    w.fraMinSets.Visible = true;
    float widest = LabelTextWidth(w, w.fraMinSets.Caption());
    for (int i = 0; i < w.lstMinSets.ListCount(); ++i)
        widest = std::max(widest, LabelTextWidth(w, w.lstMinSets.List(i)));
    w.fraMinSets.Width = widest + 500;
    w.lstMinSets.Width = w.fraMinSets.Width;
    w.fraMinSets.Width = w.fraMinSets.Width + 2 * w.lstMinSets.Left;
    // Leaves a gap as high as fraCbo itself: with its Top at 250 and Height 600, this frame starts
    // at 1450.
    w.fraMinSets.Top = w.fraCbo.Top + 2 * w.fraCbo.Height;
    w.fraMinSets.Left = w.ScaleWidth() - w.fraCbo.Width - Whole(w.fraRtb.Width / 20);
    w.keepInView(w.fraMinSets);
}
