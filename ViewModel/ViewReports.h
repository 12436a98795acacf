// The view's text reports (the command table's report group), written through a report channel opened from
// the report options for each report and closed after it on every way out; a report with
// no destination chosen ends before anything is written or opened. Also the commands of
// the report options (the report option group), the report file question among them.
#pragma once

#include <cstdint>

struct CharBuf;
struct environ_pz;
struct vnet;

// Whether any report destination is chosen: the Messages window, the clipboard or a file.
bool ReportHasDestination_vn();

// Runs a command of the report group on the view; false for any other command, and for a
// report the runner has no row for.
bool ReportCommand_vn(vnet* view, int32_t command);
// Whether the runner has a row for the command.
bool ReportRunnerHas_vn(int32_t command);

// The text of "List of Selected" (2160) in the layout given.
void ListOfSelectedText_vn(const vnet* view, bool horizontal, bool tabs, CharBuf* out);

// The commands of the report option group: true when the command was one of them.
bool ReportOptionCommand_vn(environ_pz* env, int32_t command);
bool ReportOptionChecked_vn(int32_t command);
// Asks for the report file (2220), asking before overwriting unless appending; a
// cancelled question leaves none.
void ChooseReportFile_vn(environ_pz* env);
