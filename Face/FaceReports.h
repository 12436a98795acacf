// The face's reports by name, from the table FaceReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace facereport {
#define REPORT_TABLE_SY "Face/FaceReports.def"
#include "Basic/ReportTable.h"
}  // namespace facereport
