// The headless backend's printers: facts from FakePrinter records, dialogs answered by the
// script (an ask with none scripted is counted and cancelled), jobs recorded.
#include "Platform/headless/FakePrinters.h"

#include "Platform/Queue.h"

#include <cstdlib>
#include <deque>
#include <optional>
#include <utility>

namespace platform::headless {

namespace {

// Plays a printing system in memory, so that printing code runs with no device. The free functions
// at the end reach the live object through `active` and load printers, a failure or dialog answers
// into it; the calls of the PrintDevices interface then use these up and write what was printed to
// `jobs_`, which printedJobs() copies out. Page and job ends write to the newest record, so a
// successful beginJob must come first. With no live object the setters do nothing and the readers
// return empty results.
class FakePrinters;
FakePrinters* active = nullptr;

class FakePrinters : public PrintDevices {
  public:
    FakePrinters() : printers_{FakePrinter{}}, default_("Fake Printer") {
        const char* tmp = std::getenv("TMPDIR");
        folder_ = tmp && *tmp ? tmp : "/tmp";
        active = this;
    }
    ~FakePrinters() override {
        // Destroying an older object must not unhook a newer one that has taken over `active`.
        if (active == this) active = nullptr;
    }

    // Lists the configured printers alone: the built-in PDF printer that find() also knows is not
    // added here.
    std::vector<std::string> printers() override {
        std::vector<std::string> names;
        for (const FakePrinter& p : printers_) names.push_back(p.name);
        return names;
    }
    std::string systemDefault() override { return default_; }
    bool writesPdf() override { return pdf_; }
    std::string documentsFolder() override { return folder_; }

    // An unknown name returns false and leaves `info` as it was.
    bool describe(const std::string& name, bool landscape, PrinterInfo& info) override {
        const FakePrinter* p = find(name);
        if (!p) return false;
        info.name = name;
        info.dpi = p->dpi;
        info.paper = p->paper;
        info.offset = p->offset;
        // The offset is taken off both sides: 5100 x 6600 dots with offsets of 75 leave 4950 x
        // 6450.
        info.printable = {p->paper.width - 2 * p->offset.x, p->paper.height - 2 * p->offset.y};
        info.millimetres = p->millimetres;
        info.planes = p->planes;
        info.bitsPerPixel = p->bitsPerPixel;
        // The records are portrait, so landscape swaps each pair after the printable area is
        // worked out: 4950 x 6450 becomes 6450 x 4950.
        if (landscape) {
            std::swap(info.dpi.width, info.dpi.height);
            std::swap(info.paper.width, info.paper.height);
            std::swap(info.offset.x, info.offset.y);
            std::swap(info.printable.width, info.printable.height);
            std::swap(info.millimetres.width, info.millimetres.height);
        }
        return true;
    }

    void openPageSetup(WindowId, PageSetup& setup, DialogEnd& end, ModalScope& scope) override {
        end = DialogEnd::Cancelled;
        if (pageSetupAnswers_.empty()) ++unexpected_;
        else {
            // The answer runs in place and leaves the queue after it returns; one it adds
            // meanwhile goes behind it.
            end = pageSetupAnswers_.front()(setup);
            pageSetupAnswers_.pop_front();
        }
        scope.end(0);
    }

    void openPrint(WindowId, PageSetup& setup, PrintChoice& choice, DialogEnd& end, ModalScope& scope) override {
        end = DialogEnd::Cancelled;
        if (printAnswers_.empty()) ++unexpected_;
        else {
            end = printAnswers_.front()(setup, choice);
            printAnswers_.pop_front();
        }
        scope.end(0);
    }

    bool beginJob(uint32_t, const std::string& printer, bool landscape, const std::string& document,
                  const std::string& file) override {
        // A failed begin adds no record, so `jobs_.back()` is still the job before it.
        if (fails(PrintCall::BeginJob)) return false;
        PrintedJob job;
        job.printer = printer;
        job.document = document;
        job.file = file;
        job.landscape = landscape;
        jobs_.push_back(std::move(job));
        return true;
    }
    bool beginPage(uint32_t) override { return !fails(PrintCall::BeginPage); }
    bool endPage(uint32_t, const std::vector<DrawOp>& drawing) override {
        // A failing page is neither counted nor kept, and the hook does not run for it.
        if (fails(PrintCall::EndPage)) return false;
        ++jobs_.back().pages;
        jobs_.back().drawing.push_back(drawing);
        // The count is already raised, so the hook gets 1 for the first page.
        if (pageHook_) pageHook_(jobs_.back().pages);
        return true;
    }
    bool endJob(uint32_t, bool discard) override {
        // Recorded before the failure test, so a job whose end fails still shows as ended.
        jobs_.back().ended = true;
        jobs_.back().discarded = discard;
        return !fails(PrintCall::EndJob);
    }

    // Configured printers are searched first, so one named PDF_PRINTER hides the built-in one. A
    // pointer into `printers_` holds until setPrinters replaces the list.
    const FakePrinter* find(const std::string& name) const {
        for (const FakePrinter& p : printers_)
            if (p.name == name) return &p;
        // At 72 dpi, 612 x 792 dots make 8.5 x 11 inches; with no offset the whole sheet is
        // printable.
        static const FakePrinter pdf{PDF_PRINTER, {72, 72}, {612, 792}, {0, 0}, {216, 279}, 1, 24};
        return name == PDF_PRINTER && pdf_ ? &pdf : nullptr;
    }

    bool fails(PrintCall call) {
        if (failCall_ != call) return false;
        // Calls of the armed kind count down: with 3, the first two succeed (3 to 2 to 1) and the
        // third fails. The failure then disarms itself, so later calls succeed again.
        if (--failCount_ > 0) return false;
        failCall_ = PrintCall::None;
        return true;
    }

    std::vector<FakePrinter> printers_;
    std::string default_;
    bool pdf_ = true;
    std::string folder_;
    PrintCall failCall_ = PrintCall::None;
    int32_t failCount_ = 0;
    std::deque<std::function<DialogEnd(PageSetup&)>> pageSetupAnswers_;
    std::deque<std::function<DialogEnd(PageSetup&, PrintChoice&)>> printAnswers_;
    std::function<void(int32_t)> pageHook_;
    std::vector<PrintedJob> jobs_;
    int32_t unexpected_ = 0;
};

} // namespace

std::unique_ptr<PrintDevices> makeFakePrinters() { return std::make_unique<FakePrinters>(); }

void setPrinters(std::vector<FakePrinter> printers, std::string systemDefault, bool pdf, std::string folder) {
    if (!active) return;
    active->printers_ = std::move(printers);
    active->default_ = std::move(systemDefault);
    active->pdf_ = pdf;
    // An empty folder keeps the present one, whereas the other three settings are replaced each
    // time.
    if (!folder.empty()) active->folder_ = std::move(folder);
}

void failPrintCall(PrintCall call, int32_t count) {
    if (!active) return;
    // One failure is armed at a time: a new one replaces a failure still pending.
    active->failCall_ = call;
    active->failCount_ = count;
}

void answerPageSetup(std::function<DialogEnd(PageSetup&)> answer) {
    if (active) active->pageSetupAnswers_.push_back(std::move(answer));
}

void answerPrint(std::function<DialogEnd(PageSetup&, PrintChoice&)> answer) {
    if (active) active->printAnswers_.push_back(std::move(answer));
}

void onPageEnd(std::function<void(int32_t)> hook) {
    if (active) active->pageHook_ = std::move(hook);
}

namespace inspect {
std::vector<PrintedJob> printedJobs() { return active ? active->jobs_ : std::vector<PrintedJob>{}; }
int32_t unexpectedPrintAsks() { return active ? active->unexpected_ : 0; }
} // namespace inspect

} // namespace platform::headless
