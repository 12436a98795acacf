// The reports of the net and case files by name, from the table NetFileReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace netfilereport {
#define REPORT_TABLE_SY "Bn/io/NetFileReports.def"
#include "Basic/ReportTable.h"
}  // namespace netfilereport
