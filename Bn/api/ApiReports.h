// The entry points' own reports by name, from the table ApiReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace apireport {
#define REPORT_TABLE_SY "Bn/api/ApiReports.def"
#include "Basic/ReportTable.h"
} // namespace apireport
