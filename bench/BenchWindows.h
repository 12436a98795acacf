// The program's windows for the benchmarks that run a net with its window: the engine and
// the view model started with nothing asked, a frame and its MDI client whose children run
// the program's child procedure, text windows (a net read with no places of its own is laid
// out, and the layout's report opens one) and net windows installed as the program installs
// them. The caller has started the platform on the backend it measures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "App/Documents.h"
#include "App/FrameProc.h"
#include "Bn/env/Environ.h"
#include "Platform/Window.h"
#include "ViewModel/ViewModel.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/TextEditors.h"

inline intptr_t BenchFrameProc(platform::WindowId hwnd, platform::Message& msg) {
    return msg.kind == platform::Msg::Command ? FrameWndProc_fc(hwnd, msg) : 0;
}

// `program` names the benchmark when the start fails; the MDI client gets the size `client`.
inline void StartBenchWindows(const char* program, platform::Size client) {
    RegisterViewModel_vn();
    environ_pz* env = NewTarvekEnviron_bn();
    char mesg[MESG_LEN_pz];
    if (InitTarvek_bn(env, mesg) < 0) {
        std::fprintf(stderr, "%s: couldn't start: %s\n", program, mesg);
        std::exit(1);
    }
    env->HasUserInteraction = 0;
    env->ConsoleOutput = 0;
    env->UserInteraction = 0;
    ResetFaceState_fc();
    platform::registerWindowClass({"Generic", ChildWndProc_fc, true, 0});
    platform::registerWindowClass({"Frame", BenchFrameProc, false, 0});
    hwndFrame__fc = platform::createWindow({platform::WindowKind::TopLevel, "Frame", "Tarvek", {}, 0, {}, 0});
    hwndClient__fc = platform::createMdiClient(hwndFrame__fc, {}, 10000, 3244);
    platform::placeWindow(hwndClient__fc, {0, 0, client.width, client.height});
    InitWindows_fc(true, 1);
    InitWindows_fc(true, 2);
    InitTextEditors_fc(true);
    InstallNetWindowDocuments_fc();
    InitWinGraphics_fc(true);
}
