// The label-box drawer, the drawer factory, and the node font, fill colour and text-note
// test that every drawer reads.

#include "ViewModel/NodeDrawers.h"

#include <cctype>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/core/NodeLabels.h"
#include "NetModel/Node.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Face/TextMeasure.h"
#include "ViewModel/BeliefDrawers.h"
#include "ViewModel/ViewScreen.h"

// ---- Fonts and measures ----

drawermetrics_vn DrawerMetrics_vn(const font* fo) {
    fontmetrics_fc m{};
    GetFontMetricsOf_fc(fo, &m);
    drawermetrics_vn out{};
    out.ascent = m.ascent >> 16;
    out.descent = m.descent >> 16;
    out.leading = m.leading >> 16;
    out.widest = m.widmax >> 16;
    out.fixedwidest = m.widmax;
    out.halfleading = (m.leading / 2) >> 16;
    // The sum is cut once, after adding, so two fractions can make a whole unit: 10.5 + 3.5 gives
    // 14 here, while ascent + descent of the separately cut fields is 13.
    out.lineheight = static_cast<int32_t>((int64_t{m.ascent} + m.descent) >> 16);
    return out;
}

font* NodeFont_vn(const vnode* vnd) {
    if (vnd->font) return vnd->font;
    // Null when the visual node has neither a font of its own nor a view; Measure passes that null
    // straight on to the text measuring.
    return vnd->net ? vnd->net->nodefont : nullptr;
}

font* NewDerivedFont_vn(const font* base, int32_t addstyle, const brush* color) {
    fontspec_fc spec;
    if (base) {
        spec = base->spec;
    } else {
        InitFontSpec_fc(&spec);
    }
    // Set even when the base font is permanent, because the copied description would otherwise
    // carry that mark over.
    spec.permanent = false;
    spec.style |= addstyle;
    // The new font owns a copy of its colour; a permanent one is shared.
    const brush* textcolor = color ? color : spec.color;
    spec.color = textcolor && !IsPermanentColor_fc(textcolor) ? CopyColor_fc(textcolor) : const_cast<brush*>(textcolor);
    font* made = NewFont_fc(nullptr, -1, &spec);
    // What is freed here is the copy made above, not the base's or the caller's brush: a permanent
    // colour was passed through uncopied and fails this test.
    if (spec.color && !IsPermanentColor_fc(spec.color)) FreeColor_fc(spec.color);
    return made;
}

// ---- Colours and notes ----

namespace {

bool hasfindingstate(const bnode* node) { return node->finding.state != UNDEF_STATE; }
bool hasenteredvalue(const bnode* node) { return node->finding.value != UNDEF_DBL; }

// A decision is decided by a chosen state or value, or by a policy in its relation.
bool isdecided(const bnode* node) {
    if (hasfindingstate(node) || hasenteredvalue(node)) return true;
    const rel& r = node->rel;
    // One look at the first entry stands for the whole table: a function table whose first entry
    // is negative does not count as a policy here.
    if (realblock_ut(r.functable) && r.functable[0] >= 0) return true;
    return r.probs.IsAllocated() || realblock_ut(r.realfunctable) || r.pfunc;
}

}  // namespace

int32_t NodeColorIndex_vn(const bnode* node) {
    // Indexes 0 to 3 are the plain colours by kind; 4, 5 and 6 are the colours of nature, constant
    // and decision nodes that have a finding or are decided. A likelihood finding counts for
    // nature nodes alone, and kinds not listed share the nature colours.
    switch (node->kind) {
    case NATURE_NODE:
        return hasfindingstate(node) || hasenteredvalue(node) || node->finding.likelihood ? 4 : 0;
    case CONSTANT_NODE: return hasfindingstate(node) || hasenteredvalue(node) ? 5 : 1;
    case DECISION_NODE: return isdecided(node) ? 6 : 2;
    case UTILITY_NODE: return 3;
    default: return hasfindingstate(node) ? 4 : 0;
    }
}

brush* NodeColor_vn(const vnode* vnd) {
    const vnet* view = vnd->net;
    if (!view || view->numnodecolors <= 0 || !view->nodecolors) return nullptr;
    const int32_t index = vnd->real ? NodeColorIndex_vn(vnd->real) : 0;
    // With four colours, a nature node with a finding asks for index 4 and falls back to entry 0,
    // its plain colour. The count test above guarantees that entry 0 exists.
    return view->nodecolors[index < view->numnodecolors ? index : 0];
}

bool IsTextNote_vn(const bnode* node) {
    if (!node || node->kind != CONSTANT_NODE || !node->var.name) return false;
    const char* name = node->var.name;
    const char* digits = std::strncmp(name, "NOTE", 4) == 0    ? name + 4
                         : std::strncmp(name, "TITLE", 5) == 0 ? name + 5
                                                               : nullptr;
    // A bare "NOTE" is refused here, and "NOTES1" in the loop below, where its rest "S1" fails on
    // the letter.
    if (!digits || !*digits) return false;
    for (const char* c = digits; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    return true;
}

// ---- The factory ----

vnpart* MakeVNPart_vn(vnode* vnd, int32_t kind) {
    switch (kind) {
    case LABELBOX_PART: return new LabelBoxPart(vnd);
    case BELIEFBARS_PART: return new BeliefBarsPart(vnd);
    case BELIEFLINE_PART: return new BeliefLinePart(vnd);
    case BELIEFMETER_PART: return new BeliefMeterPart(vnd);
    default: return nullptr;
    }
}

// ---- Label box ----

namespace {

// Measure and LabelBoxLook_vn both ask this, so the box size and the pen width follow the same
// test.
bool isdeterministicnature(bnode* node) { return node->kind == NATURE_NODE && node->rel.IsDeterministic(); }

}  // namespace

LabelBoxPart::LabelBoxPart(vnode* owner) : vnpart(owner) { Measure(); }

// Takes a finished size and measures nothing; Clone uses it.
LabelBoxPart::LabelBoxPart(vnode* owner, int32_t w, int32_t h) : vnpart(owner), width(w), height(h) {}

// The copy keeps this part's size even if the new owner has another label or font, until a Measure
// on the copy.
vnpart* LabelBoxPart::Clone(vnode* owner) const {
    auto* copy = new LabelBoxPart(owner, width, height);
    return copy;
}

void LabelBoxPart::GetSize(int32_t* w, int32_t* h) {
    *w = width;
    *h = height;
}

int32_t LabelBoxPart::StateAt(int32_t, int32_t, bool* meter) {
    if (meter) *meter = false;
    return UNDEF_STATE;
}

void LabelBoxPart::HintAt(int32_t, int32_t, char*, rect*) {}

void LabelBoxPart::NoteChange(int32_t changes) {
    // NODE_FONT_CHANGED_VN is among these bits and VALUES_CHANGED_VN is not, so a change of values
    // alone leaves the size as it is.
    int32_t relayout = 0x6011;
    if (vnd->real && vnd->real->kind == NATURE_NODE) relayout |= 0x100;
    if (changes & relayout) Measure();
}

void LabelBoxPart::Measure() {
    // The size stays -1 by -1 for a visual node without a real node and for a kind the switch does
    // not list.
    width = height = -1;
    bnode* node = vnd->real;
    if (!node) return;
    const font* fo = NodeFont_vn(vnd);
    fontmetrics_fc fixed{};
    GetFontMetricsOf_fc(fo, &fixed);
    const drawermetrics_vn m = DrawerMetrics_vn(fo);
    char buf[NODE_LABEL_BUF_LEN_vn];
    coord block{0, 0};
    TextBlockSize_fc(&block, VNodeLabel_vn(node, vnd->net, false, buf), fo);
    // Dividing before doubling makes this exactly twice the side margin x of LabelBoxLook_vn: a
    // widest of 11 gives x = 2 and p = 4, where 11 / 2 would give 5.
    const int32_t p = 2 * (m.widest / 4);
    const int32_t h = block.y + m.leading + 3;
    switch (node->kind) {
    case NATURE_NODE:
        if (isdeterministicnature(node)) {
            // Two units more in each direction than the plain nature box, whose pen is 1 wide
            // where this one's is 2.
            width = block.x + p + 8, height = h + 2;
        } else {
            width = block.x + p + 6, height = h;
        }
        break;
    case CONSTANT_NODE:
        if (IsTextNote_vn(node)) {
            width = block.x + p + 4, height = h - 2;
        } else {
            width = block.x + p + 8, height = h + 2;
        }
        break;
    case DECISION_NODE: width = block.x + p + 4, height = h; break;
    case UTILITY_NODE:
        // The parts are added in 16.16 and cut once: ascent 10.5, descent 3.5, leading 1 and
        // widest 12 add 10.5 + 3.5 + 1 + 6 = 21 units to the label's width.
        width = block.x + static_cast<int32_t>((int64_t{fixed.ascent} + fixed.descent + fixed.leading + fixed.widmax / 2) >> 16);
        // Forces an odd height, 20 becoming 21 and 21 staying, so the shape has a single middle
        // row.
        height = h | 1;
        break;
    case ADVERSARY_NODE: width = block.x + p + 6, height = h + 2; break;
    default: break;
    }
}

void LabelBoxPart::Draw() { TheViewScreen_vn().DrawPart(this); }

void LabelBoxPart::DrawOutline(const brush* color, bool) { TheViewScreen_vn().DrawPartOutline(this, color); }

labelboxlook_vn LabelBoxLook_vn(const vnode* vnd, int32_t boxheight) {
    labelboxlook_vn look;
    bnode* node = vnd->real;
    if (!node) return look;
    const drawermetrics_vn m = DrawerMetrics_vn(NodeFont_vn(vnd));
    look.lineheight = m.ascent + m.descent + m.leading;
    // Leaves before the division below, with shape 0 and no outline, when the font has no height.
    if (look.lineheight == 0) return look;
    const bool heavy = node->kind == CONSTANT_NODE || node->kind == ADVERSARY_NODE || isdeterministicnature(node);
    look.penwidth = heavy ? 2 : 1;
    const int32_t lines = boxheight / look.lineheight;
    // Shares the box height among the lines that fit: a height of 34 with 15-unit lines holds 2
    // lines and gives a corner of 17. A box lower than one line gives 0.
    look.corner = lines > 0 ? boxheight / lines : 0;
    const int32_t x = m.widest / 4;
    const int32_t y = m.halfleading + m.ascent;
    look.outline = true;
    // The left offsets belong with the widths in Measure: constant, decision and adversary nodes
    // start at x + 4, x + 2 and x + 3, half of the p + 8, p + 4 and p + 6 added there. Changing
    // one side alone puts the label off centre.
    switch (node->kind) {
    case NATURE_NODE: look.shape = 1, look.text = coord{x + 3, y + 1}; break;
    case CONSTANT_NODE:
        look.shape = 1;
        if (IsTextNote_vn(node)) {
            look.outline = false, look.text = coord{x + 2, y};
        } else {
            look.text = coord{x + 4, y + 2};
        }
        break;
    case DECISION_NODE: look.shape = 2, look.text = coord{x + 2, y + 1}; break;
    case ADVERSARY_NODE: look.shape = 2, look.text = coord{x + 3, y + 2}; break;
    // Half a line height is added on the left to clear the slanted end of the shape.
    case UTILITY_NODE: look.shape = 3, look.text = coord{(m.ascent + m.descent + m.leading) / 2 + x + 1, y + 1}; break;
    default: look.shape = 0, look.outline = false; break;
    }
    return look;
}
