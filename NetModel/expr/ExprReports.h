// The expressions' reports by name, from the table ExprReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace exprreport {
#define REPORT_TABLE_SY "NetModel/expr/ExprReports.def"
#include "Basic/ReportTable.h"
}  // namespace exprreport
