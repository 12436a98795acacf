// The program: the Qt backend, the bus transports of the automation server and the
// exchange, the windowed display, the view model, then the entry.
#include "Face/Display.h"
#include "ViewModel/ViewModel.h"
#include "Platform/Platform.h"
#include "Platform/bus/Bus.h"
#include "Platform/bus/BusExchange.h"
#include "Platform/qt/QtBackend.h"
#include "App/AppMain.h"
#include "Win_Face/WinDisplay.h"

int main(int argc, char** argv) {
    platform::startPlatform(platform::makeQtBackend(argc, argv), argc, argv);
    platform::useServerTransport(platform::makeBusTransport());
    platform::useExchangeTransport(platform::makeBusExchangeTransport());
    static WinDisplay_fc display;
    SetDisplay_fc(&display);
    RegisterViewModel_vn();
    int code = TarvekMain();
    SetDisplay_fc(nullptr);
    platform::useExchangeTransport(nullptr);
    platform::useServerTransport(nullptr);
    platform::stopPlatform();
    return code;
}
