// The Hugin reader's reports by name, from its table HuginReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace huginreport {
#define REPORT_TABLE_SY "Bn/io/foreign/HuginReports.def"
#include "Basic/ReportTable.h"
}  // namespace huginreport
