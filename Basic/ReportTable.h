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

// An area whose numbers all lie in the general block declares no block: the array starts
// with a place-holder that `area` leaves out.
#define REPORT(name, num, sev, text)
#define REPORT_BLOCK(low, high) ReportBlock{low, high},
inline constexpr ReportBlock blocks[] = {
    ReportBlock{0, 0},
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

inline constexpr ReportArea area{REPORT_TABLE_SY, blocks + 1, sizeof blocks / sizeof blocks[0] - 1,
                                 entries, sizeof entries / sizeof entries[0]};
#undef REPORT_TABLE_SY
