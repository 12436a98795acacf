// The equations' reports by name, from the table MiscReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace miscreport {
#define REPORT_TABLE_SY "Bn/equations/MiscReports.def"
#include "Basic/ReportTable.h"
}  // namespace miscreport
