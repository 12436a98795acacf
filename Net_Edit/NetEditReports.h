// The net window's reports by name, from the table NetEditReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace neteditreport {
#define REPORT_TABLE_SY "Net_Edit/NetEditReports.def"
#include "Basic/ReportTable.h"
}  // namespace neteditreport
