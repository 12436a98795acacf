// The net model's reports by name, from the table ModelReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace modelreport {
#define REPORT_TABLE_SY "NetModel/ModelReports.def"
#include "Basic/ReportTable.h"
}  // namespace modelreport
