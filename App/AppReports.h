// The program's reports by name, from its table AppReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace appreport {
#define REPORT_TABLE_SY "App/AppReports.def"
#include "Basic/ReportTable.h"
} // namespace appreport
