// Drawing small nets headless, on the recorded operations of their window: links before
// their node on the screen, all links first on output, hidden links, a one-segment link
// between overlapping boxes left out, the delayed link's colour and its bar on output only,
// erasing that paints and marks for repaint, label boxes by kind, links from a placeholder,
// into the node itself and with a name, the rows a compile lists, and the meter's needle.

#include <algorithm>
#include <cmath>
#include <set>

#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/api/FindingsApi.h"
#include "Face/Colors.h"
#include "ViewModel/BeliefDrawers.h"
#include "ViewModel/VNBNFace.h"
#include "Net_Edit/DrawerDraw.h"
#include "Net_Edit/MousePresses.h"
#include "Net_Edit/NetDraw.h"
#include "Bn/core/ProbPrint.h"
#include "ViewModel/CompileView.h"
#include "ViewModel/LinkPaths.h"
#include "Basic/Memory.h"
#include "NetWindowFixture.h"
#include "Platform/Draw.h"
#include "Platform/headless/Headless.h"
#include "Win_Face/Graphics.h"

namespace {

using platform::DrawKind;
using platform::DrawOp;

const char* const FIXTURE = R"(// ~->[DNET-1]->~

bnet fixture {
visual V1 {drawingbounds = (1080, 720);};
node A {kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); visual V1 {center = (100, 60);};};
node B {kind = NATURE; discrete = TRUE; states = (b0, b1); parents = (A); delays = ((1));
	visual V1 {center = (100, 200);};};
node C {kind = NATURE; discrete = TRUE; states = (c0, c1); parents = (A); visual V1 {center = (300, 200);};};
node D {kind = NATURE; discrete = TRUE; states = (d0, d1); parents = (C); visual V1 {center = (310, 206);};};
};
)";

class NetDrawTest : public NetWindowFixture {
  protected:
    void SetUp() override {
        NetWindowFixture::SetUp();
        bnet* net = ReadWithWindows(FIXTURE, "fixture.dne");
        ASSERT_NE(net, nullptr);
        view = net->visnet->items[0];
        ASSERT_NE(view->Window, nullptr);
        drain();
    }
    vnode* V(const char* name) { return VNodeInView_vn(FindNodeNamed_bn(name, view->rlnet), view); }
    // The whole view drawn again, the window's paint or a picture's drawing.
    std::vector<DrawOp> DrawAll(bool output) {
        SetDrawWindow_fc(view->Window);
        platform::headless::inspect::clearDrawOps();
        ggrcon->drawingPicture = output ? 1 : 0;
        view->Draw(nullptr);
        ggrcon->drawingPicture = 0;
        return platform::headless::inspect::drawOps();
    }
    static bool IsLink(const DrawOp& op) { return op.kind == DrawKind::Line || op.kind == DrawKind::Polygon; }
    static bool IsNode(const DrawOp& op) { return op.kind == DrawKind::RoundRect; }
    vnet* view = nullptr;
};

bool same(platform::Color a, platform::Color b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

TEST_F(NetDrawTest, AllLinksBeforeTheNodesOnScreenAndOnOutput) {
    // Every link first, then the nodes over them: no link is drawn across a node's box.
    for (bool out : {false, true}) {
        const std::vector<DrawOp> ops = DrawAll(out);
        ASSERT_EQ(std::count_if(ops.begin(), ops.end(), IsNode), 2 * 4) << out;  // each box filled, then outlined
        const auto firstnode = std::find_if(ops.begin(), ops.end(), IsNode);
        EXPECT_EQ(std::find_if(firstnode, ops.end(), IsLink), ops.end()) << out;
        EXPECT_NE(std::find_if(ops.begin(), firstnode, IsLink), firstnode) << out;
    }
    view->hidelinks = true;
    for (bool out : {false, true}) {
        const std::vector<DrawOp> hidden = DrawAll(out);
        EXPECT_EQ(std::count_if(hidden.begin(), hidden.end(), IsLink), 0) << out;
        EXPECT_EQ(std::count_if(hidden.begin(), hidden.end(), IsNode), 2 * 4) << out;
    }
}

TEST_F(NetDrawTest, EachLinkByItsKind) {
    const platform::Color darkred{128, 0, 0}, black{0, 0, 0};
    auto linkops = [&](vnode* vnd, int32_t i, bool output) {
        SetDrawWindow_fc(view->Window);
        platform::headless::inspect::clearDrawOps();
        ggrcon->drawingPicture = output ? 1 : 0;
        vnd->DrawLink(i);
        ggrcon->drawingPicture = 0;
        return platform::headless::inspect::drawOps();
    };
    // The delayed link A -> B in the second link colour; its bar across the first segment
    // on output only (one more line, one pixel wide).
    const std::vector<DrawOp> screen = linkops(V("B"), 0, false);
    ASSERT_FALSE(screen.empty());
    EXPECT_TRUE(same(screen[0].pen.color, darkred));
    const std::vector<DrawOp> output = linkops(V("B"), 0, true);
    EXPECT_EQ(output.size(), screen.size() + 1);
    // A plain link in the first colour, the same on both.
    const std::vector<DrawOp> plain = linkops(V("C"), 0, false);
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(same(plain[0].pen.color, black));
    EXPECT_EQ(linkops(V("C"), 0, true).size(), plain.size());
    // C and D overlap and their link has one segment: it is left out.
    ASSERT_EQ(V("D")->Link(0)->numsegs, 1);
    EXPECT_TRUE(linkops(V("D"), 0, false).empty());
}

TEST_F(NetDrawTest, ErasingPaintsAndMarksForRepaint) {
    for (double m : {1.0, 2.0}) {
        view->magnification = m;
        SetDrawWindow_fc(view->Window);
        platform::headless::inspect::clearDrawOps();
        vnode* a = V("A");
        a->Erase(true, false, false);
        const std::vector<DrawOp> ops = platform::headless::inspect::drawOps();
        ASSERT_FALSE(ops.empty());
        const rect grown = m == 1 ? a->bounds : rect{a->bounds.left - 1, a->bounds.top - 1, a->bounds.right + 1, a->bounds.bottom + 1};
        const platform::Rect painted = ops[0].region.bounds();
        EXPECT_EQ(ops[0].kind, DrawKind::Fill);
        EXPECT_TRUE(same(ops[0].color, platform::Color{255, 255, 255}));
        EXPECT_EQ(painted.left, grown.left) << m;
        EXPECT_EQ(painted.top, grown.top) << m;
        EXPECT_TRUE(platform::needsRepaint(view->Window->hwnd));
    }
}

}  // namespace

namespace {

class SharedNetDrawTest : public NetWindowFixture {};

// A shared net without positions is laid out and every node drawn at the window's paint.
TEST_F(SharedNetDrawTest, AsiaPaintsEveryNode) {
    bnet* net = ReadNetWithWindows_fc(TARVEK_NETS_DIR "/asia.dne");
    ASSERT_NE(net, nullptr);
    vnet* view = net->visnet->items[0];
    ASSERT_NE(view->Window, nullptr);
    platform::headless::inspect::clearDrawOps();
    drain();
    view->InvalidateAll();
    platform::Message paint;
    ASSERT_TRUE(platform::takeMessage(paint));
    ASSERT_EQ(paint.kind, platform::Msg::Repaint);
    platform::deliver(paint);
    const std::vector<DrawOp> ops = platform::headless::inspect::drawOps();
    int32_t shapes = 0;
    for (const DrawOp& op : ops)
        if (op.kind == DrawKind::RoundRect) ++shapes;
    EXPECT_EQ(shapes, 2 * 8) << ops.size() << " ops; first node at " << view->nodes.items[0]->center.x << ","
                             << view->nodes.items[0]->center.y << " visible " << view->Window->visible.left << ","
                             << view->Window->visible.top << "-" << view->Window->visible.right << ","
                             << view->Window->visible.bottom;
}

}  // namespace

namespace {

// Bars drawn headless: one bar a row, scaled by four when a node of 8 states believes at
// most 0.1, grey while stale; with a finding only its row, full length and framed.
class BarsDrawTest : public NetWindowFixture {};

TEST_F(BarsDrawTest, BarLengthsMagnificationAndFindings) {
    const std::string text = R"(// ~->[DNET-1]->~

bnet bars {
visual V1 {defdispform = BELIEFBARS; drawingbounds = (1080, 720);};
node Eight {kind = NATURE; discrete = TRUE; states = (s0, s1, s2, s3, s4, s5, s6, s7); parents = ();
	probs = (0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.3); visual V1 {center = (200, 200);};};
node Low {kind = NATURE; discrete = TRUE; states = (s0, s1, s2, s3, s4, s5, s6, s7, s8, s9); parents = ();
	probs = (0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1); visual V1 {center = (500, 200);};};
};
)";
    bnet* net = ReadWithWindows(text, "bars.dne");
    ASSERT_NE(net, nullptr);
    vnet* view = net->visnet->items[0];
    vnode* low = VNodeInView_vn(FindNodeNamed_bn("Low", net), view);
    auto* bars = dynamic_cast<BeliefBarsPart*>(low->parts.count ? low->parts.items[0] : nullptr);
    ASSERT_NE(bars, nullptr);
    // The bars of a row: filled rectangles inside the bar column, below the title.
    auto barwidths = [&] {
        SetDrawWindow_fc(view->Window);
        platform::headless::inspect::clearDrawOps();
        low->Draw(false, false, nullptr);
        std::vector<int32_t> widths;
        const int32_t columnleft = low->bounds.left + bars->barx;
        for (const DrawOp& op : platform::headless::inspect::drawOps()) {
            const platform::Rect box = op.region.bounds();
            if (op.kind == DrawKind::Fill && box.left == columnleft + 1 && box.height() < bars->rowheight)
                widths.push_back(box.width());
        }
        return widths;
    };
    // Ten states at 0.1: the largest 0.1 is below 0.25, the scale min(8, 10 div 2) = 5. On
    // the screen a filled rectangle ends one pixel early.
    const int32_t full = bars->barcolumnwidth - 2;
    std::vector<int32_t> widths = barwidths();
    ASSERT_EQ(widths.size(), 10u);
    EXPECT_EQ(widths[0], static_cast<int32_t>(std::floor(full * 5 * 0.1f + 0.5)) - 1);
    EnterFinding_bn(low->real, 3);
    widths = barwidths();
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_EQ(widths[0], full - 1);
}

}  // namespace

namespace {

// Label boxes by node kind, links from a placeholder, into the node itself and with a name,
// and the meter's needle, on the recorded operations of each drawing.
const char* const KINDS = R"(// ~->[DNET-1]->~

bnet kinds {
visual V1 {drawingbounds = (1080, 720);};
param P {kind = NATURE; discrete = TRUE; states = (p0, p1);};
node N {kind = NATURE; discrete = TRUE; states = (n0, n1); parents = (P); visual V1 {center = (100, 60);};};
node D {kind = DECISION; discrete = TRUE; states = (d0, d1); parents = (); visual V1 {center = (300, 60);};};
node U {kind = UTILITY; discrete = FALSE; parents = (D); visual V1 {center = (500, 60);};};
node K {kind = CONSTANT; discrete = FALSE; parents = (); visual V1 {center = (100, 300);};};
node NOTE7 {kind = CONSTANT; discrete = FALSE; parents = (); visual V1 {center = (300, 300);};};
node S {kind = NATURE; discrete = TRUE; states = (s0, s1); parents = (S); delays = ((1)); visual V1 {center = (500, 300);};};
node E {kind = NATURE; discrete = TRUE; states = (e0, e1); parents = (N); inputs = (strength); visual V1 {center = (100, 500);};};
};
)";

const char* const METER = R"(// ~->[DNET-1]->~

bnet meter {
visual V1 {drawingbounds = (1080, 720);};
node M {kind = NATURE; discrete = TRUE; states = (low, high); parents = (); probs = (0.25, 0.75);
	visual V1 {center = (500, 300); dispform = BELIEFMETER;};};
};
)";

class KindsDrawTest : public NetWindowFixture {
  protected:
    void SetUp() override {
        NetWindowFixture::SetUp();
        Read(KINDS, "kinds.dne");
    }
    void Read(const char* text, const char* name) {
        bnet* net = ReadWithWindows(text, name);
        ASSERT_NE(net, nullptr);
        view = net->visnet->items[0];
        drain();
    }
    vnode* V(const char* name) { return VNodeInView_vn(FindNodeNamed_bn(name, view->rlnet), view); }
    template <typename Draw> std::vector<DrawOp> Recorded(Draw draw) {
        SetDrawWindow_fc(view->Window);
        platform::headless::inspect::clearDrawOps();
        draw();
        return platform::headless::inspect::drawOps();
    }
    vnet* view = nullptr;
};

bool isshape(const DrawOp& op) {
    return op.kind == DrawKind::RoundRect || op.kind == DrawKind::Rectangle || op.kind == DrawKind::Polygon ||
           op.kind == DrawKind::Fill;
}

TEST_F(KindsDrawTest, LabelBoxShapesByKind) {
    struct Case {
        const char* node;
        std::vector<DrawKind> shapes;  // fill, then outline
        int32_t outlinewidth;          // 0: no outline
    };
    const Case cases[] = {
        {"N", {DrawKind::RoundRect, DrawKind::RoundRect}, 1},
        {"D", {DrawKind::Fill, DrawKind::Rectangle}, 1},
        {"U", {DrawKind::Polygon, DrawKind::Polygon}, 1},
        {"K", {DrawKind::RoundRect, DrawKind::RoundRect}, 2},  // constants are drawn heavy
        {"NOTE7", {DrawKind::RoundRect}, 0},                  // a text note has no outline
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.node);
        const std::vector<DrawOp> ops = Recorded([&] { V(k.node)->Draw(false, false, nullptr); });
        std::vector<DrawKind> shapes;
        for (const DrawOp& op : ops)
            if (isshape(op)) shapes.push_back(op.kind);
        EXPECT_EQ(shapes, k.shapes);
        if (k.outlinewidth) {
            const auto outline = std::find_if(ops.rbegin(), ops.rend(), isshape);
            EXPECT_EQ(outline->pen.width, k.outlinewidth);
        }
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.back().kind, DrawKind::Text) << "the label comes last";
        EXPECT_EQ(ops.back().text, k.node);
    }
}

TEST_F(KindsDrawTest, LinksFromAPlaceholderIntoTheNodeItselfAndWithAName) {
    auto lines = [](const std::vector<DrawOp>& ops) {
        return std::count_if(ops.begin(), ops.end(), [](const DrawOp& op) { return op.kind == DrawKind::Line; });
    };
    // From the placeholder P: its one segment ends in an arrow.
    const std::vector<DrawOp> stub = Recorded([&] { V("N")->DrawLink(0); });
    ASSERT_FALSE(stub.empty());
    EXPECT_EQ(stub.back().kind, DrawKind::Polygon);
    // Into itself: the node's box overlaps its own, yet the routed loop is drawn, every
    // segment, in the delay colour.
    vnode* s = V("S");
    ASSERT_GT(s->Link(0)->numsegs, 1);
    const std::vector<DrawOp> loop = Recorded([&] { s->DrawLink(0); });
    EXPECT_EQ(lines(loop), s->Link(0)->numsegs);
    EXPECT_EQ(loop.back().kind, DrawKind::Polygon);
    EXPECT_TRUE(same(loop.front().pen.color, platform::Color{128, 0, 0}));
    // A named link with a label place: the name at the label's corner, below its leading;
    // erasing paints the label's rectangle.
    vnode* e = V("E");
    vnlink* link = e->Link(0);
    link->labelposn = static_cast<labelposn*>(newzeromem_ut(1, sizeof(labelposn)));
    PlaceVLinkLabel_vn(e, 0);
    const rect label = link->labelposn->box;
    const std::vector<DrawOp> named = Recorded([&] { e->DrawLink(0); });
    const auto text = std::find_if(named.begin(), named.end(), [](const DrawOp& op) { return op.kind == DrawKind::Text; });
    ASSERT_NE(text, named.end());
    EXPECT_EQ(text->text, "strength");
    EXPECT_EQ(text->points[0].x, label.left);
    EXPECT_GT(text->points[0].y, label.top);
    const std::vector<DrawOp> erased = Recorded([&] { e->EraseLink(0); });
    EXPECT_NE(std::find_if(erased.begin(), erased.end(),
                           [&](const DrawOp& op) {
                               const platform::Rect r = op.region.bounds();
                               // On the screen a filled rectangle ends one pixel early.
                               return op.kind == DrawKind::Fill && r.left == label.left && r.top == label.top &&
                                      r.right >= label.right - 1 && r.bottom >= label.bottom - 1;
                           }),
              erased.end());
}

// A click on a belief bar draws nothing while the engine enters the finding and updates the
// beliefs: the nodes whose beliefs changed are marked, and the window's next paint draws
// each of them that shows once, in drawing order, so a node under another is covered again.
// A changed node out of sight is drawn only when it comes into view, with its new beliefs;
// a node whose beliefs did not change and that lies outside what changed is not drawn.
TEST_F(KindsDrawTest, AClickDrawsTheChangedNodesThatShowOnceAtThePaint) {
    Read(R"(// ~->[DNET-1]->~

bnet overlap {
visual V1 {defdispform = BELIEFBARS; drawingbounds = (3000, 3000);};
node Under {kind = NATURE; discrete = TRUE; states = (u0, u1); parents = (); probs = (0.4, 0.6); visual V1 {center = (200, 200);};};
node Over {kind = NATURE; discrete = TRUE; states = (o0, o1); parents = (Under); probs = ((0.3, 0.7), (0.9, 0.1)); visual V1 {center = (240, 215);};};
node Apart {kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.5, 0.5); visual V1 {center = (600, 500);};};
node Far {kind = NATURE; discrete = TRUE; states = (f0, f1); parents = (Under); probs = ((0.2, 0.8), (0.6, 0.4)); visual V1 {center = (2600, 2600);};};
};
)",
         "overlap.dne");
    vnode* under = V("Under");
    vnode* over = V("Over");
    vnode* far = V("Far");
    ASSERT_TRUE(under->bounds.intersects(over->bounds));
    ASSERT_FALSE(far->bounds.intersects(view->Window->visible)) << "the far node shows";
    ASSERT_EQ(CompileNetView_vn(view, false), nullptr);
    drain();
    view->Repaint();
    auto* bars = dynamic_cast<BeliefBarsPart*>(under->FindPart(BELIEFBARS_PART));
    ASSERT_NE(bars, nullptr);
    const int32_t x = under->bounds.left + bars->sidemargin + 1, y = under->bounds.top + bars->titleheight + 1;
    ASSERT_EQ(under->StateAt(x, y, nullptr, nullptr), 0);
    const int64_t parts = DrawnPartsTally_vn();
    const std::vector<DrawOp> during = Recorded([&] { EXPECT_TRUE(BeliefPress_vn(under, x, y)); });
    ASSERT_EQ(under->real->finding.state, 0);
    EXPECT_TRUE(far->real->beliefvalid) << "the beliefs were not brought up";
    EXPECT_TRUE(during.empty()) << during.size() << " operations drawn inside the engine's call";
    EXPECT_EQ(DrawnPartsTally_vn(), parts);
    const platform::Rect pending = platform::repaintBounds(view->Window->hwnd);
    const platform::Rect box = platform::deviceRect(platform::windowContext(view->Window->hwnd),
                                                    {under->bounds.left, under->bounds.top, over->bounds.right, over->bounds.bottom});
    EXPECT_TRUE(pending.left <= box.left && pending.top <= box.top && pending.right >= box.right && pending.bottom >= box.bottom);
    // The paint: Under, then Over on top of it, and nothing else.
    std::vector<std::string> titles;
    for (const DrawOp& op : Recorded([&] { view->Repaint(); }))
        if (op.kind == DrawKind::Text && (op.text == "Under" || op.text == "Over" || op.text == "Apart" || op.text == "Far"))
            titles.push_back(op.text);
    EXPECT_EQ(titles, (std::vector<std::string>{"Under", "Over"}));
    EXPECT_EQ(DrawnPartsTally_vn(), parts + 2);
    // Scrolled into view, the far node is drawn with the beliefs the finding gave it.
    char percent[64];
    const std::string expected = ProbPercentText_bn(far->real->belief[0], far->real, 3, percent, sizeof percent);
    ASSERT_TRUE(view->ShowRect(far->bounds));
    bool fresh = false;
    for (const DrawOp& op : Recorded([&] { view->Repaint(); }))
        fresh = fresh || (op.kind == DrawKind::Text && op.text == expected);
    EXPECT_TRUE(fresh) << "the far node was not drawn with " << expected;
}

// Compiling turns label boxes to belief bars before the first update: a node listing fewer
// rows than it has states lists the most probable states of that update and sums the rest
// of its beliefs in the "other-" row, not those of the beliefs it had before.
TEST_F(KindsDrawTest, CompilingListsTheRowsOfTheFirstUpdate) {
    Read(R"(// ~->[DNET-1]->~

bnet shortened {
autoupdate = TRUE;
visual V1 {defdispform = LABELBOX; drawingbounds = (1080, 720);};
node A {kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.1, 0.9); visual V1 {center = (100, 60);};};
node B {kind = NATURE; discrete = TRUE; states = (b0, b1, b2, b3); parents = (A);
        probs = ((0.7, 0.1, 0.1, 0.1), (0.05, 0.05, 0.1, 0.8)); visual V1 {center = (100, 300);};};
};
)",
         "shortened.dne");
    view->NodeMaxNumEntries = 2;
    ASSERT_EQ(CompileNetView_vn(view, false), nullptr);
    drain();
    vnode* b = V("B");
    auto* bars = dynamic_cast<BeliefBarsPart*>(b->FindPart(BELIEFBARS_PART));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->rows, 3);
    const float* belief = b->real->belief;
    EXPECT_EQ(std::set<int32_t>({bars->RowState(0), bars->RowState(1)}), (std::set<int32_t>{0, 3}))
        << "b3 and b0, the most probable";
    EXPECT_NEAR(bars->RowValue(2), belief[1] + belief[2], 1e-6);
}

TEST_F(KindsDrawTest, TheMeterErasesItsOldNeedleAndDrawsTheNewOne) {
    Read(METER, "meter.dne");
    vnode* m = V("M");
    auto* meter = dynamic_cast<BeliefMeterPart*>(m->parts.count ? m->parts.items[0] : nullptr);
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(CompileNetView_vn(view, false), nullptr);
    drain();
    const std::vector<DrawOp> drawn = Recorded([&] { m->Draw(false, false, nullptr); });
    const double before = meter->previousangle;
    ASSERT_NE(before, 0.0);
    const std::vector<DrawOp> ops = Recorded([&] {
        EnterFinding_bn(m->real, 1 - meter->shownstate);
        view->Repaint();
    });
    const double after = meter->previousangle;
    EXPECT_NE(after, before);
    EXPECT_DOUBLE_EQ(after, meter->NeedleAngle(0.0)) << "the shown state is now impossible";
    // The old needle goes first, in the face's colour; the new one is the last line.
    const auto lines = [](const std::vector<DrawOp>& all) {
        std::vector<DrawOp> out;
        for (const DrawOp& op : all)
            if (op.kind == DrawKind::Line) out.push_back(op);
        return out;
    };
    const std::vector<DrawOp> newlines = lines(ops), oldlines = lines(drawn);
    ASSERT_GE(newlines.size(), 2u);
    ASSERT_FALSE(oldlines.empty());
    const DrawOp& oldneedle = oldlines.back();
    EXPECT_EQ(newlines.front().points, oldneedle.points) << "erased where it was";
    EXPECT_FALSE(same(newlines.front().pen.color, oldneedle.pen.color));
    EXPECT_NE(newlines.back().points, oldneedle.points);
    EXPECT_EQ(newlines.back().points.front(), oldneedle.points.front()) << "both from the hub";
}

}  // namespace
