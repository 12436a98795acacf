// The Qt backend. Only this declaration is seen outside Platform/qt/.
#pragma once

#include "Platform/backend/Backend.h"

#include <memory>

namespace platform {

// Makes the QApplication (or takes the one a test made) and the backend over it. With
// TARVEK_SHOT naming a file the program grabs its frame at its first idle moment, writes the
// PNG there and quits with 0 (a test switch).
std::unique_ptr<Backend> makeQtBackend(int& argc, char** argv);

} // namespace platform
