// The page set-up, the printable page and print jobs on the headless fake printers: the
// margins' round trip, the magnification question, page sizes, and jobs that end, fail or
// are cancelled giving back every piece of drawing state they took.
#include "Win_Face/Printing.h"

#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Face/Colors.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Dialog.h"
#include "Platform/backend/Backend.h"
#include "Platform/headless/FakePrinters.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/ProgramResources.h"
#include "support/FaceWindowFixture.h"

#include <cmath>
#include <limits>

using namespace platform;
namespace fake = platform::headless;

namespace {

// Takes page set-up, page measures and whole print jobs through fake printers, whose dialogs and
// failures are scripted in advance. The tests share one PrinterSetting and the face's global
// printing state, so the fixture starts the printer in SetUp and ends it in TearDown. Job tests go
// through printPages, which follows the order the calls need: start the job, start and end each
// page, end the job. They then compare the contexts, colour settings and frame window with their
// values before the job.
class PrintingTest : public FaceWindowFixture {
  protected:
    void SetUp() override {
        FaceWindowFixture::SetUp();
        ASSERT_TRUE(UseProgramResources_fc());
        ShowMessages(true);
        InitPrinter_fc(true);
    }
    void TearDown() override {
        // The setting owns its printer name, for instance the one the page set-up dialog stores,
        // so it is freed here before the base fixture is taken down.
        freemem_ut(setting.printer);
        InitPrinter_fc(false);
        FaceWindowFixture::TearDown();
    }
    int32_t lastNumber() {
        rept* r = lasterror_sy(env);
        // Answers 0 when no error has been recorded.
        return r ? r->number : 0;
    }
    // Runs a job of `pages` pages on `win`: the first negative result of a page call ends it.
    int32_t printPages(window_fc* win, int32_t pages, int32_t* ended = nullptr) {
        int32_t result = StartPrintJob_fc("Net1", &setting, nullptr);
        int32_t done = 0;
        for (int32_t page = 1; result >= 0 && page <= pages; ++page) {
            result = StartPrintPage_fc(win);
            if (result < 0) break;
            if (hook) hook(page);
            result = EndPrintPage_fc(win);
            if (result >= 0) ++done;
        }
        if (ended) *ended = done;
        // The job is ended even if its start or a page failed, since that is where the drawing
        // state has to be back in place. A negative page result takes precedence over the result
        // of ending.
        int32_t end = EndPrintJob_fc();
        return result < 0 ? result : end;
    }

    PrinterSetting setting;
    std::function<void(int32_t)> hook;
};

TEST_F(PrintingTest, MarginsGoToThousandthsOfAnInchAndComeBack) {
    setting.leftmargin = 1270;
    setting.topmargin = 1905;
    setting.rightmargin = 2540;
    setting.bottommargin = 0;
    PutPageSetup_fc(&setting);
    const int32_t* m = PageSetupData__fc.marginsThousandthsInch;
    // The setting holds hundredths of a millimetre, so 1270 is 12.7 mm, half an inch, or 500
    // thousandths. The order is left, top, right, bottom.
    EXPECT_EQ(m[0], 500);
    EXPECT_EQ(m[1], 750);
    EXPECT_EQ(m[2], 1000);
    EXPECT_EQ(m[3], 0);
    fake::answerPageSetup([](PageSetup& s) {
        s.landscape = true;
        s.printer = "Fake Printer";
        return DialogEnd::Accepted;
    });
    // The magnification is typed in percent, so 3000 is stored as 30.0. A refused answer makes the
    // question come again, which uses up one scripted text each time.
    display.ScriptTexts({"0", "3001", "3000"});
    PageSetupDialog_fc(&setting);
    EXPECT_EQ(setting.leftmargin, 1270);
    EXPECT_EQ(setting.topmargin, 1905);
    EXPECT_EQ(setting.rightmargin, 2540);
    EXPECT_TRUE(setting.landscape);
    EXPECT_STREQ(setting.printer, "Fake Printer");
    EXPECT_DOUBLE_EQ(setting.magnify, 30.0) << "0 and 3001 refused, 3000 taken";
}

TEST_F(PrintingTest, ACancelledPageSetupChangesNothing) {
    // A margin of 1 would not survive the conversion: it is about 0.39 thousandths of an inch, and
    // no whole number of thousandths converts back to 1. It therefore shows whether a cancelled
    // dialog wrote anything.
    setting.leftmargin = 1;
    fake::answerPageSetup([](PageSetup& s) {
        s.landscape = true;
        return DialogEnd::Cancelled;
    });
    PageSetupDialog_fc(&setting);
    EXPECT_EQ(setting.leftmargin, 1);
    EXPECT_FALSE(setting.landscape);
    EXPECT_DOUBLE_EQ(setting.magnify, 1.0);
}

TEST_F(PrintingTest, ThePageIsThePrintableAreaOverTheMagnification) {
    // 600 dpi, 5100 by 6600 dots, offsets 75; margins of half an inch are 300 dots.
    struct Case {
        const char* what;
        double magnify;
        bool landscape;
        // Across, the left edge is 300 - 75 = 225 and the right edge 5100 - 300 - 75 = 4725, which
        // leaves 4500. Down, 6600 - 300 - 75 = 6225 less 225 leaves 6000.
        coord size;
    } cases[] = {
        {"portrait", 1, false, {4500, 6000}},
        {"magnify 2 halves it", 2, false, {2250, 3000}},
        {"landscape", 1, true, {6000, 4500}},
        {"magnify 0 counts as 1", 0, false, {4500, 6000}},
        {"a negative magnify counts as 1", -3, false, {4500, 6000}},
        {"NaN counts as 1", std::numeric_limits<double>::quiet_NaN(), false, {4500, 6000}},
    };
    for (const Case& c : cases) {
        setting.magnify = c.magnify;
        setting.landscape = c.landscape;
        coord size{0, 0}, dpi{0, 0};
        EXPECT_EQ(GetPrintPageSize_fc(&setting, &size, nullptr, &dpi, true), 0) << c.what;
        EXPECT_EQ(size.x, c.size.x) << c.what;
        EXPECT_EQ(size.y, c.size.y) << c.what;
        EXPECT_EQ(dpi.x, 600) << c.what;
        // The printable rectangle stays in printer dots: its left edge is 225 at magnification 2
        // as well, and only the returned size is divided.
        EXPECT_EQ(PrintableRect__fc.left, 225) << c.what;
    }
    EXPECT_NE(display.messages.find("2581"), std::string::npos) << "an unusable magnification is warned of";
}

TEST_F(PrintingTest, APaperSizeChosenInTheDialogBoundsThePage) {
    PageSetupData__fc.paper = Size{8000, 10000}; // thousandths of an inch
    coord size{0, 0};
    ASSERT_EQ(GetPrintPageSize_fc(&setting, &size, nullptr, nullptr, false), 0);
    // right = 600 * (8000 - 500) / 1000 - 75 = 4425, left 225
    EXPECT_EQ(size.x, 4200);
    // The same sum downwards: 600 * (10000 - 500) / 1000 - 75 = 5625, less the top edge of 225.
    EXPECT_EQ(size.y, 5400);
}

TEST_F(PrintingTest, WithoutAPrinterThePageSizeIsMinusOneWithTheReport) {
    fake::setPrinters({}, "", false);
    coord size{0, 0};
    // A missing printer gives -1 here and from the job start below, while the request for a
    // printer context comes back empty.
    EXPECT_EQ(GetPrintPageSize_fc(&setting, &size, nullptr, nullptr, true), -1);
    EXPECT_EQ(lastNumber(), -2279);
    EXPECT_FALSE(PrinterDC_fc(nullptr, true, false));
    EXPECT_EQ(StartPrintJob_fc("Net1", &setting, nullptr), -1);
    EXPECT_FALSE(NowPrinting_fc);
}

TEST_F(PrintingTest, ThePrinterNameEndsAtAComma) {
    PrinterId p = PrinterDC_fc("Fake Printer,winspool,LPT1:", true, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(printerInfo(p).name, "Fake Printer");
    // The context belongs to the caller, who has to delete it.
    deletePrinterContext(p);
}

TEST_F(PrintingTest, ThePrintDialogGivesTheRangeCopiesAndOrientation) {
    fake::answerPrint([](PageSetup& s, PrintChoice& c) {
        EXPECT_EQ(c.last, 7);
        s.landscape = true;
        // The range is given backwards on purpose; it has to come back in order, as 3 to 5.
        c.from = 5;
        c.to = 3;
        c.copies = 2;
        c.collate = true;
        return DialogEnd::Accepted;
    });
    int32_t from = 1, to = 7, copies = 0;
    bool collate = false;
    EXPECT_EQ(PrintDialog_fc(nullptr, &setting, &from, &to, &copies, &collate), 0);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 5);
    EXPECT_EQ(copies, 2);
    EXPECT_TRUE(collate);
    EXPECT_TRUE(setting.landscape);
    // An accepted dialog leaves a printer context in the global PrintDC__fc.
    EXPECT_TRUE(PrintDC__fc);
    fake::answerPrint([](PageSetup&, PrintChoice&) { return DialogEnd::Cancelled; });
    EXPECT_EQ(PrintDialog_fc(nullptr, &setting, &from, &to, &copies, &collate), USER_ABORT);
    fake::setPrinters({}, "", false);
    EXPECT_EQ(PrintDialog_fc(nullptr, &setting, &from, &to, &copies, &collate), -1);
}

TEST_F(PrintingTest, AJobPrintsItsPagesAndGivesTheDrawingStateBack) {
    window_fc* win = open(200, 100, 400, 300);
    SetDrawWindow_fc(win);
    grc* own = win->grc;
    // Both values differ from what a job sets while it runs, true and 1, so the checks after the
    // job can tell restored values from leftovers.
    UseColor__fc = false;
    ColorBits__fc = 8;
    hook = [&](int32_t) {
        EXPECT_TRUE(NowPrinting_fc);
        EXPECT_FALSE(isEnabled(hwndFrame__fc));
        // While a page is open, the window draws through a printing context that is also the
        // current one; own must not be in use until the page is over.
        EXPECT_NE(win->grc, own);
        EXPECT_EQ(ggrcon, win->grc);
        EXPECT_TRUE(ggrcon->NowPrinting);
        EXPECT_TRUE(UseColor__fc);
        EXPECT_EQ(ColorBits__fc, 1);
    };
    EXPECT_EQ(printPages(win, 3), 0);
    EXPECT_EQ(fake::inspect::printedJobs().at(0).pages, 3);
    EXPECT_EQ(win->grc, own);
    EXPECT_EQ(ggrcon, own);
    EXPECT_FALSE(UseColor__fc);
    EXPECT_EQ(ColorBits__fc, 8);
    EXPECT_TRUE(isEnabled(hwndFrame__fc));
    EXPECT_FALSE(NowPrinting_fc);
    EXPECT_FALSE(PrintDC__fc);
}

TEST_F(PrintingTest, CancelDuringPageTwoEndsTheJobAtTheNextPageCall) {
    window_fc* win = open(200, 100, 400, 300);
    SetDrawWindow_fc(win);
    grc* own = win->grc;
    hook = [](int32_t page) {
        EXPECT_EQ(itemText(PrintingDialog__fc, PRINTING_DOC_ITEM_fc), "Net1");
        EXPECT_FALSE(closeBoxEnabled(PrintingDialog__fc)) << "only Cancel ends the job";
        // If the close box did act, page 1 would not complete and the count of ended pages below
        // would be 0.
        if (page == 1) { // the close box does nothing
            RawInput closeBox;
            closeBox.kind = RawKind::CloseBox;
            closeBox.window = PrintingDialog__fc;
            reportInput(closeBox);
        }
        if (page == 2) clickItem(PrintingDialog__fc, PRINTING_CANCEL_fc); // acted on at the page's end
    };
    int32_t ended = 0;
    EXPECT_EQ(printPages(win, 4, &ended), USER_ABORT);
    // Page 1 is complete. The click during page 2 makes that page's end return the abort, so page
    // 2 is not counted and page 3 never starts.
    EXPECT_EQ(ended, 1);
    auto jobs = fake::inspect::printedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].discarded);
    EXPECT_FALSE(PrintingDialog__fc);
    EXPECT_TRUE(isEnabled(hwndFrame__fc));
    EXPECT_EQ(win->grc, own);
    EXPECT_EQ(ggrcon, own);
    EXPECT_FALSE(NowPrinting_fc);
}

TEST_F(PrintingTest, AFailureAnywhereLeavesTheDrawingStateAsBeforeTheJob) {
    struct Case {
        fake::PrintCall call;
        // Says which call of that kind fails: BeginPage with 2 lets the first page through and
        // fails at the start of the second.
        int32_t count;
        int32_t number;
    } cases[] = {
        {fake::PrintCall::BeginJob, 1, -2255},
        {fake::PrintCall::BeginPage, 2, -2256},
        {fake::PrintCall::EndPage, 1, -2257},
        {fake::PrintCall::EndJob, 1, -2258},
    };
    window_fc* win = open(200, 100, 400, 300);
    for (const Case& c : cases) {
        // The state is set afresh for every case, so that what one failure leaves behind cannot
        // hide or cause a difference in the next.
        SetDrawWindow_fc(win);
        grc* own = win->grc;
        UseColor__fc = false;
        ColorBits__fc = 8;
        fake::failPrintCall(c.call, c.count);
        // A failing start or page call gives -4001, which printPages passes on. When only the
        // job's end fails, the pages have gone well and its own -1 comes through.
        EXPECT_EQ(printPages(win, 2), c.call == fake::PrintCall::EndJob ? -1 : -4001) << c.number;
        EXPECT_EQ(lastNumber(), c.number);
        EXPECT_EQ(win->grc, own) << c.number;
        EXPECT_EQ(ggrcon, own) << c.number;
        EXPECT_FALSE(UseColor__fc) << c.number;
        EXPECT_EQ(ColorBits__fc, 8) << c.number;
        EXPECT_TRUE(isEnabled(hwndFrame__fc)) << c.number;
        EXPECT_FALSE(NowPrinting_fc) << c.number;
        // If the job never began there is no record of it to look at. In the other cases the
        // newest job has to be marked as ended, even when ending it was the call that failed.
        if (c.call != fake::PrintCall::BeginJob) {
            EXPECT_TRUE(fake::inspect::printedJobs().back().ended) << c.number;
        }
    }
}

} // namespace
