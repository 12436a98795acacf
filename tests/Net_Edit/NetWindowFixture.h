// Net windows over the headless platform: the whole system started with views, a frame and
// its MDI client (1000 by 800) whose "Generic" children run the program's child procedure,
// and net windows installed as the program installs them. Windows left open close with
// their nets at the end.
#pragma once

#include <string>

#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "Net_Edit/NetWindow.h"
#include "ViewModel/ViewModel.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "App/CommandRunner.h"
#include "App/Documents.h"
#include "App/FrameProc.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/ProgramResources.h"
#include "support/ScopedPlatform.h"
#include "support/StartedEnvFixture.h"
#include "support/TempDir.h"

class NetWindowFixture : public StartedEnvFixture {
  protected:
    void SetUp() override {
        RegisterViewModel_vn();
        StartedEnvFixture::SetUp();
        ResetFaceState_fc();
        platform::registerWindowClass({"Generic", ChildWndProc_fc, true, 0});
        platform::registerWindowClass({"Frame", frameProc, false, 0});
        hwndFrame__fc = platform::createWindow({platform::WindowKind::TopLevel, "Frame", "Tarvek", {}, 0, {}, 0});
        hwndClient__fc = platform::createMdiClient(hwndFrame__fc, {}, 10000, 3244);
        platform::placeWindow(hwndClient__fc, {0, 0, 1000, 800});
        InitWindows_fc(true, 1);
        InitWindows_fc(true, 2);
        InstallNetWindowDocuments_fc();
        InitWinGraphics_fc(true);
    }
    void TearDown() override {
        // Windows still open close without saving.
        display.Reset();
        for (int i = 0; i < 16; ++i)
            display.ScriptAnswers({DisplayAnswer_fc::Discard});
        FreeProgramNets_fc();
        for (bnet* net : nets_)
            if (net->type == BNET_TYPE) FreeNetWithViews_bn(net);
        InitWinGraphics_fc(false);
        UninstallNetWindows_vn();
        ClearDocumentHandlers_fc();
        InitWindows_fc(false, 2);
        StartedEnvFixture::TearDown();
        UnregisterViewModel_vn();
    }
    // The frame passes commands (menu choices, accelerators) on as the program's frame does.
    static intptr_t frameProc(platform::WindowId hwnd, platform::Message& msg) {
        return msg.kind == platform::Msg::Command ? FrameWndProc_fc(hwnd, msg) : 0;
    }

    // Delivers what is posted, never waiting.
    void drain() {
        platform::Message m;
        while (platform::peekQueue(m, {}, platform::Msg::Created, platform::Msg::Call, true)) platform::deliver(m);
    }
    // Command 201, as the menu gives it: the new view, which becomes the current document.
    vnet* NewNetWindow() {
        event_fc ev;
        ClearEvent_fc(&ev);
        ev.kind = 201;
        DoUserCommand_fc(&ev);
        drain();
        return static_cast<vnet*>(CurrentDocument_fc);
    }
    // The program's resources and its dialogs, whose events reach the program's commands;
    // taken down by StopProgramDialogs.
    void StartProgramDialogs() {
        ASSERT_TRUE(UseProgramResources_fc());
        SetDialogHooks_fc(DoUserCommand_fc, ChildWndProc_fc);
        InitDialogs_fc(true, 0);
        InitDialogs_fc(true, 2);
    }
    void StopProgramDialogs() {
        InitDialogs_fc(false, 2);
        SetDialogHooks_fc(nullptr, nullptr);
    }
    // A net file with the text's node and visual blocks, read with its windows.
    bnet* ReadWithWindows(const std::string& text, const char* name = "drawers.dne") {
        const std::string path = dir_.file(name);
        WriteWholeFile(path, text);
        return ReadNetWithWindows_fc(path.c_str());
    }
    std::vector<bnet*> nets_;
    TempDir dir_;
    ScopedPlatform platformScope;
};
