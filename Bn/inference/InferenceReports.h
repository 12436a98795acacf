// The inference's reports by name, from its table InferenceReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace inferencereport {
#define REPORT_TABLE_SY "Bn/inference/InferenceReports.def"
#include "Basic/ReportTable.h"
}  // namespace inferencereport
