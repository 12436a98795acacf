// Translation of messages into face events, the key tables and the keyboard questions.
#include "Win_Face/FaceEvents.h"

#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "Platform/Menu.h"
#include "Platform/Queue.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "Win_Face/FaceKeys.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "support/ScopedPlatform.h"

using namespace platform;

namespace {

// Feeds messages to the event translation and checks the resulting event fields, then tests the
// key tables, the held-key questions and the message pump. The fixture links one platform window
// to a face record, and its tests go through translate, which fills an event from a message,
// converts it and keeps the success answer in translated. Several results depend on earlier calls,
// such as repeated cancels and double tool commands, so message times are passed explicitly. The
// pump test uses its own window procedure, which logs what arrives.
intptr_t quietProc(WindowId, Message&) { return 0; }

// Knows a tool button for command 99 alone. The pointer is just a non-null marker made from the
// function's own address; the tests compare it with null and never read through it.
const toolbutton_fc* buttonOf99(int32_t command) {
    static const toolbutton_fc* const row = reinterpret_cast<const toolbutton_fc*>(&buttonOf99);
    return command == 99 ? row : nullptr;
}

class FaceEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Face state and the abort state are global, so what an earlier test left behind must go
        // before the window is recorded.
        ResetFaceState_fc();
        InitKeyTable_fc();
        abortstate_ut = 0;
        registerWindowClass({"Generic", quietProc, true, 0});
        // These four control classes are needed by the dialog test, where the class name of the
        // control decides the event.
        registerWindowClass({"Button", quietProc, false, 0});
        registerWindowClass({"Edit", quietProc, false, 0});
        registerWindowClass({"Popup", quietProc, false, 0});
        registerWindowClass({"ScrollBar", quietProc, false, 0});
        hwnd = createWindow({WindowKind::TopLevel, "Generic", "w", {}, 0, {}, 0});
        record.type = WINDOW_TYPE;
        record.hwnd = hwnd;
        // Links hwnd to the record, which is how a translated event gets its window pointer.
        AddFaceWindow_fc(&record);
        SetToolButtonLookup_fc(buttonOf99);
    }
    void TearDown() override {
        // The record is a member of the fixture, so it must leave the global list before the
        // fixture is destroyed.
        RemoveFaceWindow_fc(&record);
        SetToolButtonLookup_fc(nullptr);
        abortstate_ut = 0;
    }
    // The message is always sent to hwnd with screen position (7, 8). The time matters only to
    // tests about repeats; the answer of the translation is left in translated, apart from the
    // returned event.
    event_fc translate(Msg kind, Params params, int64_t time = 5000, window_fc* dialog = nullptr) {
        event_fc ev;
        FillEventMessage_fc(&ev, Message{hwnd, kind, params, time, {7, 8}});
        translated = EventFromMessage_fc(&ev, dialog);
        return ev;
    }
    ScopedPlatform scope;
    WindowId hwnd;
    window_fc record;
    bool translated = false;
};

// One message and the event it should give. Fields left out of a row are expected to be zero or
// false, so a row also checks that no stray key, character or double flag is set.
struct Row {
    const char* name;
    Msg kind;
    Params params;
    int32_t eventKind;
    int32_t key = 0;
    char ch = 0;
    bool dbl = false;
};

TEST_F(FaceEventsTest, EachMessageGivesItsEvent) {
    auto keyP = [](KeyCode k, char text = 0) { return KeyP{k, NoMods, 1, text}; };
    auto scroll = [](Bar b, ScrollCode c) { return ScrollP{b, c, 0, {}}; };
    auto mouse = [](MouseButton b) { return MouseP{b, {3, 4}, NoMods}; };
    // Home, End, Page Up and Page Down give scrolling kinds 30 to 33 when pressed but the plain
    // key-up kind 150 when released. Page Up and a vertical page back share kind 32, Page Down and
    // a vertical page on share 33. Tab arrives as a character with key 0, and a key outside the
    // face table gives kind 130 with neither key nor character.
    const Row rows[] = {
        {"create", Msg::Created, {}, 9},
        {"paint", Msg::Repaint, {}, 10},
        {"activate", Msg::Activated, ActivateP{true, {}}, 11},
        {"deactivate", Msg::Activated, ActivateP{false, {}}, 12},
        {"key down", Msg::KeyDown, keyP(key::Delete), 130, 17},
        {"key up", Msg::KeyUp, keyP(key::Delete), 150, 17},
        {"sys key down", Msg::SysKeyDown, keyP(key::F1), 130, 20},
        {"sys key up", Msg::SysKeyUp, keyP(key::F12), 150, 31},
        {"character", Msg::Character, keyP('A', 'a'), 130, 0, 'a'},
        {"sys character", Msg::SysCharacter, keyP('X', 'x'), 130, 0, 'x'},
        {"tab", Msg::KeyDown, keyP(key::Tab), 130, 0, '\t'},
        {"unknown key", Msg::KeyDown, keyP('Q'), 130, 0, 0},
        {"home", Msg::KeyDown, keyP(key::Home), 30, 12},
        {"end", Msg::KeyDown, keyP(key::End), 31, 13},
        {"page up", Msg::KeyDown, keyP(key::PageUp), 32, 14},
        {"page down", Msg::KeyDown, keyP(key::PageDown), 33, 15},
        {"home released", Msg::KeyUp, keyP(key::Home), 150, 12},
        {"h line left", Msg::Scrolled, scroll(Bar::Horizontal, ScrollCode::LineBack), 38},
        {"h line right", Msg::Scrolled, scroll(Bar::Horizontal, ScrollCode::LineOn), 39},
        {"h page left", Msg::Scrolled, scroll(Bar::Horizontal, ScrollCode::PageBack), 34},
        {"h page right", Msg::Scrolled, scroll(Bar::Horizontal, ScrollCode::PageOn), 35},
        {"h tracking", Msg::Scrolled, scroll(Bar::Horizontal, ScrollCode::ThumbMoving), 0},
        {"v line up", Msg::Scrolled, scroll(Bar::Vertical, ScrollCode::LineBack), 36},
        {"v line down", Msg::Scrolled, scroll(Bar::Vertical, ScrollCode::LineOn), 37},
        {"v page up", Msg::Scrolled, scroll(Bar::Vertical, ScrollCode::PageBack), 32},
        {"v page down", Msg::Scrolled, scroll(Bar::Vertical, ScrollCode::PageOn), 33},
        {"v tracking", Msg::Scrolled, scroll(Bar::Vertical, ScrollCode::ThumbMoving), 0},
        {"left down", Msg::ButtonDown, mouse(MouseButton::Left), 100},
        {"left double", Msg::ButtonDouble, mouse(MouseButton::Left), 100, 0, 0, true},
        {"left up", Msg::ButtonUp, mouse(MouseButton::Left), 102},
        {"right down", Msg::ButtonDown, mouse(MouseButton::Right), 110},
        {"right double", Msg::ButtonDouble, mouse(MouseButton::Right), 110, 0, 0, true},
        {"right up", Msg::ButtonUp, mouse(MouseButton::Right), 112},
        {"other timer", Msg::TimerFired, TimerP{2}, 0},
        {"menu command", Msg::Command, CommandP{210, 0, {}, Source::Menu}, 210},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        event_fc ev = translate(row.kind, row.params);
        // Holds for the rows of kind 0 as well: thumb tracking and a foreign timer are translated,
        // but to an event that asks for nothing.
        EXPECT_TRUE(translated);
        EXPECT_EQ(ev.kind, row.eventKind);
        EXPECT_EQ(ev.key, row.key);
        EXPECT_EQ(ev.ch, row.ch);
        EXPECT_EQ(ev.dbl, row.dbl);
        EXPECT_EQ(ev.window, &record);
        EXPECT_EQ(ev.time, 5000);
    }
}

// Unlike the kind 0 events above, these messages make the translation answer false and leave kind
// at -1.
TEST_F(FaceEventsTest, MessagesWithoutAnEventAndTheirFields) {
    struct None {
        const char* name;
        Msg kind;
        Params params;
    };
    for (None row : {None{"mouse move", Msg::MouseMove, MouseP{}}, None{"focus", Msg::FocusIn, {}},
                     None{"scroll to start", Msg::Scrolled, ScrollP{Bar::Vertical, ScrollCode::ToStart, 0, {}}},
                     None{"middle button", Msg::ButtonDown, MouseP{MouseButton::Middle, {}, NoMods}}}) {
        event_fc ev = translate(row.kind, row.params);
        EXPECT_FALSE(translated) << row.name;
        EXPECT_EQ(ev.kind, -1) << row.name;
    }
    event_fc size = translate(Msg::Resized, SizeP{{640, 480}});
    EXPECT_EQ(size.kind, 13);
    EXPECT_EQ(size.newwidth, 640);
    EXPECT_EQ(size.newheight, 480);
    event_fc click = translate(Msg::ButtonDown, MouseP{MouseButton::Left, {3, 4}, ShiftMod | CtrlMod});
    // The local point comes from the mouse parameters, while where comes from the position stored
    // in the message.
    EXPECT_EQ(click.local, (Point{3, 4}));
    EXPECT_EQ(click.where, (Point{7, 8}));
    // Ctrl sets two flags, ctrl and command.
    EXPECT_TRUE(click.shift && click.ctrl && click.command && !click.alt);
    EXPECT_TRUE(UserActed_fc);
}

TEST_F(FaceEventsTest, ActivationSetsTheWindowsFlag) {
    WindowId other{99, 1};
    // The parameters name the window concerned: with its own handle the record becomes active, and
    // with another handle and a false flag it is deactivated.
    EXPECT_EQ(translate(Msg::ChildActivated, ActivateP{true, hwnd}).kind, 11);
    EXPECT_TRUE(record.active);
    EXPECT_EQ(translate(Msg::ChildActivated, ActivateP{false, other}).kind, 12);
    EXPECT_FALSE(record.active);
}

TEST_F(FaceEventsTest, CtrlBreakSetsTheAbortStateWithNoHandler) {
    event_fc ev = translate(Msg::KeyDown, KeyP{key::Cancel, CtrlMod, 1, 0});
    EXPECT_EQ(ev.kind, 18);
    EXPECT_EQ(ev.key, 2);
    // The abort state is set during translation itself, so the break takes effect without the
    // event being handled. TearDown clears it again for later tests.
    EXPECT_EQ(abortstate_ut, -3999);
}

TEST_F(FaceEventsTest, ThumbReleaseGivesPositionAndFraction) {
    // The horizontal bar alone gets a range. Position 50 of 0 to 200 gives 50 / 200 = 0.25, while
    // the vertical bar still has a maximum of 0 and must give 0.0 instead of dividing by it.
    setScrollRange(hwnd, Bar::Horizontal, {0, 200});
    event_fc h = translate(Msg::Scrolled, ScrollP{Bar::Horizontal, ScrollCode::ThumbReleased, 50, {}});
    EXPECT_EQ(h.kind, 40);
    EXPECT_EQ(h.scrollpos, 50);
    EXPECT_DOUBLE_EQ(h.scrollfraction, 0.25);
    event_fc v = translate(Msg::Scrolled, ScrollP{Bar::Vertical, ScrollCode::ThumbReleased, 30, {}});
    EXPECT_EQ(v.kind, 41);
    EXPECT_EQ(v.scrollpos, 30);
    EXPECT_EQ(v.scrollfraction, 0.0); // a range whose maximum is 0
}

TEST_F(FaceEventsTest, HoverTimerGivesPausedOnceAndIsKilled) {
    // Timer 1 is the hover timer; the table above shows that timer 2 gives kind 0.
    startTimer(hwnd, 1, 400);
    EXPECT_EQ(translate(Msg::TimerFired, TimerP{1}).kind, 115);
    Message m;
    // Must be set before takeMessage, which would otherwise wait on an empty queue that the
    // platform scope does not expect.
    scope.starvationExpected = true;
    EXPECT_FALSE(takeMessage(m)); // no timer left: the idle wait finds nothing
}

// A second cancel with the same message time is swallowed as kind 0, so one user action cannot
// cancel twice. Time 100 gives 15 and then 0, and time 101 gives 15 again.
TEST_F(FaceEventsTest, CancelOncePerMessageTime) {
    CommandP cancel{2, 0, {}, Source::Menu};
    EXPECT_EQ(translate(Msg::Command, cancel, 100).kind, 15);
    EXPECT_EQ(translate(Msg::Command, cancel, 100).kind, 0);
    EXPECT_EQ(translate(Msg::Command, cancel, 101).kind, 15);
    // Command 2 from a control keeps its own number as the kind. The new time 102 rules out the
    // repeat rule as the cause.
    WindowId button = createWindow({WindowKind::Child, "Button", "", hwnd, 2, {}, 0});
    EXPECT_EQ(translate(Msg::Command, CommandP{2, 0, button, Source::Control}, 102).kind, 2); // a control's
}

TEST_F(FaceEventsTest, ToolCommandTwiceWithinTheDoubleClickTimeIsDouble) {
    CommandP tool{99, 0, {}, Source::Toolbar};
    event_fc first = translate(Msg::Command, tool, 10000);
    EXPECT_NE(first.toolbutton, nullptr);
    EXPECT_FALSE(first.dbl);
    // A gap of exactly the double-click time still counts as double.
    EXPECT_TRUE(translate(Msg::Command, tool, 10000 + doubleClickTime()).dbl);
    EXPECT_FALSE(translate(Msg::Command, tool, 20000).dbl);
    // Two menu commands one tick apart stay single, because doubling applies to commands that have
    // a tool button.
    CommandP plain{210, 0, {}, Source::Menu};
    translate(Msg::Command, plain, 30000);
    event_fc second = translate(Msg::Command, plain, 30001);
    EXPECT_EQ(second.toolbutton, nullptr);
    EXPECT_FALSE(second.dbl);
}

TEST_F(FaceEventsTest, DialogControlsByClass) {
    window_fc dialog{DIALOG_TYPE, hwnd, false, false, false};
    // Creates a control of the given class with id 77, translates one notification code from it
    // for the dialog and returns the event kind. The control must exist during the translation,
    // because its class is looked up from its handle.
    auto notice = [&](const char* cls, int32_t n) {
        WindowId control = createWindow({WindowKind::Child, cls, "", hwnd, 77, {}, 0});
        event_fc ev = translate(Msg::Command, CommandP{77, n, control, Source::Control}, 1, &dialog);
        EXPECT_EQ(ev.controlid, 77);
        destroyWindow(control);
        return ev.kind;
    };
    EXPECT_EQ(notice("Button", 0), 100);
    // Class names are matched without regard to case, here and for "EDIT" below. A code with no
    // meaning for the class gives kind 0.
    EXPECT_EQ(notice("button", 5), 0);
    EXPECT_EQ(notice("Edit", EDIT_CHANGED_fc), 130);
    EXPECT_EQ(notice("EDIT", EDIT_FOCUS_fc), 60);
    EXPECT_EQ(notice("Edit", EDIT_SCROLLED_V_fc), 100);
    EXPECT_EQ(notice("Edit", 0x400), 0);
    EXPECT_EQ(notice("Popup", 0), 60);
    EXPECT_EQ(notice("Popup", 1), 100);
    // A class without rules of its own falls back to the control's id as the kind.
    EXPECT_EQ(notice("ScrollBar", 3), 77);
    // Once a dialog is closing, even a repaint is no longer translated.
    dialog.closing = true;
    translate(Msg::Repaint, {}, 1, &dialog);
    EXPECT_FALSE(translated);
}

// The event is still made, with kind 10 but a null window, so code that handles events must expect
// null there. TearDown's second removal finds the record already gone.
TEST_F(FaceEventsTest, AMessageForADisposedRecordHasNoWindow) {
    RemoveFaceWindow_fc(&record);
    event_fc ev = translate(Msg::Repaint, {});
    EXPECT_EQ(ev.kind, 10);
    EXPECT_EQ(ev.window, nullptr);
}

TEST(FaceKeysTest, TablesRoundTripAndArrowsStep) {
    InitKeyTable_fc();
    // Starts at 1 because 0 means that a key has no face code. The round trip also proves that no
    // two face codes share a platform key.
    for (int code = 1; code < NUM_FACE_KEYS_fc; ++code) {
        EXPECT_NE(FaceKeyToVK_fc[code], 0) << code;
        EXPECT_EQ(VKToFaceKey_fc[FaceKeyToVK_fc[code]], code) << code;
    }
    EXPECT_EQ(VKToFaceKey_fc['Q'], 0);
    // One step is reused for the whole list, so codes that are not arrows must write zeros: code
    // 12 follows code 11, which left dy at 1.
    keystep_fc step;
    struct Arrow {
        int32_t code, dx, dy;
    };
    for (Arrow a : {Arrow{8, -1, 0}, Arrow{9, 1, 0}, Arrow{10, 0, -1}, Arrow{11, 0, 1}, Arrow{12, 0, 0}, Arrow{0, 0, 0}}) {
        ArrowKeyDirection_fc(&step, a.code);
        EXPECT_EQ(step.dx, a.dx) << a.code;
        EXPECT_EQ(step.dy, a.dy) << a.code;
    }
}

// The keys are released one at a time to show the precedence. Ctrl wins over Shift and gives the
// control code, 'A' being 65 and 65 - 64 = 1; then Shift gives the capital, and no modifier the
// small letter.
TEST(FaceKeysTest, KeyboardCharReadsTheHeldKeys) {
    ScopedPlatform scope;
    InitKeyTable_fc();
    EXPECT_EQ(KeyboardChar_fc(), 0);
    headless::holdKey({}, key::Ctrl, true);
    headless::holdKey({}, key::Shift, true);
    headless::holdKey({}, 'A', true);
    EXPECT_EQ(KeyboardChar_fc(), 1);
    headless::holdKey({}, key::Ctrl, false);
    EXPECT_EQ(KeyboardChar_fc(), 'A');
    headless::holdKey({}, key::Shift, false);
    EXPECT_EQ(KeyboardChar_fc(), 'a');
    // The third argument makes a letter capital without Shift. With Ctrl it has no effect: 'Z' is
    // 90, and 90 - 64 = 26.
    EXPECT_EQ(CharOfKey_fc('A', NoMods, true), 'A');
    EXPECT_EQ(CharOfKey_fc('Z', CtrlMod, true), 26);
    EXPECT_EQ(CharOfKey_fc(key::F1, NoMods, false), 0);
    headless::holdKey({}, key::Pause, true);
    // Pause answers to face code 18, not to code 2, which the Ctrl+Break event carries.
    EXPECT_TRUE(FaceKeyDown_fc(18));
    EXPECT_FALSE(FaceKeyDown_fc(2));
}

} // namespace

namespace {

// Log of what reached the window procedure, in order. It is global because the procedure is a
// plain function with no object to write to.
std::string pumped;
intptr_t notingProc(WindowId, Message& m) {
    if (m.kind == Msg::Command) pumped += "C" + std::to_string(m.as<CommandP>().id) + " ";
    if (m.kind == Msg::KeyDown) pumped += "K ";
    if (m.kind == Msg::Character) pumped += std::string("'") + m.as<KeyP>().text + "' ";
    return 0;
}

TEST(PumpMessageTest, AcceleratorsGoToTheFrameOtherKeysTypeAndQuitIsKept) {
    ScopedPlatform scope;
    ResetFaceState_fc();
    ErrorList errors;
    useResources(Resources::parse("accelerators T\n  Ctrl+N 201\nend\n", errors));
    registerWindowClass({"Frame", notingProc, false, 0});
    hwndFrame__fc = createWindow({WindowKind::TopLevel, "Frame", "Tarvek", {}, 0, {}, 0});
    // The pump looks keys up in the current table, so it must be set before the first message is
    // pumped.
    CurrentAccel_fc = loadAccelerators("T");
    pumped.clear();

    headless::key(hwndFrame__fc, 'N', NoMods, 'n'); // no Ctrl: typed
    // Built by hand as a lone press with no release, so that it costs exactly one pump.
    RawInput ctrlN;
    ctrlN.kind = RawKind::KeyPress;
    ctrlN.window = hwndFrame__fc;
    ctrlN.key = 'N';
    ctrlN.mods = CtrlMod;
    headless::report(ctrlN);
    // Queued behind the keys, so the quit must not show until they have been handled.
    requestQuit(0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(PumpMessage_fc()); // down, its character, up
    // Plain typing does not count as a user action at this point, but the accelerator command
    // below does.
    EXPECT_FALSE(UserActed_fc);
    PumpMessage_fc(); // Ctrl+N
    EXPECT_TRUE(UserActed_fc);
    EXPECT_FALSE(QuitRequested_fc);
    // Reaching the quit gives no event; the request is kept in the flag for the caller to see.
    EXPECT_EQ(NextEvent_fc(), nullptr);
    EXPECT_TRUE(QuitRequested_fc);
    // There is no second K: the accelerator turned the Ctrl+N press into command 201, and the
    // press itself never reached the window.
    EXPECT_EQ(pumped, "K 'n' C201 ");
}

} // namespace
