// Printing net views on the headless fake printers: pages in the view's order with their
// origins, copies with and without collation, ranges, nothing to print, a window-less view,
// jobs cut short, the page size the printer gives, the page set-up, the command line's print
// and PDF files that never replace another.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Basic/Error.h"
#include "Bn/io/NetFiles.h"
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"
#include "Face/Colors.h"
#include "ViewModel/VNBNFace.h"
#include "NetWindowFixture.h"
#include "Platform/headless/FakePrinters.h"
#include "App/AppMain.h"
#include "Win_Face/Printing.h"
#include "Win_Face/ProgramResources.h"

namespace {

namespace fake = platform::headless;
using platform::DialogEnd;
using platform::DrawKind;
using platform::DrawOp;

// Two nodes a page apart each way: a drawing of 2 x 2 pages of 540 x 720.
const char* const TWO_BY_TWO = R"(// ~->[DNET-1]->~

bnet pages {
visual V1 {drawingbounds = (1080, 1440);};
node A {kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); visual V1 {center = (100, 60);};};
node B {kind = NATURE; discrete = TRUE; states = (b0, b1); parents = (A); visual V1 {center = (900, 1000);};};
};
)";

// The net has a view but no nodes, so its drawing bounds alone must not count as something to
// print.
const char* const EMPTY = R"(// ~->[DNET-1]->~

bnet empty {
visual V1 {drawingbounds = (1080, 720);};
};
)";

// The fake printer's page: 600 dots an inch, a printable area from (225, 225) of 4500 x
// 6000 dots with the default half-inch margins; 540 x 720 units at 72 an inch.
constexpr double DOTS_PER_UNIT = 600.0 / 72.0;
constexpr int32_t PRINTABLE_LEFT = 225, PRINTABLE_TOP = 225;

using Origin = std::pair<int32_t, int32_t>;

// Each test prints to the fake printers and then reads back the recorded jobs, which pile up over
// the prints of one test.
class NetPrintingTest : public NetWindowFixture {
  protected:
    // The base fixture comes up first and the printer last; TearDown goes the other way round. If
    // the resources fail to load, the ASSERT leaves SetUp before the printer is initialised, and
    // the test body is not run.
    void SetUp() override {
        NetWindowFixture::SetUp();
        ASSERT_TRUE(UseProgramResources_fc());
        InitPrinter_fc(true);
    }
    void TearDown() override {
        InitPrinter_fc(false);
        NetWindowFixture::TearDown();
    }
    // EXPECT is used because the ASSERT macros cannot return from a function with a result. A
    // failed read therefore gives null to the caller, with the failure already recorded.
    vnet* Read(const char* text, const char* name = "pages.dne") {
        bnet* net = ReadWithWindows(text, name);
        EXPECT_NE(net, nullptr);
        drain();
        return net ? net->visnet->items[0] : nullptr;
    }
    // The newest report, notices included.
    int32_t lastNumber() {
        rept* r = env->rootgroup->findprev(nullptr, -1, -1, NOTICE_SEV, NOT_SHOWN, DIALOG_BOX);
        // Zero stands for no report at all, so it cannot match the negative numbers the tests
        // expect.
        return r ? r->number : 0;
    }
    // The page origin each printed page shows, from where node A's box lands on it.
    std::vector<Origin> PageOrigins(vnet* view, const fake::PrintedJob& job) {
        // A's box in view units is the fixed reference. A page with origin x draws it at 225 +
        // (a.left - x) * 600/72 dots, and solving that for x gives the origin. With a.left 60 and
        // origin 540 the box lands at 225 - 4000 = -3775 dots, and 60 + 4000 / (600/72) is 540
        // again.
        const rect a = VNodeInView_vn(FindNodeNamed_bn("A", view->rlnet), view)->bounds;
        std::vector<Origin> origins;
        for (const std::vector<DrawOp>& page : job.drawing) {
            // The first rounded box on a page is taken for A's, so this relies on A being drawn
            // before B, and on its box being recorded even on pages where it falls outside the
            // paper.
            const auto box = std::find_if(page.begin(), page.end(), [](const DrawOp& op) { return op.kind == DrawKind::RoundRect; });
            if (box == page.end()) {
                // A page without a node box gets an origin that no expected list holds, so the
                // comparison fails there instead of the page being dropped unnoticed.
                origins.push_back(Origin{-1, -1});
                continue;
            }
            // Device positions are whole dots, about 8.33 to a unit, so the division seldom comes
            // out even; rounding brings it back to the whole unit.
            origins.push_back(Origin{static_cast<int32_t>(std::lround(a.left - (box->box.left - PRINTABLE_LEFT) / DOTS_PER_UNIT)),
                                    static_cast<int32_t>(std::lround(a.top - (box->box.top - PRINTABLE_TOP) / DOTS_PER_UNIT))});
        }
        return origins;
    }
};

TEST_F(NetPrintingTest, PagesRunDownEachColumnWithCopiesAndRanges) {
    vnet* view = Read(TWO_BY_TWO);
    // Pages are numbered down a column before going across: page 2 lies 720 units below page 1,
    // and page 3 starts the next column at 540.
    const Origin p1{0, 0}, p2{0, 720}, p3{540, 0}, p4{540, 720};
    struct Case {
        const char* name;
        int32_t from, to, copies;
        bool collate;
        std::vector<Origin> origins;
    };
    // Both ends of a range are included, so 2 to 3 gives two pages. Two copies of four pages make
    // eight pages within a single job, and collation only changes their order.
    const Case cases[] = {
        {"all pages once", 1, 4, 1, true, {p1, p2, p3, p4}},
        {"collated copies repeat the run", 1, 4, 2, true, {p1, p2, p3, p4, p1, p2, p3, p4}},
        {"uncollated copies repeat each page", 1, 4, 2, false, {p1, p1, p2, p2, p3, p3, p4, p4}},
        {"a range", 2, 3, 1, true, {p2, p3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int32_t last = 0;
        // The answer is set anew for each case because it refers to that round's k and last. It
        // notes the last page the dialog was offered before putting in its own choices.
        fake::answerPrint([&](platform::PageSetup&, platform::PrintChoice& c) {
            last = c.last;
            c.from = k.from, c.to = k.to, c.copies = k.copies, c.collate = k.collate;
            return DialogEnd::Accepted;
        });
        // Jobs from earlier cases stay recorded, so the test counts from here and looks only at
        // the newest one.
        const size_t before = fake::inspect::printedJobs().size();
        view->Print(true);
        const std::vector<fake::PrintedJob> jobs = fake::inspect::printedJobs();
        ASSERT_EQ(jobs.size(), before + 1);
        EXPECT_EQ(last, 4);
        EXPECT_EQ(jobs.back().document, "pages");
        EXPECT_TRUE(jobs.back().ended);
        EXPECT_EQ(PageOrigins(view, jobs.back()), k.origins);
    }
    EXPECT_FALSE(NowPrinting_fc);
    EXPECT_EQ(fake::inspect::unexpectedPrintAsks(), 0);
}

TEST_F(NetPrintingTest, NothingToPrintAndACancelledDialogPrintNothing) {
    vnet* empty = Read(EMPTY, "empty.dne");
    empty->Print(false);
    EXPECT_EQ(lastNumber(), -2309);
    vnet* view = Read(TWO_BY_TWO);
    fake::answerPrint([](platform::PageSetup&, platform::PrintChoice&) { return DialogEnd::Cancelled; });
    view->Print(true);
    // Checked after both prints, so neither the empty view nor the cancelled dialog may have left
    // even an unfinished job.
    EXPECT_TRUE(fake::inspect::printedJobs().empty());
    EXPECT_FALSE(NowPrinting_fc);
}

TEST_F(NetPrintingTest, PaperShowsNoPageBreaksAndAViewWithoutWindowPrintsThroughARecordOfItsOwn) {
    const std::string path = dir_.file("pages.dne");
    WriteWholeFile(path, TWO_BY_TWO);
    // Read directly rather than through ReadWithWindows, which is what leaves the view without a
    // window.
    bnet* net = ReadNetFileAt_bn(path.c_str(), READ_WITH_VIEWS);
    ASSERT_NE(net, nullptr);
    nets_.push_back(net);
    vnet* view = net->visnet->items[0];
    ASSERT_EQ(view->Window, nullptr);
    // Page breaks are switched on so that their absence from the paper means something; with them
    // off the check below would pass whatever Print did.
    view->showpagebreaks = true;
    // Any window record made for the print must be gone afterwards, so the count has to come back
    // to this value.
    const size_t windows = FaceWindows_fc.size();
    view->Print(false);
    EXPECT_EQ(view->Window, nullptr);
    EXPECT_EQ(FaceWindows_fc.size(), windows);
    const std::vector<fake::PrintedJob> jobs = fake::inspect::printedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages, 4);
    const platform::Color breaks = SystemColor_fc(view->pagebreakcolor);
    // A page break is recognised by colour and dotted style together; a solid line in that colour,
    // or a dotted one in another, is allowed.
    for (const std::vector<DrawOp>& page : jobs[0].drawing)
        for (const DrawOp& op : page)
            EXPECT_FALSE(op.kind == DrawKind::Line && op.pen.color.red == breaks.red && op.pen.color.green == breaks.green &&
                         op.pen.color.blue == breaks.blue && op.pen.style == platform::PenStyle::Dotted);
}

TEST_F(NetPrintingTest, AJobCutShortEndsAtOnceAndGivesTheDrawingBack) {
    vnet* view = Read(TWO_BY_TWO);
    // The first print breaks off on a failing printer call and must be reported; the second is
    // cancelled from within.
    fake::failPrintCall(fake::PrintCall::EndPage, 2);
    view->Print(false);
    EXPECT_EQ(lastNumber(), -2257);
    // Cancelling as page 1 ends must stop the job before page 2, hence one page out of four.
    fake::onPageEnd([](int32_t page) {
        if (page == 1) CancelPrinting_fc();
    });
    view->Print(false);
    const std::vector<fake::PrintedJob> jobs = fake::inspect::printedJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[0].discarded);
    EXPECT_EQ(jobs[1].pages, 1);
    EXPECT_TRUE(jobs[1].discarded);
    EXPECT_FALSE(NowPrinting_fc);
    // Selecting the window again must bring back its own drawing context with printing switched
    // off, or later window drawing would still be treated as printing.
    SetDrawWindow_fc(view->Window);
    EXPECT_EQ(ggrcon, view->Window->grc);
    EXPECT_FALSE(ggrcon->NowPrinting);
}

TEST_F(NetPrintingTest, ThePrinterGivesThePageSizeAndPageSetupChangesIt) {
    vnet* view = Read(TWO_BY_TWO);
    // A wrong size is put in first, so the right one can only come from the refresh: 4500 by 6000
    // dots at 600/72 dots a unit is 540 by 720.
    view->pagesize = coord{100, 100};
    view->RefreshPageSize();
    EXPECT_EQ(view->pagesize.x, 540);
    EXPECT_EQ(view->pagesize.y, 720);
    // Magnified twice, each unit takes double the paper, so a page holds half as many each way:
    // 270 by 360.
    view->printersetting->magnify = 2;
    view->RefreshPageSize();
    EXPECT_EQ(view->pagesize.x, 270);
    EXPECT_EQ(view->pagesize.y, 360);

    fake::answerPageSetup([](platform::PageSetup& s) {
        s.landscape = true;
        return DialogEnd::Accepted;
    });
    // Back to 1 before the set-up, so that landscape alone explains the new size, 720 by 540.
    view->printersetting->magnify = 1;
    const tik before = view->curstamp;
    view->PageSetup();
    EXPECT_TRUE(view->printersetting->landscape);
    EXPECT_EQ(view->pagesize.x, 720);
    EXPECT_EQ(view->pagesize.y, 540);
    // An accepted set-up counts as a change to the view: its stamp moves on and the window title
    // gains the star.
    EXPECT_NE(view->curstamp, before);
    EXPECT_NE(platform::titleOf(view->Window->hwnd).find(" *"), std::string::npos);

    // Without a printer the page stays as it was.
    fake::setPrinters({}, "", false);
    // An odd size again, to tell a page left alone from one worked out afresh as 720 by 540.
    view->pagesize = coord{100, 100};
    view->RefreshPageSize();
    EXPECT_EQ(view->pagesize.x, 100);
}

TEST_F(NetPrintingTest, TheCommandLinePrintPrintsTheFirstViewWithoutAskingAndQuits) {
    const std::string path = dir_.file("pages.dne");
    WriteWholeFile(path, TWO_BY_TWO);
    // The flag is global, so it is cleared first to show that the command line itself asked to
    // quit.
    QuitRequested_fc = false;
    RunCommandLine_fc(env, {"-print", path});
    EXPECT_TRUE(QuitRequested_fc);
    EXPECT_EQ(fake::inspect::unexpectedPrintAsks(), 0);
    const std::vector<fake::PrintedJob> jobs = fake::inspect::printedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].pages, 4);
    // The command line read this net itself and the fixture's nets_ never received it, so it is
    // freed here.
    FreeCommandLineNets_fc();
}

TEST_F(NetPrintingTest, WithoutAPrinterAPdfIsWrittenBesideOthersNeverOverThem) {
    const std::string folder = dir_.file("documents");
    std::filesystem::create_directory(folder);
    fake::setPrinters({}, "", true, folder);
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the print looks for a free name.
        std::ofstream(folder + "/pages.pdf") << "someone else's";
    }
    vnet* view = Read(TWO_BY_TWO);
    view->Print(false);
    const std::vector<fake::PrintedJob> jobs = fake::inspect::printedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].file, folder + "/pages-2.pdf");
    EXPECT_EQ(jobs[0].pages, 4);
    std::ifstream kept(folder + "/pages.pdf");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "someone else's");
}

}  // namespace
