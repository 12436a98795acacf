// K_ROD: the d-separation viewer. It starts Tarvek from its own folder and holds it through
// automation, shows its main form with Qt and runs until the main form unloads. With
// KROD_SHOT naming a file it writes a picture of its window at its first idle moment and
// exits as Exit does (a test switch).
#include "Platform/Platform.h"
#include "Platform/bus/Bus.h"
#include "Platform/forms/qt/QtForms.h"
#include "Platform/qt/QtBackend.h"
#include "viewer/ApplicationOnBus.h"
#include "viewer/MainForm.h"
#include "viewer/Pictures.h"

#include <cstdlib>
#include <cstdio>

int main(int argc, char** argv) {
    platform::startPlatform(platform::makeQtBackend(argc, argv), argc, argv);
    std::unique_ptr<platform::forms::QtToolkit> toolkit = platform::forms::QtToolkit::make(argc, argv);
    toolkit->addPictures(ViewerPictures());
    platform::startBusClient(argc, argv);
    int code = 0;
    {
        ApplicationOnBus application;
        FormsViewerServices services;
        mdiMain main(application, platform::program().folder + "Tarvek", services);
        main.onEnded = [&toolkit] { toolkit->quit(0); };
        toolkit->show(main);
        main.onLoad();
        if (!main.ended) {
            if (const char* shot = std::getenv("KROD_SHOT")) {
                std::string path = shot;
                toolkit->atFirstIdle([&main, &toolkit, path] {
                    if (!toolkit->grabMainWindow(path)) std::fprintf(stderr, "K_ROD: could not write %s\n", path.c_str());
                    main.nmuExit_Click();
                });
            }
            code = toolkit->exec();
        }
    }
    toolkit.reset();
    platform::stopPlatform();
    return code;
}
