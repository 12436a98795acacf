// The belief drawers: belief bars (a title, one row per listed state with its label,
// number and bar, and a value row), the belief line (every state in order, for continuous
// nodes) and the belief meter (a dial whose needle shows one state's belief). All geometry,
// fonts and the row order are worked out at layout and kept; drawing only reads them. The
// drawers own their fonts and order array; the visual node owns the drawers.
#pragma once

#include <cstdint>
#include <string>

#include "ViewModel/NodeDrawers.h"

// Bars and line share their layout; the line lists every state and has no "other-" row.
struct BeliefBarsPart : vnpart {
    int32_t mode = 1;
    bool shownumbers = true;
    bool showvaluerow = false;
    bool boldtitle = true;
    int32_t probsdigits = 3;
    brush* columncolor = nullptr;    // permanent colours, shared
    brush* stalebarcolor = nullptr;
    int32_t width = 0, height = 0;
    int32_t barcolumnwidth = 0;
    int32_t rowsheight = 0;
    bool autosizes = true;
    int32_t greatestwidth = 0;
    font* titlefont = nullptr;       // owned
    font* stalenumberfont = nullptr; // owned; none in the line
    bool ordered = false;
    bool otherrow = false;
    int32_t rows = 0;
    int32_t* order = nullptr;  // owned; state of each row position
    int32_t ordercount = 0;
    int32_t ordercapacity = 0;
    // Geometry, from the node's left and top.
    int32_t titleheight = 0, valueheight = 0, titlebaseline = 0, firstbaseline = 0, rowheight = 0;
    int32_t valuebaseline = 0, numberx = 0, barx = 0, numberwidth = 0, sidemargin = 0, titletop = 0;
    double othervalue = 0.0;
    bool labelsfit = true;
    // What the last drawing in the window showed of the node's values (ShownValuesKey_vn):
    // a change of values marks the node for the next paint only when it differs.
    uint64_t drawnkey = 0;

    explicit BeliefBarsPart(vnode* owner);
    ~BeliefBarsPart() override;
    vnpart* Clone(vnode* owner) const override;
    int32_t Kind() const override { return BELIEFBARS_PART; }
    void GetSize(int32_t* w, int32_t* h) override;
    int32_t StateAt(int32_t x, int32_t y, bool* meter) override;
    void HintAt(int32_t x, int32_t y, char* text, rect* box) override;
    void NoteChange(int32_t changes) override;
    void Draw() override;
    void DrawOutline(const brush* color, bool flag) override;

    void Layout();
    // Recomputes the order and the "other-" value; with `draw` the node is marked for the
    // window's next paint.
    void Refresh(bool draw);
    // The state shown in row i: -1 for the "other-" row.
    int32_t RowState(int32_t row) const;
    // Whether the node's values are current (a nature node's flag, a decision's propagated net).
    bool ValuesCurrent() const;
    // The value of a row: the belief or expected utility of its state, or the "other-" value.
    double RowValue(int32_t row) const;

  protected:
    BeliefBarsPart(vnode* owner, bool line);
    BeliefBarsPart(const BeliefBarsPart& other);
    bool line_ = false;

  private:
    void makefonts();
    void freefonts();
};

struct BeliefLinePart : BeliefBarsPart {
    explicit BeliefLinePart(vnode* owner) : BeliefBarsPart(owner, true) {}
    vnpart* Clone(vnode* owner) const override;
    int32_t Kind() const override { return BELIEFLINE_PART; }
    void HintAt(int32_t x, int32_t y, char* text, rect* box) override;

  private:
    BeliefLinePart(const BeliefLinePart& other) = default;
};

struct BeliefMeterPart : vnpart {
    int32_t shownstate = 0;
    bool boldtitle = true;
    brush* facecolor = nullptr;        // the default colour marker: the node's fill colour
    brush* needlecolor = nullptr;      // permanent colours, shared
    brush* staleneedlecolor = nullptr;
    brush* arccolor = nullptr;
    brush* dialcolor = nullptr;
    int32_t dialwidth = 0, dialheight = 0;
    bool autodialsize = true;
    int32_t greatestwidth = 0;
    bool autogreatestwidth = true;
    font* titlefont = nullptr;  // owned
    font* smallfont = nullptr;  // owned
    int32_t width = 0, height = 0;
    double rightangle = 0.0, leftangle = 0.0;
    int32_t sidemargin = 0, titlebaseline = 0, band = 0, radius = 0, needlelength = 0, dialx = 0, titletop = 0,
            labelinset = 0;
    double previousangle = 0.0;  // 0: no needle drawn yet
    uint64_t drawnkey = 0;       // as the bars' drawnkey

    explicit BeliefMeterPart(vnode* owner);
    ~BeliefMeterPart() override;
    vnpart* Clone(vnode* owner) const override;
    int32_t Kind() const override { return BELIEFMETER_PART; }
    void GetSize(int32_t* w, int32_t* h) override;
    int32_t StateAt(int32_t x, int32_t y, bool* meter) override;
    void HintAt(int32_t x, int32_t y, char* text, rect* box) override;
    void NoteChange(int32_t changes) override;
    void Draw() override;
    void DrawOutline(const brush* color, bool flag) override;

    void Layout();
    // The needle's angle for a belief of the shown state: 0 at the left end, 1 at the right.
    double NeedleAngle(double belief) const;
    // Whether the needle shows a current belief (else it is drawn in the stale colour).
    bool NeedleCurrent() const;
    // Whether the point in the dial's lower band lies left of its middle (set by StateAt).
    bool leftofmiddle = false;

  private:
    BeliefMeterPart(const BeliefMeterPart& other);
    void freefonts();
};

// What a belief drawer shows of its node's values, as one number: the beliefs (or expected
// utilities), whether they are current, the entered value and the colour the finding gives.
uint64_t ShownValuesKey_vn(const bnode* node, bool current);

// The value row's text of a node: "%g" of an entered value, else mean "±" deviation with
// the digits the drawers give it (`line` for the belief line's rule); empty when the mean
// is undefined.
std::string ValueRowText_vn(const bnode* node, bool line);
// The significant digits of the value row for a mean and deviation.
int32_t ValueRowDigits_vn(double mean, double deviation, bool line, bool* showzero);
