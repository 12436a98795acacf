// The node drawers' kinds and the label-box drawer: the usual look of a node, its label in
// a shape that depends on the node's kind. Also what every drawer reads of its node: the
// node font, its measures in whole drawing units, the fill colour, and whether a node is a
// text note. A drawer's size is computed when it is made and on the change bits it reacts
// to, never while it draws; drawing goes through the installed view screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ViewModel/ViewRecords.h"

struct bnode;
struct brush;
struct font;

// Drawer kinds.
constexpr int32_t LABELBOX_PART = 42;
constexpr int32_t BELIEFBARS_PART = 43;
constexpr int32_t BELIEFLINE_PART = 44;
constexpr int32_t BELIEFMETER_PART = 45;

// Change bits the drawers react to beyond the model's notice bits.
constexpr int32_t VALUES_CHANGED_VN = 0x800;
constexpr int32_t NODE_FONT_CHANGED_VN = 0x4000;
// Room of the text a drawer's hint is appended to, its end included.
constexpr size_t HINT_TEXT_LEN_vn = 512;

// A font's measures in whole drawing units (the 16.16 values cut), with the two derived
// measures the drawers use: half the leading (the 16.16 value halved, cut) and the whole
// part of ascent + descent.
struct drawermetrics_vn {
    int32_t ascent, descent, leading, widest;
    int32_t fixedwidest;  // 16.16
    int32_t halfleading;
    int32_t lineheight;   // whole part of ascent + descent
};
drawermetrics_vn DrawerMetrics_vn(const font* fo);

// The node's font: its own, else the view's node font.
font* NodeFont_vn(const vnode* vnd);
// A new font of the node font's description with the style bits added, or with the
// colour given (none: the description's own).
font* NewDerivedFont_vn(const font* base, int32_t addstyle, const brush* color);

// The fill colour of a node by kind and finding: an entry of the view's `nodecolors`
// (entry 0 when the view has fewer); none when the view has no colours.
brush* NodeColor_vn(const vnode* vnd);
// The index into `nodecolors` that NodeColor_vn takes.
int32_t NodeColorIndex_vn(const bnode* node);
// A constant node named "NOTE" or "TITLE" and one or more decimal digits.
bool IsTextNote_vn(const bnode* node);

// A new drawer of the kind, bound to the visual node (not yet in its list) and laid out;
// none for any other kind.
vnpart* MakeVNPart_vn(vnode* vnd, int32_t kind);

// The label-box drawer: width and height of the shape that holds the label.
struct LabelBoxPart : vnpart {
    int32_t width = -1;
    int32_t height = -1;

    explicit LabelBoxPart(vnode* owner);
    vnpart* Clone(vnode* owner) const override;
    int32_t Kind() const override { return LABELBOX_PART; }
    void GetSize(int32_t* w, int32_t* h) override;
    int32_t StateAt(int32_t x, int32_t y, bool* meter) override;
    void HintAt(int32_t x, int32_t y, char* text, rect* box) override;
    void NoteChange(int32_t changes) override;
    void Draw() override;
    void DrawOutline(const brush* color, bool flag) override;

    void Measure();

  private:
    LabelBoxPart(vnode* owner, int32_t w, int32_t h);
};

// What the label box's drawing needs, worked out from the node and its font. `shape` is
// 0 none, 1 rounded rectangle, 2 rectangle, 3 six-cornered shape.
struct labelboxlook_vn {
    int32_t shape = 0;
    bool outline = false;
    int32_t penwidth = 1;
    int32_t corner = 0;      // the corner size of the rounded rectangle; its half the point depth
    coord text{0, 0};        // first baseline from the box's left and top
    int32_t lineheight = 0;  // 0: the internal error of a font without height
};
labelboxlook_vn LabelBoxLook_vn(const vnode* vnd, int32_t boxheight);
