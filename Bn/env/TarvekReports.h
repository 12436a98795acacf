// The programming interface's check and frame reports by name, from the table TarvekReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace tarvekreport {
#define REPORT_TABLE_SY "Bn/env/TarvekReports.def"
#include "Basic/ReportTable.h"
} // namespace tarvekreport
