// The DSC reader's reports by name, from its table DSCReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace dscreport {
#define REPORT_TABLE_SY "Bn/io/foreign/DSCReports.def"
#include "Basic/ReportTable.h"
}  // namespace dscreport
