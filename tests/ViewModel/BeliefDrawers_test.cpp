// Belief bars, belief line and belief meter without a display: layout hand-computed from
// the no-display metric, the rows listed and their order, the "other-" value, states under
// points, hints, value-row digits, the meter's shown state and needle, and copies.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "Bn/api/FindingsApi.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/inference/Compile.h"
#include "Bn/api/CompileApi.h"
#include "Bn/core/InferenceServices.h"
#include "Face/Fonts.h"
#include "ViewModel/BeliefDrawers.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/ViewFaceRefs.h"
#include "DrawerNets.h"

namespace {

class BeliefDrawersTest : public DrawerNetFixture {
  protected:
    BeliefBarsPart* Bars(vnet* view, const char* name) {
        vnode* vnd = VNode(view, name);
        return vnd && vnd->parts.count == 1 ? dynamic_cast<BeliefBarsPart*>(vnd->parts.items[0]) : nullptr;
    }
    BeliefMeterPart* Meter(vnet* view, const char* name) {
        vnode* vnd = VNode(view, name);
        return vnd && vnd->parts.count == 1 ? dynamic_cast<BeliefMeterPart*>(vnd->parts.items[0]) : nullptr;
    }
    static std::vector<int32_t> RowStates(const BeliefBarsPart* bars) {
        std::vector<int32_t> states;
        for (int32_t row = 0; row < bars->rows; ++row)
            states.push_back(bars->RowState(row));
        return states;
    }
};

// Geneva 10 (and its bold title font): ascent 10, descent 2, no leading, widest 10, 6 a
// character; h = 12.
TEST_F(BeliefDrawersTest, BarsLayoutFromTheFontMeasures) {
    vnet* view = ReadNodes("node Chance {kind = NATURE; discrete = TRUE; states = (a, b, c); parents = (); probs = (0.2, 0.5, 0.3);};\n");
    ShowAs(view, BELIEFBARS_NODEDISP);
    const BeliefBarsPart* bars = Bars(view, "Chance");
    ASSERT_NE(bars, nullptr);
    // Title: top margin 3, baseline 13, height 3 + 12 + 2; side margin 10 div 4 + 2.
    EXPECT_EQ(bars->titletop, 3);
    EXPECT_EQ(bars->titlebaseline, 13);
    EXPECT_EQ(bars->titleheight, 17);
    EXPECT_EQ(bars->sidemargin, 4);
    // Rows: 11 apart, first baseline 11; area 2 + 11 + 2 x 11 + 1, grown by 1.
    EXPECT_EQ(bars->rows, 3);
    EXPECT_EQ(bars->rowheight, 11);
    EXPECT_EQ(bars->firstbaseline, 11);
    EXPECT_EQ(bars->rowsheight, 37);
    // Width: bar column 48 + margin 4 + gaps 3 and 7 + "9.99" 24, with label "a" 6: 92;
    // the bar column then starts at 92 - 48 and the numbers 24 + 3 before it.
    EXPECT_EQ(bars->numberwidth, 24);
    EXPECT_EQ(bars->barx, 44);
    EXPECT_EQ(bars->numberx, 17);
    EXPECT_EQ(bars->barcolumnwidth, 49);
    EXPECT_FALSE(bars->showvaluerow);
    EXPECT_EQ(VNode(view, "Chance")->size.x, 93);
    EXPECT_EQ(VNode(view, "Chance")->size.y, 17 + 36 + 1);
}

const char* const FIVE = R"(
node Nom {kind = NATURE; discrete = TRUE; measure = NOMINAL; states = (s0, s1, s2, s3, s4); parents = ();
  probs = (0.1, 0.3, 0.05, 0.4, 0.15);};
node Ord {kind = NATURE; discrete = TRUE; measure = ORDINAL; states = (s0, s1, s2, s3, s4); parents = ();
  probs = (0.1, 0.3, 0.05, 0.4, 0.15);};
)";

TEST_F(BeliefDrawersTest, RowsListTheMostProbableStatesAndSumTheRest) {
    vnet* view = ReadNodes(FIVE);
    CompileNet_bn(view->rlnet);
    struct Case {
        int32_t max;
        const char* node;
        std::vector<int32_t> rows;  // -1 the "other-" row
        double other;
    };
    const Case cases[] = {
        {50, "Nom", {0, 1, 2, 3, 4}, 0},     // all listed, in state order
        {2, "Nom", {3, 1, -1}, 0.30},        // from the most probable down
        {2, "Ord", {1, 3, -1}, 0.30},        // the listed ones back in state order
        {1, "Nom", {3}, 0},                  // the most probable alone, no "other-"
        {4, "Nom", {0, 1, 2, 3, 4}, 0},      // 4 + 1 rows fit all five, unordered
        {INT32_MAX, "Nom", {0, 1, 2, 3, 4}, 0},  // a file's largest count lists them all
    };
    for (const Case& k : cases) {
        view->NodeMaxNumEntries = k.max;
        ShowAs(view, BELIEFBARS_NODEDISP);
        const BeliefBarsPart* bars = Bars(view, k.node);
        ASSERT_NE(bars, nullptr);
        EXPECT_EQ(RowStates(bars), k.rows) << k.node << " " << k.max;
        if (k.other) {
            EXPECT_NEAR(bars->RowValue(bars->rows - 1), k.other, 1e-6) << k.node << " " << k.max;
        }
    }
    // The visual node's own limit comes before the view's.
    VNode(view, "Nom")->MaxNumEntries = 1;
    view->NodeMaxNumEntries = 50;
    ShowAs(view, BELIEFBARS_NODEDISP);
    EXPECT_EQ(Bars(view, "Nom")->rows, 1);
}

TEST_F(BeliefDrawersTest, NewBeliefsReorderTheRowsOnTheValuesBit) {
    vnet* view = ReadNodes(FIVE);
    view->NodeMaxNumEntries = 2;
    CompileNet_bn(view->rlnet);
    ShowAs(view, BELIEFBARS_NODEDISP);
    BeliefBarsPart* bars = Bars(view, "Nom");
    EnterFinding_bn(VNode(view, "Nom")->real, 2);
    // Stale beliefs keep the order; the values bit after updating takes the new one.
    bars->NoteChange(VALUES_CHANGED_VN);
    EXPECT_EQ(bars->RowState(0), 2);
    EXPECT_NEAR(bars->RowValue(2), 0.0, 1e-6);
}

// Max-marginals of a most-probable-explanation net are each up to 1: the "other-" row takes
// the largest, and no sum goes past 1.
TEST_F(BeliefDrawersTest, MostProbableExplanationOtherRowTakesTheLargest) {
    vnet* view = ReadNodes(FIVE);
    view->NodeMaxNumEntries = 1;
    ChangeNetMPEMode_bn(view->rlnet, true);
    CompileNet_bn(view->rlnet);
    view->NodeMaxNumEntries = 2;
    ShowAs(view, BELIEFBARS_NODEDISP);
    const BeliefBarsPart* bars = Bars(view, "Nom");
    ASSERT_TRUE(bars->otherrow);
    const float* belief = VNode(view, "Nom")->real->belief;
    const double largest = std::max({belief[0], belief[2], belief[4]});
    EXPECT_DOUBLE_EQ(bars->RowValue(2), largest);
    EXPECT_LE(bars->RowValue(2), 1.0);
    EXPECT_FALSE(bars->showvaluerow);
}

TEST_F(BeliefDrawersTest, StatesUnderPointsAndHints) {
    vnet* view = ReadNodes(FIVE);
    view->NodeMaxNumEntries = 2;
    CompileNet_bn(view->rlnet);
    ShowAs(view, BELIEFBARS_NODEDISP);
    const vnode* vnd = VNode(view, "Nom");
    BeliefBarsPart* bars = Bars(view, "Nom");
    const int32_t left = vnd->bounds.left, top = vnd->bounds.top + bars->titleheight;
    struct Case {
        int32_t x, y, state;
    };
    const Case cases[] = {
        {left + 2, top, 3},                                   // first row
        {left + 2, top + bars->rowheight, 1},                 // second
        {left + 2, top + 2 * bars->rowheight, -3},            // "other-"
        {left + bars->barx, top, -3},                         // in the bar column
        {left - 1, top, -3},                                  // left of the node
        {left + 2, top - 1, -3},                              // the title
        {left + 2, top + bars->rowsheight, -3},               // below the rows
    };
    for (const Case& k : cases) {
        bool meter = true;
        EXPECT_EQ(VNode(view, "Nom")->StateAt(k.x, k.y, &meter), k.state) << k.x - left << "," << k.y - top;
        EXPECT_FALSE(meter);
    }
    char hint[HINT_TEXT_LEN_vn] = "";
    rect box{};
    VNode(view, "Nom")->HintAt(left + 2, top, hint, &box);
    EXPECT_STREQ(hint, "");  // every label fitted at the last drawing
    bars->labelsfit = false;
    VNode(view, "Nom")->HintAt(left + 2, top + bars->rowheight, hint, &box);
    EXPECT_STREQ(hint, "s1");
    EXPECT_EQ(box.left, left - 3);
    EXPECT_EQ(box.bottom, top + bars->rowheight + 5);
    hint[0] = '\0';
    VNode(view, "Nom")->HintAt(left + 2, top + 2 * bars->rowheight, hint, &box);
    EXPECT_STREQ(hint, "");  // the "other-" row has no hint
}

TEST_F(BeliefDrawersTest, ValueRowDigits) {
    struct Case {
        double mean, deviation;
        bool line;
        int32_t digits;
        bool zero;
    };
    const Case cases[] = {
        {12.3456, 0.5, false, 4, false}, {12.3456, 0.05, false, 5, false}, {12.3456, 0, false, 4, false},
        {0, 3, false, 3, false},         {0.001, 5, false, 3, false},      {0.001, 5, true, 1, true},
        {0, 3, true, 1, false},          {1e300, 1e-300, false, 17, false},  // capped: no more than a double holds
    };
    for (const Case& k : cases) {
        bool zero = false;
        EXPECT_EQ(ValueRowDigits_vn(k.mean, k.deviation, k.line, &zero), k.digits) << k.mean << " " << k.deviation;
        EXPECT_EQ(zero, k.zero) << k.mean << " " << k.deviation;
    }
}

TEST_F(BeliefDrawersTest, ValueRowShownForFiniteLevels) {
    vnet* view = ReadNodes(R"(
node Level {kind = NATURE; discrete = TRUE; states = (lo, hi); levels = (1, 3); parents = (); probs = (0.5, 0.5);};
node Open {kind = NATURE; discrete = FALSE; levels = (0, 1, INFINITY); parents = (); probs = (0.5, 0.5);};
node Closed {kind = NATURE; discrete = FALSE; levels = (0, 1, 2); parents = (); probs = (0.5, 0.5);};
node Plain {kind = NATURE; discrete = TRUE; states = (lo, hi); parents = (); probs = (0.5, 0.5);};
)");
    ShowAs(view, BELIEFBARS_NODEDISP);
    EXPECT_TRUE(Bars(view, "Level")->showvaluerow);
    EXPECT_FALSE(Bars(view, "Open")->showvaluerow);
    EXPECT_TRUE(Bars(view, "Closed")->showvaluerow);
    EXPECT_FALSE(Bars(view, "Plain")->showvaluerow);
    // The value row adds bv (0 + 10 + 2) + top margin 3 + descent 2.
    EXPECT_EQ(Bars(view, "Level")->valueheight, 17);
    EXPECT_EQ(VNode(view, "Level")->size.y - VNode(view, "Plain")->size.y, 17);
    CompileNet_bn(view->rlnet);
    EXPECT_EQ(ValueRowText_vn(VNode(view, "Level")->real, false), "2 \xC2\xB1 1");
    EnterNodeValue_bn(VNode(view, "Closed")->real, 1.5);
    EXPECT_EQ(ValueRowText_vn(VNode(view, "Closed")->real, false), "1.5");
}

TEST_F(BeliefDrawersTest, LineListsEveryIntervalInOrder) {
    vnet* view = ReadNodes(R"(
node Cont {kind = NATURE; discrete = FALSE; levels = (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12); parents = ();};
)");
    view->NodeMaxNumEntries = 5;
    ShowAs(view, BELIEFLINE_NODEDISP);
    vnode* vnd = VNode(view, "Cont");
    ASSERT_EQ(vnd->parts.items[0]->Kind(), BELIEFLINE_PART);
    const BeliefBarsPart* line = Bars(view, "Cont");
    EXPECT_EQ(line->rows, 12);
    EXPECT_FALSE(line->otherrow);
    EXPECT_EQ(line->stalenumberfont, nullptr);
    EXPECT_EQ(RowStates(line).back(), 11);
    const int32_t top = vnd->bounds.top + line->titleheight;
    EXPECT_EQ(vnd->StateAt(vnd->bounds.left + 2, top + 11 * line->rowheight, nullptr), 11);
    char hint[HINT_TEXT_LEN_vn] = "";
    rect box{};
    const_cast<BeliefBarsPart*>(line)->labelsfit = false;
    vnd->HintAt(vnd->bounds.left + 2, top, hint, &box);
    EXPECT_STREQ(hint, "");  // the line gives no hints
}

TEST_F(BeliefDrawersTest, MeterShowsTheStateItsNamesPick) {
    vnet* view = ReadNodes(R"(
node TF {kind = NATURE; discrete = TRUE; states = (false, true); parents = (); probs = (0.2, 0.8);};
node PA {kind = NATURE; discrete = TRUE; states = (present, absent); parents = (); probs = (0.5, 0.5);};
node Three {kind = NATURE; discrete = TRUE; states = (lo, mid, hi); parents = (); probs = (0.2, 0.3, 0.5);};
node NoneFirst {kind = NATURE; discrete = TRUE; states = (None, some); parents = (); probs = (0.5, 0.5);};
node YesSecond {kind = NATURE; discrete = TRUE; states = (no, YES, maybe); parents = (); probs = (0.2, 0.3, 0.5);};
)");
    ShowAs(view, BELIEFMETER_NODEDISP);
    for (const auto& [name, shown] : {std::pair{"TF", 1}, {"PA", 0}, {"Three", 0}, {"NoneFirst", 1}, {"YesSecond", 1}})
        EXPECT_EQ(Meter(view, name)->shownstate, shown) << name;
}

// Geneva 10 bold: h = 12, so the dial is 60 high and 78 wide, band 8, radius 44.
TEST_F(BeliefDrawersTest, MeterDialNeedleAndLowerBand) {
    vnet* view = ReadNodes("node TF {kind = NATURE; discrete = TRUE; states = (false, true); parents = (); probs = (0.2, 0.8);};\n");
    ShowAs(view, BELIEFMETER_NODEDISP);
    const BeliefMeterPart* meter = Meter(view, "TF");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->dialheight, 60);
    EXPECT_EQ(meter->dialwidth, 78);
    EXPECT_EQ(meter->band, 8);
    EXPECT_EQ(meter->radius, 44);
    EXPECT_EQ(meter->needlelength, 48);
    EXPECT_DOUBLE_EQ(meter->rightangle, std::acos((39.0 - 8) / 44));
    EXPECT_EQ(meter->previousangle, 0.0);
    // A belief of 0.8 puts the needle 80 % of the way from the left end to the right end.
    const double left = std::numbers::pi - meter->rightangle;
    EXPECT_DOUBLE_EQ(meter->NeedleAngle(0.8), left - 0.8 * (left - meter->rightangle));
    EXPECT_DOUBLE_EQ(meter->NeedleAngle(0), left);
    EXPECT_DOUBLE_EQ(meter->NeedleAngle(1), meter->rightangle);

    vnode* vnd = VNode(view, "TF");
    const int32_t dialleft = vnd->bounds.left + meter->dialx, bottom = vnd->bounds.top + meter->dialheight;
    struct Case {
        int32_t x, y, state;
        bool left;
    };
    const Case cases[] = {
        {dialleft + 2, bottom - 1, 1, true},
        {dialleft + 77, bottom - 16, 1, false},
        {dialleft + 39, bottom - 1, 1, false},  // the middle belongs to the right half
        {dialleft + 78, bottom - 1, -3, false},
        {dialleft + 2, bottom - 17, -3, false},
        {dialleft + 2, bottom, -3, false},
    };
    for (const Case& k : cases) {
        bool ismeter = false, isleft = false;
        EXPECT_EQ(vnd->StateAt(k.x, k.y, &ismeter, &isleft), k.state) << k.x - dialleft << "," << bottom - k.y;
        EXPECT_EQ(isleft, k.left) << k.x - dialleft << "," << bottom - k.y;
        EXPECT_EQ(ismeter, k.state >= 0);
    }
}

TEST_F(BeliefDrawersTest, FontChangesRebuildTheFontsAndClonesOwnTheirs) {
    vnet* view = ReadNodes(FIVE);
    view->NodeMaxNumEntries = 2;
    ShowAs(view, BELIEFBARS_NODEDISP);
    vnode* vnd = VNode(view, "Nom");
    ReleaseFontRef_vn(view->nodefont);
    view->nodefont = NewFont_fc("Geneva", 20, nullptr);
    vnd->NoteChange(NODE_FONT_CHANGED_VN);
    BeliefBarsPart* bars = Bars(view, "Nom");
    EXPECT_EQ(bars->titlefont->spec.size, 20);
    EXPECT_EQ(bars->titlefont->spec.style & BOLD_STYLE, BOLD_STYLE);
    EXPECT_EQ(bars->stalenumberfont->spec.size, 20);
    EXPECT_EQ(bars->titleheight, 3 + 25 + 2);

    vnode copy(*vnd);
    copy.parts = vnpartlist();
    CloneVNodeParts_vn(&vnd->parts, &copy.parts, &copy);
    ASSERT_EQ(copy.parts.count, 1);
    auto* cloned = dynamic_cast<BeliefBarsPart*>(copy.parts.items[0]);
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->vnd, &copy);
    EXPECT_NE(cloned->titlefont, bars->titlefont);
    EXPECT_NE(cloned->order, bars->order);
    EXPECT_EQ(std::memcmp(cloned->order, bars->order, sizeof(int32_t) * 5), 0);
    EXPECT_EQ(cloned->width, bars->width);
    copy.FreeParts();
    freemem_ut(copy.parts.items);
}

}  // namespace
