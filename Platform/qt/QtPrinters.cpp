// QPrinter jobs: the painter begins with the job and each page after the first is a new
// page; facts come from the printer's page layout in its own dots. PDF pages are printed
// whole, so they have no physical offsets.
#include "Platform/qt/QtPrinters.h"
#include "Platform/qt/QtModals.h"

#include "Platform/Queue.h"
#include "Platform/qt/QtSurface.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cmath>

namespace platform {

namespace {

// Lists and describes printers, runs the page set-up and print dialogs, and prints jobs by
// replaying drawing operations. Each dialog or description gets a printer of its own from make,
// and a dialog writes the user's choices back when it finishes, then ends the modal scope. A job
// instead keeps its printer and painter as members from beginJob to endJob, one job at a time,
// with the pages begun and ended in between under the same job number.
constexpr double MM_PER_INCH = 25.4;

// Converts to thousandths of an inch, rounded to the nearest: A4's 210 mm is 8267.7 and becomes
// 8268, and 12.7 mm becomes 500.
int thousandths(double millimetres) { return static_cast<int>(std::lround(millimetres * 1000 / MM_PER_INCH)); }

class QtPrinters : public PrintDevices {
  public:
    explicit QtPrinters(std::function<QWidget*(WindowId)> owner) : owner_(std::move(owner)) {}

    std::vector<std::string> printers() override {
        std::vector<std::string> names;
        for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
        return names;
    }
    std::string systemDefault() override { return QPrinterInfo::defaultPrinterName().toStdString(); }
    bool writesPdf() override { return true; }
    std::string documentsFolder() override {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The home folder stands in when the system names no documents folder.
        return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation).toStdString()
                                : folder.toStdString();
    }

    bool describe(const std::string& name, bool landscape, PrinterInfo& info) override {
        // The orientation is already set on this printer, so the sizes below come out turned for
        // landscape. An unknown name leaves info untouched.
        std::unique_ptr<QPrinter> printer = make(name, landscape);
        if (!printer) return false;
        QRect paper = printer->paperRect(QPrinter::DevicePixel).toRect();
        QRect page = printer->pageRect(QPrinter::DevicePixel).toRect();
        QSizeF mm = printer->paperRect(QPrinter::Millimeter).size();
        info.name = name;
        info.dpi = {printer->logicalDpiX(), printer->logicalDpiY()};
        info.paper = {paper.width(), paper.height()};
        // The unprintable strip at the left and top, in dots. It is zero for the PDF writer, whose
        // full-page mode makes page and paper the same rectangle.
        info.offset = {page.left() - paper.left(), page.top() - paper.top()};
        info.printable = {page.width(), page.height()};
        info.millimetres = {static_cast<int32_t>(std::lround(mm.width())), static_cast<int32_t>(std::lround(mm.height()))};
        info.planes = 1;
        info.bitsPerPixel = printer->colorMode() == QPrinter::Color ? 24 : 1;
        return true;
    }

    void openPageSetup(WindowId owner, PageSetup& setup, DialogEnd& end, ModalScope& scope) override {
        std::shared_ptr<QPrinter> printer = make(setup.printer.empty() ? defaultName() : setup.printer, setup.landscape);
        if (!printer) {
            // No dialog opens on this path, so the scope is ended here; otherwise the caller's
            // modal wait would have nothing to finish it.
            end = DialogEnd::NoPrinter;
            return scope.end(0);
        }
        const int32_t* m = setup.marginsThousandthsInch;
        // Margins go left, top, right, bottom, the order in which they are read back: 500
        // thousandths is 12.7 mm.
        printer->setPageMargins(QMarginsF(m[0] * MM_PER_INCH / 1000, m[1] * MM_PER_INCH / 1000,
                                          m[2] * MM_PER_INCH / 1000, m[3] * MM_PER_INCH / 1000),
                                QPageLayout::Millimeter);
        auto* dialog = new QPageSetupDialog(printer.get(), owner_(owner));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The handler runs after this method has returned, so it holds addresses: the caller must
        // keep setup, end and scope alive until the scope ends.
        PageSetup* out = &setup;
        DialogEnd* result = &end;
        ModalScope* done = &scope;
        // Capturing the shared printer keeps it alive as long as the connection, since the dialog
        // holds only a bare pointer to it.
        QObject::connect(dialog, &QDialog::finished, [printer, out, result, done](int code) {
            if (code == QDialog::Accepted) {
                QPageLayout layout = printer->pageLayout();
                QMarginsF margins = layout.margins(QPageLayout::Millimeter);
                int32_t* m = out->marginsThousandthsInch;
                m[0] = thousandths(margins.left());
                m[1] = thousandths(margins.top());
                m[2] = thousandths(margins.right());
                m[3] = thousandths(margins.bottom());
                out->landscape = layout.orientation() == QPageLayout::Landscape;
                QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
                // The page size is not turned by the orientation: A4 gives 8268 by 11693 in
                // landscape too, and the landscape flag carries the turn.
                out->paper = Size{thousandths(paper.width()), thousandths(paper.height())};
                // With PDF output the name already in setup stays as it was.
                if (printer->outputFormat() == QPrinter::NativeFormat) out->printer = printer->printerName().toStdString();
            }
            *result = code == QDialog::Accepted ? DialogEnd::Accepted : DialogEnd::Cancelled;
            // Last, because the results must be in place before the waiting caller goes on.
            done->end(0);
        });
        qtmodals::showModal(dialog);
    }

    void openPrint(WindowId owner, PageSetup& setup, PrintChoice& choice, DialogEnd& end, ModalScope& scope) override {
        std::shared_ptr<QPrinter> printer = make(setup.printer.empty() ? defaultName() : setup.printer, setup.landscape);
        if (!printer) {
            end = DialogEnd::NoPrinter;
            return scope.end(0);
        }
        // Offers the whole document, 1 to last, as the starting range; setMinMax below keeps the
        // user's pages within it.
        printer->setFromTo(1, choice.last);
        auto* dialog = new QPrintDialog(printer.get(), owner_(owner));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setMinMax(1, choice.last);
        dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
        PageSetup* out = &setup;
        PrintChoice* chosen = &choice;
        DialogEnd* result = &end;
        ModalScope* done = &scope;
        // On cancel only the result is written, and setup and choice keep their values.
        QObject::connect(dialog, &QDialog::finished, [printer, dialog, out, chosen, result, done](int code) {
            if (code == QDialog::Accepted) {
                out->landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
                // Either sign means a file: PDF format, or an output name set on a system printer.
                // Both are recorded as the PDF printer.
                bool toFile = printer->outputFormat() == QPrinter::PdfFormat || !printer->outputFileName().isEmpty();
                out->printer = toFile ? PDF_PRINTER : printer->printerName().toStdString();
                if (toFile && !printer->outputFileName().isEmpty()) chosen->toFile = printer->outputFileName().toStdString();
                bool ranged = dialog->printRange() == QAbstractPrintDialog::PageRange;
                // The page fields count only when the user picked a range: with last 12, pages 3
                // to 5 give 3 and 5, any other choice gives 1 and 12.
                chosen->from = ranged ? printer->fromPage() : 1;
                chosen->to = ranged ? printer->toPage() : chosen->last;
                chosen->copies = printer->copyCount();
                chosen->collate = printer->collateCopies();
            }
            *result = code == QDialog::Accepted ? DialogEnd::Accepted : DialogEnd::Cancelled;
            done->end(0);
        });
        qtmodals::showModal(dialog);
    }

    bool beginJob(uint32_t job, const std::string& name, bool landscape, const std::string& document,
                  const std::string& file) override {
        job_ = job;
        printer_ = make(name, landscape);
        if (!printer_) return false;
        printer_->setDocName(QString::fromStdString(document));
        // A file name turns the job into PDF whichever printer was named. Format, file and
        // document name must be set before the painter begins, which starts the job.
        if (!file.empty()) {
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setOutputFileName(QString::fromStdString(file));
        }
        painter_ = std::make_unique<QPainter>();
        pages_ = 0;
        return painter_->begin(printer_.get());
    }
    bool beginPage(uint32_t job) override {
        if (job != job_ || !painter_) return false;
        // Beginning the painter already opened the first page, so only later calls ask for a new
        // one; asking on the first would leave a blank sheet in front.
        return pages_++ == 0 || printer_->newPage();
    }
    bool endPage(uint32_t job, const std::vector<DrawOp>& drawing) override {
        if (job != job_ || !painter_ || !painter_->isActive()) return false;
        for (const DrawOp& op : drawing) qt::paintOp(*painter_, op);
        return true;
    }
    bool endJob(uint32_t job, bool discard) override {
        if (job != job_ || !painter_) return false;
        if (discard) printer_->abort();
        // An aborted job may not end cleanly, so a discard counts as success regardless.
        bool ended = painter_->end() || discard;
        // The painter goes before the printer it paints on. With it gone, further calls for this
        // job number return false.
        painter_.reset();
        printer_.reset();
        return ended;
    }

  private:
    std::string defaultName() {
        std::string name = systemDefault();
        // The system's default, else the first printer listed, else the PDF writer, so the result
        // is never empty for want of a printer.
        if (name.empty() && !printers().empty()) name = printers().front();
        return name.empty() ? PDF_PRINTER : name;
    }

    // A printer of that name at high resolution, or the PDF writer; none when unknown.
    std::unique_ptr<QPrinter> make(const std::string& name, bool landscape) {
        std::unique_ptr<QPrinter> printer;
        if (name == PDF_PRINTER) {
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setFullPage(true);
        } else {
            QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
            if (info.isNull()) return nullptr;
            printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        }
        printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        return printer;
    }

    std::function<QWidget*(WindowId)> owner_;
    uint32_t job_ = 0;
    std::unique_ptr<QPrinter> printer_;
    // Declared after the printer so that it is destroyed first.
    std::unique_ptr<QPainter> painter_;
    int32_t pages_ = 0;
};

} // namespace

std::unique_ptr<PrintDevices> makeQtPrinters(std::function<QWidget*(WindowId)> ownerWidget) {
    return std::make_unique<QtPrinters>(std::move(ownerWidget));
}

} // namespace platform
