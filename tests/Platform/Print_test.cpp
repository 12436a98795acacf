// Printer contexts, jobs and their order, the abort check, injected failures and PDF files
// on the headless fake printers.
#include "Platform/Print.h"

#include "Platform/headless/FakePrinters.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fake = platform::headless;

namespace {

// Drives printer contexts and jobs on fake printers and checks the result of the calls against the
// jobs recorded. A job runs in a fixed order: make a context, begin the job, begin and end its
// pages, end the job; the tests break that order, abort it or inject failures into it. Every test
// sets up its own platform, and the failure test does so for each case, so printers and recorded
// jobs don't carry over. PDF output goes to a temporary directory, where the files can be
// inspected.
bool exists(const std::string& path) {
    // lstat looks at a link itself, so a link counts as existing even if its target is gone.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

int abortAfter = 0; // page calls the check lets through
// The old value is tested before it is lowered: with 3 the check answers true for 3, 2 and 1, then
// false.
bool countingCheck(PrinterId) { return abortAfter-- > 0; }

} // namespace

TEST(Print, DefaultPrinterIsTheSystemsThenAnyThenPdfThenNone) {
    ScopedPlatform platform;
    EXPECT_EQ(defaultPrinter(), "Fake Printer");
    // With an empty name for the system's printer, the first in the list is taken.
    fake::setPrinters({fake::FakePrinter{"A"}, fake::FakePrinter{"B"}}, "");
    EXPECT_EQ(defaultPrinter(), "A");
    fake::setPrinters({}, "");
    EXPECT_EQ(defaultPrinter(), PDF_PRINTER);
    // The last argument withdraws the PDF printer too, so nothing is left to choose.
    fake::setPrinters({}, "", false);
    EXPECT_EQ(defaultPrinter(), "");
    EXPECT_FALSE(makePrinterContext(PageSetup{}, true));
    PageSetup setup;
    EXPECT_EQ(askPageSetup({}, setup), DialogEnd::NoPrinter);
}

TEST(Print, ContextsNameTheirPrinterAndGoStale) {
    ScopedPlatform platform;
    // Horizontal and vertical values differ throughout, so a pair that landscape failed to swap
    // would show below: 300 by 600 dots per inch must come back as 600 by 300, and the paper and
    // offset likewise.
    fake::FakePrinter wide{"Wide", {300, 600}, {2550, 6600}, {10, 20}};
    fake::setPrinters({fake::FakePrinter{}, wide}, "Fake Printer");
    PageSetup setup;
    setup.printer = "Wide";
    setup.landscape = true;
    PrinterId p = makePrinterContext(setup, true);
    ASSERT_TRUE(p);
    PrinterInfo info = printerInfo(p);
    EXPECT_EQ(info.name, "Wide");
    EXPECT_EQ(info.dpi, (Size{600, 300}));
    EXPECT_EQ(info.paper, (Size{6600, 2550}));
    EXPECT_EQ(info.offset, (Point{20, 10}));
    EXPECT_FALSE(beginJob(p, "doc", std::nullopt)) << "an information context never prints";
    deletePrinterContext(p);
    EXPECT_FALSE(isPrinterContext(p));
    setup.printer = "Gone";
    // A printer asked for by name is not replaced by the default one.
    EXPECT_FALSE(makePrinterContext(setup, false));
    EXPECT_EQ(lastError().domain, ErrorDomain::Print);
}

TEST(Print, AJobRecordsItsPagesAndRefusesCallsOutOfOrder) {
    ScopedPlatform platform;
    PrinterId p = makePrinterContext(PageSetup{}, false);
    EXPECT_EQ(beginPage(p), PrintStatus::Failed) << "no job yet";
    ASSERT_TRUE(beginJob(p, "Net1", std::nullopt));
    EXPECT_FALSE(beginJob(p, "again", std::nullopt));
    PrinterId other = makePrinterContext(PageSetup{}, false);
    // The limit of one job at a time holds across contexts, not just within one.
    EXPECT_FALSE(beginJob(other, "second job at once", std::nullopt));
    EXPECT_EQ(endPage(p), PrintStatus::Failed) << "no page begun";
    // The refused calls above have done the job no harm: it still takes two pages.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(beginPage(p), PrintStatus::Ok);
        EXPECT_EQ(endPage(p), PrintStatus::Ok);
    }
    EXPECT_TRUE(endJob(p));
    // A job can be ended once; after that there is none to end.
    EXPECT_FALSE(endJob(p));
    auto jobs = fake::inspect::printedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].document, "Net1");
    EXPECT_EQ(jobs[0].pages, 2);
    EXPECT_TRUE(jobs[0].ended);
    EXPECT_FALSE(jobs[0].discarded);
    EXPECT_TRUE(jobs[0].file.empty());
}

TEST(Print, TheAbortCheckRunsAtEveryPageCallAndDiscardsTheJob) {
    ScopedPlatform platform;
    PrinterId p = makePrinterContext(PageSetup{}, false);
    setAbortCheck(p, countingCheck);
    abortAfter = 3; // begin 1, end 1, begin 2 go on; end 2 stops
    ASSERT_TRUE(beginJob(p, "doc", std::nullopt));
    EXPECT_EQ(beginPage(p), PrintStatus::Ok);
    EXPECT_EQ(endPage(p), PrintStatus::Ok);
    EXPECT_EQ(beginPage(p), PrintStatus::Ok);
    EXPECT_EQ(endPage(p), PrintStatus::Aborted);
    EXPECT_EQ(beginPage(p), PrintStatus::Aborted) << "an aborted job stays aborted";
    // An aborted job must still be ended, and ending it succeeds. That it was thrown away shows
    // only in the record.
    EXPECT_TRUE(endJob(p));
    EXPECT_TRUE(fake::inspect::printedJobs()[0].discarded);
}

TEST(Print, InjectedFailuresAreReportedAtTheirCall) {
    // A row names the call that fails, whether the job begins, and what the first beginPage and
    // endPage then answer.
    struct Case {
        fake::PrintCall call;
        bool begins;
        PrintStatus page1, end1;
    } cases[] = {
        {fake::PrintCall::BeginJob, false, PrintStatus::Failed, PrintStatus::Failed},
        {fake::PrintCall::BeginPage, true, PrintStatus::Failed, PrintStatus::Failed},
        {fake::PrintCall::EndPage, true, PrintStatus::Ok, PrintStatus::Failed},
    };
    for (const Case& c : cases) {
        // A new platform for every case keeps an injected failure from reaching the next one.
        ScopedPlatform platform;
        PrinterId p = makePrinterContext(PageSetup{}, false);
        fake::failPrintCall(c.call);
        EXPECT_EQ(beginJob(p, "doc", std::nullopt), c.begins);
        // Without a job there are no pages to try, so the page results of that row are not looked
        // at.
        if (!c.begins) continue;
        EXPECT_EQ(beginPage(p), c.page1);
        // If beginPage failed there is no open page, so endPage fails as well, although only the
        // first failure was injected.
        EXPECT_EQ(endPage(p), c.end1);
        EXPECT_EQ(lastError().domain, ErrorDomain::Print);
        EXPECT_TRUE(endJob(p));
    }
}

TEST(Print, PdfFilesAreCreatedExclusivelyWithANumberWhenTaken) {
    ScopedPlatform platform;
    TempDir dir;
    // Leaves the PDF printer as the only one and makes it write into the temporary directory.
    fake::setPrinters({}, "", true, dir.path());
    WriteWholeFile(dir.file("Net1.pdf"), "keep me");
    PrinterId p = makePrinterContext(PageSetup{}, false);
    ASSERT_TRUE(p);
    ASSERT_TRUE(beginJob(p, "Net1", std::nullopt));
    // The first number tried is 2, since the existing file counts as the first.
    EXPECT_EQ(jobFile(p), dir.file("Net1-2.pdf"));
    EXPECT_EQ(ReadWholeFile(dir.file("Net1.pdf")), "keep me");
    EXPECT_EQ(beginPage(p), PrintStatus::Ok);
    EXPECT_EQ(endPage(p), PrintStatus::Ok);
    EXPECT_TRUE(endJob(p));
    EXPECT_TRUE(exists(dir.file("Net1-2.pdf")));

    // A chosen name that is taken gets a number too; a link there is never followed.
    ASSERT_EQ(::symlink(dir.file("Net1.pdf").c_str(), dir.file("out.pdf").c_str()), 0);
    // The link's name counts as taken, so the file goes to out-2.pdf, and the link's target still
    // has its old content below.
    EXPECT_EQ(createPdfFile(dir.file("out.pdf"), dir.path(), "x"), dir.file("out-2.pdf"));
    EXPECT_EQ(ReadWholeFile(dir.file("Net1.pdf")), "keep me");
    // Without a chosen name the file is named after the document, of which just the part after the
    // last slash is used. The file therefore stays in the given directory.
    EXPECT_EQ(createPdfFile(std::nullopt, dir.path(), "../../etc/evil"), dir.file("evil.pdf"));
    // A missing directory is not created; the empty string reports the failure.
    EXPECT_EQ(createPdfFile(std::nullopt, dir.path() + "/missing", "x"), "");
}

TEST(Print, AnAbortedPdfJobLeavesNoFile) {
    ScopedPlatform platform;
    TempDir dir;
    fake::setPrinters({}, "", true, dir.path());
    PrinterId p = makePrinterContext(PageSetup{}, false);
    setAbortCheck(p, countingCheck);
    // The check refuses its first call, so the job is aborted before a page exists.
    abortAfter = 0;
    ASSERT_TRUE(beginJob(p, "Net1", std::nullopt));
    EXPECT_EQ(beginPage(p), PrintStatus::Aborted);
    EXPECT_TRUE(endJob(p));
    EXPECT_FALSE(exists(dir.file("Net1.pdf")));
}

TEST(Print, ThePrintDialogsChoiceIsKeptInRange) {
    ScopedPlatform platform;
    // The scripted answer gives a reversed range that also runs past the last page. Put in order,
    // 9 to 2 becomes 2 to 9, and the last page, 5, cuts it to 2 to 5. Zero copies become one.
    fake::answerPrint([](PageSetup& setup, PrintChoice& choice) {
        setup.landscape = true;
        choice.from = 9;
        choice.to = 2;
        choice.copies = 0;
        return DialogEnd::Accepted;
    });
    PageSetup setup;
    PrintChoice choice;
    choice.last = 5;
    PrinterId p;
    ASSERT_EQ(askPrint({}, setup, choice, &p), DialogEnd::Accepted);
    EXPECT_EQ(choice.from, 2);
    EXPECT_EQ(choice.to, 5);
    EXPECT_EQ(choice.copies, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(printerInfo(p).paper, (Size{6600, 5100})) << "the context takes the orientation chosen";
    EXPECT_EQ(askPrint({}, setup, choice, &p), DialogEnd::Cancelled) << "unscripted: cancelled";
    // Cancelling also clears the context left in p by the call before.
    EXPECT_FALSE(p);
    EXPECT_EQ(fake::inspect::unexpectedPrintAsks(), 1);
}
