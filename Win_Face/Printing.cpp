// The page set-up, the printable page and the print job over the platform's printers.
#include "Win_Face/Printing.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Face/Colors.h"
#include "Face/PrinterSetting.h"
#include "Face/Questions.h"
#include "Platform/Dialog.h"
#include "Platform/Draw.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/DevicePens.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Pictures.h"
#include "Win_Face/Registry.h"
#include "Win_Face/WinFaceReports.h"

#include <cmath>
#include <cstring>
#include <string>

using namespace platform;

// Prints by putting a page context in place of the drawing one: while a page is open, `ggrcon` and
// the window's `grc` point at a context over the printer's, so ordinary drawing code reaches the
// paper. PrintDialog_fc leaves a printer context in `PrintDC__fc`, or StartPrintJob_fc makes one;
// each page then runs StartPrintPage_fc, SetPrintPageMapping_fc, the drawing and EndPrintPage_fc,
// and EndPrintJob_fc restores the saved state. Cancel sets a flag that the page calls and the
// job's end turn into USER_ABORT. The set-up data and `PrintableRect__fc` are shared, so measuring
// a page changes them too.
PageSetup PageSetupData__fc;
PrinterId PrintDC__fc;
bool NowPrinting_fc = false;
// Set by CancelPrinting_fc and cleared when a job starts, so it still holds its answer after the
// job has ended.
bool PrintAborted__fc = false;
bool PrintFailed__fc = false;
WindowId PrintingDialog__fc;
// In device dots counted from the printer's offset, before magnification; SetPrintPageMapping_fc
// relies on what GetPrintPageSize_fc stored last.
rect PrintableRect__fc{0, 0, 0, 0};
std::string PrintDocumentFolder_fc;

namespace {

// A job or page that failed, its failure reported.
constexpr int32_t PRINT_FAILED = -1 - REPORTED_CODE_SHIFT;

// True once beginJob has succeeded; until then EndPrintJob_fc has no document to end.
bool DocStarted__fc = false;
wait_fc PrintWait__fc;
std::optional<std::string> PrintToFile__fc; // the file the print dialog chose, if any

// What a job changes and gives back at its end.
struct SavedDrawing {
    grc* context = nullptr;
    window_fc* drawwindow = nullptr;
    int32_t colorbits = 24;
    bool usecolor = true;
} Saved__fc;

// The page in progress: the window whose context it took, and that window's own.
struct PageInProgress {
    // Not null while a page is open, which is how StartPrintPage_fc refuses a second page inside
    // the first.
    grc* page = nullptr;
    window_fc* window = nullptr;
    grc* own = nullptr;
} Page__fc;

// Hundredths of a millimetre to thousandths of an inch and back, rounded as the system does.
int32_t toThousandthsInch(int32_t hmm) { return static_cast<int32_t>((int64_t(hmm) * 100 + 127) / 254); }
// A margin may not survive the round trip: 1000 hundredths give (100000 + 127) / 254 = 394
// thousandths, and these give (100076 + 50) / 100 = 1001.
int32_t toHundredthsMm(int32_t thou) { return static_cast<int32_t>((int64_t(thou) * 254 + 50) / 100); }

// The system's reason for the failure, and the file when one was being made.
void reportPrintError(const ReportDef& failure, const std::string& file = {}) {
    char reason[129];
    // Fetched before the report is shown, which could change the last error; the text is cut to
    // 128 characters.
    SystemErrorText_fc(reason, sizeof reason);
    std::string text = reason;
    if (!file.empty()) text += ": " + file;
    showerror_sy(failure.num, failure.text, text.c_str());
    // Makes EndPrintJob_fc drop the job instead of ending it.
    PrintFailed__fc = true;
}

// A magnification read from a file may be anything; one that cannot scale counts as 1.
double usableMagnify(const PrinterSetting* setting) {
    double m = setting->magnify;
    // GetPrintPageSize_fc divides by the result, so zero, negatives, infinities and NaN must stop
    // here.
    if (std::isfinite(m) && m > 0) return m;
    showwarning_sy(WARNING_SY(winfacereport::BadMagnification), m);
    return 1.0;
}

// The setting owns its name, so the old string is freed. An empty name is stored as null because
// PrinterDC_fc takes only null as a wish for the default printer.
void setPrinterName(PrinterSetting* setting, const std::string& name) {
    freemem_ut(setting->printer);
    setting->printer = name.empty() ? nullptr : newstr_ut(name.c_str());
}

// The page context goes and the window gets its own back, whatever the page's end came to.
void dropPageContext() {
    if (!Page__fc.page) return;
    FreeDeviceGrc_fc(Page__fc.page);
    if (Page__fc.window) {
        Page__fc.window->grc = Page__fc.own;
        ggrcon = Page__fc.own;
        DrawWindow__fc = Page__fc.window;
    }
    Page__fc = PageInProgress{};
}

void openPrintingDialog(const char* docname) {
    WaitDefault_fc(&PrintWait__fc);
    // Lets the platform run PrintAbortProc_fc during the job, without which a click on Cancel
    // would not be delivered while pages print.
    setAbortCheck(PrintDC__fc, PrintAbortProc_fc);
    PrintingDialog__fc = openDialog(PRINTING_DIALOG_fc, WindowId{}, PrintingDlgProc_fc, const_cast<char*>(docname));
    ASSERT_SY(PrintingDialog__fc);
    if (PrintingDialog__fc) {
        showWindow(PrintingDialog__fc, ShowState::Normal);
        activateWindow(PrintingDialog__fc);
    }
}

void closePrintingDialog() {
    // The dialog may be gone already, as Cancel closes it before the job ends. Clearing the id
    // makes a second call harmless.
    if (PrintingDialog__fc && isWindow(PrintingDialog__fc)) destroyWindow(PrintingDialog__fc);
    PrintingDialog__fc = WindowId{};
}

} // namespace

void InitPrinter_fc(bool start) {
    if (!start && PrintDC__fc) {
        deletePrinterContext(PrintDC__fc);
        PrintDC__fc = PrinterId{};
    }
    PageSetupData__fc = PageSetup{};
    // Set one by one so the margins are 0 whatever PageSetup starts with.
    for (int32_t& m : PageSetupData__fc.marginsThousandthsInch) m = 0;
    PrintToFile__fc.reset();
}

void PutPageSetup_fc(const PrinterSetting* setting) {
    if (!setting) return;
    // The order is left, top, right, bottom, and the readers of this array index it the same way.
    int32_t* m = PageSetupData__fc.marginsThousandthsInch;
    m[0] = toThousandthsInch(setting->leftmargin);
    m[1] = toThousandthsInch(setting->topmargin);
    m[2] = toThousandthsInch(setting->rightmargin);
    m[3] = toThousandthsInch(setting->bottommargin);
    PageSetupData__fc.landscape = setting->landscape;
}

void PageSetupDialog_fc(PrinterSetting* setting) {
    if (!setting) return;
    PutPageSetup_fc(setting);
    PageSetupData__fc.printer = setting->printer ? setting->printer : "";
    // Leaving this dialog without accepting keeps the setting untouched and skips the
    // magnification question. Refusing only that question keeps the new margins with the old
    // magnification.
    if (askPageSetup({}, PageSetupData__fc) != DialogEnd::Accepted) return;
    const int32_t* m = PageSetupData__fc.marginsThousandthsInch;
    setting->leftmargin = toHundredthsMm(m[0]);
    setting->topmargin = toHundredthsMm(m[1]);
    setting->rightmargin = toHundredthsMm(m[2]);
    setting->bottommargin = toHundredthsMm(m[3]);
    setting->landscape = PageSetupData__fc.landscape;
    setPrinterName(setting, PageSetupData__fc.printer);
    double percent = setting->magnify * 100;
    if (AskNumber_fc(&percent, nullptr, 1.0 / 12, 3000, false, "Enter magnification.  Normal is 100%%, reduction is less"))
        setting->magnify = percent * 0.01;
}

int32_t GetPrintPageSize_fc(PrinterSetting* setting, coord* size, void* margins, coord* dpi, bool report) {
    ASSERT_SY(!margins);
    if (!setting) return -1;
    // A context made just to read the printer's figures, so it is deleted as soon as they are
    // copied.
    PrinterId info = PrinterDC_fc(setting->printer, true, report);
    if (!info) return -1;
    PrinterInfo d = printerInfo(info);
    deletePrinterContext(info);
    Size res = d.dpi, phys = d.paper;
    Point off = d.offset;
    // The information context was made without an orientation, so for landscape the resolution,
    // paper size and offset all trade their axes here.
    if (setting->landscape) {
        std::swap(res.width, res.height);
        std::swap(phys.width, phys.height);
        std::swap(off.x, off.y);
    }
    PutPageSetup_fc(setting);
    const int32_t* m = PageSetupData__fc.marginsThousandthsInch;
    // Thousandths of an inch to dots, rounded to the nearest, in 64 bits so the product cannot
    // overflow for ordinary sizes.
    auto dots = [](int64_t perinch, int64_t thou) { return static_cast<int32_t>((perinch * thou + 500) / 1000); };
    rect r;
    // Margins count from the paper's edge and dots from the offset. At 600 dots per inch, a margin
    // of 1000 and an offset of 100 give 600 - 100 = 500; on paper 5100 dots wide the right side is
    // 5100 - 600 - 100 = 4400.
    r.left = dots(res.width, m[0]) - off.x;
    r.top = dots(res.height, m[1]) - off.y;
    // A paper in the set-up takes precedence over the printer's own size and is measured in
    // thousandths of an inch, like the margins.
    if (PageSetupData__fc.paper) {
        r.right = dots(res.width, PageSetupData__fc.paper->width - m[2]) - off.x;
        r.bottom = dots(res.height, PageSetupData__fc.paper->height - m[3]) - off.y;
    } else {
        r.right = phys.width - dots(res.width, m[2]) - off.x;
        r.bottom = phys.height - dots(res.height, m[3]) - off.y;
    }
    PrintableRect__fc = r;
    if (size) {
        // A smaller magnification means more room: 3900 printable dots at 0.5 are 7800 drawing
        // units.
        double magnify = usableMagnify(setting);
        size->x = static_cast<int32_t>((r.right - r.left) / magnify);
        size->y = static_cast<int32_t>((r.bottom - r.top) / magnify);
    }
    if (dpi) *dpi = coord{res.width, res.height};
    return 0;
}

PrinterId PrinterDC_fc(const char* name, bool infoonly, bool report) {
    std::string printer = name ? name : defaultPrinter();
    // Without a comma, find gives npos and the whole name is kept; "Laser,driver,port" becomes
    // "Laser". An empty name gets no context.
    printer = printer.substr(0, printer.find(','));
    PrinterId context;
    if (!printer.empty()) {
        PageSetup setup;
        setup.printer = printer;
        context = makePrinterContext(setup, infoonly);
    }
    if (!context && report) showerror_sy(ERROR_SY(winfacereport::NoPrinter));
    return context;
}

int32_t PrintDialog_fc(void*, PrinterSetting* setting, int32_t* from, int32_t* to, int32_t* copies, bool* collate) {
    if (PrintDC__fc) deletePrinterContext(PrintDC__fc);
    PrintDC__fc = PrinterId{};
    PrintToFile__fc.reset();
    if (setting) {
        PutPageSetup_fc(setting);
        PageSetupData__fc.printer = setting->printer ? setting->printer : "";
    }
    PrintChoice choice;
    // `*to` is read as well as written: on entry it holds the last page, and 0 or less counts as
    // 1.
    choice.last = std::max(1, *to);
    choice.to = choice.last;
    // The context chosen here stays in `PrintDC__fc` for StartPrintJob_fc. The caller's range,
    // copies and collation are written only after acceptance.
    DialogEnd end = askPrint({}, PageSetupData__fc, choice, &PrintDC__fc);
    if (end == DialogEnd::NoPrinter) return -1;
    if (end != DialogEnd::Accepted) return USER_ABORT;
    if (setting) {
        setting->landscape = PageSetupData__fc.landscape;
        setPrinterName(setting, PageSetupData__fc.printer);
    }
    *copies = choice.copies;
    *from = choice.from;
    *to = choice.to;
    *collate = choice.collate;
    PrintToFile__fc = choice.toFile;
    return 0;
}

int32_t StartPrintJob_fc(const char* docname, PrinterSetting* setting, void*) {
    // A result of -1 leaves nothing to undo. PRINT_FAILED comes after the state has been changed,
    // so EndPrintJob_fc must still be called to restore it.
    ASSERT_OR_RETURN_SY(!NowPrinting_fc, -1);
    if (!PrintDC__fc) {
        PrintDC__fc = PrinterDC_fc(setting ? setting->printer : nullptr, false, true);
        if (!PrintDC__fc) return -1;
    }
    // Saved before anything can fail, so the job's end always has it to give back.
    Saved__fc = SavedDrawing{ggrcon, DrawWindow__fc, ColorBits__fc, UseColor__fc};
    NowPrinting_fc = true;
    PrintAborted__fc = PrintFailed__fc = DocStarted__fc = false;
    // PrintAbortProc_fc delivers messages in the middle of the job, so the frame must not take
    // input that could act on what is being printed.
    enableWindow(hwndFrame__fc, false);
    openPrintingDialog(docname ? docname : "");
    if (!beginJob(PrintDC__fc, docname ? docname : "", PrintToFile__fc, PrintDocumentFolder_fc)) {
        // A PDF that could not be made is named, so the user knows which folder failed.
        reportPrintError(winfacereport::StartDocFailed, pdfNotCreated());
        return PRINT_FAILED;
    }
    DocStarted__fc = true;
    UseColor__fc = true;
    PrinterInfo info = printerInfo(PrintDC__fc);
    // One plane of 24 bits gives 24, one plane of 1 bit gives 1; the screen's value returns at the
    // job's end.
    ColorBits__fc = info.planes * info.bitsPerPixel;
    return 0;
}

int32_t StartPrintPage_fc(window_fc* win) {
    ASSERT_OR_RETURN_SY(NowPrinting_fc && !Page__fc.page, PRINT_FAILED);
    PrintStatus status = beginPage(PrintDC__fc);
    if (status == PrintStatus::Failed) {
        reportPrintError(winfacereport::StartPageFailed);
        return PRINT_FAILED;
    }
    // Nothing has been swapped in yet, so a page that failed or was aborted must not be followed
    // by EndPrintPage_fc.
    if (status == PrintStatus::Aborted || PrintAborted__fc) return USER_ABORT;
    grc* page = NewGrc_fc(nullptr);
    page->NowPrinting = 1;
    page->hdc = pageContext(PrintDC__fc);
    // The window's own context has to be recorded before the next line overwrites it.
    Page__fc = PageInProgress{page, win, win ? win->grc : nullptr};
    if (win) win->grc = page;
    ggrcon = page;
    DrawWindow__fc = win;
    SetPen_fc(nullptr);
    return 0;
}

int32_t SetPrintPageMapping_fc(PrinterSetting* setting, int32_t width, int32_t height, int32_t x, int32_t y) {
    coord page{0, 0};
    int32_t result = GetPrintPageSize_fc(setting, &page, nullptr, nullptr, true);
    if (result < 0 || !ggrcon) return result;
    double magnify = usableMagnify(setting);
    Mapping m;
    // One scale for both axes, so a drawing whose shape differs from the page's is not stretched.
    m.mode = MapMode::Isotropic;
    m.windowExtent = {width, height};
    // Undoes the division by the magnification: 7800 units at 0.5 are 3900 dots again, apart from
    // truncation.
    m.viewportExtent = {static_cast<int32_t>(page.x * magnify), static_cast<int32_t>(page.y * magnify)};
    m.viewportOrigin = {PrintableRect__fc.left, PrintableRect__fc.top};
    m.windowOrigin = {x, y};
    setMapping(ggrcon->hdc, m);
    Region printable = Region::rect(
        {PrintableRect__fc.left, PrintableRect__fc.top, PrintableRect__fc.right, PrintableRect__fc.bottom});
    clipTo(ggrcon->hdc, &printable);
    return result;
}

int32_t EndPrintPage_fc(window_fc*) {
    ASSERT_OR_RETURN_SY(ggrcon && ggrcon->NowPrinting, PRINT_FAILED);
    PrintStatus status = endPage(PrintDC__fc);
    // Done before the status is looked at, so the window gets its context back after a failed or
    // aborted page as well.
    dropPageContext();
    if (status == PrintStatus::Failed) {
        reportPrintError(winfacereport::EndPageFailed);
        return PRINT_FAILED;
    }
    if (status == PrintStatus::Aborted || PrintAborted__fc) return USER_ABORT;
    return 0;
}

int32_t EndPrintJob_fc() {
    ASSERT_OR_RETURN_SY(NowPrinting_fc, -1);
    NowPrinting_fc = false;
    dropPageContext();
    // A job that did not begin or has failed is not ended; an aborted one still is.
    if (DocStarted__fc && !PrintFailed__fc && !endJob(PrintDC__fc))
        reportPrintError(winfacereport::EndDocFailed);
    closePrintingDialog();
    enableWindow(hwndFrame__fc, true);
    deletePrinterContext(PrintDC__fc); // discards a job that failed on the way
    PrintDC__fc = PrinterId{};
    PrintToFile__fc.reset();
    EndWait_fc(&PrintWait__fc);
    ColorBits__fc = Saved__fc.colorbits;
    // dropPageContext may have left the printed window's context current, so the one from before
    // the job goes back last.
    ggrcon = Saved__fc.context;
    DrawWindow__fc = Saved__fc.drawwindow;
    UseColor__fc = Saved__fc.usecolor;
    DocStarted__fc = false;
    // Cancel outranks a failure in the result.
    if (PrintAborted__fc) return USER_ABORT;
    return PrintFailed__fc ? -1 : 0;
}

// Only flags the wish and frees the user interface; the printer context stays, since a print call
// may still be using it, until EndPrintJob_fc deletes it.
void CancelPrinting_fc() {
    PrintAborted__fc = true;
    enableWindow(hwndFrame__fc, true);
    closePrintingDialog();
}

bool PrintingDlgProc_fc(WindowId dialog, Message& message) {
    if (message.kind == Msg::DialogInit) {
        setItemText(dialog, PRINTING_DOC_ITEM_fc, static_cast<const char*>(dialogParam(dialog)));
        // Only Cancel ends the job: the close box would end it behind the button's back.
        enableCloseBox(dialog, false);
        return true;
    }
    // The item is not looked at: each command from this dialog counts as Cancel.
    if (message.kind == Msg::Command) {
        CancelPrinting_fc();
        return true;
    }
    return false;
}

bool PrintAbortProc_fc(PrinterId) {
    Message message;
    // The flag is tested before each message, so once Cancel has been handled no further message
    // is taken from the queue.
    while (!PrintAborted__fc && peekQueue(message, WindowId{}, Msg::Created, Msg::Call, true)) {
        bool forDialog = PrintingDialog__fc && (message.window == PrintingDialog__fc ||
                                                 parentOf(message.window) == PrintingDialog__fc);
        // The dialog gets the first look at messages for itself and its direct children; one it
        // has used as a keyboard action must not be delivered again.
        if (forDialog && dialogKeyboard(PrintingDialog__fc, message)) continue;
        deliver(message);
    }
    return !PrintAborted__fc;
}
