// Mapping between logical units and pixels, the drawing objects and their selection, and
// what each drawing call hands the backend, recorded headless in device pixels.
#include "Platform/Draw.h"

#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "support/ScopedPlatform.h"

using namespace platform;

namespace {

// The tests open one window whose procedure answers 0 to every message, set up its drawing
// context, make drawing calls and read back what the headless platform recorded. Most expected
// numbers follow from the mapping: subtract the logical origin, multiply by device extent over
// logical extent, then add the device origin. Pens, brushes, fonts and bitmaps are handles that a
// context holds while they are selected, so the order of selecting, deselecting and releasing
// matters.
intptr_t quietProc(WindowId, Message&) { return 0; }

class DrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The class has to be registered before createWindow can name it.
        registerWindowClass({"Quiet", quietProc, false, 0});
        window = createWindow({WindowKind::TopLevel, "Quiet", "", {}, 0, {}, 0});
        dc = windowContext(window);
    }
    // Zoom 2: one logical unit is two pixels.
    void zoom2() { setMapping(dc, {MapMode::Anisotropic, {0, 0}, {0, 0}, {1, 1}, {2, 2}}); }
    // Gives the newest recorded operation, or a default one when nothing was drawn, so a missing
    // call shows up as a failed comparison and not as back() on an empty vector.
    DrawOp last() {
        std::vector<DrawOp> ops = headless::inspect::drawOps();
        return ops.empty() ? DrawOp{} : ops.back();
    }
    ScopedPlatform scope;
    WindowId window;
    ContextId dc;
};

TEST_F(DrawTest, MappingsTurnLogicalUnitsIntoPixelsAndBack) {
    EXPECT_EQ(windowContext(window), dc) << "one context per window";
    // The pixel mode uses only the logical origin, 10 - 5 = 5, and ignores the extents 3 and 7.
    // Scrolled, 10 * 2 - 30 = -10. At one third, 5 becomes 1.67 and rounds to 2, and -5 rounds to
    // -2, symmetrically about zero. The isotropic row has ratios 4 and 2 and uses the smaller on
    // both axes.
    struct Row {
        const char* name;
        Mapping mapping;
        Point logical, device;
    } rows[] = {
        {"pixels", {MapMode::Pixels, {5, 5}, {0, 0}, {3, 3}, {7, 7}}, {10, 20}, {5, 15}},
        {"zoom 2", {MapMode::Anisotropic, {0, 0}, {0, 0}, {100, 50}, {200, 100}}, {10, 20}, {20, 40}},
        {"zoom 2 scrolled", {MapMode::Anisotropic, {0, 0}, {-30, 0}, {100, 50}, {200, 100}}, {10, 20}, {-10, 40}},
        {"zoom 1/3 rounds", {MapMode::Anisotropic, {0, 0}, {0, 0}, {300, 300}, {100, 100}}, {5, -5}, {2, -2}},
        {"isotropic keeps units square", {MapMode::Isotropic, {0, 0}, {0, 0}, {100, 100}, {400, 200}}, {10, 10}, {20, 20}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        setMapping(dc, r.mapping);
        EXPECT_EQ(toDevice(dc, r.logical), r.device);
    }
    setMapping(dc, {MapMode::Anisotropic, {0, 0}, {-30, 0}, {100, 50}, {200, 100}});
    // The inverse of the scrolled row: (-10 + 30) / 2 = 10 and 40 / 2 = 20.
    EXPECT_EQ(toLogical(dc, {-10, 40}), (Point{10, 20}));
    fill(dc, Rect{10, 10, 0, 0}, Color{1, 2, 3}); // corners in either order
    ASSERT_EQ(headless::inspect::fills().size(), 1u);
    // The corners map to (-10, 20) and (-30, 0), and are then put in ascending order.
    EXPECT_EQ(headless::inspect::fills()[0].device, (Rect{-30, 0, -10, 20}));
    destroyWindow(window);
    EXPECT_FALSE(windowOfContext(dc)) << "the context went with its window";
}

TEST_F(DrawTest, ObjectsAreReleasedOnlyWhenNoContextHoldsThem) {
    EXPECT_EQ(currentPen(dc), blackPen()) << "a new context's objects";
    EXPECT_EQ(currentBrush(dc), whiteBrush());
    EXPECT_EQ(currentFont(dc), systemFont());
    PenId red = makePen({PenStyle::Solid, true, PenCap::Flat, PenJoin::Miter, false, 3, {255, 0, 0}});
    // `use` returns the object that was selected before, so a caller can put it back later.
    EXPECT_EQ(use(dc, red), blackPen());
    EXPECT_FALSE(release(red)) << "still selected";
    // A refused release leaves the pen fully usable.
    EXPECT_TRUE(penSpec(red));
    EXPECT_EQ(use(dc, blackPen()), red);
    EXPECT_TRUE(release(red));
    EXPECT_FALSE(penSpec(red)) << "a released handle names nothing";
    // Selecting a dead handle changes nothing and returns the pen that is still current.
    EXPECT_EQ(use(dc, red), blackPen()) << "a released pen is not selected";
    EXPECT_EQ(currentPen(dc), blackPen());
    EXPECT_FALSE(release(blackPen())) << "stock objects stay";
    EXPECT_FALSE(release(nullBrush()));
    EXPECT_FALSE(brushColor(nullBrush()));
    FontId f = makeFont({"Arial", -10, 700, false, false});
    ContextId memory = makeMemoryContext(dc);
    use(memory, f);
    EXPECT_FALSE(release(f)) << "selected in another context";
    // Deleting a context gives up its selections, so the font need not be deselected first.
    deleteContext(memory);
    EXPECT_FALSE(isContext(memory));
    EXPECT_TRUE(release(f)) << "the deleted context let it go";
}

TEST_F(DrawTest, ShapesReachTheBackendInDevicePixelsWithTheContextsTools) {
    zoom2();
    PenId thick = makePen({PenStyle::Solid, true, PenCap::Flat, PenJoin::Miter, true, 3, {0, 0, 255}});
    BrushId green = makeBrush({0, 255, 0});
    use(dc, thick);
    use(dc, green);
    setRasterOp(dc, RasterOp::Xor);
    rectangle(dc, {1, 2, 11, 7});
    DrawOp op = last();
    EXPECT_EQ(op.kind, DrawKind::Rectangle);
    EXPECT_EQ(op.window, window);
    // Each logical coordinate is doubled: 1, 2, 11, 7 become 2, 4, 22, 14.
    EXPECT_EQ(op.box, (Rect{2, 4, 22, 14}));
    EXPECT_EQ(op.pen.width, 6) << "a geometric pen scales";
    EXPECT_TRUE(op.pen.insideFrame);
    ASSERT_TRUE(op.brush);
    EXPECT_EQ(op.brush->green, 255);
    EXPECT_EQ(op.op, RasterOp::Xor);
    EXPECT_FALSE(op.clip);
    moveTo(dc, {5, 5});
    lineTo(dc, {10, 0});
    EXPECT_EQ(last().points, (std::vector<Point>{{10, 10}, {20, 0}}));
    EXPECT_EQ(penPosition(dc), (Point{10, 0})) << "the pen moved to the end";
    const Point from{20, 0}, to{0, 0};
    arc(dc, {0, 0, 10, 10}, from, to);
    // The start and end points of an arc go through the mapping just as its box does.
    EXPECT_EQ(last().points, (std::vector<Point>{{40, 0}, {0, 0}}));
    // Clipping is in device pixels, and a repaint limits it further.
    Region left = Region::rect({0, 0, 10, 100});
    clipTo(dc, &left);
    limitPainting(dc, Rect{5, 5, 50, 50});
    ellipse(dc, {0, 0, 4, 4});
    ASSERT_TRUE(last().clip);
    // The intersection of {0, 0, 10, 100} and {5, 5, 50, 50}. Neither is doubled, although the
    // zoom is 2.
    EXPECT_EQ(last().clip->bounds(), (Rect{5, 5, 10, 50}));
    EXPECT_EQ(clip(dc), left) << "the limit is not the context's clipping";
    // Both the limit and the clipping have to be lifted, or the invert below would still carry a
    // clip.
    limitPainting(dc, std::nullopt);
    clipTo(dc, nullptr);
    invert(dc, Region::rect({0, 0, 3, 3}));
    EXPECT_EQ(last().op, RasterOp::Invert);
    EXPECT_FALSE(last().clip);
    EXPECT_EQ(rasterOp(dc), RasterOp::Xor) << "inverting a region leaves the raster op";
}

TEST_F(DrawTest, TextIsMeasuredAndDrawnWithTheNoDisplayMetricInLogicalUnits) {
    zoom2();
    use(dc, makeFont({"Arial", -10, 400, false, false})); // 20 pixels
    TextMetrics m = textMetrics(dc);
    EXPECT_EQ(m.ascent, 10);
    // 5 pixels are 2.5 logical units at zoom 2, which rounds up to 3.
    EXPECT_EQ(m.descent, 3) << "5 pixels, rounded";
    EXPECT_EQ(m.maxWidth, 10);
    // Three characters of 12 pixels make 36 pixels, or 18 logical units.
    EXPECT_EQ(textExtent(dc, "abc"), (Size{18, 13})) << "12 pixels a character";
    EXPECT_EQ(textExtent(dc, "\xC3\xA9t\xC3\xA9").width, 18) << "characters, not bytes";
    EXPECT_EQ(bytesThatFit(dc, "\xC3\xA9t\xC3\xA9", 12), 3u) << "never inside a character";
    EXPECT_EQ(bytesThatFit(dc, "abc", 5), 0u);
    EXPECT_EQ(bytesThatFit(dc, "abc", 100), 3u);
    setTextColor(dc, {9, 8, 7});
    moveTo(dc, {5, 20});
    text(dc, "ab");
    DrawOp op = last();
    EXPECT_EQ(op.kind, DrawKind::Text);
    EXPECT_EQ(op.text, "ab");
    EXPECT_EQ(op.points[0], (Point{10, 40}));
    EXPECT_EQ(op.font.height, -20);
    EXPECT_EQ(op.color.red, 9);
    // Two characters of 6 units move the pen from 5 to 17; its height stays.
    EXPECT_EQ(penPosition(dc), (Point{17, 20})) << "moved past the text";
    // Earlier text would otherwise be counted among the starts collected below.
    headless::inspect::clearDrawOps();
    moveTo(dc, {0, 0});
    tabbedText(dc, "a\tbc\t\td", 8); // stops every 16 pixels from the start
    std::vector<Point> starts;
    for (const DrawOp& run : headless::inspect::drawOps()) starts.push_back(run.points[0]);
    // "a" ends at 12, so its tab goes to 16. "bc" ends at 40, the first tab after it goes to 48
    // and the second to 64, where "d" starts.
    EXPECT_EQ(starts, (std::vector<Point>{{0, 0}, {16, 0}, {64, 0}})) << "an empty run draws nothing";
}

TEST_F(DrawTest, BitmapsCopyThroughMemoryContextsAndScrollsUncoverTheirBand) {
    ErrorList errors;
    // Just the PNG signature and the start of its header, enough to give a size of 7 by 5. The
    // explicit length is needed because the text contains zero bytes.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x07\0\0\0\x05", 24);
    useResources(Resources::parse("bitmap 77 \"dot.png\"\n", errors, {{"dot.png", png}}));
    ASSERT_TRUE(errors.empty());
    BitmapId dot = loadBitmap(77);
    EXPECT_EQ(bitmapSize(dot), (Size{7, 5}));
    EXPECT_FALSE(loadBitmap(78));
    ContextId memory = makeMemoryContext(dc);
    // Selecting a bitmap into a window's context is refused with an empty handle.
    EXPECT_FALSE(use(dc, dot)) << "only a memory context holds a bitmap";
    use(memory, dot);
    // A memory context takes its size from the bitmap selected into it.
    EXPECT_EQ(deviceInfo(memory).size, (Size{7, 5}));
    EXPECT_EQ(deviceInfo(dc).dpiY, 72);
    copyBits(dc, {10, 10, 17, 15}, memory, {0, 0});
    DrawOp op = last();
    EXPECT_EQ(op.kind, DrawKind::CopyBits);
    EXPECT_EQ(op.sourceBitmap, dot);
    EXPECT_EQ(op.box, (Rect{10, 10, 17, 15}));
    EXPECT_FALSE(release(dot)) << "selected";
    // The context has to go first, since it still holds the bitmap.
    deleteContext(memory);
    EXPECT_TRUE(release(dot));
    Region uncovered;
    scrollArea(dc, {0, 0, 100, 50}, 0, -10, &uncovered);
    // Moving the content up by 10 leaves the bottom band, 40 to 50, to be repainted.
    EXPECT_EQ(uncovered, Region::rect({0, 40, 100, 50}));
    EXPECT_EQ(last().points[0], (Point{0, -10}));
    useResources(Resources{});
}

} // namespace
