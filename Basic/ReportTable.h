// Makes an area's registry from its table, inside the namespace the area's header opens:
//
//     #include "Basic/ReportRegistry.h"
//
//     namespace dscreport {
//     #define REPORT_TABLE_SY "Bn/io/foreign/DSCReports.def"
//     #include "Basic/ReportTable.h"
//     }
//
// Each line of the table `REPORT(Name, number, severity, "text")` becomes the entry
// `constexpr ReportDef Name`, each `REPORT_BLOCK(low, high)` a block the area owns, and
// `area` holds them all for the registry's test. No include guard: every area includes it.

#define REPORT(name, num, sev, text) inline constexpr ReportDef name{num, sev, text};
#define REPORT_BLOCK(low, high)
#include REPORT_TABLE_SY
#undef REPORT
#undef REPORT_BLOCK

#define REPORT(name, num, sev, text)
#define REPORT_BLOCK(low, high) ReportBlock{low, high},
inline constexpr ReportBlock blocks[] = {
#include REPORT_TABLE_SY
};
#undef REPORT
#undef REPORT_BLOCK

#define REPORT(name, num, sev, text) ReportEntry{#name, &name},
#define REPORT_BLOCK(low, high)
inline constexpr ReportEntry entries[] = {
#include REPORT_TABLE_SY
};
#undef REPORT
#undef REPORT_BLOCK

inline constexpr ReportArea area{REPORT_TABLE_SY, blocks, sizeof blocks / sizeof blocks[0], entries,
                                 sizeof entries / sizeof entries[0]};
#undef REPORT_TABLE_SY
