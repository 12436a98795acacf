// Layout, refresh, states under points, hints, change bits and copies of the belief bars,
// belief line and belief meter. Drawing goes through the installed view screen.

#include "ViewModel/BeliefDrawers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Sort.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/core/NodeLabels.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/BeliefFlags.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/StateValues.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Face/TextMeasure.h"
#include "ViewModel/ViewScreen.h"

namespace {

// Room for the rounding of many added floats when a sum of beliefs is compared with 1.
constexpr double TOL_PROB = 0.000002;
constexpr int32_t STATE_LABEL_CUT = 30;
// Change bits that call for a new layout. The font bit is tested ahead of them in NoteChange,
// because it also has to remake the fonts.
constexpr int32_t BARS_RELAYOUT = 0x203f;
constexpr int32_t METER_RELAYOUT = 0x200d;
// More significant digits than a double holds say nothing.
constexpr int32_t MAX_VALUE_DIGITS = 17;

int32_t labelwidth(const vnode* vnd, const font* fo) {
    char buf[NODE_LABEL_BUF_LEN_vn];
    return TextWidthIn_fc(VNodeLabel_vn(vnd->real, vnd->net, true, buf), fo);
}

// Labels are measured at the cut length, so one very long state name can't widen the column
// without limit. A node without states gives 0.
int32_t widestatelabel(const bnode* node, const font* fo) {
    int32_t widest = 0;
    char buf[STATE_LABEL_CUT + 1];
    for (int32_t s = 0; s < node->var.numstates; ++s)
        widest = std::max(widest, TextWidthIn_fc(StateLabelClean_bn(s, node, buf, STATE_LABEL_CUT), fo));
    return widest;
}

// Decisions show expected utilities, other nodes beliefs. Either array can still be missing, so
// callers test for null.
const float* nodevalues(const bnode* node) { return node->kind == DECISION_NODE ? node->exputils : node->belief; }

// Bytes folded into a 64-bit FNV-1a hash.
uint64_t folded(uint64_t hash, const void* bytes, size_t count) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ b[i]) * 0x100000001b3ULL;
    return hash;
}

}  // namespace

// Condenses what a redraw depends on: the values, whether they are current, the node's color index
// and its finding. Refresh and NoteChange skip the redraw when the key equals drawnkey, so
// anything more that the drawing takes from the node must be folded in here, or its changes won't
// show.
uint64_t ShownValuesKey_vn(const bnode* node, bool current) {
    uint64_t key = 0xcbf29ce484222325ULL;
    if (const float* values = nodevalues(node); values && node->var.numstates > 0)
        key = folded(key, values, sizeof(float) * static_cast<size_t>(node->var.numstates));
    const int32_t facts[] = {current ? 1 : 0, NodeColorIndex_vn(node), node->finding.state};
    key = folded(key, facts, sizeof facts);
    return folded(key, &node->finding.value, sizeof node->finding.value);
}

// ---- Value row ----

int32_t ValueRowDigits_vn(double mean, double deviation, bool line, bool* showzero) {
    *showzero = false;
    int32_t k;
    // Zero deviation and zero mean are taken out first, because the logarithm of either would be
    // minus infinity.
    if (deviation == 0) {
        k = 4;
    } else if (mean == 0) {
        k = 1;
    } else {
        // Keeps the mean about as fine as the two digits printed for the deviation. For mean 123.4
        // and deviation 5.6 the rounded-up logarithms are 3 and 1, so 3 - 1 + 2 = 4 digits show
        // 123.4.
        const double digits = std::ceil(std::log10(std::fabs(mean))) - std::ceil(std::log10(deviation)) + 2;
        // An infinite mean makes digits infinite, and converting that to an integer is undefined,
        // so it is clamped first.
        k = static_cast<int32_t>(std::clamp(digits, -1000.0, 1000.0));
    }
    if (line) {
        // Fewer than one digit means the mean is lost in the deviation. Mean 0.04 with deviation
        // 50 gives -1 - 2 + 2 = -1, so the line shows 0, while the bars go up to 3 digits and show
        // 0.04.
        if (k < 1) *showzero = true, k = 1;
    } else {
        k = std::max(k, 3);
    }
    return std::min(k, MAX_VALUE_DIGITS);
}

std::string ValueRowText_vn(const bnode* node, bool line) {
    char text[128];
    // A finding with an exact value replaces the mean and deviation.
    if (node->finding.value != UNDEF_DBL) {
        std::snprintf(text, sizeof text, "%g", node->finding.value);
        return text;
    }
    double deviation = 0;
    const double mean = ExpectedValue_bn(node, &deviation);
    // Without an expected value the text is empty.
    if (mean == UNDEF_DBL) return std::string();
    ASSERT_OR_RETURN_SY(deviation >= 0, std::string());
    bool zero = false;
    const int32_t k = ValueRowDigits_vn(mean, deviation, line, &zero);
    std::snprintf(text, sizeof text, "%.*g \xC2\xB1 %.2g", static_cast<int>(k), zero ? 0.0 : mean, deviation);
    return text;
}

// ---- Belief bars and belief line ----

BeliefBarsPart::BeliefBarsPart(vnode* owner) : BeliefBarsPart(owner, false) {}

// The fonts must exist before Layout, which measures the title with titlefont.
BeliefBarsPart::BeliefBarsPart(vnode* owner, bool line) : vnpart(owner), line_(line) {
    columncolor = PaleGreenColor_fc;
    stalebarcolor = LightGrayColor_fc;
    makefonts();
    Layout();
}

// Fields are copied by hand, so a new field has to be added here too, or clones keep its default.
BeliefBarsPart::BeliefBarsPart(const BeliefBarsPart& other) : vnpart(other.vnd) {
    // Every field, then the owned parts made anew.
    mode = other.mode, shownumbers = other.shownumbers, showvaluerow = other.showvaluerow;
    boldtitle = other.boldtitle, probsdigits = other.probsdigits;
    columncolor = other.columncolor, stalebarcolor = other.stalebarcolor;
    width = other.width, height = other.height, barcolumnwidth = other.barcolumnwidth;
    rowsheight = other.rowsheight, autosizes = other.autosizes, greatestwidth = other.greatestwidth;
    // The destructor frees the fonts and the order array, so each copy needs its own; shared
    // pointers would be freed twice.
    titlefont = CopyFont_fc(other.titlefont);
    stalenumberfont = CopyFont_fc(other.stalenumberfont);
    ordered = other.ordered, otherrow = other.otherrow, rows = other.rows;
    if (other.ordercount > 0) {
        order = newarray_ut<int32_t>(static_cast<size_t>(other.ordercount));
        std::memcpy(order, other.order, sizeof(int32_t) * static_cast<size_t>(other.ordercount));
    }
    ordercount = ordercapacity = other.ordercount;
    titleheight = other.titleheight, valueheight = other.valueheight, titlebaseline = other.titlebaseline;
    firstbaseline = other.firstbaseline, rowheight = other.rowheight, valuebaseline = other.valuebaseline;
    numberx = other.numberx, barx = other.barx, numberwidth = other.numberwidth, sidemargin = other.sidemargin;
    titletop = other.titletop, othervalue = other.othervalue, labelsfit = other.labelsfit, line_ = other.line_;
}

BeliefBarsPart::~BeliefBarsPart() {
    freemem_ut(order);
    freefonts();
}

// The copy starts out with the source's owner and is then moved to the new one. No layout is run,
// so it keeps the copied sizes until a change calls for one.
vnpart* BeliefBarsPart::Clone(vnode* owner) const {
    auto* copy = new BeliefBarsPart(*this);
    copy->vnd = owner;
    return copy;
}

// Needed besides the inherited Clone, which would make a BeliefBarsPart and so lose the line's own
// behavior, such as its empty HintAt.
vnpart* BeliefLinePart::Clone(vnode* owner) const {
    auto* copy = new BeliefLinePart(*this);
    copy->vnd = owner;
    return copy;
}

// Makes just the fonts that are missing, so after a font change freefonts has to run first or the
// old ones stay. The line has no font for stale numbers.
void BeliefBarsPart::makefonts() {
    const font* base = NodeFont_vn(vnd);
    if (!titlefont) titlefont = NewDerivedFont_vn(base, BOLD_STYLE, nullptr);
    if (!line_ && !stalenumberfont) stalenumberfont = NewDerivedFont_vn(base, 0, BlueGrayColor_fc);
}

void BeliefBarsPart::freefonts() {
    FreeFont_fc(titlefont);
    FreeFont_fc(stalenumberfont);
    titlefont = stalenumberfont = nullptr;
}

void BeliefBarsPart::GetSize(int32_t* w, int32_t* h) {
    *w = width;
    *h = height;
}

// A decision's utilities count as current while the net is compiled; other nodes carry their own
// validity flag.
bool BeliefBarsPart::ValuesCurrent() const {
    const bnode* node = vnd->real;
    return node->kind == DECISION_NODE ? IsNetCompiled_bn(node) : node->beliefvalid;
}

// Gives -1 for the "other" row, which stands for several states, so callers must test the sign
// before using the result as an index.
int32_t BeliefBarsPart::RowState(int32_t row) const {
    if (otherrow && row == rows - 1) return -1;
    return ordered && row < ordercount ? order[row] : row;
}

// Missing values, or a state beyond the node's present count, give 0 instead of a read past the
// array.
double BeliefBarsPart::RowValue(int32_t row) const {
    const int32_t state = RowState(row);
    if (state < 0) return othervalue;
    const float* values = nodevalues(vnd->real);
    return values && state < vnd->real->var.numstates ? values[state] : 0.0;
}

// Settles which rows there are, then adds up title, state rows and value row. Positions are
// relative to the part's top left corner. Everything here comes before the closing Refresh, which
// needs rows and order but is told not to draw.
void BeliefBarsPart::Layout() {
    bnode* node = vnd->real;
    ASSERT_OR_RETURN_SY(node, );
    const int32_t n = node->var.numstates;
    if (node->kind == NATURE_NODE && !node->belief) ComputePriorBeliefs_bn(node);
    // At least one element is asked for, so a node without states still gets an array and the
    // pointer stops being null.
    if (node->kind == DECISION_NODE && !node->exputils)
        node->exputils = static_cast<float*>(newzeromem_ut(static_cast<size_t>(n > 0 ? n : 1), sizeof(float)));

    // The row shows an expected value, so it needs numeric levels. Decisions and nets in mpemode
    // don't get it.
    showvaluerow = node->var.HasLevels() && node->kind != DECISION_NODE && !(node->innet && node->innet->mpemode);
    if (showvaluerow && node->var.IsContinuous()) {
        // A continuous node with n states has n + 1 levels, so levels[n] is the upper end. If
        // either end is infinite the row is left out.
        const double first = node->var.levels[0], last = node->var.levels[n];
        showvaluerow = first != INFINITY_DBL && first != NEG_INFINITY_DBL && last != INFINITY_DBL && last != NEG_INFINITY_DBL;
    }
    probsdigits = node->kind == DECISION_NODE ? 6 : 3;
    ASSERT_SY(2 <= probsdigits && probsdigits <= 20);

    // Rows.
    if (line_) {
        rows = n, ordered = otherrow = false;
    } else {
        // The node's own limit comes first, with -1 meaning not set, then the net's, then 50.
        const int32_t max = vnd->MaxNumEntries != -1 ? vnd->MaxNumEntries : vnd->net ? vnd->net->NodeMaxNumEntries : 50;
        // A file may give any count (the dialog keeps to 0-500): one more than the largest
        // is taken wide.
        rows = std::max(1, max == 1 ? 1 : static_cast<int32_t>(std::min<int64_t>(int64_t{max} + 1, n)));
        // With a limit of 4, a node with 10 states gets 5 rows: 4 states and "other". With 5
        // states all 5 are listed, since an "other" row would take just as much room. A limit of 1
        // shows a single state without "other", and a limit of 0 leaves just "other".
        ordered = rows < n;
        otherrow = ordered && max != 1;
    }
    // The number of states may have changed, so the array is made again, in plain state order. It
    // stays that way until Refresh finds current values to sort by.
    freemem_ut(order);
    order = nullptr;
    ordercount = ordercapacity = 0;
    if (ordered) {
        order = newarray_ut<int32_t>(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            order[i] = i;
        ordercount = ordercapacity = n;
    }

    const font* nodefont = NodeFont_vn(vnd);
    const drawermetrics_vn t = DrawerMetrics_vn(titlefont), m = DrawerMetrics_vn(nodefont);
    const int32_t h = t.lineheight;
    // Title.
    titletop = t.halfleading + 3;
    titlebaseline = titletop + t.ascent;
    titleheight = titletop + t.halfleading + h + 2;
    // The width carries 16 fraction bits. Dividing before the shift keeps the fraction until the
    // end: a widest character of 20 pixels gives 5 + 2 = 7.
    sidemargin = ((t.fixedwidest / 4) >> 16) + 2;
    const int32_t mx = sidemargin;
    barcolumnwidth = 4 * h;
    greatestwidth = 18 * h;
    // The title is limited so that label and margins stay within greatestwidth. With a line height
    // of 12 and margins of 7, at most 216 - 14 = 202 pixels go to the label.
    width = std::min(labelwidth(vnd, titlefont), greatestwidth - 2 * mx) + 2 * mx;
    height = titleheight;
    // State rows.
    rowheight = m.lineheight - 1;
    firstbaseline = m.ascent + m.halfleading + 1;
    rowsheight = m.halfleading + m.descent + firstbaseline + rowheight * (rows - 1) + 1;
    height += rowsheight;
    // Number column.
    const std::string nines = "9." + std::string(static_cast<size_t>(probsdigits - 1), '9');
    // The column is sized by a sample of nines, "9.99" for 3 digits and "9.99999" for the 6 of a
    // decision.
    numberwidth = TextWidthIn_fc(nines.c_str(), nodefont);
    const int32_t gapafter = mx / 4 + 2;
    const int32_t gapbefore = ((m.fixedwidest / 2) >> 16) + 2;
    int32_t widestlabel = widestatelabel(node, nodefont);
    if (otherrow) widestlabel = std::max(widestlabel, TextWidthIn_fc("other-", nodefont));
    const int32_t fixed = barcolumnwidth + mx + gapafter + gapbefore + numberwidth;
    // The labels get what the fixed columns leave of greatestwidth, so long labels can't push the
    // bars out.
    width = std::max(width, fixed + std::min(widestlabel, greatestwidth - fixed));
    // Value row.
    valueheight = 0;
    if (showvaluerow) {
        valuebaseline = m.halfleading + m.ascent + 2;
        valueheight = valuebaseline + titletop + m.descent;
        height += valueheight;
        // A sample text sets the least width, so the part needn't be resized as the expected value
        // changes.
        width = std::max(width, std::min(TextWidthIn_fc("Expected= -1.234e-34", nodefont), greatestwidth - 2 * mx) + 2 * mx);
    }
    // Both columns are placed from the right edge before the extra pixel is added below, so these
    // lines must keep their order.
    barx = width - barcolumnwidth;
    numberx = barx - numberwidth - gapafter;
    barcolumnwidth += 1;
    rowsheight += 1;
    width += 1;
    height += 1;
    Refresh(false);
}

// Sorts the rows, works out the "other" value and, if asked, redraws when the shown values differ
// from those last drawn.
void BeliefBarsPart::Refresh(bool draw) {
    bnode* node = vnd->real;
    const int32_t n = node->var.numstates;
    const float* values = nodevalues(node);
    // Stale values don't reorder the rows, so they keep their last order until new beliefs arrive.
    // The count test guards against a state count changed since Layout, for which order would have
    // the wrong length.
    if (ordered && values && ValuesCurrent() && ordercount == n) {
        float* sorted = newarray_ut<float>(static_cast<size_t>(n));
        std::memcpy(sorted, values, sizeof(float) * static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            order[i] = i;
        // A copy is sorted, since the node's own array must stay in state order. The state numbers
        // move along with the values, and the reversal puts the largest first.
        sortfloatswithints_ut(sorted, n, order);
        std::reverse(order, order + n);
        freemem_ut(sorted);
        // For measures with a natural order, the values choose which states are listed but not
        // their sequence. Beliefs 0.1, 0.3, 0.2, 0.4 with a limit of 2 sort to states 3, 1, 2, 0;
        // the listed pair is put back as 1, 3, and "other" gets 0.2 + 0.1 = 0.3.
        if (node->var.measure != NOMINAL && node->var.measure != LOCAL)
            std::sort(order, order + (otherrow ? rows - 1 : rows));
    }
    if (otherrow && values) {
        // Decisions list their best unlisted utility; so do nodes of a most-probable-
        // explanation net, whose values are max-marginals rather than probabilities.
        const bool largest = node->kind == DECISION_NODE || (node->innet && node->innet->mpemode);
        double other = largest ? NEG_INFINITY_DBL : 0.0;
        // The "other" row takes the last place, so the unlisted states begin at position rows - 1.
        for (int32_t pos = rows - 1; pos < n && pos < ordercount; ++pos)
            other = largest ? std::max(other, double{values[order[pos]]}) : other + values[order[pos]];
        if (!largest) {
            ASSERT_SY(other <= 1 + TOL_PROB);
            // Rounding can carry the sum slightly above 1, which must not reach the bar or the
            // number.
            other = std::min(other, 1.0);
        }
        othervalue = other;
    }
    if (draw && ShownValuesKey_vn(node, ValuesCurrent()) != drawnkey) TheViewScreen_vn().RedrawPartValues(this);
}

// Hits count on the labels and numbers, not on the title or the bars. The "other" row gives
// UNDEF_STATE as well, since it stands for no single state.
int32_t BeliefBarsPart::StateAt(int32_t x, int32_t y, bool* meter) {
    if (meter) *meter = false;
    const rect& b = vnd->bounds;
    const int32_t top = b.top + titleheight;
    // The test of rowheight also protects the division below.
    if (x < b.left || y < top || y >= top + rowsheight || x >= b.left + barx || rowheight <= 0) return UNDEF_STATE;
    // The rows area is a little taller than the rows themselves, so a point near its lower edge
    // would give one row too many; it is counted to the last row.
    const int32_t row = std::min((y - top) / rowheight, rows - 1);
    const int32_t state = RowState(row);
    return state < 0 ? UNDEF_STATE : state;
}

// Adds to the text already there, which must be terminated. Nothing is added when the labels fit,
// as they can then be read in full.
void BeliefBarsPart::HintAt(int32_t x, int32_t y, char* text, rect* box) {
    if (labelsfit) return;
    const int32_t state = StateAt(x, y, nullptr);
    if (state < 0) return;
    char buf[STATE_LABEL_BUF_bn];
    const char* label = StateLabel_bn(state, vnd->real, buf);
    const size_t used = std::strlen(text);
    // HINT_TEXT_LEN_vn includes the terminator. If it were 100 with 90 characters used, at most 9
    // more would be added.
    if (used + 1 < HINT_TEXT_LEN_vn) std::strncat(text, label, HINT_TEXT_LEN_vn - 1 - used);
    *box = rect{x - 5, y - 5, x + 5, y + 5};
}

void BeliefLinePart::HintAt(int32_t, int32_t, char*, rect*) {}

// Layout comes first, since the redraw must work with the new rows, and its own Refresh never
// draws.
void BeliefBarsPart::NoteChange(int32_t changes) {
    if (changes & NODE_FONT_CHANGED_VN) {
        freefonts();
        makefonts();
        Layout();
    } else if (changes & BARS_RELAYOUT) {
        Layout();
    }
    if (changes & VALUES_CHANGED_VN) Refresh(true);
}

void BeliefBarsPart::Draw() {
    bnode* node = vnd->real;
    // A node can have lost its beliefs since the last layout, so they are made again before
    // drawing.
    if (node->kind == NATURE_NODE && !node->belief) ComputePriorBeliefs_bn(node);
    TheViewScreen_vn().DrawPart(this);
}

void BeliefBarsPart::DrawOutline(const brush* color, bool) { TheViewScreen_vn().DrawPartOutline(this, color); }

// ---- Belief meter ----

namespace {

bool sameword(const char* a, const char* b) { return a && streqli(a, b); }

// Picks the state whose belief the needle shows: state 1 when its name is one of the first words
// or state 0 has one of the second, else state 0. States "false" and "true" give 1, "true" and
// "false" give 0.
int32_t meterstate(const bnode* node) {
    const Variable& v = node->var;
    // Without real state names, or with fewer than two states, the names below can't be read.
    if (!realblock_ut(v.states) || v.numstates <= 1) return 0;
    const char* one = v.states[1];
    const char* zero = v.states[0];
    for (const char* word : {"true", "yes", "faulty", "present", "abnormal"})
        if (sameword(one, word)) return 1;
    for (const char* word : {"negative", "none"})
        if (sameword(zero, word)) return 1;
    return 0;
}

}  // namespace

// No separate font step is needed, as Layout makes the fonts itself when they are missing.
BeliefMeterPart::BeliefMeterPart(vnode* owner) : vnpart(owner) {
    facecolor = DefaultColor_fc;
    needlecolor = BlueColor_fc;
    staleneedlecolor = LightGrayColor_fc;
    arccolor = DarkGreenColor_fc;
    dialcolor = WhiteColor_fc;
    Layout();
}

BeliefMeterPart::BeliefMeterPart(const BeliefMeterPart& other) : vnpart(other.vnd) {
    shownstate = other.shownstate, boldtitle = other.boldtitle, facecolor = other.facecolor;
    needlecolor = other.needlecolor, staleneedlecolor = other.staleneedlecolor, arccolor = other.arccolor;
    dialcolor = other.dialcolor, dialwidth = other.dialwidth, dialheight = other.dialheight;
    autodialsize = other.autodialsize, greatestwidth = other.greatestwidth, autogreatestwidth = other.autogreatestwidth;
    // Each part frees its own fonts, so a copy can't share them.
    titlefont = CopyFont_fc(other.titlefont);
    smallfont = CopyFont_fc(other.smallfont);
    width = other.width, height = other.height, rightangle = other.rightangle, leftangle = other.leftangle;
    sidemargin = other.sidemargin, titlebaseline = other.titlebaseline, band = other.band, radius = other.radius;
    needlelength = other.needlelength, dialx = other.dialx, titletop = other.titletop, labelinset = other.labelinset;
    previousangle = other.previousangle, leftofmiddle = other.leftofmiddle;
}

BeliefMeterPart::~BeliefMeterPart() { freefonts(); }

void BeliefMeterPart::freefonts() {
    FreeFont_fc(titlefont);
    FreeFont_fc(smallfont);
    titlefont = smallfont = nullptr;
}

vnpart* BeliefMeterPart::Clone(vnode* owner) const {
    auto* copy = new BeliefMeterPart(*this);
    copy->vnd = owner;
    return copy;
}

void BeliefMeterPart::GetSize(int32_t* w, int32_t* h) {
    *w = width;
    *h = height;
}

// Sizes follow from the title's line height. At 12 the dial is 60 high and 78 wide, band is 60 / 7
// = 8, radius 44 and the needle 48 long. Fonts are made only when missing, so a font change must
// free them first.
void BeliefMeterPart::Layout() {
    const bnode* node = vnd->real;
    ASSERT_OR_RETURN_SY(node, );
    shownstate = meterstate(node);
    const font* base = NodeFont_vn(vnd);
    if (!smallfont) {
        fontspec_fc spec;
        if (base) {
            spec = base->spec;
        } else {
            InitFontSpec_fc(&spec);
        }
        spec.permanent = false;
        spec.color = nullptr;
        // Five sixths of the node's font size, rounded to the nearest whole: 12 gives 10 and 10
        // gives 8.
        const int32_t size = static_cast<int32_t>(std::floor(spec.size * 0.8333333333333334 + 0.5));
        smallfont = NewFont_fc("Geneva", size, &spec);
    }
    if (!titlefont) titlefont = NewDerivedFont_vn(base, BOLD_STYLE, nullptr);
    const drawermetrics_vn t = DrawerMetrics_vn(titlefont);
    const int32_t h = t.lineheight;
    titletop = t.halfleading + 3;
    sidemargin = t.widest / 8 + 1;
    titlebaseline = t.ascent + t.halfleading + 3;
    dialheight = 5 * h;
    dialwidth = static_cast<int32_t>(5 * h * 1.3);
    greatestwidth = 12 * h;
    // A long title widens the part up to greatestwidth, and a short one never makes it narrower
    // than the dial.
    width = std::max(std::min(labelwidth(vnd, titlefont), greatestwidth - 2 * sidemargin) + 2 * sidemargin, dialwidth);
    height = titletop + dialheight + h + t.halfleading + 1;
    dialx = (width - dialwidth) / 2;
    band = dialheight / 7;
    labelinset = band;
    radius = dialheight - 2 * band;
    needlelength = static_cast<int32_t>(radius * 1.1);
    // The clamp keeps acos within its domain, and a radius of 0 is kept out of the division. In
    // the example above the cosine is (39 - 8) / 44, about 0.70, which puts the arc's right end
    // near 45 degrees and its left end near 135.
    const double cosine = radius > 0 ? std::clamp(static_cast<double>(dialwidth / 2 - band) / radius, -1.0, 1.0) : 1.0;
    rightangle = std::acos(cosine);
    leftangle = std::numbers::pi - rightangle;
    previousangle = 0;
}

// A node with a finding has a known state, so its needle counts as current even before beliefs are
// updated.
bool BeliefMeterPart::NeedleCurrent() const { return vnd->real->beliefvalid || vnd->real->finding.state >= 0; }

// Runs evenly from the left end at belief 0 to the right end at belief 1; 0.5 points straight up.
double BeliefMeterPart::NeedleAngle(double belief) const {
    const double left = std::numbers::pi - rightangle;
    return left - belief * (left - rightangle);
}

// Hits count in the lowest two bands of the dial's height. On a miss neither left nor leftofmiddle
// is changed, so the caller must look at the returned state first.
int32_t BeliefMeterPart::StateAt(int32_t x, int32_t y, bool* left) {
    const int32_t dialleft = vnd->bounds.left + dialx;
    const int32_t bottom = vnd->bounds.top + dialheight;
    if (x < dialleft || x >= dialleft + dialwidth || y < bottom - 2 * band || y >= bottom) return UNDEF_STATE;
    leftofmiddle = x < (2 * dialleft + dialwidth) / 2;
    if (left) *left = leftofmiddle;
    return shownstate;
}

void BeliefMeterPart::HintAt(int32_t, int32_t, char*, rect*) {}

// Freed fonts are made again by Layout, which has to run before the redraw is asked for.
void BeliefMeterPart::NoteChange(int32_t changes) {
    if (changes & NODE_FONT_CHANGED_VN) {
        freefonts();
        Layout();
    } else if (changes & METER_RELAYOUT) {
        Layout();
    }
    if (changes & VALUES_CHANGED_VN && ShownValuesKey_vn(vnd->real, NeedleCurrent()) != drawnkey)
        TheViewScreen_vn().RedrawPartValues(this);
}

void BeliefMeterPart::Draw() {
    bnode* node = vnd->real;
    // The needle shows a belief, so a node of another kind is not drawn.
    ASSERT_OR_RETURN_SY(node->kind == NATURE_NODE, );
    if (!node->belief) ComputePriorBeliefs_bn(node);
    TheViewScreen_vn().DrawPart(this);
}

void BeliefMeterPart::DrawOutline(const brush* color, bool) { TheViewScreen_vn().DrawPartOutline(this, color); }
