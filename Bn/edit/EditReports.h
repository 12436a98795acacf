// The edits' reports by name, from their table EditReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace editreport {
#define REPORT_TABLE_SY "Bn/edit/EditReports.def"
#include "Basic/ReportTable.h"
}  // namespace editreport
