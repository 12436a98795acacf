// Printers and print jobs. A printer context names a printer and knows its device facts;
// at most one job runs at a time, on one context, from beginJob to endJob. The abort check
// of a job's context runs at every page call, so a Cancel given meanwhile acts at the next
// one. With no printer at all, "PDF" stands in: its jobs write a PDF file that is created
// exclusively and never replaces an existing one.
#pragma once

#include "Platform/Basics.h"
#include "Platform/Draw.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using PrinterId = Handle<struct PrinterTag>;

// The page set-up of a document: margins (left, top, right, bottom) in thousandths of an
// inch, the orientation, the paper in thousandths of an inch once a page set-up dialog has
// chosen one, and the printer's name (empty for the default printer).
struct PageSetup {
    int32_t marginsThousandthsInch[4] = {500, 500, 500, 500};
    bool landscape = false;
    std::optional<Size> paper;
    std::string printer;
};

// What the print dialog chose: the page range (from, to within 1..last), copies, collation
// and, when printing to a file was asked for, the file.
struct PrintChoice {
    int32_t from = 1, to = 1, last = 1;
    int32_t copies = 1;
    bool collate = false;
    std::optional<std::string> toFile;
};

enum class DialogEnd : uint8_t { Accepted, Cancelled, NoPrinter, Failed };

// A printer's device facts in its own units (dots), for the orientation asked for:
// resolution, the whole paper, where the printable area starts on it and how large it is,
// the paper in millimetres and the colour depth.
struct PrinterInfo {
    std::string name;
    Size dpi{600, 600};
    Size paper{5100, 6600};
    Point offset{75, 75};
    Size printable{4950, 6450};
    Size millimetres{216, 279};
    int32_t planes = 1, bitsPerPixel = 1;
};

// What a page call came to.
enum class PrintStatus : uint8_t { Ok, Failed, Aborted };

// The name stands for the printer every context without one uses.
constexpr const char* PDF_PRINTER = "PDF";

// The default printer's name: the system's, "PDF" when there is no printer but PDF files
// can be written, empty when nothing can print.
std::string defaultPrinter();

// The page set-up dialog over `setup` (margins, orientation, paper, printer).
DialogEnd askPageSetup(WindowId owner, PageSetup& setup);
// The print dialog: on Accepted, `setup` holds the printer and orientation chosen, `choice`
// the range (within 1..choice.last), copies and collation, and `*printer` (when asked for) a
// new context for the printer chosen.
DialogEnd askPrint(WindowId owner, PageSetup& setup, PrintChoice& choice, PrinterId* printer);

// A context for the setup's printer (the default one when it names none); `queryOnly`
// contexts answer facts but never print. None, with the last error set, when the printer
// does not exist.
PrinterId makePrinterContext(const PageSetup& setup, bool queryOnly);
void deletePrinterContext(PrinterId printer);
bool isPrinterContext(PrinterId printer);
// Facts of the context's printer, in the context's orientation.
PrinterInfo printerInfo(PrinterId printer);

// The check a running job makes at each page call: false stops (aborts) the job.
using AbortCheck = bool (*)(PrinterId printer);
void setAbortCheck(PrinterId printer, AbortCheck check);

// A job on the context; `toFile` writes it to that file. A PDF with no file chosen goes to
// the documents folder, made when it is missing, else to `besideFolder` (the document's own
// folder, when it has one). False with the last error set.
bool beginJob(PrinterId printer, const std::string& document, const std::optional<std::string>& toFile,
              const std::string& besideFolder = {});
// The PDF file the last job that could not begin failed to create; empty when it failed
// otherwise.
std::string pdfNotCreated();
// Each runs the abort check first; Aborted ends the job at the printer (nothing more of it
// is printed) and is never a failure. A page's drawing goes to the printer at its end.
PrintStatus beginPage(PrinterId printer);
// The page in progress is drawn into this recording context (device pixels from the
// printable area's corner); none between pages.
ContextId pageContext(PrinterId printer);
PrintStatus endPage(PrinterId printer);
// Ends the job; false (last error set) when it could not be finished. A job that failed or
// was aborted is discarded, and its PDF file removed.
bool endJob(PrinterId printer);
// The PDF file of the context's job, once it began.
std::string jobFile(PrinterId printer);
// Forgets every context and job (the platform's stop).
void resetPrinting();

// Where a PDF of `document` goes: `chosen` or "<folder>/<document>.pdf", with "-2", "-3" …
// before the suffix while that name is taken. The file is created (empty, exclusively, not
// through a link); the path is empty, with the last error set, when it cannot be.
std::string createPdfFile(const std::optional<std::string>& chosen, const std::string& folder,
                          const std::string& document);

} // namespace platform
