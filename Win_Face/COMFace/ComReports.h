// Automation's own reports by name, from its table ComReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace comreport {
#define REPORT_TABLE_SY "Win_Face/COMFace/ComReports.def"
#include "Basic/ReportTable.h"
} // namespace comreport
