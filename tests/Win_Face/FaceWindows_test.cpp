// Window records: refitting to the document, finding by title, repaint brackets and marks,
// cursors, disposal.
#include "Win_Face/FaceWindows.h"

#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/Messages.h"
#include "Face/Waits.h"
#include "Platform/Window.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Primitives.h"
#include "Win_Face/RepaintMarks.h"
#include "support/FaceWindowFixture.h"

using namespace platform;

namespace {

// Runs the window-record calls on the headless platform and reads the outcome back from two sides,
// the window_fc record and the platform window behind its hwnd. Records come from the fixture's
// open, and the newest one becomes both the active window and the drawing target. Tests of repaint
// marks first bring the window up to date, so that the bounds they read come from the calls under
// test. BeginUpdate_fc is paired with EndUpdate_fc whatever it answered.
class FaceWindowsTest : public FaceWindowFixture {};

// The refit frame is the document times its zoom plus 24 across and 43 down, held to the limits.
// At zoom 2 a document of 100 by 80 gives 200 + 24 = 224 and 160 + 43 = 203. A document 10 wide
// would give 34, so the least width of 44 wins, while its height of 5 + 43 = 48 is above the least
// height of 34.
TEST_F(FaceWindowsTest, ADocumentSmallerThanTheWindowShrinksItWithinTheLimits) {
    struct Row {
        const char* name;
        int32_t docw, doch;
        double zoom;
        int32_t width, height; // the frame asked for
        int32_t framew, frameh; // the frame after the refit
        bool userResizes = true; // else only the program asks for the size
    } rows[] = {
        {"document smaller", 100, 80, 1.0, 400, 300, 124, 123},
        {"zoomed document", 100, 80, 2.0, 400, 300, 224, 203},
        {"tiny document stops at the least", 10, 5, 1.0, 400, 300, 44, 48},
        {"larger document keeps the window", 2000, 2000, 1.0, 400, 300, 400, 300},
        {"huge request stops at the most", 20000, 20000, 1.0, 20000, 20000, 16383, 16383, false},
        {"too small request", 2000, 2000, 1.0, 10, 10, 44, 34, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        window_fc* w = open(300, 200, r.docw, r.doch, r.zoom);
        ASSERT_NE(w, nullptr);
        // The second pass asks for the large size again after the first refit has shrunk the
        // frame, so a refit that worked just once would show here.
        for (int pass = 0; pass < 2; ++pass) { // on every resize
            SetWindowSize_fc(w, r.width, r.height);
            if (r.userResizes) {
                // The window is placed at the asked size behind the record's back and the resize
                // is then reported by hand, as when the user drags the border.
                placeWindow(w->hwnd, {10, 10, 10 + r.width, 10 + r.height});
                WindowResized_fc(w);
            }
            rect frame;
            GetWindowFrame_fc(w, &frame);
            // A refit may shrink the asked size but not enlarge it, except up to the least of 44
            // by 34. For the first row min(124, max(400, 44)) is 124; for the request of 10 it is
            // min(44, max(10, 44)) = 44.
            EXPECT_EQ(frame.right - frame.left, std::min(r.framew, std::max(r.width, 44)));
            EXPECT_EQ(frame.bottom - frame.top, std::min(r.frameh, std::max(r.height, 34)));
        }
        DisposeWindow_fc(w);
    }
}

TEST_F(FaceWindowsTest, AMaximisedWindowThatCannotShrinkStillRefitsToItsClient) {
    window_fc* w = open(300, 200, 100, 80);
    showWindow(w->hwnd, ShowState::Maximised);
    WindowResized_fc(w);
    // The client stays 983 wide although the document needs 100, so the record has to take its
    // sizes from the window as it is and not from the size a refit would want.
    EXPECT_EQ(w->client.x, 1000 - 17);
    EXPECT_EQ(w->visible.right - w->visible.left, 1000 - 17) << "the visible area is the client's";
    // The client is taller than the document, so the page is cut to the document's 80 and the bar
    // has nothing to scroll.
    EXPECT_EQ(scrollInfo(w->hwnd, Bar::Vertical).page, 80) << "a page is never more than the range";
    EXPECT_FALSE(scrollBarEnabled(w->hwnd, Bar::Vertical));
}

// The folder is left out of the comparison, so "nets" finds nothing though it stands in the first
// path. Both "Asia.dne" and "ASIA2.dne" begin with "asia": the first opened is the answer, and
// passing it as skip moves the search on to the other. A title longer than the name, such as
// "cancer.dnet", cannot match.
TEST_F(FaceWindowsTest, FindingByTitleComparesTheStartOfTheNamePartInAnyCase) {
    window_fc* a = open(100, 100, 500, 500, 1.0, "/nets/Asia.dne");
    window_fc* b = open(100, 100, 500, 500, 1.0, "ASIA2.dne");
    open(100, 100, 500, 500, 1.0, "cancer.dne");
    struct Row {
        const char* name;
        const window_fc* skip;
        window_fc* found;
    } rows[] = {
        {"asia", nullptr, a}, {"ASIA2", nullptr, b}, {"asia", a, b}, {"nets", nullptr, nullptr},
        {"Asia.dne", nullptr, a}, {"cancer.dnet", nullptr, nullptr},
    };
    for (const Row& r : rows) EXPECT_EQ(FindWindowByTitle_fc(r.name, r.skip), r.found) << r.name;
}

TEST_F(FaceWindowsTest, InvalWindowMarksNothingWhilePaintingOrMarkedAndTheWholeClientWhenCovered) {
    window_fc* low = open(200, 200, 1000, 1000);
    drain();
    markUpToDate(low->hwnd);
    // The window is uncovered here, so a single marked pixel will bring on the repaint; the second
    // call finds it marked and leaves the bounds alone.
    InvalWindow_fc(low);
    EXPECT_EQ(repaintBounds(low->hwnd), (Rect{0, 0, 1, 1})) << "one pixel is enough";
    InvalWindow_fc(low);
    EXPECT_EQ(repaintBounds(low->hwnd), (Rect{0, 0, 1, 1}));
    rect bounds;
    // Beginning the update hands over the marked bounds and clears them, which is why a mark made
    // before EndUpdate_fc would be seen by needsRepaint.
    EXPECT_EQ(BeginUpdate_fc(low, &bounds), low->grc);
    EXPECT_EQ(bounds.right, 1);
    InvalWindow_fc(low);
    EXPECT_FALSE(needsRepaint(low->hwnd)) << "nothing while painting";
    EndUpdate_fc(low, low->grc);
    open(200, 200, 1000, 1000); // on top of the first
    // With another window on top the one pixel might be hidden, so the whole client of 200 by 200
    // is marked instead.
    InvalWindow_fc(low);
    EXPECT_EQ(repaintBounds(low->hwnd), (Rect{0, 0, 200, 200}));
}

TEST_F(FaceWindowsTest, AnUpdateWithNothingToPaintAnswersNullAndMustStillBeEnded) {
    window_fc* w = open(200, 200, 1000, 1000);
    markUpToDate(w->hwnd);
    // Nonzero bounds beforehand prove that the call itself empties them when there is nothing to
    // paint.
    rect bounds{1, 1, 1, 1};
    EXPECT_EQ(BeginUpdate_fc(w, &bounds), nullptr);
    EXPECT_EQ(bounds.right, 0);
    // The null answer says nothing about the update's state: hdc stays set until EndUpdate_fc,
    // which takes the null in place of a drawing context.
    EXPECT_TRUE(w->updateinfo.hdc) << "the update runs";
    EndUpdate_fc(w, nullptr);
    EXPECT_FALSE(w->updateinfo.hdc);
    markForRepaint(w->hwnd, Rect{20, 20, 40, 40});
    // Mapping 200 device units onto 100 logical ones halves the bounds handed out: the marked 20
    // to 40 comes back as 10 to 20.
    SetZoomMapping_fc(w->grc, 200, 200, 100, 100); // zoom 2
    EXPECT_NE(BeginUpdate_fc(w, &bounds), nullptr);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.right, 20) << "logical bounds";
    EndUpdate_fc(w, w->grc);
}

TEST_F(FaceWindowsTest, MarksAndFillsGoThroughTheWindowsMapping) {
    window_fc* w = open(200, 200, 1000, 1000, 2.0);
    drain();
    markUpToDate(w->hwnd);
    rect r{10, 10, 20, 30};
    InvalWindowRect_fc(&r, w);
    // Callers give logical rectangles and the marks are kept in device pixels, so at zoom 2 the
    // edges 10, 10, 20, 30 become 20, 20, 40, 60.
    EXPECT_EQ(repaintBounds(w->hwnd), (Rect{20, 20, 40, 60}));
    rect upper{0, 0, 100, 20};
    // The strip covers device rows 0 to 40 over the full width of the mark, so its removal moves
    // the top of the mark from 20 to 40.
    ValidWindowRect_fc(&upper, w);
    EXPECT_EQ(repaintBounds(w->hwnd), (Rect{20, 40, 40, 60}));
    SetDrawWindow_fc(w);
    // The call without a brush comes before the count is taken, so it has no part in the one fill
    // expected below.
    PaintRect_fc(&r, nullptr);
    size_t before = headless::inspect::fills().size();
    brush red{BRUSH_TYPE, 255, 0, 0};
    PaintRect_fc(&r, &red);
    ASSERT_EQ(headless::inspect::fills().size(), before + 1);
    // The one is taken off in logical units before the zoom: (20 - 1) * 2 = 38 and (30 - 1) * 2 =
    // 58. Taken off in device pixels it would give 39 and 59.
    EXPECT_EQ(headless::inspect::fills().back().device, (Rect{20, 20, 38, 58})) << "right and bottom one less";
}

TEST_F(FaceWindowsTest, DisposingTheDrawingTargetMakesTheActiveWindowTheTarget) {
    window_fc* a = open(100, 100, 500, 500);
    window_fc* b = open(100, 100, 500, 500);
    EXPECT_EQ(DrawWindow__fc, b);
    EXPECT_EQ(ActiveFaceWindow_fc(), b);
    EXPECT_EQ(MyWindows__fc.size(), 2u);
    // Disposing the target must move DrawWindow__fc and ggrcon together to the window that becomes
    // active, or later drawing would go through a context whose window is gone.
    DisposeWindow_fc(b);
    EXPECT_FALSE(IsFaceWindow_fc(b));
    EXPECT_EQ(ActiveFaceWindow_fc(), a);
    EXPECT_EQ(DrawWindow__fc, a);
    EXPECT_EQ(ggrcon, a->grc);
    EXPECT_EQ(MyWindows__fc.size(), 1u);
    // A null window is accepted and the call simply returns.
    DisposeWindow_fc(nullptr);
}

TEST_F(FaceWindowsTest, CursorsFollowTheWindowAndTheWait) {
    window_fc* w = open(100, 100, 500, 500);
    SetWindowCursor_fc(1, w);
    EXPECT_EQ(shownCursor(), 36) << "the mouse is elsewhere";
    headless::mouse(w->hwnd, RawKind::MouseMove, {5, 5});
    // The same cursor is set again once the mouse is inside, and now it shows; the first call left
    // the shown cursor at 36.
    SetWindowCursor_fc(1, w);
    EXPECT_EQ(shownCursor(), 1);
    wait_fc wait;
    StartWait_fc(&wait, 0, "working");
    // A running wait takes precedence over the window's own cursor, so 3 shows instead of the 1
    // set above.
    ApplyCursor_fc(w);
    EXPECT_EQ(shownCursor(), 3);
    EndWait_fc(&wait);
    ApplyCursor_fc(nullptr);
    EXPECT_EQ(shownCursor(), 36);
    drain();
}

TEST_F(FaceWindowsTest, AChildThatCannotBeMadeIsReportedAndLeavesNoRecord) {
    ScriptAnswers({DisplayAnswer_fc::Ok});
    // Without a client window there is no parent for the child, which makes the creation fail.
    hwndClient__fc = {};
    // A pointer that is not null beforehand proves that NewWindow_fc clears it on failure, so a
    // caller can test it afterwards.
    window_fc* w = reinterpret_cast<window_fc*>(1);
    rect frame{0, 0, 100, 100};
    NewWindow_fc(&w, "doc", &frame, nullptr, 100, 100, 0, 0, false, false, 1.0);
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(FaceWindows_fc.empty());
    ASSERT_EQ(CallsOf(DisplayKind_fc::MessageBox).size(), 1u);
    EXPECT_EQ(CallsOf(DisplayKind_fc::MessageBox)[0].text, "Can't create window (maybe Windows system resources are consumed)");
    // During a client's call nobody is there to close a box: the reason goes to the console.
    NobodyToAsk_fc nobody;
    NewWindow_fc(&w, "doc", &frame, nullptr, 100, 100, 0, 0, false, false, 1.0);
    EXPECT_EQ(w, nullptr);
    // The count is still the one box from the first failure.
    EXPECT_EQ(CallsOf(DisplayKind_fc::MessageBox).size(), 1u);
}

} // namespace
