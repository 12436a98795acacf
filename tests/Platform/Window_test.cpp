// Window geometry, the MDI arrangements, covering, scroll bars, repaint marks and cursors.
#include "Platform/Window.h"

#include "Platform/Queue.h"
#include "support/ScopedPlatform.h"

#include <string>

using namespace platform;

namespace {

// Records what windows are told and checks it together with the geometry they report.
// recordingProc writes activations, sizes and repaints into one string, and the fixture builds a
// frame with an MDI client of 800 by 600, delivers the messages this causes and empties the
// string, so a test sees just its own. Posted messages reach the string only once they are taken
// from the queue and delivered, which is why tests call drain before comparing sizes.
std::string journal;

intptr_t recordingProc(WindowId w, Message& m) {
    // Writes only when the window told is the one activated, so a document that hears of another's
    // activation adds nothing.
    if (m.kind == Msg::ChildActivated && m.as<ActivateP>().activated == w) journal += titleOf(w) + "+ ";
    if (m.kind == Msg::Resized)
        journal += "Resized" + std::to_string(m.as<SizeP>().size.width) + "x" + std::to_string(m.as<SizeP>().size.height) + " ";
    if (m.kind == Msg::Repaint) journal += "Paint ";
    return 0;
}

// Delivers what is waiting, never blocking.
void drain() {
    Message m;
    while (peekQueue(m, {}, Msg::Created, Msg::Call, true)) deliver(m);
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journal.clear();
        registerWindowClass({"Rec", recordingProc, true, 0});
        frame = createWindow({WindowKind::TopLevel, "Rec", "frame", {}, 0, {}, 0});
        // The 10000 is the command of the first document's entry in the Window popup; the
        // activation test sends 10000 for the first document and 10002 for a third that does not
        // exist.
        client = createMdiClient(frame, {}, 10000, 3244);
        // The tiling, cascading and icon tests take their expected numbers from this size.
        placeWindow(client, {0, 0, 800, 600});
        drain();
        journal.clear();
    }
    WindowId child(Rect frameRect, bool bars = true) {
        return createWindow({WindowKind::MdiChild, "Rec", "doc", client, 0, {}, 0}, {frameRect, bars, bars});
    }
    ScopedPlatform platformScope;
    WindowId frame, client;
};

TEST_F(WindowTest, AChildsClientIsItsFrameLessInsetsAndExtrasAndAChangeIsPostedOnce) {
    WindowId w = child(Rect{10, 10, 210, 160});
    // The frame is 200 by 150. The insets take 4 across and 23 down and the extras 20 each way,
    // which leaves 176 by 107.
    EXPECT_EQ(clientSize(w), (Size{200 - 4 - 20, 150 - 23 - 20}));
    // 300 by 160 leaves 276 by 117. The next call shifts the frame by 5 at the same size, so it
    // posts no second message. The first message still says 176x107 when delivered after this
    // change: it carries the size it was posted with.
    placeWindow(w, {0, 0, 300, 160});
    placeWindow(w, {5, 0, 305, 160}); // moved only
    drain();
    EXPECT_EQ(journal, "Resized176x107 Resized276x117 ") << "the first size, then the one change";
    showWindow(w, ShowState::Maximised);
    EXPECT_EQ(clientSize(w), (Size{800 - 17, 600 - 17}));
    showWindow(w, ShowState::Normal);
    // Maximising did not overwrite the normal frame, so going back to Normal finds the last one
    // placed.
    EXPECT_EQ(frameOf(w), (Rect{5, 0, 305, 160}));
    EXPECT_EQ(restoredFrameOf(w), (Rect{5, 0, 305, 160}));
}

// The document under a dialog or a closed document gets its activation back, and the Window
// popup's numbered entries bring theirs forward (an icon restored).
TEST_F(WindowTest, ActivationComesBackToTheActiveDocument) {
    WindowId a = createWindow({WindowKind::MdiChild, "Rec", "a", client, 0, {}, 0});
    WindowId b = createWindow({WindowKind::MdiChild, "Rec", "b", client, 0, {}, 0});
    WindowId box = createWindow({WindowKind::Owned, "Rec", "box", frame, 0, {}, 0});
    activateWindow(frame);
    drain();
    journal.clear();
    // The journal is read after these two calls without a drain, so the document has been told of
    // its activation by the time activateWindow returns.
    activateWindow(box);
    activateWindow(frame);
    EXPECT_EQ(journal, "b+ ") << "the frame back from a dialog";
    journal.clear();
    // The first document is made an icon so that the command below has two things to do: bring it
    // forward and restore it.
    showWindow(a, ShowState::Minimised);
    Message first{frame, Msg::Command, CommandP{10000, 0, {}, Source::Menu}, 0, {}};
    defaultHandling(frame, first);
    EXPECT_EQ(activeChild(client), a);
    EXPECT_EQ(showStateOf(a), ShowState::Normal);
    Message past{frame, Msg::Command, CommandP{10002, 0, {}, Source::Menu}, 0, {}};
    defaultHandling(frame, past);
    EXPECT_EQ(activeChild(client), a) << "no third window";
    journal.clear();
    destroyWindow(a);
    EXPECT_EQ(activeChild(client), b);
    EXPECT_EQ(journal, "b+ ") << "the one under the closed document";
}

TEST_F(WindowTest, ArrangementsPlaceTheShownChildren) {
    WindowId a = child(Rect{0, 0, 100, 100}), b = child(Rect{0, 0, 100, 100}), c = child(Rect{0, 0, 100, 100});
    // With two children in the Normal state and the third minimised, tiling splits the width of
    // 800 into two columns of 400.
    showWindow(a, ShowState::Normal);
    showWindow(b, ShowState::Normal);
    showWindow(c, ShowState::Minimised);
    tileChildren(client);
    EXPECT_EQ(frameOf(a), (Rect{0, 0, 400, 600}));
    EXPECT_EQ(frameOf(b), (Rect{400, 0, 800, 600}));
    EXPECT_EQ(frameOf(c), (Rect{0, 0, 100, 100})) << "a minimised child is not tiled";
    arrangeIcons(client);
    // An icon is 160 by 24 and sits at the bottom left: 600 - 24 = 576.
    EXPECT_EQ(frameOf(c), (Rect{0, 576, 160, 600}));
    cascadeChildren(client);
    // One step of 24 separates the two children, so both are 800 - 24 = 776 wide and 600 - 24 =
    // 576 high, and the second ends exactly at the client's corner.
    EXPECT_EQ(frameOf(b), (Rect{0, 0, 776, 576})) << "the last made at the top left";
    EXPECT_EQ(frameOf(a), (Rect{24, 24, 800, 600}));
}

TEST_F(WindowTest, AWindowIsCoveredOnlyByAShownOverlappingSiblingAboveIt) {
    WindowId low = child(Rect{0, 0, 100, 100});
    WindowId high = child(Rect{50, 50, 150, 150});
    WindowId apart = child(Rect{300, 300, 400, 400});
    for (WindowId w : {low, high, apart}) showWindow(w, ShowState::Normal);
    // Activating a child raises it above its siblings. The first two overlap between 50 and 100,
    // so whichever is lower counts as covered; hiding the upper one uncovers the other.
    activateChild(client, high);
    EXPECT_TRUE(isWindowCovered(low));
    EXPECT_FALSE(isWindowCovered(high));
    EXPECT_FALSE(isWindowCovered(apart));
    activateChild(client, low);
    EXPECT_FALSE(isWindowCovered(low));
    EXPECT_TRUE(isWindowCovered(high));
    showWindow(low, ShowState::Hidden);
    EXPECT_FALSE(isWindowCovered(high));
}

TEST_F(WindowTest, ScrollInfoKeepsThePositionWithinTheLastPage) {
    WindowId w = child(Rect{0, 0, 200, 200});
    struct Row {
        ScrollInfo given;
        int32_t position;
        bool enabled;
    } rows[] = {
        {{0, 999, 300, 900, true}, 700, true},
        {{0, 999, 300, -5, true}, 0, true},
        {{0, 99, 300, 50, true}, 0, false}, // page larger than the range: nothing to scroll
        {{0, 99, 100, 0, true}, 0, false},
    };
    for (const Row& r : rows) {
        setScrollInfo(w, Bar::Vertical, r.given);
        EXPECT_EQ(scrollInfo(w, Bar::Vertical).position, r.position);
        EXPECT_EQ(scrollBarEnabled(w, Bar::Vertical), r.enabled);
    }
}

TEST_F(WindowTest, RepaintMarksJoinAndArePaintedOnce) {
    WindowId w = child(Rect{0, 0, 224, 243}); // client 200 by 200
    drain();
    journal.clear();
    markForRepaint(w, Rect{10, 10, 20, 20});
    markForRepaint(w, Rect{50, 5, 60, 15});
    // The marks join into the smallest rectangle round both: left 10 and bottom 20 from the first,
    // top 5 and right 60 from the second.
    EXPECT_EQ(repaintBounds(w), (Rect{10, 5, 60, 20}));
    drain();
    Message m;
    ASSERT_TRUE(takeMessage(m));
    deliver(m);
    EXPECT_EQ(journal, "Paint ");
    EXPECT_TRUE(needsRepaint(w)) << "told, not yet painted";
    Repaint r = beginRepaint(w);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.bounds, (Rect{10, 5, 60, 20}));
    EXPECT_FALSE(beginRepaint(w).started) << "already painting";
    EXPECT_TRUE(isPainting(w));
    // The mark is cleared by a finished painting, not by delivering the message, which left it in
    // place above.
    endRepaint(w);
    EXPECT_FALSE(needsRepaint(w));
    markForRepaint(w, Rect{500, 500, 600, 600});
    EXPECT_FALSE(needsRepaint(w)) << "outside the client";
    // No rectangle means the whole client, and the flag asks for erasing, which shows up as the
    // last fill recorded.
    markForRepaint(w, std::nullopt, true);
    beginRepaint(w);
    endRepaint(w);
    // back() on an empty list is undefined, so the test must stop here if nothing was filled.
    ASSERT_FALSE(headless::inspect::fills().empty());
    EXPECT_EQ(headless::inspect::fills().back().device, (Rect{0, 0, 200, 200})) << "erased";
}

TEST_F(WindowTest, UpToDateAreasCutMarksAndAScrollLeavesOnlyTheUncoveredBandDirty) {
    WindowId w = child(Rect{0, 0, 224, 243});
    markForRepaint(w);
    markUpToDate(w, Rect{0, 0, 200, 150});
    EXPECT_EQ(repaintBounds(w), (Rect{0, 150, 200, 200}));
    markUpToDate(w);
    // The client is 200 high, so moving the contents up by 30 uncovers 170 to 200. The area had to
    // be up to date first, or older marks would join the band.
    scrollContents(w, 0, -30, false);
    EXPECT_EQ(repaintBounds(w), (Rect{0, 170, 200, 200}));
    markUpToDate(w);
    markForRepaint(w, Rect{0, 0, 10, 10});
    // The mark at 0 to 10 moves to 25 to 35, and the uncovered band is 0 to 25 over the full
    // height; their bounds are 0 to 35 by 0 to 200.
    scrollContents(w, 25, 0, false);
    EXPECT_EQ(repaintBounds(w), (Rect{0, 0, 35, 200})) << "the old mark moves along";
    ASSERT_EQ(headless::inspect::scrolls().size(), 2u);
    EXPECT_EQ(headless::inspect::scrolls()[0].dy, -30);
}

TEST_F(WindowTest, CursorsByNumberFallBackToTheArrow) {
    WindowId w = child(Rect{0, 0, 100, 100});
    EXPECT_EQ(showCursor(w, 1), 1);
    EXPECT_EQ(showCursor(w, 3), 3);
    // The number returned is that of the cursor really shown, so a caller learns of the fallback
    // to 36.
    EXPECT_EQ(showCursor(w, 4711), 36) << "no such resource";
    EXPECT_EQ(shownCursor(), 36);
}

} // namespace
