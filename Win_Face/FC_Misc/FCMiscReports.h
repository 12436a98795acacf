// The exchange service's reports by name, from its table FCMiscReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace fcmiscreport {
#define REPORT_TABLE_SY "Win_Face/FC_Misc/FCMiscReports.def"
#include "Basic/ReportTable.h"
} // namespace fcmiscreport
