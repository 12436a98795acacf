// The windowed face's reports by name, from its table WinFaceReports.def.
#pragma once

#include "Basic/ReportRegistry.h"

namespace winfacereport {
#define REPORT_TABLE_SY "Win_Face/WinFaceReports.def"
#include "Basic/ReportTable.h"
} // namespace winfacereport
