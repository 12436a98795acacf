// The windowed display over the platform.
#include "Win_Face/WinDisplay.h"

#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Win_Face/FaceKeys.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/Servers.h"

#include <cstdio>

using namespace platform;

DisplayAnswer_fc WinDisplay_fc::MessageBox(int32_t number, int32_t severity, int32_t level, const char* text,
                                           const char* caption, bool withcancel) {
    std::printf("%s: %s\n", caption ? caption : "Tarvek", text ? text : "");
    std::fflush(stdout);
    return NoDisplay_fc::MessageBox(number, severity, level, text, caption, withcancel);
}

void WinDisplay_fc::Sound(bool warning) {
    NoDisplay_fc::Sound(warning);
    warning ? warningBeep() : beep();
}

void WinDisplay_fc::MessagesText(const char* text) {
    NoDisplay_fc::MessagesText(text);
    std::fputs(text, stdout);
    std::fflush(stdout);
}

int WinDisplay_fc::TextKey() {
    for (;;) {
        Message msg;
        if (!takeMessage(msg)) {
            requestQuit(msg.as<QuitP>().code); // the main loop still ends
            return EOF;
        }
        if (msg.kind != Msg::KeyDown) {
            deliver(msg);
            continue;
        }
        const KeyP& k = msg.as<KeyP>();
        if (int c = CharOfKey_fc(k.key, k.mods, keyDownNow(key::CapsLock))) return c;
    }
}

void WinDisplay_fc::FaceStarts(bool start, int32_t part) {
    if (start && part == 1) {
        InitKeyTable_fc();
        if (DdeServerEnabled__fc) StartDdeServer_fc();
    } else if (!start && part == 2) {
        InitTextEditors_fc(false);
        if (DdeServerEnabled__fc) StopDdeServer_fc();
    }
}

bool WinDisplay_fc::UserBreak() {
    bool ctrlClick = keyDownNow(key::Ctrl) && buttonDownNow(MouseButton::Left);
    if (!ctrlClick && !FaceKeyDown_fc(2) && !FaceKeyDown_fc(18)) return false;
    return YesNo("Halt current operation?", "Tarvek", false);
}
