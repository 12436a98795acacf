// Fake printers of the headless backend: printers with chosen facts, a call that fails on
// purpose, scripted answers to the two print dialogs and every job recorded. A new headless
// backend starts with one printer, "Fake Printer" (600 dpi, letter, offsets 75), its
// default, and PDF output into the system's temporary folder.
#pragma once

#include "Platform/Print.h"
#include "Platform/backend/PrintDevices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::headless {

struct FakePrinter {
    std::string name = "Fake Printer";
    Size dpi{600, 600};
    Size paper{5100, 6600}; // dots, portrait
    Point offset{75, 75};
    Size millimetres{216, 279};
    int32_t planes = 1, bitsPerPixel = 1;
};

enum class PrintCall : uint8_t { None, BeginJob, BeginPage, EndPage, EndJob };

struct PrintedJob {
    std::string printer, document, file;
    bool landscape = false;
    int32_t pages = 0;       // pages ended
    std::vector<std::vector<DrawOp>> drawing; // each page's, in the printer's dots
    bool ended = false;      // endJob was called
    bool discarded = false;  // failed or aborted: nothing of it kept
};

// These act on the headless backend in use. `pdf`: jobs can go to PDF files, in `folder`.
void setPrinters(std::vector<FakePrinter> printers, std::string systemDefault, bool pdf = true,
                 std::string folder = {});
// The `count`-th call of that kind from now fails (1: the next one).
void failPrintCall(PrintCall call, int32_t count = 1);
// Runs at the dialog's opening; it may change the setup and choice and answers how it ended.
void answerPageSetup(std::function<DialogEnd(PageSetup&)> answer);
void answerPrint(std::function<DialogEnd(PageSetup&, PrintChoice&)> answer);
// Runs at the end of every printed page (before the abort check that follows it).
void onPageEnd(std::function<void(int32_t page)> hook);

namespace inspect {
std::vector<PrintedJob> printedJobs();
int32_t unexpectedPrintAsks();
} // namespace inspect

// The fake printers a headless backend owns.
std::unique_ptr<PrintDevices> makeFakePrinters();

} // namespace platform::headless
