// The DXPress reader's reports by name, from its table DXPressReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace dxpreport {
#define REPORT_TABLE_SY "Bn/io/foreign/DXPressReports.def"
#include "Basic/ReportTable.h"
}  // namespace dxpreport
