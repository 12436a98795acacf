// The findings' reports by name, from the table FindingReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace findingreport {
#define REPORT_TABLE_SY "Bn/evidence/FindingReports.def"
#include "Basic/ReportTable.h"
}  // namespace findingreport
