// What a backend gives the printing core: its printers, their facts, the two print
// dialogs and the native side of a job. Jobs are numbered by the core; the core has already
// checked the order of the calls and run the abort check.
#pragma once

#include "Platform/Print.h"

#include <string>
#include <vector>

namespace platform {

class ModalScope;

class PrintDevices {
  public:
    virtual ~PrintDevices() = default;
    virtual std::vector<std::string> printers() = 0;
    // Empty when the system names none.
    virtual std::string systemDefault() = 0;
    // True when a job can go to a PDF file (the stand-in when there is no printer).
    virtual bool writesPdf() = 0;
    // Where PDF files go when the user chose none.
    virtual std::string documentsFolder() = 0;
    // Facts of a printer (PDF_PRINTER included), false when it does not exist.
    virtual bool describe(const std::string& printer, bool landscape, PrinterInfo& info) = 0;
    // The dialogs end `scope` once answered and set `end`.
    virtual void openPageSetup(WindowId owner, PageSetup& setup, DialogEnd& end, ModalScope& scope) = 0;
    virtual void openPrint(WindowId owner, PageSetup& setup, PrintChoice& choice, DialogEnd& end,
                           ModalScope& scope) = 0;
    // `file` is empty unless the job writes a file, which the core has made.
    virtual bool beginJob(uint32_t job, const std::string& printer, bool landscape, const std::string& document,
                          const std::string& file) = 0;
    virtual bool beginPage(uint32_t job) = 0;
    // The page's drawing, in device pixels from the printable area's corner.
    virtual bool endPage(uint32_t job, const std::vector<DrawOp>& drawing) = 0;
    // `discard`: the job failed or was aborted; nothing of it is kept.
    virtual bool endJob(uint32_t job, bool discard) = 0;
};

} // namespace platform
