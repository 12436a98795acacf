// The scripted editing run played headless: menu choices and keys reach the frame as raw
// input and pass the net window's accelerators, mouse gestures follow the timed script on
// the fake clock, and the node menu and the file dialogs take the platform's scripted
// answers.

#include <filesystem>
#include <string>
#include <vector>

#include "NetWindowFixture.h"
#include "Platform/Menu.h"
#include "Platform/headless/Headless.h"
#include "Bn/env/Environ.h"
#include "App/CommandRunner.h"
#include "Net_Edit/EditModes.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceKeys.h"
#include "Win_Face/ProgramResources.h"
#include "Win_Face/WinDisplay.h"
#include "support/EditingScript.h"

namespace {

namespace headless = platform::headless;
using namespace editingscript;
using platform::Msg;
using platform::RawInput;
using platform::RawKind;

class EditingRunTest : public NetWindowFixture {
  protected:
    void SetUp() override {
        NetWindowFixture::SetUp();
        ResetEditModes_vn();
        InitKeyTable_fc();
        ASSERT_TRUE(UseProgramResources_fc());
        hAccelInit__fc = platform::loadAccelerators("InitACCL");
        hAccelBNet__fc = platform::loadAccelerators("BNetACCL");
        CurrentAccel_fc = hAccelInit__fc;
        // The windowed face, as the program has it: menu bars and accelerators follow the
        // active window, and the file dialogs are the platform's.
        SetDisplay_fc(&windowed);
        UserInteraction_pz(1, env);  // somebody answers the questions
        run.folder = dir_.file("");
    }
    void TearDown() override {
        UserInteraction_pz(0, env);
        SetDisplay_fc(nullptr);
        ResetEditModes_vn();
        NetWindowFixture::TearDown();
    }

    // Everything queued, through the program's pump: keys meet the accelerators there.
    void pump() {
        platform::Message m;
        while (platform::peekQueue(m, {}, Msg::Created, Msg::Call, false)) PumpMessage_fc();
    }
    // A gesture whose press did not follow the mouse leaves its script waiting: played now.
    void settle() {
        for (int k = 0; k < 16; ++k) {
            platform::waitForInput(100);
            pump();
        }
    }
    platform::WindowId target() const {
        vnet* view = ActiveView();
        return view && view->Window ? view->Window->hwnd : hwndFrame__fc;
    }
    RawInput mouseinput(const MouseInput& in) const {
        vnet* view = ActiveView();
        const platform::Point client = ClientPointOf(view, in.at);
        RawInput raw;
        raw.kind = in.kind == MouseKind::Press ? RawKind::ButtonPress
                   : in.kind == MouseKind::Move ? RawKind::MouseMove
                                                : RawKind::ButtonRelease;
        raw.window = view->Window->hwnd;
        raw.point = raw.screen = client;
        raw.button = in.right ? platform::MouseButton::Right : platform::MouseButton::Left;
        return raw;
    }

    void answer(const Answer& a) {
        switch (a.kind) {
        case AnswerKind::None: return;
        case AnswerKind::Popup:
            headless::answerPopup([text = a.text](platform::MenuId menu, platform::Point, bool) {
                for (int32_t i = 0; i < platform::itemCount(menu); ++i)
                    if (platform::itemText(menu, i) == text) return platform::itemCommand(menu, i);
                ADD_FAILURE() << "no entry " << text;
                return 0;
            });
            return;
        case AnswerKind::SaveFile:
        case AnswerKind::OpenFile:
            headless::answerFile([path = (run.folder / a.text).string(), save = a.kind == AnswerKind::SaveFile](
                                     const platform::FileAsk& ask) {
                EXPECT_EQ(ask.save, save);
                return platform::FileAnswer{true, path, 0};
            });
            return;
        }
    }

    void play(const Step& step) {
        headless::advance(1000);  // no double click, nor a command chosen twice
        answer(step.answer);
        switch (step.input) {
        case Input::Menu: {
            int32_t enabled = -1, checked = -1;
            const char* text = nullptr;
            char buffer[256] = "";
            CommandStatus_fc(step.command, &enabled, &checked, &text, buffer);
            EXPECT_NE(enabled, 0) << "the menu item is disabled";
            RawInput raw;
            raw.kind = RawKind::MenuChoice;
            raw.window = hwndFrame__fc;
            raw.command = step.command;
            headless::report(raw);
            pump();
            break;
        }
        case Input::Key: {
            const platform::WindowId window = target();
            if (step.mods & platform::ShiftMod) headless::holdKey(window, platform::key::Shift, true);
            if (step.mods & platform::CtrlMod) headless::holdKey(window, platform::key::Ctrl, true);
            headless::key(window, step.key, step.mods);
            pump();
            if (step.mods & platform::CtrlMod) headless::holdKey(window, platform::key::Ctrl, false);
            if (step.mods & platform::ShiftMod) headless::holdKey(window, platform::key::Shift, false);
            pump();
            break;
        }
        case Input::Mouse: {
            headless::report(mouseinput(step.mouse.front()));
            std::vector<headless::TimedInput> rest;
            int64_t t = platform::tickCount();
            for (size_t i = 1; i < step.mouse.size(); ++i) rest.push_back({t += 20, mouseinput(step.mouse[i])});
            headless::script(rest);
            pump();
            settle();
            break;
        }
        }
        EXPECT_EQ(headless::inspect::unexpectedAsks(), 0);
    }

    RunState run;
    WinDisplay_fc windowed;
};

TEST_F(EditingRunTest, TheScriptedRunEditsUndoesSavesAndReopensTheNet) {
    for (const Step& step : EditingRunScript()) {
        SCOPED_TRACE(step.name);
        play(step);
        if (step.check) step.check(run);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
