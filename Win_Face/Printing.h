// Printing: the page set-up a view keeps (`PrinterSetting`, margins in hundredths of a
// millimetre) and the system's one (`PageSetupData__fc`, thousandths of an inch), the
// printable page, and the print job whose pages are drawn through the ordinary contexts.
// A job runs from StartPrintJob_fc to EndPrintJob_fc; while a page prints, `ggrcon` and the
// window's own context are the page's, and every exit of a page call or of the job gives
// the window, `ggrcon`, `UseColor__fc` and `ColorBits__fc` back as they were.
#pragma once

#include <string>

#include "Basic/Coord.h"
#include "Face/Waits.h"
#include "Platform/Message.h"
#include "Platform/Print.h"

#include <cstdint>

struct PrinterSetting;
struct window_fc;

constexpr int32_t PRINTING_DIALOG_fc = 200;
constexpr int32_t PRINTING_DOC_ITEM_fc = 520, PRINTING_CANCEL_fc = 510;

extern platform::PageSetup PageSetupData__fc;
extern platform::PrinterId PrintDC__fc;
extern bool NowPrinting_fc;
extern bool PrintAborted__fc;
extern bool PrintFailed__fc;
extern platform::WindowId PrintingDialog__fc;
extern rect PrintableRect__fc;
// The folder of the document being printed, where its PDF goes when the documents folder
// cannot take it; empty for a document without a file. Set by the printing document.
extern std::string PrintDocumentFolder_fc;

// Start: the set-up data at its beginning (margins 0, portrait, no paper, default printer);
// stop: the same, and any printer context deleted.
void InitPrinter_fc(bool start);
// The setting's margins (hundredths of a millimetre) and orientation into the set-up data.
void PutPageSetup_fc(const PrinterSetting* setting);
// The page set-up dialog, then the magnification question, on the setting.
void PageSetupDialog_fc(PrinterSetting* setting);
// The page in drawing units (printable size / magnify) and the printer's dots per inch;
// `margins` must be NULL. 0, or -1 without a printer.
int32_t GetPrintPageSize_fc(PrinterSetting* setting, coord* size, void* margins, coord* dpi, bool report);
// A context for the printer (the default one for NULL; the name ends at a comma), or none
// with -2279 when `report`.
platform::PrinterId PrinterDC_fc(const char* name, bool infoonly, bool report);
// 0 with the range, copies and collation chosen; -1 without a printer, -3999 cancelled.
int32_t PrintDialog_fc(void* unused, PrinterSetting* setting, int32_t* from, int32_t* to, int32_t* copies,
                       bool* collate);
// 0, -1 (no printer) or -4001 (-2255).
int32_t StartPrintJob_fc(const char* docname, PrinterSetting* setting, void* unused);
// 0, -3999 (aborted) or -4001 (-2256).
int32_t StartPrintPage_fc(window_fc* win);
// Maps `ggrcon` so that (x, y) .. (x + width, y + height) fills the printable page
// magnified; the result of GetPrintPageSize_fc.
int32_t SetPrintPageMapping_fc(PrinterSetting* setting, int32_t width, int32_t height, int32_t x, int32_t y);
// 0, -3999 or -4001 (-2257); the page context is gone and the window has its own back.
int32_t EndPrintPage_fc(window_fc* win);
int32_t EndPrintJob_fc();

bool PrintingDlgProc_fc(platform::WindowId dialog, platform::Message& message);
bool PrintAbortProc_fc(platform::PrinterId printer);
// What the printing dialog's Cancel does.
void CancelPrinting_fc();
