// The view model's reports by name, from the table ViewModelReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace viewmodelreport {
#define REPORT_TABLE_SY "ViewModel/ViewModelReports.def"
#include "Basic/ReportTable.h"
} // namespace viewmodelreport
