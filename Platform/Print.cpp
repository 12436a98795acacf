// Printer contexts in a slot table with generations; the one job runs on one of them and
// moves idle → begun → in page → begun … → ended. Every call out of order or on a stale
// context fails without reaching the backend.
#include "Platform/Print.h"

#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/backend/PrintDevices.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Values of the Print error domain.
enum PrintError : int32_t { NO_PRINTER = 1, JOB_REFUSED = 2, PAGE_REFUSED = 3, JOB_NOT_FINISHED = 4, OUT_OF_ORDER = 5 };

// Begun and InPage are the states of an open job, and at most one context may be in them. Ended is
// as good as Idle for starting another job on the same context.
enum class JobState : uint8_t { Idle, Begun, InPage, Ended };

struct PrinterRec {
    uint32_t generation = 0;
    bool alive = false;
    PageSetup setup;
    // Such a context answers printerInfo but beginJob refuses it.
    bool queryOnly = false;
    AbortCheck check = nullptr;
    JobState state = JobState::Idle;
    uint32_t job = 0;
    // Once set it stays for the rest of the job: goesOn stops asking, and endJob discards the
    // output. beginJob clears it.
    bool aborted = false;
    std::string file; // the PDF the job writes, ours to remove when it is discarded
    ContextId page;   // the page in progress
};

std::vector<PrinterRec> printers(1);
// Counts up for every job offered to the backend, a refused one included, so a number is not used
// twice.
uint32_t nextJob = 1;

PrinterRec* rec(PrinterId id) {
    if (id.slot == 0 || id.slot >= printers.size()) return nullptr;
    PrinterRec& p = printers[id.slot];
    return p.alive && p.generation == id.generation ? &p : nullptr;
}

// Null before the start, after the stop, and when the backend gives no print devices; the public
// calls test this before they rely on it.
PrintDevices* devices() { return platformStarted() ? backend().printDevices() : nullptr; }

// The result is always false, so callers can return it directly or put their own failure value
// after a comma.
bool fail(int32_t value) {
    setLastError({ErrorDomain::Print, value});
    return false;
}

bool hasPrinter(PrintDevices& d, const std::string& name) {
    for (const std::string& p : d.printers())
        if (p == name) return true;
    // The PDF printer need not be in the backend's list; it exists as long as the backend can
    // write PDF.
    return name == PDF_PRINTER && d.writesPdf();
}

// The printer a setup names, the default one for none; empty when it does not exist.
std::string resolve(const PageSetup& setup) {
    PrintDevices* d = devices();
    if (!d) return {};
    std::string name = setup.printer.empty() ? defaultPrinter() : setup.printer;
    return !name.empty() && hasPrinter(*d, name) ? name : std::string();
}

// Runs the abort check; a stop aborts the job at the printer.
bool goesOn(PrinterId id, PrinterRec& p) {
    // The check is not called again after it has once said stop, and having no check means go on.
    if (!p.aborted && p.check && !p.check(id)) p.aborted = true;
    return !p.aborted;
}

// Number 1 leaves the path alone; /a/plan.pdf with 2 becomes /a/plan-2.pdf.
std::string withNumber(const std::string& path, int n) {
    if (n < 2) return path;
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // The number goes at the end when the last dot is no extension: in /v1.2/plan it belongs to
    // the folder, and in /a/.plan it starts the name. Without a slash, npos + 1 wraps to 0, so a
    // bare .plan is caught as well.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path + "-" + std::to_string(n);
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

// A document name as a file name: no folder parts, never empty.
std::string fileNameOf(const std::string& document) {
    // "a/b/plan" gives "plan"; a name that ends in a slash leaves nothing and becomes "document".
    std::string name = document.substr(document.rfind('/') == std::string::npos ? 0 : document.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..") name = "document";
    return name;
}

} // namespace

std::string defaultPrinter() {
    PrintDevices* d = devices();
    if (!d) return {};
    // The system's default comes first, then the first printer listed, then PDF if it can be
    // written; an empty result means there is nothing to print on.
    std::string name = d->systemDefault();
    if (!name.empty()) return name;
    if (!d->printers().empty()) return d->printers().front();
    return d->writesPdf() ? PDF_PRINTER : std::string();
}

DialogEnd askPageSetup(WindowId owner, PageSetup& setup) {
    PrintDevices* d = devices();
    if (!d || defaultPrinter().empty()) return fail(NO_PRINTER), DialogEnd::NoPrinter;
    // The backend fills this in through the reference while runModal pumps; a dialog that closes
    // without an answer counts as cancelled.
    DialogEnd end = DialogEnd::Cancelled;
    ModalScope scope(owner);
    d->openPageSetup(owner, setup, end, scope);
    runModal(scope);
    return end;
}

DialogEnd askPrint(WindowId owner, PageSetup& setup, PrintChoice& choice, PrinterId* printer) {
    if (printer) *printer = {};
    PrintDevices* d = devices();
    if (!d || defaultPrinter().empty()) return fail(NO_PRINTER), DialogEnd::NoPrinter;
    // Keeps the range 1 to last valid for the clamps below, which need a lower bound no greater
    // than the upper.
    if (choice.last < 1) choice.last = 1;
    DialogEnd end = DialogEnd::Cancelled;
    {
        // The block ends the modal scope before the answer is used and a printer context made.
        ModalScope scope(owner);
        d->openPrint(owner, setup, choice, end, scope);
        runModal(scope);
    }
    if (end != DialogEnd::Accepted) return end;
    // Swapped first, then clamped: pages 9 to 3 of a document with 5 become 3 to 9 and then 3 to
    // 5.
    if (choice.from > choice.to) std::swap(choice.from, choice.to);
    choice.from = std::clamp(choice.from, 1, choice.last);
    choice.to = std::clamp(choice.to, 1, choice.last);
    if (choice.copies < 1) choice.copies = 1;
    if (printer) {
        *printer = makePrinterContext(setup, false);
        // The user accepted, but the printer in the setup could not be found; makePrinterContext
        // has set the error.
        if (!*printer) return DialogEnd::Failed;
    }
    return end;
}

PrinterId makePrinterContext(const PageSetup& setup, bool queryOnly) {
    std::string name = resolve(setup);
    if (name.empty()) return fail(NO_PRINTER), PrinterId{};
    uint32_t i = 1;
    while (i < printers.size() && printers[i].alive) ++i;
    if (i == printers.size()) printers.emplace_back();
    PrinterRec& p = printers[i];
    uint32_t generation = p.generation + 1;
    p = PrinterRec{};
    p.generation = generation;
    p.alive = true;
    p.setup = setup;
    // The resolved name is stored, so a context made for the default printer stays with it if the
    // default changes later.
    p.setup.printer = name;
    p.queryOnly = queryOnly;
    return {i, p.generation};
}

void deletePrinterContext(PrinterId id) {
    PrinterRec* p = rec(id);
    if (!p) return;
    // An open job cannot outlive its context: marking it aborted makes endJob discard it and
    // remove its PDF.
    if (p->state == JobState::Begun || p->state == JobState::InPage) {
        p->aborted = true;
        endJob(id);
    }
    p->alive = false;
}

bool isPrinterContext(PrinterId id) { return rec(id) != nullptr; }

PrinterInfo printerInfo(PrinterId id) {
    PrinterInfo info;
    PrinterRec* p = rec(id);
    // For a stale context, or without print devices, the caller gets the default values of
    // PrinterInfo.
    if (p && devices()) devices()->describe(p->setup.printer, p->setup.landscape, info);
    return info;
}

void setAbortCheck(PrinterId id, AbortCheck check) {
    if (PrinterRec* p = rec(id)) p->check = check;
}

namespace {

std::string notCreated; // the PDF the last job could not create

// The folder and those above it, as far as they are missing.
bool makeFolders(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Passed on through errno because pdfFileFor reports its failures from there, whether a folder
    // or a file was the cause.
    if (error) errno = error.value();
    return !error;
}

// The job's PDF: the chosen file, else in the documents folder (made when missing), else
// beside the document; the last path tried is kept for the report when none can be made.
std::string pdfFileFor(const std::optional<std::string>& chosen, const std::string& documents,
                       const std::string& beside, const std::string& document) {
    const std::string name = "/" + fileNameOf(document) + ".pdf";
    // A file the user chose has no fallback folder; if it cannot be created, the job fails with
    // that path in the report. An empty choice counts as none.
    if (chosen && !chosen->empty()) {
        std::string file = createPdfFile(chosen, documents, document);
        if (file.empty()) notCreated = *chosen;
        return file;
    }
    std::string tried = (documents.empty() ? std::string(".") : documents) + name;
    // With no documents folder the file goes to the current one, and there is nothing to make.
    if (documents.empty() || makeFolders(documents)) {
        std::string file = createPdfFile(std::nullopt, documents, document);
        if (!file.empty()) return file;
    }
    // Kept because later calls may overwrite errno. It is put back when there is no second folder
    // to try; otherwise the error and path of the second attempt are reported.
    const int documentsError = errno;
    if (!beside.empty() && beside != documents) {
        std::string file = createPdfFile(std::nullopt, beside, document);
        if (!file.empty()) return file;
        tried = beside + name;
    } else {
        errno = documentsError;
    }
    setLastError({ErrorDomain::Os, errno});
    notCreated = tried;
    return {};
}

} // namespace

std::string pdfNotCreated() { return notCreated; }

bool beginJob(PrinterId id, const std::string& document, const std::optional<std::string>& toFile,
              const std::string& besideFolder) {
    PrinterRec* p = rec(id);
    PrintDevices* d = devices();
    if (!p || !d || p->queryOnly || p->state == JobState::Begun || p->state == JobState::InPage)
        return fail(OUT_OF_ORDER);
    // One job at a time for the whole process, so contexts other than this one are checked too.
    for (const PrinterRec& other : printers)
        if (other.alive && (other.state == JobState::Begun || other.state == JobState::InPage))
            return fail(OUT_OF_ORDER);
    p->aborted = false;
    p->file.clear();
    notCreated.clear();
    // A file is also made for an ordinary printer when the caller passes toFile; the backend then
    // gets both the printer and the path.
    if (p->setup.printer == PDF_PRINTER || toFile) {
        p->file = pdfFileFor(toFile, d->documentsFolder(), besideFolder, document);
        // No print error is set here, since pdfFileFor has already left the system's error and
        // pdfNotCreated names the path.
        if (p->file.empty()) return false;
    }
    p->job = nextJob++;
    if (!d->beginJob(p->job, p->setup.printer, p->setup.landscape, document, p->file)) {
        // createPdfFile has already put an empty file on disk, which a refused job must not leave
        // behind.
        if (!p->file.empty()) ::unlink(p->file.c_str());
        p->file.clear();
        return fail(JOB_REFUSED);
    }
    p->state = JobState::Begun;
    return true;
}

PrintStatus beginPage(PrinterId id) {
    PrinterRec* p = rec(id);
    if (!p || p->state != JobState::Begun) return fail(OUT_OF_ORDER), PrintStatus::Failed;
    // The state stays Begun after a stop, so the caller still has to call endJob, which then
    // discards the job. A page the printer refuses leaves it Begun too.
    if (!goesOn(id, *p)) return PrintStatus::Aborted;
    if (!devices()->beginPage(p->job)) return fail(PAGE_REFUSED), PrintStatus::Failed;
    p->state = JobState::InPage;
    PrinterInfo info = printerInfo(id);
    DeviceInfo device;
    device.dpiX = info.dpi.width;
    device.dpiY = info.dpi.height;
    device.size = info.printable;
    device.offset = info.offset;
    // Three planes of 8 bits make 24.
    device.colorBits = info.planes * info.bitsPerPixel;
    p->page = makeRecordingContext(device);
    return PrintStatus::Ok;
}

ContextId pageContext(PrinterId id) {
    PrinterRec* p = rec(id);
    return p && p->state == JobState::InPage ? p->page : ContextId{};
}

namespace {
// The page's drawing, handed over with its context.
std::vector<DrawOp> takePage(PrinterRec& p) {
    // Taken before the context is deleted, as the drawing lives in it.
    std::vector<DrawOp> drawing = takeRecording(p.page);
    deleteContext(p.page);
    p.page = ContextId{};
    return drawing;
}
} // namespace

PrintStatus endPage(PrinterId id) {
    PrinterRec* p = rec(id);
    if (!p || p->state != JobState::InPage) return fail(OUT_OF_ORDER), PrintStatus::Failed;
    p->state = JobState::Begun; // the page is over whatever the printer says
    bool ended = devices()->endPage(p->job, takePage(*p));
    // The check runs after the page was handed over, and a stop takes precedence over a page the
    // printer refused.
    if (!goesOn(id, *p)) return PrintStatus::Aborted;
    return ended ? PrintStatus::Ok : (fail(PAGE_REFUSED), PrintStatus::Failed);
}

bool endJob(PrinterId id) {
    PrinterRec* p = rec(id);
    if (!p || (p->state != JobState::Begun && p->state != JobState::InPage)) return fail(OUT_OF_ORDER);
    bool discard = p->aborted;
    if (p->state == JobState::InPage) {
        // The printer is still told that the page is over, so its calls stay paired; the result
        // does not matter because the job is discarded anyway.
        devices()->endPage(p->job, takePage(*p));
        discard = true; // a job ended inside a page is not whole
    }
    p->state = JobState::Ended;
    bool ended = devices()->endJob(p->job, discard);
    // The PDF stays only when the job was whole and the printer finished it.
    if ((discard || !ended) && !p->file.empty()) ::unlink(p->file.c_str());
    // Success means the printer closed the job, so a discarded job can answer true as well.
    return ended || fail(JOB_NOT_FINISHED);
}

std::string jobFile(PrinterId id) {
    PrinterRec* p = rec(id);
    return p ? p->file : std::string();
}

void resetPrinting() {
    // Deleting each context ends an open job at the printer, so this has to run while the backend
    // is still there.
    for (uint32_t i = 1; i < printers.size(); ++i)
        if (printers[i].alive) deletePrinterContext({i, printers[i].generation});
    printers.assign(1, PrinterRec{});
}

std::string createPdfFile(const std::optional<std::string>& chosen, const std::string& folder,
                          const std::string& document) {
    std::string base = chosen && !chosen->empty() ? *chosen
                                                  : (folder.empty() ? std::string(".") : folder) + "/" +
                                                        fileNameOf(document) + ".pdf";
    // Looks for a free name by creating it: if plan.pdf exists, plan-2.pdf is tried next. O_EXCL
    // makes the test and the creation one step, so an existing file is never opened or
    // overwritten.
    for (int n = 1; n < 10000; ++n) {
        std::string path = withNumber(base, n);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            // The file is left empty and closed; it holds the name until the job writes to it.
            return path;
        }
        // Only a taken name is worth another number; a missing folder or denied access would fail
        // the same way each time.
        if (errno != EEXIST) break;
    }
    setLastError({ErrorDomain::Os, errno});
    return {};
}

} // namespace platform
