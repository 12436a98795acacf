// The registry of reports: each area (a module folder or a reader) keeps its reports in a
// table of its own, `<Area>Reports.def` beside its code, made into named entries by
// `Basic/ReportTable.h`. An entry holds a report's number, the severity its maker gives it
// and its text (a printf format); a call site names the entry and never writes the number
// or a copy of the text. The table also declares the blocks of numbers the area owns; no
// two areas' blocks overlap, and the general block is shared by every area.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/Error.h"

struct ReportDef {
    int32_t num;
    Severity sev;
    const char* text;
};

// The numbers low..high, both included (low is the more negative: -4029..-4005).
struct ReportBlock {
    int32_t low;
    int32_t high;
    constexpr bool holds(int32_t num) const { return low <= num && num <= high; }
};

struct ReportEntry {
    const char* name;
    const ReportDef* def;
};

// An area's whole table, for the test that checks every table against the others.
struct ReportArea {
    const char* table;  // the .def file's path from the top of the checkout
    const ReportBlock* blocks;
    size_t numblocks;
    const ReportEntry* entries;
    size_t numentries;
};

// Numbers any area may take, one at a time: the next free one is one past the lowest (the
// furthest from zero) that any table uses in it; `scripts/report-registry next-free general`
// prints it.
inline constexpr ReportBlock GeneralReportBlock_sy{-2999, -2000};

// The entry's number, refused at compile time unless the entry has the severity the maker
// gives: a table that says "warning" for a report made as an error does not build.
consteval int32_t reportnum_sy(const ReportDef& def, Severity makerseverity) {
    if (def.sev != makerseverity) throw "the report's entry has another severity than its maker";
    return def.num;
}

// Expand an entry into the number and format every maker takes, so that the compiler still
// checks the arguments against the text: `parserwarn_sy(p, WARNING_SY(dscreport::MissingSemicolon))`.
// Pick the one of the maker's severity: errors (`showerror_sy`, `noteerror_sy`,
// `makeerror_sy`, `newrept_sy`, `parsererr_sy`, ...), warnings (`showwarning_sy`,
// `notewarning_sy`, `parserwarn_sy`), notices (`notice_sy`, `parsernotice_sy`,
// `parsernoticelimited_sy`) and internal errors (`internalerror_sy`).
#define ERROR_SY(def) reportnum_sy(def, ERROR_SEV), (def).text
#define WARNING_SY(def) reportnum_sy(def, WARNING_SEV), (def).text
#define NOTICE_SY(def) reportnum_sy(def, NOTICE_SEV), (def).text
#define INTERNAL_SY(def) reportnum_sy(def, INTERNAL_ERROR_SEV), (def).text
// `logmessage_sy` writes to the standard error stream and keeps no severity.
#define LOGGED_SY(def) (def).num, (def).text
// `nomemory_sy` takes the bytes between the number and the text.
#define NOMEMORY_SY(def, bytes, ...) \
    nomemory_sy(reportnum_sy(def, ERROR_SEV), bytes, (def).text __VA_OPT__(, ) __VA_ARGS__)
// `nomemoryfortable_sy` takes the table's cells and the bytes the system can give.
#define NOMEMORYFORTABLE_SY(def, cells, available, ...) \
    nomemoryfortable_sy(reportnum_sy(def, ERROR_SEV), cells, available, (def).text __VA_OPT__(, ) __VA_ARGS__)
