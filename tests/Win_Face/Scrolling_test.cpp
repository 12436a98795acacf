// Zooming and scrolling window records: the stops, the steps, the centring and the bands.
#include "Win_Face/Scrolling.h"

#include "Platform/Window.h"
#include "Win_Face/Clipping.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/FaceEvents.h"
#include "support/FaceWindowFixture.h"

using namespace platform;

namespace {

// Drives one 400 by 300 pixel window on a 1000 by 1000 document through zooming, scrolling,
// auto-scrolling and bringing things into view, and compares the visible rectangle with worked
// positions. The fixture opens it at the origin and clears its repaint marks, so a mark found
// later comes from the calls under test. Those calls share the window's record: a move starts
// where the one before it stopped, so their order within a test matters.
class ScrollingTest : public FaceWindowFixture {
  protected:
    void SetUp() override {
        FaceWindowFixture::SetUp();
        w = open(400, 300, 1000, 1000);
        ASSERT_NE(w, nullptr);
        drain();
        markUpToDate(w->hwnd);
    }
    rect visible() const { return w->visible; }
    window_fc* w = nullptr;
};

// Argument-dependent lookup does not search this unnamed namespace, so EXPECT_EQ could not use
// this operator on two rects; the tests compare inside EXPECT_TRUE instead.
bool operator==(const rect& a, const rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ScrollingTest, ZoomScalesTheVisibleExtentAndKeepsThePointCentred) {
    EXPECT_TRUE(visible() == (rect{0, 0, 400, 300}));
    // Zoom 2 halves the extent to 200 by 150, and centring on 500 gives left 500 - 100 = 400 and
    // top 500 - 75 = 425.
    SetZoom_fc(w, 2.0, 500, 500);
    EXPECT_TRUE(visible() == (rect{400, 425, 600, 575})) << visible().left << "," << visible().top;
    EXPECT_EQ(scrollInfo(w->hwnd, Bar::Horizontal).page, 200);
    SetZoom_fc(w, 1.0, -1, -1); // about the current centre
    EXPECT_TRUE(visible() == (rect{300, 350, 700, 650}));
    EXPECT_EQ(w->scroll.x, 300);
}

TEST_F(ScrollingTest, ScrollingStopsAtTheDocumentsEndAndAtZero) {
    struct Row {
        const char* name;
        void (*act)(window_fc*);
        rect after;
    } rows[] = {
        {"far past the end", [](window_fc* w) { ScrollTo_fc(5000, 5000, w); }, {600, 700, 1000, 1000}},
        {"before the start", [](window_fc* w) { ScrollTo_fc(-50, -50, w); }, {0, 0, 400, 300}},
        {"to the end", [](window_fc* w) { ScrollToEnd_fc(w); }, {600, 700, 1000, 1000}},
        {"to the origin", [](window_fc* w) { ScrollToOrigin_fc(w); }, {0, 0, 400, 300}},
        {"centred", [](window_fc* w) { CenterOn_fc(500, 500, w); }, {300, 350, 700, 650}},
        {"by pixels", [](window_fc* w) { ScrollBy_fc(-1000, 40, w); }, {0, 390, 400, 690}},
    };
    // The rows run in order on one window. The largest origin is 1000 - 400 = 600 across and 1000
    // - 300 = 700 down; the last row starts from the centred one, so its top is 350 + 40 = 390
    // while its left stops at 0.
    for (const Row& r : rows) {
        r.act(w);
        EXPECT_TRUE(visible() == r.after) << r.name << ": " << visible().left << "," << visible().top;
        EXPECT_EQ(scrollInfo(w->hwnd, Bar::Vertical).position, r.after.top) << r.name;
    }
    EXPECT_FALSE(ScrollBy_fc(0, 0, w));
}

TEST_F(ScrollingTest, StepsOfEachKindAndAPageKeepsOneStep) {
    struct Row {
        int32_t kind, dx, dy;
    } rows[] = {
        {PAGE_UP_fc, 0, -290}, {PAGE_DOWN_fc, 0, 290}, {PAGE_LEFT_fc, -390, 0}, {PAGE_RIGHT_fc, 390, 0},
        {LINE_UP_fc, 0, -10},  {LINE_DOWN_fc, 0, 10},  {LINE_LEFT_fc, -10, 0},  {LINE_RIGHT_fc, 10, 0},
    };
    // A step is 10, so a page is 400 - 10 = 390 across and 300 - 10 = 290 down.
    for (const Row& r : rows) {
        coord out;
        ScrollStep_fc(&out, r.kind, w);
        EXPECT_EQ(out.x, r.dx) << r.kind;
        EXPECT_EQ(out.y, r.dy) << r.kind;
    }
    // Starting from 5, 5 shows that an unknown kind still writes a zero step, besides reporting an
    // internal error.
    coord out{5, 5};
    ExpectInternalErrors();
    ScrollStep_fc(&out, 40, w);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    ScrollStep_fc(&out, PAGE_DOWN_fc, w);
    EXPECT_TRUE(ScrollBy_fc(out.x, out.y, w));
    EXPECT_EQ(w->scroll.y, 290);
}

TEST_F(ScrollingTest, AfterAScrollOnlyTheUncoveredBandIsDirty) {
    ScrollBy_fc(0, 50, w);
    EXPECT_EQ(repaintBounds(w->hwnd), (Rect{0, 250, 400, 300}));
    markUpToDate(w->hwnd);
    ScrollBy_fc(-20, 0, w); // at 0 already: nothing moves
    EXPECT_FALSE(needsRepaint(w->hwnd));
}

TEST_F(ScrollingTest, DraggingPastAnEdgeScrollsByTheOvershootAndAStep) {
    ScrollTo_fc(100, 100, w);
    EXPECT_FALSE(AutoScrollWindow_fc(300, 200, w, false)) << "inside";
    // The last visible column is right - 1, so this point overshoots by 3; with the step of 10 the
    // window moves 13.
    EXPECT_TRUE(AutoScrollWindow_fc(visible().right - 1 + 3, 200, w, true));
    EXPECT_EQ(w->scroll.x, 113);
    EXPECT_EQ(w->scroll.y, 100);
    EXPECT_TRUE(AutoScrollWindow_fc(200, visible().top - 2, w, false));
    EXPECT_EQ(w->scroll.y, 100 - 12);
}

TEST_F(ScrollingTest, AnAutoScrollPaintsInTheDefaultPenAndClipsTheDragToWhatStayedInView) {
    InitWinGraphics_fc(true); // the default pen
    ScrollTo_fc(100, 100, w);
    SetDrawWindow_fc(w);
    pen* dragpen = NewPen_fc(nullptr, 3, nullptr);
    SetPen_fc(dragpen);
    region_fc* clip = NewRegion_fc();
    // Without clipping the drag draws anywhere.
    EXPECT_TRUE(AutoScrollWindow_fc(200, visible().top - 2, w, false));
    GetClip_fc(clip);
    rect bounds{};
    RegionBounds_fc(clip, &bounds);
    EXPECT_TRUE(bounds == (rect{0, 0, 16383, 16383}));
    EXPECT_EQ(GetPen_fc(), dragpen) << "the drag's pen is back";
    // Scrolled 13 right: of the old view, x from 113 on stays, at the window's left edge.
    const rect before = visible();
    // The view starts at 100 to 500 across and moves to 113, so the clip ends at 500 - 113 = 387.
    EXPECT_TRUE(AutoScrollWindow_fc(before.right - 1 + 3, 200, w, true));
    GetClip_fc(clip);
    RegionBounds_fc(clip, &bounds);
    EXPECT_TRUE(bounds == (rect{0, 0, before.right - visible().left, 300})) << bounds.right;
    EXPECT_EQ(GetPen_fc(), dragpen);
    FreeRegion_fc(clip);
    // The pen is deselected before it is freed, so it is no longer the current one when it goes.
    SetPen_fc(nullptr);
    FreePen_fc(dragpen);
    InitWinGraphics_fc(false);
}

TEST_F(ScrollingTest, PointsAndRectanglesAreBroughtIntoView) {
    EXPECT_FALSE(ScrollPointIntoView_fc(60, 40, w)) << "inside less an eighth";
    // An eighth of 400 is 50, so x beyond 350 counts as near the edge. The point is then centred:
    // 360 - 200 = 160 across, while 40 - 150 stops at 0.
    EXPECT_TRUE(ScrollPointIntoView_fc(360, 40, w)) << "within the right eighth";
    EXPECT_TRUE(visible() == (rect{160, 0, 560, 300}));
    ScrollToOrigin_fc(w);
    rect inside{10, 10, 50, 50};
    EXPECT_FALSE(ScrollRectIntoView_fc(&inside, w));
    // Across, the centre 550 gives left 550 - 200 = 350; down, 800 exceeds the view's 300, so the
    // rectangle's top edge goes to the top.
    rect tall{500, 100, 600, 900}; // fits across, not down
    EXPECT_TRUE(ScrollRectIntoView_fc(&tall, w));
    EXPECT_TRUE(visible() == (rect{350, 100, 750, 400})) << visible().left << "," << visible().top;
}

} // namespace
