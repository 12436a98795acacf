// The program: the Qt backend, the automation server's bus transport, the windowed
// display, the view model, then the entry.
#include "Face/Display.h"
#include "Net_Edit/model/ViewModel.h"
#include "Platform/Platform.h"
#include "Platform/bus/Bus.h"
#include "Platform/qt/QtBackend.h"
#include "Tarvek/app/AppMain.h"
#include "Win_Face/WinDisplay.h"

int main(int argc, char** argv) {
    platform::startPlatform(platform::makeQtBackend(argc, argv), argc, argv);
    platform::useServerTransport(platform::makeBusTransport());
    static WinDisplay_fc display;
    SetDisplay_fc(&display);
    RegisterViewModel_vn();
    int code = TarvekMain();
    SetDisplay_fc(nullptr);
    platform::useServerTransport(nullptr);
    platform::stopPlatform();
    return code;
}
