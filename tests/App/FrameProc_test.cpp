// The frame and child procedures over the headless platform, with a fake document behind
// each child: closing and its refusal, the frame's own commands, commands with and without
// a child, a command that disposes of its own window, and the hover timer.
#include "App/FrameProc.h"

#include "Basic/Types.h"
#include "ViewModel/ViewModel.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "App/Documents.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "support/ScopedPlatform.h"
#include "support/StartedEnvFixture.h"

#include <algorithm>

using namespace platform;

namespace {

// Drives FrameWndProc_fc and ChildWndProc_fc with messages and checks the windows left behind and
// the events the documents got. The fixture registers both procedures and builds one frame;
// openFor then ties a FakeDocument to a new child window. A message passed to sendTo comes out as
// an event in documentEvent, which logs its kind and then ignores it, claims it or disposes of the
// window. The tests compare those logs with isWindow, frameOf and the result of sendTo. DISPOSES
// and OWN_COMMAND get their meaning from documentEvent.
enum : int32_t { CLOSE = 230, DISPOSES = 5555, OWN_COMMAND = 7777 };

struct FakeDocument {
    uint16_t type = PROBEDIT_TYPE;
    std::vector<int32_t> seen;
    std::vector<int64_t> hoverTimes;
    bool refuseClose = false;
    bool disposeOnResize = false;
    // Filled in by NewWindow_fc through its address and set back to null when documentEvent
    // disposes of the window, so it does not dangle.
    window_fc* win = nullptr;
    bool lastHadWindow = false;
};

// Returns 0 for an event it has dealt with and 1 for the rest. A refused CLOSE and an obeyed one
// both return 0, so only the window's survival tells them apart. The event is logged before the
// switch, while its window still exists.
int32_t documentEvent(void* document, event_fc* ev) {
    auto* doc = static_cast<FakeDocument*>(document);
    doc->seen.push_back(ev->kind);
    doc->lastHadWindow = ev->window != nullptr;
    switch (ev->kind) {
    case MOUSE_PAUSED_fc: doc->hoverTimes.push_back(ev->time); return 0;
    case CLOSE:
        if (doc->refuseClose) return 0;
        [[fallthrough]];
    case DISPOSES:
        DisposeWindow_fc(ev->window);
        doc->win = nullptr;
        return 0;
    case RESIZE_fc:
        if (!doc->disposeOnResize) return 1;
        DisposeWindow_fc(ev->window);
        doc->win = nullptr;
        return 0;
    default: return ev->kind == OWN_COMMAND ? 0 : 1;
    }
}

int count(const std::vector<int32_t>& seen, int32_t kind) { return static_cast<int>(std::count(seen.begin(), seen.end(), kind)); }

Message command(int32_t id) { return Message{{}, Msg::Command, CommandP{id, 0, {}, Source::Menu}, 0, {}}; }

class FrameProcTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        RegisterViewModel_vn();
        StartedEnvFixture::SetUp();
        ResetFaceState_fc();
        SetDocumentHandlers_fc(PROBEDIT_TYPE, {documentEvent, nullptr});
        CurrentDocument_fc = nullptr;
        // Both classes must be registered before createWindow names "MDIFrame" and openFor makes
        // children.
        registerWindowClass({"MDIFrame", FrameWndProc_fc, false, 0});
        registerWindowClass({"Generic", ChildWndProc_fc, true, 0});
        frame = createWindow({WindowKind::TopLevel, "MDIFrame", "Tarvek", {}, 0, {}, 0});
        placeWindow(frame, {0, 0, 1000, 800});
        drain();
        InitWindows_fc(true, 1);
        InitWindows_fc(true, 2);
    }
    void TearDown() override {
        // A copy, because disposing of a window takes it out of FaceWindows_fc and would upset a
        // loop over the list itself.
        std::vector<window_fc*> open = FaceWindows_fc;
        for (window_fc* w : open) DisposeWindow_fc(w);
        // A test that closes the frame successfully has already destroyed it.
        if (isWindow(frame)) destroyWindow(frame);
        InitWindows_fc(false, 2);
        // It may still point to a FakeDocument local to the test body, which is gone by now.
        CurrentDocument_fc = nullptr;
        ClearDocumentHandlers_fc();
        StartedEnvFixture::TearDown();
        UnregisterViewModel_vn();
    }
    window_fc* openFor(FakeDocument& doc) {
        rect r{10, 10, 310, 260};
        NewWindow_fc(&doc.win, "doc", &r, &doc, 1000, 1000, 0, 0, true, true, 1.0);
        return doc.win;
    }
    // Delivering a message may queue others, so it goes on until the queue has none in the range.
    void drain() {
        Message m;
        while (peekQueue(m, {}, Msg::Created, Msg::Call, true)) deliver(m);
    }
    // Being a member, it is constructed before SetUp runs and destroyed after TearDown.
    ScopedPlatform platformScope;
    WindowId frame;
};

TEST_F(FrameProcTest, TheFrameMakesItsClientBelowTheToolbar) {
    EXPECT_EQ(hwndFrame__fc, frame);
    ASSERT_TRUE(isWindow(hwndClient__fc));
    EXPECT_EQ(frameOf(hwndClient__fc), (Rect{0, 28, 1000, 800}));
    EXPECT_EQ(ClientWindow_fc->hwnd, hwndClient__fc);
}

TEST_F(FrameProcTest, ADocumentRefusingToCloseKeepsTheFrameAndRefusesTheSessionsEnd) {
    FakeDocument doc;
    doc.refuseClose = true;
    window_fc* w = openFor(doc);
    // Maximised first, so that the Normal state checked below can only come from the close
    // request.
    showWindow(w->hwnd, ShowState::Maximised);
    EXPECT_EQ(sendTo(frame, Message{{}, Msg::CloseAsked, {}, 0, {}}), 0);
    EXPECT_TRUE(isWindow(frame));
    EXPECT_EQ(showStateOf(w->hwnd), ShowState::Normal) << "restored while it is asked";
    EXPECT_EQ(sendTo(frame, Message{{}, Msg::EndSessionAsked, {}, 0, {}}), 0) << "the logout is refused";
    EXPECT_EQ(count(doc.seen, CLOSE), 2);
    // This call asks the document once more, which takes the count from 2 to 3.
    EXPECT_FALSE(sessionMayEnd()) << "as the desktop's session manager asks";
    EXPECT_EQ(count(doc.seen, CLOSE), 3);
    EXPECT_TRUE(isWindow(frame));
    doc.refuseClose = false;
    sendTo(frame, command(295)); // Exit goes the close box's way
    EXPECT_EQ(count(doc.seen, CLOSE), 4);
    EXPECT_FALSE(isWindow(frame));
    EXPECT_TRUE(quitRequested());
}

TEST_F(FrameProcTest, AChildsCloseBoxAsksItsDocumentAndNeverDestroysTheWindow) {
    FakeDocument doc;
    // With a document that refuses, the window survives only if the procedure leaves its
    // destruction to the document.
    doc.refuseClose = true;
    window_fc* w = openFor(doc);
    sendTo(w->hwnd, Message{{}, Msg::CloseAsked, {}, 0, {}});
    EXPECT_EQ(count(doc.seen, CLOSE), 1);
    EXPECT_TRUE(isWindow(w->hwnd));
}

TEST_F(FrameProcTest, CommandsGoToTheActiveChildOrAreRunByTheFrame) {
    FakeDocument current, doc;
    CurrentDocument_fc = &current;
    sendTo(frame, command(OWN_COMMAND));
    EXPECT_EQ(count(current.seen, OWN_COMMAND), 1) << "no child: the frame runs it";
    EXPECT_FALSE(current.lastHadWindow);
    openFor(doc);
    sendTo(frame, command(OWN_COMMAND));
    EXPECT_EQ(count(doc.seen, OWN_COMMAND), 1);
    EXPECT_TRUE(doc.lastHadWindow);
}

TEST_F(FrameProcTest, TheFrameTilesCascadesAndArrangesItsChildren) {
    FakeDocument a, b;
    openFor(a);
    openFor(b);
    sendTo(frame, command(910));
    // The client is 1000 wide and 800 - 28 = 772 high below the toolbar, so two children side by
    // side get 500 by 772 each, in client coordinates.
    EXPECT_EQ(frameOf(a.win->hwnd), (Rect{0, 0, 500, 772}));
    EXPECT_EQ(frameOf(b.win->hwnd), (Rect{500, 0, 1000, 772}));
    sendTo(frame, command(912));
    // Its left edge was 500 after the tiling, so 0 shows that this command moved it.
    EXPECT_EQ(frameOf(b.win->hwnd).left, 0);
    showWindow(a.win->hwnd, ShowState::Minimised);
    sendTo(frame, command(914));
    EXPECT_EQ(frameOf(a.win->hwnd).bottom, 772);
    EXPECT_TRUE(a.seen.empty() || count(a.seen, 910) == 0) << "the frame's own commands reach no document";
}

TEST_F(FrameProcTest, ACommandThatDisposesOfItsOwnWindowEndsTheProcedureAtOnce) {
    FakeDocument doc;
    window_fc* w = openFor(doc);
    // Kept apart because w must not be read once the command has disposed of the window.
    WindowId hwnd = w->hwnd;
    EXPECT_EQ(sendTo(hwnd, command(DISPOSES)), 0);
    EXPECT_FALSE(isWindow(hwnd));
    EXPECT_TRUE(FaceWindows_fc.empty());
    FakeDocument resized;
    resized.disposeOnResize = true;
    w = openFor(resized);
    hwnd = w->hwnd;
    EXPECT_EQ(sendTo(hwnd, Message{{}, Msg::Resized, SizeP{{200, 100}}, 0, {}}), 0);
    EXPECT_FALSE(isWindow(hwnd)) << "no refit of a window that is gone";
}

TEST_F(FrameProcTest, ARestOfHalfASecondOverAWindowIsOneHoverEvent) {
    // The loop below takes messages until the script has run out, which this test does on purpose.
    platformScope.starvationExpected = true;
    FakeDocument doc;
    window_fc* w = openFor(doc);
    auto move = [&](int32_t x) {
        RawInput in;
        in.kind = RawKind::MouseMove;
        in.window = w->hwnd;
        in.point = {x, 5};
        return in;
    };
    // The move at 1300 cancels the rest begun at 1100, and 1300 + 500 = 1800. The one at 1400
    // stays at x 6; had it restarted the wait, the time would be 1900. The last gives 2500 + 500 =
    // 3000.
    headless::script({{1100, move(5)}, {1300, move(6)}, {1400, move(6)}, {2500, move(9)}});
    Message m;
    while (takeMessage(m)) deliver(m);
    EXPECT_EQ(doc.hoverTimes, (std::vector<int64_t>{1800, 3000}))
        << "a move restarts it, a move to the same place does not, and each rest gives one";
}

} // namespace
