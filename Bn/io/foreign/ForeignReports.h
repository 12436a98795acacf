// The reports the foreign readers share, by name, from their table ForeignReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace foreignreport {
#define REPORT_TABLE_SY "Bn/io/foreign/ForeignReports.def"
#include "Basic/ReportTable.h"
}  // namespace foreignreport
