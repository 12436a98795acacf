// Pictures of the face: the frame's scaling, recording that takes over the current and the
// window's context and gives them back, playing into a printed page, and the clipboard.
#include "Win_Face/Pictures.h"

#include "Face/Clipboard.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/headless/FakePrinters.h"
#include "Win_Face/Printing.h"
#include "Win_Face/ProgramResources.h"
#include "Win_Face/WinDisplay.h"
#include "support/DrawingFixture.h"

using namespace platform;
namespace fake = platform::headless;

namespace {

// Runs the picture calls on a recorded drawing surface and checks the current context ggrcon, the
// window's own grc and the operations that reach the window. A picture is opened, drawn on through
// ggrcon->hdc, closed, and then played or copied. It ends with KillPicture_fc, or passes to the
// clipboard once a copy has succeeded. SetUp asserts that the program resources are in use, so no
// test body runs without them.
class PicturesTest : public DrawingFixture {
  protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        ASSERT_TRUE(UseProgramResources_fc());
    }
};

// The scale is 120/170 across and 72/110 down, so in the second case 17 gives 12 and 55 gives 36.
// A null area is valid too and yields a frame of 600000 both ways.
TEST_F(PicturesTest, FramesAreScaledAndRoundedHalfUp) {
    struct Case {
        rect area, frame;
    } cases[] = {
        {{0, 0, 170, 110}, {0, 0, 120, 72}},
        {{17, 55, 34, 110}, {12, 36, 24, 72}},
        {{1, 1, 2, 2}, {1, 1, 1, 1}}, // 0.706 and 0.655 round up, 1.41 and 1.31 down
    };
    for (const Case& c : cases) {
        rect frame{};
        ASSERT_TRUE(PictureFrame_fc(&c.area, &frame));
        EXPECT_EQ(frame.left, c.frame.left);
        EXPECT_EQ(frame.top, c.frame.top);
        EXPECT_EQ(frame.right, c.frame.right);
        EXPECT_EQ(frame.bottom, c.frame.bottom);
    }
    rect frame{};
    ASSERT_TRUE(PictureFrame_fc(nullptr, &frame));
    EXPECT_EQ(frame.right, 600000);
    EXPECT_EQ(frame.bottom, 600000);
    dcoord_fc p = ScalePoint_fc({0.5, 2}, 3, 4);
    EXPECT_DOUBLE_EQ(p.x, 1.5);
    EXPECT_DOUBLE_EQ(p.y, 8);
}

TEST_F(PicturesTest, RecordingTakesOverTheContextsAndKillingGivesThemBack) {
    grc* own = window->grc;
    rect area{0, 0, 170, 110};
    picture_fc* pict = OpenPicture_fc(&area, window);
    ASSERT_TRUE(pict);
    EXPECT_EQ(pict->frame.right, 120);
    // Both pointers must name the recording context, or drawing would still reach the window; own
    // is saved to check that both come back.
    EXPECT_NE(ggrcon, own);
    EXPECT_EQ(window->grc, ggrcon);
    platform::rectangle(ggrcon->hdc, {10, 10, 50, 50});
    EXPECT_TRUE(ops().empty()) << "the window shows nothing of it";
    KillPicture_fc(pict); // still recording: closed first
    EXPECT_EQ(ggrcon, own);
    EXPECT_EQ(window->grc, own);
    KillPicture_fc(nullptr);
}

TEST_F(PicturesTest, AClosedPicturePlaysStretchedOrAtItsDefaultSizeOnAPrinter) {
    rect area{0, 0, 100, 100};
    picture_fc* pict = OpenPicture_fc(&area, nullptr);
    platform::rectangle(ggrcon->hdc, {0, 0, 100, 100});
    ClosePicture_fc(pict);
    EXPECT_EQ(ggrcon, window->grc);
    // The recorded rectangle fills the whole picture, so its box must equal the target, with each
    // axis scaled by itself: 100 to 50 across and 100 to 20 down.
    rect to{0, 0, 50, 20};
    DrawPicture_fc(pict, &to);
    ASSERT_EQ(ops().size(), 1u);
    EXPECT_EQ(ops()[0].box, (platform::Rect{0, 0, 50, 20}));

    // A printer of 4800 dots across at 600 dpi: its default size overflows 32 bits.
    fake::FakePrinter wide;
    wide.paper = {4950, 6600};
    fake::setPrinters({wide}, wide.name);
    InitPrinter_fc(true);
    PrinterSetting setting;
    ASSERT_EQ(StartPrintJob_fc("pict", &setting, nullptr), 0);
    ASSERT_EQ(StartPrintPage_fc(window), 0);
    DrawPicture_fc(pict, nullptr);
    EXPECT_EQ(EndPrintPage_fc(window), 0);
    EXPECT_EQ(EndPrintJob_fc(), 0);
    auto jobs = fake::inspect::printedJobs();
    ASSERT_EQ(jobs.at(0).drawing.at(0).size(), 1u);
    platform::Rect box = jobs[0].drawing[0][0].box;
    // Only a lower bound is checked: a size that wrapped to a negative or small number fails it.
    EXPECT_GT(box.width(), 100000);
    EXPECT_GT(box.height(), 100000);
    KillPicture_fc(pict);
    InitPrinter_fc(false);
}

TEST_F(PicturesTest, CopyHandsThePictureToTheClipboardOrKeepsItWhenBusy) {
    WinDisplay_fc windowed;
    SetDisplay_fc(&windowed);
    ShowMessages(true);
    // One answer is queued for each refused copy below, the first while recording and the second
    // while the clipboard is busy.
    for (int i = 0; i < 2; ++i) fake::answerBox([](const BoxSpec&) { return BoxAnswer::Ok; }); // the two reports
    picture_fc* pict = OpenPicture_fc(nullptr, nullptr);
    platform::ellipse(ggrcon->hdc, {0, 0, 40, 40});
    CopyPicture_fc(pict); // still recording: refused, kept
    EXPECT_EQ(lasterror_sy(env)->number, -2290);
    ClosePicture_fc(pict);
    fake::clipboardBusy(true);
    CopyPicture_fc(pict);
    EXPECT_EQ(lasterror_sy(env)->number, -2289);
    EXPECT_TRUE(platform::isPicture(pict->metafile)) << "the caller keeps it";
    fake::clipboardBusy(false);
    // The same picture can be copied again after the busy failure. No KillPicture_fc follows,
    // since ownership has passed on.
    CopyPicture_fc(pict); // the clipboard owns it now
    EXPECT_TRUE(fake::inspect::clipboardPicture().has_value());
    // The display is a local object, so it is taken out of use before it goes out of scope.
    SetDisplay_fc(nullptr);
}

} // namespace
