// The foundation's reports by name, from its table BasicReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace basicreport {
#define REPORT_TABLE_SY "Basic/BasicReports.def"
#include "Basic/ReportTable.h"
}  // namespace basicreport
