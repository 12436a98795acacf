// The queue's order of delivery, nested modal loops and the headless idle wait.
#include "Platform/Queue.h"

#include "Platform/Window.h"
#include "support/ScopedPlatform.h"

#include <functional>
#include <string>

using namespace platform;

namespace {

// Feeds posted messages, scripted input, timers and quit requests into the queue and compares the
// order in which they come out. The window procedure appends a short name for each message to the
// shared journal and then runs onMessage, through which a test can post, send or open a modal loop
// from inside a delivery. pump takes and delivers messages until quit or its limit, and returns
// the journal. Time is the headless clock, which starts at 1000 and moves only when the queue
// waits, so expected times are exact.
std::string journal;
std::function<void(WindowId, Message&)> onMessage;

std::string nameOf(const Message& m) {
    switch (m.kind) {
    case Msg::Command: return "C" + std::to_string(m.as<CommandP>().id);
    case Msg::KeyDown: return "Key";
    case Msg::MouseMove: return "Move" + std::to_string(m.as<MouseP>().client.x);
    case Msg::ButtonDown: return "Down";
    case Msg::ButtonDouble: return "Double";
    case Msg::Repaint: return "Paint";
    case Msg::TimerFired: return "T@" + std::to_string(m.time);
    // Key up, among others, has no name of its own and appears as "?".
    default: return "?";
    }
}

intptr_t recordingProc(WindowId w, Message& m) {
    // Creating and destroying the window would otherwise put entries into journals that are about
    // input and commands.
    if (m.kind == Msg::Created || m.kind == Msg::Destroying) return 0;
    journal += nameOf(m) + " ";
    if (onMessage) onMessage(w, m);
    return 0;
}

Message command(int32_t id) { return Message{{}, Msg::Command, CommandP{id, 0, {}, Source::Menu}, 0, {}}; }

void move(WindowId w, int x) { headless::mouse(w, RawKind::MouseMove, {x, 0}); }

// Delivers until Quit (or `limit` messages) and returns the journal with the quit code.
std::string pump(int limit = 100) {
    Message m;
    for (int i = 0; i < limit; ++i) {
        // takeMessage answers false for quit, and the message then holds the quit code.
        if (!takeMessage(m)) return journal + "Quit" + std::to_string(m.as<QuitP>().code);
        deliver(m);
    }
    return journal;
}

class QueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journal.clear();
        onMessage = nullptr;
        registerWindowClass({"Rec", recordingProc, true, 0});
        w = createWindow({WindowKind::TopLevel, "Rec", "one", {}, 0, {}, 0});
    }
    // Tests store functions that refer to their own local variables. They must be gone before the
    // platform is torn down, when a message could still reach the window procedure.
    void TearDown() override { onMessage = nullptr; }
    ScopedPlatform platformScope;
    WindowId w;
};

// The limit ends cases that never ask to quit: without it, pump would go on into an idle wait or
// let a timer fire again and again.
struct Interleaving {
    const char* name;
    std::function<void(WindowId)> setup;
    const char* expected;
    int limit = 100;
};

TEST_F(QueueTest, InterleavingsAreTakenInTheirOrder) {
    // Moves 1 and 2 become one Move2, but the press keeps move 3 apart. The timer of 100 started
    // at 1000 fires at 1100 and 1200, after the command posted later than it was started.
    const Interleaving cases[] = {
        {"arrival order", [](WindowId w) { postTo(w, command(1)); headless::key(w, 'A'); postTo(w, command(2)); requestQuit(0); },
         "C1 Key ?"},
        {"consecutive moves merge, others split them",
         [](WindowId w) { move(w, 1); move(w, 2); headless::mouse(w, RawKind::ButtonPress, {2, 0}); move(w, 3); requestQuit(0); },
         "Move2 Down Move3 Quit0"},
        {"quit after input", [](WindowId w) { requestQuit(3); postTo(w, command(1)); }, "C1 Quit3"},
        {"repaint after input and after quit", [](WindowId w) { markForRepaint(w); postTo(w, command(1)); requestQuit(0); },
         "C1 Quit0"},
        {"repaint after input", [](WindowId w) { markForRepaint(w); postTo(w, command(1)); }, "C1 Paint ", 2},
        {"timers last and only when due", [](WindowId w) { startTimer(w, 1, 100); postTo(w, command(1)); },
         "C1 T@1100 T@1200 ", 3},
    };
    for (const Interleaving& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        c.setup(w);
        std::string got = pump(c.limit);
        // An expected text ending in "?" marks the case whose full journal is written out here.
        if (std::string(c.expected).ends_with("?")) // key up follows the key down
            EXPECT_EQ(got, "C1 Key ? C2 Quit0");
        else
            EXPECT_EQ(got, c.expected);
        // A timer left running would fire in the cases after this one.
        stopTimer(w, 1);
    }
}

TEST_F(QueueTest, SentMessagesRunBeforeThoseAlreadyPosted) {
    onMessage = [](WindowId w, Message& m) {
        // Commands 2 and 3 come through here too; without this test they would send and post
        // without end.
        if (m.as<CommandP>().id != 1) return;
        postTo(w, command(3));
        // Sending runs the window procedure at once, inside the delivery of command 1, so 2 comes
        // before 3 although 3 was posted first. The quit asked for before either still comes last.
        sendTo(w, command(2));
    };
    postTo(w, command(1));
    requestQuit(0);
    EXPECT_EQ(pump(), "C1 C2 C3 Quit0");
}

TEST_F(QueueTest, QuitInsideAModalLoopEndsItAndStillEndsTheMainLoop) {
    int32_t modalResult = 0;
    bool ownerDisabled = false;
    onMessage = [&](WindowId w, Message& m) {
        if (m.as<CommandP>().id != 1) return;
        // The scope disables its window for as long as it lives, and the window is enabled again
        // once this function returns.
        ModalScope scope(w);
        ownerDisabled = !isEnabled(w);
        postTo(w, command(2));
        requestQuit(7);
        // The nested loop delivers command 2, then meets the quit and returns -1. The quit is not
        // used up: pump still receives it with code 7.
        modalResult = runModal(scope);
    };
    postTo(w, command(1));
    EXPECT_EQ(pump(), "C1 C2 Quit7");
    EXPECT_EQ(modalResult, -1);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(isEnabled(w));
}

TEST_F(QueueTest, AnIdleWaitWithNothingScriptedQuitsInsteadOfHanging) {
    // Declares that running out of input is intended in this test.
    platformScope.starvationExpected = true;
    EXPECT_EQ(pump(), "Quit-1");
    EXPECT_EQ(headless::inspect::starved(), 1);
}

TEST_F(QueueTest, ScriptedInputArrivesAtItsTimeAndTwoClicksMakeADouble) {
    RawInput press;
    press.kind = RawKind::ButtonPress;
    press.window = w;
    press.point = {10, 10};
    RawInput far = press;
    far.point = {20, 10};
    // The press at 1200 pairs with the one at 1100. The third starts anew, the fourth is 10 dots
    // away, and the last comes 1100 after it and elsewhere, so these three stay single.
    headless::script({{1100, press}, {1200, press}, {1300, press}, {1400, far}, {2500, press}});
    // The limit equals the number of presses, so the queue never waits for input that was not
    // scripted.
    pump(5);
    EXPECT_EQ(journal, "Down Double Down Down Down ");
    EXPECT_EQ(tickCount(), 2500);
}

TEST_F(QueueTest, WaitingForInputTranslatesTheNextInputOnTheClockAndDeliversNothing) {
    RawInput press;
    press.kind = RawKind::ButtonPress;
    press.window = w;
    press.point = press.screen = {10, 10};
    RawInput release = press;
    release.kind = RawKind::ButtonRelease;
    release.point = release.screen = {30, 12};
    headless::script({{1050, press}, {1100, release}});
    waitForInput(17);
    EXPECT_EQ(tickCount(), 1017) << "nothing due: the clock moves on by the step";
    EXPECT_FALSE(buttonDownNow(MouseButton::Left));
    // A step of 100 would lead to 1117, but the wait stops at the press due at 1050.
    waitForInput(100);
    EXPECT_EQ(tickCount(), 1050) << "up to the next input only";
    EXPECT_TRUE(buttonDownNow(MouseButton::Left));
    waitForInput(100);
    EXPECT_FALSE(buttonDownNow(MouseButton::Left));
    EXPECT_EQ(cursorNow(), (Point{30, 12}));
    EXPECT_EQ(journal, "") << "the press and release wait in the queue";
    Message m;
    EXPECT_TRUE(peekQueue(m, w, Msg::ButtonDown, Msg::ButtonUp, false));
}

TEST_F(QueueTest, HeldKeysFollowTheInputBeforeItIsDelivered) {
    headless::holdKey(w, key::Pause, true);
    EXPECT_TRUE(keyDownNow(key::Pause));
    headless::holdKey(w, key::Pause, false);
    EXPECT_FALSE(keyDownNow(key::Pause));
    Message m;
    // The key is already up by now, yet the first message in the queue is still its press: the key
    // state runs ahead of delivery.
    EXPECT_TRUE(peekQueue(m, w, Msg::KeyDown, Msg::KeyUp, true));
    EXPECT_EQ(m.kind, Msg::KeyDown);
}

TEST_F(QueueTest, AMessageForADestroyedWindowIsNotDelivered) {
    // The window still exists here, so the message is accepted; it is dropped later, when its
    // window is gone. Posting after the destruction is refused outright.
    postTo(w, command(1));
    destroyWindow(w);
    requestQuit(0);
    EXPECT_EQ(pump(), "Quit0");
    EXPECT_FALSE(postTo(w, command(2)));
}

} // namespace
