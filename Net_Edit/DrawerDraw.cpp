// The node drawers' drawing in their view's window: the label box's shape and lines, the
// belief bars and line with their rows, numbers, bars and value row, the meter's dial, labels
// and needle, and the inverted outlines. A drawer whose values changed is not drawn at once:
// its node is marked, and the window's next paint draws every marked node that shows, once,
// in drawing order.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Bn/core/NodeLabels.h"
#include "Bn/core/ConditionText.h"
#include "Bn/core/NetTexts.h"
#include "Bn/core/ProbPrint.h"
#include "NetModel/Node.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Net_Edit/DrawerDraw.h"
#include "Net_Edit/NetDraw.h"
#include "ViewModel/BeliefDrawers.h"
#include "ViewModel/NodeDrawers.h"
#include "ViewModel/ViewRecords.h"
#include "Win_Face/DeviceFonts.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Primitives.h"
#include "Win_Face/RepaintMarks.h"

namespace {

// Painting enters at DrawPartInWindow_vn, which selects the window, counts the part and picks a
// routine by the part's kind. The parts hold layout offsets relative to their node, and each
// drawing adds the node's current bounds to them. Bars and meters also record in drawnkey which
// values the screen now shows, and the meter remembers its last needle angle so that it can erase
// it. Outlines invert pixels, so they must cover the same shape as the drawing and be applied in
// pairs. Changed values only invalidate the node's rectangle, which leaves the drawing to the
// paint that follows.
constexpr int32_t STATE_LABEL_CUT = 30;
// Shared by the dial's fill, frame and inverted outline, which must have the same corners.
constexpr int32_t METER_CORNER = 10;

int64_t drawnparts = 0;

// Whether the node lies at least partly within the window's visible area: a node out of
// sight is drawn by the paint that brings it into view.
bool shows(const vnode* vnd) { return vnd->bounds.intersects(vnd->net->Window->visible); }

// The part's view window becomes the target on the screen; false without a window, and on
// the screen for a node out of sight. Printing and pictures draw every node.
bool inwindow(const vnpart* part) {
    const vnet* view = part->vnd->net;
    if (!view || !view->Window) return false;
    // When printing or making a picture the current draw target is left alone, and only the check
    // for a drawing context remains.
    if (!DrawingOutput_vn()) {
        if (!shows(part->vnd)) return false;
        SetDrawWindow_fc(view->Window);
    }
    return ggrcon != nullptr;
}

// Keeps the pen and font found at construction and puts them back on every way out of a drawing
// routine, early returns included. It owns at most one made pen at a time.
class Restore {
  public:
    Restore() : pen_(GetPen_fc()), font_(GetFont_fc()) {}
    ~Restore() {
        // The old pen is selected again before the made one is freed, so a freed pen is not left
        // in use.
        SetPen_fc(pen_);
        SetFont_fc(font_);
        FreePen_fc(made_);
    }
    void Pen(const brush* color, int32_t width) {
        pen* made = SetPenColorWidth_fc(color, width);
        if (made) {
            if (made_) {
                // On a second call the new pen must be in use before the earlier one is released.
                SetPen_fc(made);
                FreePen_fc(made_);
            }
            made_ = made;
        }
    }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

  private:
    pen* pen_;
    font* font_;
    pen* made_ = nullptr;
};

// What a drawer's node shows after a drawing whose values have the key `now`: that key when
// the drawing covered the whole node or showed what was there already; else none, since a
// paint clipped to part of the node leaves the rest as it was. Printing leaves the screen's.
uint64_t keyshown(const vnode* vnd, uint64_t before, uint64_t now) {
    if (DrawingOutput_vn()) return before;
    const window_fc* win = vnd->net->Window;
    if (now == before || !win->updateinfo.hdc) return now;
    // Only what lies within the client is on the screen.
    const rect& b = vnd->bounds;
    // The node is cut to the client first, so the part beyond the window's edge cannot count as
    // unpainted. A node from 350 to 450 in a client 400 wide needs only 350 to 400 covered: a
    // paint up to 400 yields the new key, one up to 380 yields 0.
    const platform::Rect client{0, 0, win->client.x, win->client.y};
    const platform::Rect node =
        platform::deviceRect(win->updateinfo.hdc, {b.left, b.top, b.right, b.bottom}).intersected(client);
    return node.intersected(win->updateinfo.paint) == node ? now : 0;
}

void drawtextat(int32_t x, int32_t y, const char* text) {
    MoveTo_fc(x, y);
    DrawChars_fc(text, static_cast<int32_t>(std::strlen(text)));
}

const brush* fillof(const vnode* vnd) {
    const brush* color = NodeColor_vn(vnd);
    return color ? color : WhiteColor_fc;
}

// ---- Label box ----

void drawlabelbox(LabelBoxPart* part) {
    vnode* vnd = part->vnd;
    const labelboxlook_vn look = LabelBoxLook_vn(vnd, vnd->bounds.bottom - vnd->bounds.top);
    Restore restore;
    // A line height of 0 means there is no usable look for this node, and nothing is drawn.
    ASSERT_OR_RETURN_SY(look.lineheight != 0, );
    restore.Pen(BlackColor_fc, look.penwidth);
    SetFont_fc(NodeFont_vn(vnd));
    const rect& box = vnd->bounds;
    const brush* fill = fillof(vnd);
    switch (look.shape) {
    case 1:
        PaintRoundRect_fc(&box, look.corner, look.corner, fill);
        if (look.outline) FrameRoundRect_fc(&box, look.corner, look.corner, BlackColor_fc);
        break;
    case 2:
        PaintRect_fc(&box, fill);
        FrameRect_fc(&box, BlackColor_fc);
        break;
    case 3:
        PaintHexagon_fc(&box, look.corner / 2, fill);
        FrameHexagon_fc(&box, look.corner / 2, BlackColor_fc);
        break;
    default: return;
    }
    char buf[NODE_LABEL_BUF_LEN_vn];
    const char* label = VNodeLabel_vn(vnd->real, vnd->net, false, buf);
    int32_t y = box.top + look.text.y;
    // Each CR or LF ends a line. "Rain\nToday" draws 4 characters, steps down one line height,
    // skips the break and draws "Today"; an empty label draws nothing.
    for (const char* line = label; *line;) {
        const size_t length = std::strcspn(line, "\r\n");
        MoveTo_fc(box.left + look.text.x, y);
        DrawChars_fc(line, static_cast<int32_t>(length));
        y += look.lineheight;
        line += length;
        if (*line) ++line;
    }
}

void outlinelabelbox(LabelBoxPart* part) {
    vnode* vnd = part->vnd;
    // The look is worked out from the same height as in drawlabelbox, so the inverted area matches
    // the painted shape.
    const labelboxlook_vn look = LabelBoxLook_vn(vnd, vnd->bounds.bottom - vnd->bounds.top);
    ASSERT_OR_RETURN_SY(look.lineheight != 0, );
    const rect& box = vnd->bounds;
    switch (look.shape) {
    case 1: InvertRoundRectArea_fc(&box, look.corner, look.corner); break;
    case 2: InvertRectArea_fc(&box); break;
    case 3: InvertHexagonArea_fc(&box, look.corner / 2); break;
    default: break;
    }
}

// ---- Belief bars and line ----

struct BarsGeometry {
    // Window positions for one drawing, derived from the node's bounds; rowstop is the lower edge
    // of the title and the upper edge of the rows.
    int32_t left, top, right, rowstop, barleft;
};

BarsGeometry geometryof(const BeliefBarsPart* bars) {
    const rect& b = bars->vnd->bounds;
    return BarsGeometry{b.left, b.top, b.right, b.top + bars->titleheight, b.left + bars->barx};
}

bool haslinepart(const BeliefBarsPart* bars) { return bars->Kind() == BELIEFLINE_PART; }

// With rowstop 120, firstbaseline 11 and rowheight 14, row 2 has its baseline at 120 + 11 + 28 =
// 159. Labels, numbers and bars all use this, which keeps them level.
int32_t rowbaseline(const BeliefBarsPart* bars, const BarsGeometry& g, int32_t row) {
    return g.rowstop + bars->firstbaseline + row * bars->rowheight;
}

void drawrowlabels(BeliefBarsPart* bars, const BarsGeometry& g) {
    const bnode* node = bars->vnd->real;
    SetFont_fc(NodeFont_vn(bars->vnd));
    // Labels run from the side margin to 4 units short of the number column.
    const int32_t width = bars->numberx - 4 - bars->sidemargin;
    // Recomputed at each drawing: one label that DrawTextFit_fc reports as cut, by a result other
    // than -1, clears it for the whole drawer.
    bars->labelsfit = true;
    for (int32_t row = 0; row < bars->rows; ++row) {
        const int32_t state = bars->RowState(row);
        char buf[STATE_LABEL_CUT + 1];
        const char* label = state < 0 ? "other-" : StateLabelClean_bn(state, node, buf, STATE_LABEL_CUT);
        MoveTo_fc(g.left + bars->sidemargin, rowbaseline(bars, g, row));
        if (DrawTextFit_fc(label, width, 0) != -1) bars->labelsfit = false;
    }
}

void drawrownumbers(BeliefBarsPart* bars, const BarsGeometry& g) {
    bnode* node = bars->vnd->real;
    const bool current = bars->ValuesCurrent();
    // The stale font is used only for a bars drawer with outdated values that has such a font; the
    // line drawer keeps the node's font.
    SetFont_fc(current || haslinepart(bars) || !bars->stalenumberfont ? NodeFont_vn(bars->vnd) : bars->stalenumberfont);
    for (int32_t row = 0; row < bars->rows; ++row) {
        const double value = bars->RowValue(row);
        std::string text;
        // A decision node's row values are written as plain belief text, while those of other
        // nodes are written as percentages.
        if (node->kind == DECISION_NODE) {
            CharBuf out;
            BeliefText_bn(value, node, bars->probsdigits, &out);
            text = out.c_str();
        } else {
            char buf[64];
            text = ProbPercentText_bn(value, node, bars->probsdigits, buf, sizeof buf);
        }
        // Starting 2 units early and allowing 2 more in width keeps the right edge at numberx +
        // numberwidth.
        MoveTo_fc(g.left + bars->numberx - 2, rowbaseline(bars, g, row));
        DrawTextFit_fc(text.c_str(), bars->numberwidth + 2, 1);
    }
}

// The largest value shown, the "other-" row's included.
double largestvalue(const BeliefBarsPart* bars) {
    double largest = 0;
    for (int32_t row = 0; row < bars->rows; ++row)
        largest = std::max(largest, bars->RowValue(row));
    return largest;
}

void drawbars(BeliefBarsPart* bars, const BarsGeometry& g) {
    const bnode* node = bars->vnd->real;
    const rect column{g.barleft, g.rowstop, g.barleft + bars->barcolumnwidth, g.rowstop + bars->rowsheight};
    PaintRect_fc(&column, bars->columncolor);
    const bool finding = node->finding.state >= 0;
    const brush* barcolor = bars->ValuesCurrent() || finding ? BlackColor_fc : bars->stalebarcolor;
    // One unit is left free on each side for the column's frame, so an unmagnified full bar ends
    // just inside it.
    int32_t full = bars->barcolumnwidth - 2;
    const bool nature = node->kind == NATURE_NODE;
    bool magnified = false;
    const int32_t n = node->var.numstates;
    if (nature && n >= 5 && !finding) {
        const double m = largestvalue(bars);
        if (m < 0.25) {
            // Small beliefs are stretched until the largest fills at most 80% of the column, but
            // by no more than n / 2. With 10 states and a largest value of 0.2 the scale is min(4,
            // 5) = 4, so a full length of 98 becomes 392 and that bar is 78 long. If all values
            // are 0 the scale is n / 2, which also avoids the division.
            const double scale = std::max(1.0, std::min(m > 0 ? 0.8 / m : n / 2, static_cast<double>(n / 2)));
            if (scale > 1) {
                full = static_cast<int32_t>(full * scale);
                magnified = true;
            }
        }
    }
    const int32_t barstart = column.left + 1;
    // The dotted lines mark a quarter, a half and three quarters of the column, which would be
    // false readings once the bars are magnified.
    if (nature && !magnified) {
        for (int32_t x : {barstart + bars->barcolumnwidth / 4, barstart + (full + 1) / 2, barstart + (3 * full + 2) / 4}) {
            MoveTo_fc(x, column.top + 1);
            DottedLineTo_fc(x, column.bottom - 1);
        }
    }
    const int32_t half = bars->rowheight / 2;
    if (finding) {
        for (int32_t row = 0; row < bars->rows; ++row) {
            // The "other-" row has a negative state and cannot match a finding, so a finding on a
            // state without its own row draws no bar.
            if (bars->RowState(row) != node->finding.state) continue;
            const int32_t base = rowbaseline(bars, g, row);
            const rect bar{barstart, base - half, barstart + full, base};
            PaintRect_fc(&bar, barcolor);
            const rect ring{bar.left, bar.top - 2, bar.right, bar.bottom + 2};
            FrameRect_fc(&ring, BlackColor_fc);
            break;
        }
    } else if (nature) {
        for (int32_t row = 0; row < bars->rows; ++row) {
            // Rounded to the nearest unit: at a full length of 98, 0.004 gives 0 and is skipped,
            // while 0.006 gives 1.
            const int32_t length = static_cast<int32_t>(std::floor(full * bars->RowValue(row) + 0.5));
            if (length == 0) continue;
            const int32_t base = rowbaseline(bars, g, row);
            const rect bar{barstart, base - half, barstart + length, base};
            PaintRect_fc(&bar, barcolor);
        }
    }
    // The frame comes last so that the fill, dotted lines and bars cannot cover it.
    FrameRect_fc(&column, BlackColor_fc);
}

void drawvaluerow(BeliefBarsPart* bars, const BarsGeometry& g) {
    if (!bars->showvaluerow) return;
    const int32_t top = g.rowstop + bars->rowsheight;
    // The dividing line is drawn even when there turns out to be no text or too little room for
    // it.
    MoveTo_fc(g.left + 1, top);
    LineTo_fc(g.right - 1, top);
    const std::string text = ValueRowText_vn(bars->vnd->real, haslinepart(bars));
    if (text.empty()) return;
    SetFont_fc(NodeFont_vn(bars->vnd));
    const int32_t room = bars->width - 2 * bars->sidemargin;
    const int32_t width = TextWidth_fc(text.c_str());
    // A value text that is too wide is left out whole, not cut, since part of a number would
    // mislead.
    if (width > room) return;
    // Centred between the margins: with a margin of 4, room of 120 and text of 80, it starts 4 +
    // 20 = 24 from the left edge.
    drawtextat(g.left + bars->sidemargin + (room - width) / 2, top + bars->valuebaseline, text.c_str());
}

// The node's label in the title, over the fill already painted.
void drawbarstitle(BeliefBarsPart* bars, const BarsGeometry& g) {
    SetFont_fc(bars->titlefont);
    char buf[NODE_LABEL_BUF_LEN_vn];
    MoveTo_fc(g.left + bars->sidemargin, g.top + bars->titlebaseline);
    DrawTextFit_fc(VNodeLabel_vn(bars->vnd->real, bars->vnd->net, true, buf), bars->width - 2 * bars->sidemargin, 2);
}

void drawbeliefbars(BeliefBarsPart* bars) {
    bars->drawnkey = keyshown(bars->vnd, bars->drawnkey, ShownValuesKey_vn(bars->vnd->real, bars->ValuesCurrent()));
    const BarsGeometry g = geometryof(bars);
    const rect& box = bars->vnd->bounds;
    Restore restore;
    // The fill covers the whole box, so it has to come before the title, rows and lines; the outer
    // frame closes the drawing.
    PaintRect_fc(&box, fillof(bars->vnd));
    drawbarstitle(bars, g);
    MoveTo_fc(g.left + 1, g.rowstop);
    LineTo_fc(g.right - 1, g.rowstop);
    drawrowlabels(bars, g);
    drawrownumbers(bars, g);
    drawbars(bars, g);
    drawvaluerow(bars, g);
    FrameRect_fc(&box, BlackColor_fc);
}

// ---- Belief meter ----

coord dialpoint(int32_t cx, int32_t cy, double angle, double distance) {
    // Angles run anticlockwise from the right, and the sine is negated because y grows downwards.
    // Centre (50, 60), angle pi / 2 and distance 20 give (50, 40).
    return coord{cx + static_cast<int32_t>(std::floor(std::cos(angle) * distance + 0.5)),
                 cy + static_cast<int32_t>(std::floor(-std::sin(angle) * distance + 0.5))};
}

void drawdial(BeliefMeterPart* meter) {
    const bnode* node = meter->vnd->real;
    ASSERT_OR_RETURN_SY(node->kind == NATURE_NODE, );
    ASSERT_OR_RETURN_SY(node->belief, );
    Restore restore;
    const rect& b = meter->vnd->bounds;
    const int32_t cx = (b.left + b.right) / 2, cy = b.top + meter->dialheight - meter->band;
    const brush* face = fillof(meter->vnd);
    const bool current = meter->NeedleCurrent();
    const brush* needle = current ? meter->needlecolor : meter->staleneedlecolor;
    meter->drawnkey = keyshown(meter->vnd, meter->drawnkey, ShownValuesKey_vn(node, current));
    // An angle of 0 stands for no needle drawn yet. The old needle is erased before the dial is
    // painted, so that the arc and ticks drawn afterwards stay whole.
    if (meter->previousangle != 0) {
        const coord old = dialpoint(cx, cy, meter->previousangle, meter->needlelength);
        DrawColorLine_fc(cx, cy, old.x, old.y, face);
    }
    const int32_t r = meter->radius;
    const rect circle{cx - r, cy - r, cx + r, cy + r};
    // The dial spans a0 to pi - a0, symmetric about the vertical.
    const double a0 = meter->rightangle;
    PaintPie_fc(a0, std::numbers::pi - a0, &circle, meter->dialcolor);
    FrameArc_fc(a0, std::numbers::pi - a0, &circle, meter->arccolor);
    const double t = r / 12.0;
    const coord end = dialpoint(cx, cy, a0, r);
    // The end ticks lie along the radius and straddle the arc. With r = 60 and a0 = pi / 6, t is
    // 5, the arc ends at (cx + 52, cy - 30) and the offsets are 4 and -2, so the tick runs from
    // (cx + 48, cy - 28) to (cx + 56, cy - 32).
    const int32_t tx = static_cast<int32_t>(t * std::cos(a0)), ty = static_cast<int32_t>(-t * std::sin(a0));
    DrawLine_fc(end.x - tx, end.y - ty, end.x + tx, end.y + ty);
    DrawColorLine_fc(cx, cy, end.x - tx, end.y - ty, LightGrayColor_fc);
    // The left end is mirrored from the rounded right end, so both sides match to the unit.
    const int32_t mirror = 2 * cx - end.x;
    DrawLine_fc(mirror + tx, end.y - ty, mirror - tx, end.y + ty);
    DrawColorLine_fc(cx, cy, mirror + tx, end.y - ty, LightGrayColor_fc);
    const int32_t tick = static_cast<int32_t>(t);
    DrawLine_fc(cx, cy - r + static_cast<int32_t>(t / 2), cx, cy - r + static_cast<int32_t>(t / 2) - tick);
    // A shown state beyond the node's present number of states reads as belief 0, which keeps the
    // index within the array.
    const double belief = meter->shownstate < node->var.numstates ? node->belief[meter->shownstate] : 0;
    const double angle = meter->NeedleAngle(belief);
    // Kept for the next drawing, which erases the needle at this angle.
    meter->previousangle = angle;
    const coord tip = dialpoint(cx, cy, angle, meter->needlelength);
    DrawColorLine_fc(cx, cy, tip.x, tip.y, needle);
    const rect hub{cx - 2, cy - 2, cx + 3, cy + 3};
    PaintOval_fc(&hub, needle);
}

void drawmeter(BeliefMeterPart* meter) {
    vnode* vnd = meter->vnd;
    const bnode* node = vnd->real;
    Restore restore;
    const rect& b = vnd->bounds;
    const vnet* view = vnd->net;
    const rect below{b.left, b.top + meter->dialheight, b.right, b.bottom};
    // The title stands below the dial on the view's own background, so old text there is cleared
    // with that colour and not the node's fill.
    PaintRect_fc(&below, view->backcolor ? view->backcolor : WhiteColor_fc);
    SetFont_fc(meter->titlefont);
    char buf[NODE_LABEL_BUF_LEN_vn];
    MoveTo_fc(b.left + meter->sidemargin, b.top + meter->dialheight + meter->titlebaseline);
    DrawTextFit_fc(VNodeLabel_vn(node, view, true, buf), meter->width - 2 * meter->sidemargin, 2);
    const rect dial{b.left + meter->dialx, b.top, b.left + meter->dialx + meter->dialwidth, b.top + meter->dialheight};
    PaintRoundRect_fc(&dial, METER_CORNER, METER_CORNER, fillof(vnd));
    FrameRoundRect_fc(&dial, METER_CORNER, METER_CORNER, BlackColor_fc);
    SetFont_fc(meter->smallfont);
    // The ellipsis is a shared setting: the two dial labels are cut with a single dot, and the
    // earlier text is put back once they are drawn.
    const std::string ellipsis = SetTextFitEllipsis_fc(".");
    const int32_t baseline = dial.bottom - meter->band, cx = (dial.left + dial.right) / 2, inset = meter->labelinset;
    char label[STATE_LABEL_CUT + 1];
    MoveTo_fc(cx + inset / 2, baseline);
    // Each label gets its own half of the dial. For a dial from 0 to 100 with inset 6, this one
    // runs from 53 to 94 and the other from 6 to 47.
    DrawTextFit_fc(StateLabelClean_bn(meter->shownstate, node, label, STATE_LABEL_CUT), dial.right - cx - inset / 2 - inset, 1);
    // Reuses the label buffer, which is possible only because the shown state's label has already
    // been drawn.
    const char* other = node->var.numstates == 2 ? StateLabelClean_bn(1 - meter->shownstate, node, label, STATE_LABEL_CUT) : "other";
    MoveTo_fc(dial.left + inset, baseline);
    DrawTextFit_fc(other, cx - inset / 2 - (dial.left + inset), 0);
    SetTextFitEllipsis_fc(ellipsis.c_str());
    // Comes after the box fill, which would otherwise wipe out the dial and needle.
    drawdial(meter);
}

}  // namespace

int64_t DrawnPartsTally_vn() { return drawnparts; }

void DrawPartInWindow_vn(vnpart* part) {
    if (!inwindow(part)) return;
    // Counts only parts that passed inwindow, so nodes out of sight add nothing.
    ++drawnparts;
    switch (part->Kind()) {
    case LABELBOX_PART: drawlabelbox(static_cast<LabelBoxPart*>(part)); break;
    case BELIEFBARS_PART:
    case BELIEFLINE_PART: drawbeliefbars(static_cast<BeliefBarsPart*>(part)); break;
    case BELIEFMETER_PART: drawmeter(static_cast<BeliefMeterPart*>(part)); break;
    default: break;
    }
}

void DrawPartOutlineInWindow_vn(vnpart* part, const brush*) {
    // Outlines are inverted, so each is drawn whether it shows or not: taken down after a
    // scroll, it must undo exactly what showing it did.
    const vnet* view = part->vnd->net;
    if (!view || !view->Window) return;
    if (!DrawingOutput_vn()) SetDrawWindow_fc(view->Window);
    if (!ggrcon) return;
    switch (part->Kind()) {
    case LABELBOX_PART: outlinelabelbox(static_cast<LabelBoxPart*>(part)); break;
    case BELIEFBARS_PART:
    case BELIEFLINE_PART: InvertRectArea_fc(&part->vnd->bounds); break;
    case BELIEFMETER_PART: {
        const auto* meter = static_cast<BeliefMeterPart*>(part);
        const rect& b = part->vnd->bounds;
        // The same rectangle as the box in drawmeter; the title below it is not inverted.
        const rect dial{b.left + meter->dialx, b.top, b.left + meter->dialx + meter->dialwidth, b.top + meter->dialheight};
        InvertRoundRectArea_fc(&dial, METER_CORNER, METER_CORNER);
        break;
    }
    default: break;
    }
}

void RedrawPartValuesInWindow_vn(vnpart* part) {
    const vnode* vnd = part->vnd;
    const vnet* view = vnd->net;
    // Hidden nodes, nodes out of sight and calls made during printing are dropped without leaving
    // a mark.
    if (!view || !view->Window || vnd->hidden || DrawingOutput_vn() || !shows(vnd)) return;
    // Nothing is drawn and drawnkey is not touched here; the key changes when the paint reaches
    // the part.
    InvalWindowRect_fc(&vnd->bounds, view->Window);
}
