// The Qt backend's printers: the system's printers through QPrinter at high resolution,
// "PDF" when there is none, and the print and page set-up dialogs opened inside our modal
// loop.
#pragma once

#include "Platform/backend/PrintDevices.h"

#include <functional>
#include <memory>

class QWidget;

namespace platform {

std::unique_ptr<PrintDevices> makeQtPrinters(std::function<QWidget*(WindowId)> ownerWidget);

} // namespace platform
