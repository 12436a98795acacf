// Pictures on the headless backend: recording keeps the drawing off the screen, playing maps
// the frame onto the rectangle asked for, and a page of a print job keeps its drawing.
#include "Platform/Picture.h"

#include "Platform/Print.h"
#include "Platform/Window.h"
#include "Platform/headless/FakePrinters.h"
#include "Platform/headless/Headless.h"
#include "support/ScopedPlatform.h"

#include <gtest/gtest.h>

using namespace platform;
namespace inspect = platform::headless::inspect;

namespace {

// Records drawing into pictures and plays it back, comparing the operations that the headless
// backend logs. A recording context is begun from a window's context, drawn on, and turned into a
// picture by endPicture, which also ends that context. The log of screen operations is shared
// state, so the tests clear it just before the part they want to measure. The last test draws on a
// printer's page instead and finds the operations in the finished job.
intptr_t quiet(WindowId, Message&) { return 0; }

class PictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerWindowClass({"Quiet", quiet, false, 0});
        window = createWindow({WindowKind::TopLevel, "Quiet", "w", {}, 0, {}, 0});
        screenContext = windowContext(window);
    }
    ScopedPlatform platform;
    WindowId window;
    ContextId screenContext;
};

TEST_F(PictureTest, RecordingKeepsTheDrawingAndPlayingMapsTheFrame) {
    ContextId recording = beginPicture(screenContext, Rect{0, 0, 100, 50});
    ASSERT_TRUE(recording);
    // Clears what was logged so far, so that the emptiness check below speaks for the recording
    // alone.
    inspect::clearDrawOps();
    rectangle(recording, {10, 10, 60, 30});
    moveTo(recording, {0, 0});
    lineTo(recording, {100, 50});
    EXPECT_TRUE(inspect::drawOps().empty()) << "nothing reaches the screen while recording";
    PictureId picture = endPicture(recording);
    ASSERT_TRUE(isPicture(picture));
    EXPECT_FALSE(isContext(recording));
    // The rectangle and the line count; moveTo only sets where the line starts and adds no
    // operation.
    EXPECT_EQ(pictureOps(picture).size(), 2u);
    EXPECT_EQ(pictureFrame(picture), (Rect{0, 0, 100, 50}));

    // Twice the size, moved to (200, 100).
    playPicture(screenContext, picture, {200, 100, 400, 200});
    std::vector<DrawOp> ops = inspect::drawOps();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, DrawKind::Rectangle);
    // The frame of 100 by 50 is stretched to 200 by 100, so x becomes 200 + 2x and y becomes 100 +
    // 2y: left 10 gives 220, top 10 gives 120, right 60 gives 320 and bottom 30 gives 160.
    EXPECT_EQ(ops[0].box, (Rect{220, 120, 320, 160}));
    // A played operation belongs to the window it is played on.
    EXPECT_EQ(ops[0].window, window);
    ASSERT_EQ(ops[1].points.size(), 2u);
    EXPECT_EQ(ops[1].points[0], (Point{200, 100}));
    EXPECT_EQ(ops[1].points[1], (Point{400, 200}));

    // Played again into another recording, it records.
    ContextId again = beginPicture(screenContext, std::nullopt);
    playPicture(again, picture, {0, 0, 100, 50});
    PictureId copy = endPicture(again);
    EXPECT_EQ(pictureOps(copy).size(), 2u);
    // The line reaches the point (100, 50), and right and bottom lie one past the last dot, hence
    // 101 and 51.
    EXPECT_EQ(pictureFrame(copy), (Rect{0, 0, 101, 51})) << "without a frame: the bounds of the drawing";
    deletePicture(picture);
    deletePicture(copy);
    EXPECT_FALSE(isPicture(picture));
    EXPECT_FALSE(endPicture(screenContext)) << "a window's context records no picture";
}

TEST_F(PictureTest, PlayedInPlaceAPictureDrawsWhatTheRecordingDrewXorIncluded) {
    // Recorded with the window's zoom, as drag feedback is; the window clips its drawing.
    Mapping zoom;
    zoom.mode = MapMode::Anisotropic;
    // Together with the extents below, this scales by 3/2 from x = 10. The rectangle's left edge
    // 11 comes to 1.5 and its top 3 to 4.5, so a difference in rounding between playing and direct
    // drawing would show.
    zoom.windowOrigin = {10, 0};
    zoom.windowExtent = {2, 2};
    zoom.viewportExtent = {3, 3};
    setMapping(screenContext, zoom);
    const Region clip = Region::rect({0, 0, 50, 50});
    clipTo(screenContext, &clip);
    ContextId recording = beginPicture(screenContext, std::nullopt);
    // The recording gets the same mapping as the window, so both take the same logical
    // coordinates.
    setMapping(recording, zoom);
    setRasterOp(recording, RasterOp::Invert);
    rectangle(recording, {11, 3, 41, 23});
    lineTo(recording, {7, 5});
    PictureId picture = endPicture(recording);
    inspect::clearDrawOps();
    // The same calls made straight on the window give the reference to compare with.
    setRasterOp(screenContext, RasterOp::Invert);
    rectangle(screenContext, {11, 3, 41, 23});
    lineTo(screenContext, {7, 5});
    const std::vector<DrawOp> direct = inspect::drawOps();
    inspect::clearDrawOps();
    // The window is set back to Copy, so an Invert in the played operations can only come from the
    // picture.
    setRasterOp(screenContext, RasterOp::Copy);
    playPictureInPlace(screenContext, picture);
    const std::vector<DrawOp> played = inspect::drawOps();
    ASSERT_EQ(played.size(), direct.size());
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].kind, direct[i].kind);
        EXPECT_EQ(played[i].box, direct[i].box);
        EXPECT_EQ(played[i].points, direct[i].points);
        EXPECT_EQ(played[i].op, RasterOp::Invert) << "the recorded raster op, whatever the target's";
        EXPECT_EQ(played[i].window, window);
        EXPECT_EQ(played[i].clip, direct[i].clip) << "within the target's clipping";
    }
    deletePicture(picture);
}

TEST_F(PictureTest, APrintedPageKeepsItsDrawingInPrinterDots) {
    PrinterId printer = makePrinterContext(PageSetup{}, false);
    ASSERT_TRUE(beginJob(printer, "doc", std::nullopt));
    // A page context exists only between beginPage and endPage.
    EXPECT_FALSE(pageContext(printer)) << "no page yet";
    ASSERT_EQ(beginPage(printer), PrintStatus::Ok);
    ContextId page = pageContext(printer);
    ASSERT_TRUE(page);
    EXPECT_EQ(deviceInfo(page).dpiX, 600);
    // At 600 dots per inch this is 8.25 by 10.75 inches, and the ellipse below fills one inch
    // square.
    EXPECT_EQ(deviceInfo(page).size, (Size{4950, 6450}));
    ellipse(page, {0, 0, 600, 600});
    ASSERT_EQ(endPage(printer), PrintStatus::Ok);
    EXPECT_FALSE(isContext(page));
    ASSERT_TRUE(endJob(printer));
    auto jobs = inspect::printedJobs();
    // at() throws if no job was recorded, which fails the test before the plain indexing below can
    // go out of range.
    ASSERT_EQ(jobs.at(0).drawing.size(), 1u);
    // The first index is the page and the second the operation on it.
    ASSERT_EQ(jobs[0].drawing[0].size(), 1u);
    EXPECT_EQ(jobs[0].drawing[0][0].kind, DrawKind::Ellipse);
    EXPECT_EQ(jobs[0].drawing[0][0].box, (Rect{0, 0, 600, 600}));
}

} // namespace
