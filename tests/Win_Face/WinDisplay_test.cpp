// The windowed display's halt poll and text-mode keys on the headless platform.
#include "Win_Face/WinDisplay.h"

#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/FaceKeys.h"
#include "support/ScopedPlatform.h"

using namespace platform;

namespace {

intptr_t quietProc(WindowId, Message&) { return 0; }

TEST(WinDisplayTest, AHeldHaltKeyAsksAndOnlyYesHalts) {
    ScopedPlatform scope;
    InitKeyTable_fc();
    WinDisplay_fc display;
    EXPECT_FALSE(display.UserBreak());
    EXPECT_EQ(display.CountOf(DisplayKind_fc::YesNo), 0); // nothing held: nobody is asked

    struct Held {
        const char* name;
        KeyCode key;
        bool withButton;
    };
    for (Held held : {Held{"Ctrl+Break", key::Cancel, false}, Held{"Pause", key::Pause, false},
                      Held{"Ctrl and the left button", key::Ctrl, true}}) {
        SCOPED_TRACE(held.name);
        display.Reset();
        headless::holdKey({}, held.key, true);
        if (held.withButton) headless::mouse({}, RawKind::ButtonPress, {1, 1});
        display.ScriptAnswers({DisplayAnswer_fc::No, DisplayAnswer_fc::Yes});
        EXPECT_FALSE(display.UserBreak());
        EXPECT_TRUE(display.UserBreak());
        EXPECT_EQ(display.CallsOf(DisplayKind_fc::YesNo).at(0).text, "Halt current operation?");
        headless::holdKey({}, held.key, false);
        if (held.withButton) headless::mouse({}, RawKind::ButtonRelease, {1, 1});
    }
    headless::holdKey({}, key::Ctrl, true); // Ctrl alone is no halt
    EXPECT_FALSE(display.UserBreak());
}

TEST(WinDisplayTest, TextKeyWaitsForATypedKeyAndEndsAtQuit) {
    ScopedPlatform scope;
    registerWindowClass({"Generic", quietProc, false, 0});
    WindowId w = createWindow({WindowKind::TopLevel, "Generic", "", {}, 0, {}, 0});
    WinDisplay_fc display;
    headless::key(w, key::F1);
    headless::key(w, 'Y', ShiftMod, 'Y');
    EXPECT_EQ(display.TextKey(), 'Y');
    requestQuit(0);
    EXPECT_EQ(display.TextKey(), EOF);
    EXPECT_TRUE(quitRequested()); // the main loop still sees the quit
}

} // namespace
