// Drawing on the Qt surfaces, offscreen: inverting or xor-ing twice gives back every byte,
// inverted regions are exactly the core's scan, clipping keeps to its region, a bitmap
// lands at its place, screen contexts measure fonts at 96 dots an inch, and drawing hands
// back the vector registers with their upper halves unused.
#include "Face/Fonts.h"
#include "Platform/Draw.h"
#include "Platform/Platform.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "Platform/qt/QtBackend.h"
#include "Platform/qt/QtSurface.h"
#include "Win_Face/DeviceFonts.h"
#include "Win_Face/Primitives.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

using namespace platform;

namespace {

intptr_t quietProc(WindowId, Message&) { return 0; }

// Which upper halves of the vector registers the processor holds in use (those of ymm0-15
// and of zmm0-15, from XINUSE); none when it can't tell.
std::optional<uint64_t> upperHalvesInUse() {
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // xgetbv faults unless the system has turned on OSXSAVE, so this has to be asked before the
    // instruction runs.
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return std::nullopt;
    // Bit 2 of this leaf says that xgetbv accepts ecx = 1; with ecx = 0 it would tell which state
    // is enabled, not which is in use.
    if (!__get_cpuid_count(0xd, 1, &a, &b, &c, &d) || !(a & (1u << 2))) return std::nullopt;
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    // Bit 2 stands for the upper halves of the ymm registers, bit 6 for those of zmm0-15. The SSE
    // state has a bit of its own, which may well be set and is masked off.
    return ((uint64_t{high} << 32) | low) & ((1u << 2) | (1u << 6));
#else
    return std::nullopt;
#endif
}

// Each test gets a fresh platform with a frame, an MDI client and a shown child window. It draws
// through dc, the child's context, and reads the result back from the child's surface with
// pixels().
class QtDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static char name[] = "tarvek-test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        startPlatform(makeQtBackend(argc, argv), argc, argv);
        registerWindowClass({"Quiet", quietProc, false, 0});
        frame = createWindow({WindowKind::TopLevel, "Quiet", "frame", {}, 0, {}, 0});
        client = createMdiClient(frame, {}, 10000, 3244);
        child = createWindow({WindowKind::MdiChild, "Quiet", "doc", client, 1, {}, 0}, Placement{Rect{0, 0, 300, 200}});
        showWindow(frame, ShowState::Normal);
        showWindow(child, ShowState::Normal);
        QApplication::processEvents();
        dc = windowContext(child);
        // A background of several colours, so that an inversion shows in every byte.
        for (int i = 0; i < 8; ++i)
            fill(dc, Rect{i * 20, 0, i * 20 + 20, 150}, Color{uint8_t(30 * i), uint8_t(255 - 20 * i), uint8_t(77 + i)});
    }
    void TearDown() override {
        stopPlatform();
        // No event loop runs here, so widgets waiting for deferred deletion are freed by hand;
        // otherwise they could live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The copy is deep, so an image taken before a drawing keeps its bytes while the surface
    // changes. Without a surface the result is a null image.
    QImage pixels() {
        qt::Surface* s = qt::surfaceOf(child);
        return s ? s->image().copy() : QImage();
    }
    WindowId frame, client, child;
    ContextId dc;
};

TEST_F(QtDrawTest, DrawingTwiceInInvertOrXorRestoresEveryByte) {
    const Point hexagon[] = {{60, 40}, {110, 40}, {125, 60}, {110, 80}, {60, 80}, {45, 60}};
    PenSpec dotted;
    dotted.style = PenStyle::Dotted;
    PenSpec thick{PenStyle::Solid, true, PenCap::Flat, PenJoin::Miter, false, 5, {200, 10, 60}};
    std::vector<std::pair<const char*, std::function<void()>>> draws = {
        {"inverted line", [&] {
             setRasterOp(dc, RasterOp::Invert);
             moveTo(dc, {3, 7});
             lineTo(dc, {140, 97});
         }},
        {"xor thick line", [&] {
             setRasterOp(dc, RasterOp::Xor);
             // use returns what was selected before. The second use puts that back and returns the
             // made pen, which is thus released only once it is no longer selected.
             PenId p = use(dc, makePen(thick));
             moveTo(dc, {150, 5});
             lineTo(dc, {20, 120});
             release(use(dc, p));
         }},
        {"inverted dotted rectangle", [&] {
             setRasterOp(dc, RasterOp::Invert);
             PenId p = use(dc, makePen(dotted));
             BrushId b = use(dc, nullBrush());
             rectangle(dc, {10, 10, 131, 91});
             release(use(dc, p));
             use(dc, b);
         }},
        {"round rectangle region", [&] { invert(dc, Region::roundRect({20, 20, 120, 90}, {30, 20})); }},
        {"oval region", [&] { invert(dc, Region::ellipse({15, 25, 140, 100})); }},
        {"hexagon region", [&] { invert(dc, Region::polygon(hexagon)); }},
    };
    for (auto& [name, draw] : draws) {
        SCOPED_TRACE(name);
        QImage before = pixels();
        draw();
        // The line and rectangle drawings leave their raster operation set, so it is put back
        // before anything else is drawn.
        setRasterOp(dc, RasterOp::Copy);
        // Without this check a drawing that did nothing would pass the comparison below.
        EXPECT_NE(pixels(), before) << "it drew";
        // The second pass cancels the first: where the ground's red is 30, the thick pen's 200
        // makes it 30 xor 200 = 214, and 214 xor 200 is 30 again.
        draw();
        setRasterOp(dc, RasterOp::Copy);
        EXPECT_EQ(pixels(), before);
    }
}

// Qt fills with wide vector instructions and may leave their upper halves in use, which
// slows every SSE instruction the engine runs after a paint to less than half its speed.
TEST_F(QtDrawTest, DrawingLeavesTheUpperHalvesOfTheVectorRegistersUnused) {
    if (!upperHalvesInUse()) GTEST_SKIP() << "the processor doesn't tell";
    const Point star[] = {{100, 10}, {130, 100}, {50, 40}, {150, 40}, {70, 100}};
    std::vector<std::pair<const char*, std::function<void()>>> draws = {
        {"fill", [&] { fill(dc, Rect{0, 0, 300, 200}, Color{255, 255, 255}); }},
        {"line", [&] {
             moveTo(dc, {3, 7});
             lineTo(dc, {240, 97});
         }},
        {"round rectangle", [&] { roundRect(dc, {10, 10, 131, 91}, {12, 12}); }},
        {"inverted polygon", [&] { invert(dc, Region::polygon(star)); }},
    };
    for (auto& [name, draw] : draws) {
        draw();
        // Read straight after the drawing, before other code can change the registers' state. 0
        // means that neither the ymm nor the zmm bit is set.
        EXPECT_EQ(upperHalvesInUse(), 0u) << name;
    }
}

TEST_F(QtDrawTest, InvertedRegionsAreTheCoresScanPixelForPixel) {
    const Point star[] = {{100, 10}, {130, 100}, {50, 40}, {150, 40}, {70, 100}};
    for (const Region& region : {Region::ellipse({10, 10, 77, 53}), Region::roundRect({30, 5, 101, 66}, {25, 17}),
                                 Region::polygon(star)}) {
        // White again for each region, so that an inverted pixel is black and a red of 0 tells
        // that it was inverted.
        fill(dc, Rect{0, 0, 200, 150}, Color{255, 255, 255});
        invert(dc, region);
        QImage image = pixels();
        int wrong = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                wrong += (qRed(image.pixel(x, y)) == 0) != region.contains({x, y});
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(QtDrawTest, ClippingKeepsToItsRegion) {
    Region oval = Region::ellipse({20, 20, 90, 70});
    // The fill covers far more than the oval, so only the clip can hold it back. The striped
    // background has a blue of 77 or more, so none of it passes for pure red.
    clipTo(dc, &oval);
    fill(dc, Rect{0, 0, 200, 150}, Color{255, 0, 0});
    clipTo(dc, nullptr);
    QImage image = pixels();
    int wrong = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            wrong += (image.pixel(x, y) == qRgb(255, 0, 0)) != oval.contains({x, y});
    EXPECT_EQ(wrong, 0);
}

TEST_F(QtDrawTest, ABitmapIsCopiedInItsOwnSizeToItsPlace) {
    QImage arrow(7, 4, QImage::Format_RGB32);
    // A triangle pointing down, with 7, 5, 3 and 1 black pixels in its rows, so that a shifted or
    // upside-down copy would not match.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) arrow.setPixel(x, y, x >= y && x < 7 - y ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    arrow.save(&buffer, "PNG");
    ErrorList errors;
    useResources(Resources::parse("bitmap 31 \"arrow.png\"\n", errors, {{"arrow.png", png.toStdString()}}));
    ASSERT_TRUE(errors.empty());
    BitmapId bitmap = loadBitmap(31);
    setMapping(dc, {MapMode::Anisotropic, {0, 0}, {0, 0}, {1, 1}, {2, 2}}); // zoom 2
    // The zoom moves the place but not the size: logical (10, 10) lands at pixel (20, 20), and the
    // bitmap still covers 7 by 4 pixels.
    DrawBitmap_fc(dc, bitmap, 10, 10);
    QImage image = pixels();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(image.pixel(20 + x, 20 + y), arrow.pixel(x, y)) << x << "," << y;
    EXPECT_TRUE(release(bitmap));
    useResources(Resources{});
}

TEST_F(QtDrawTest, ScreenFontsAreMadeAt96DotsAnInch) {
    EXPECT_EQ(deviceInfo(dc).dpiY, 96);
    EXPECT_EQ(deviceInfo(dc).colorBits, 32);
    fontspec_fc spec;
    InitFontSpec_fc(&spec);
    spec.size = 12;
    // 12 points at 96 dots an inch are 12 * 96 / 72 = 16 pixels; the minus sign marks the height
    // as that of the em, not of the whole line.
    FontSpec system = SystemFontSpec_fc(spec, deviceInfo(dc).dpiY);
    EXPECT_EQ(system.height, -16);
    use(dc, makeFont(system));
    TextMetrics m = textMetrics(dc);
    EXPECT_GE(m.ascent + m.descent, 16) << "an em of 16 pixels";
    EXPECT_LT(m.ascent + m.descent, 24);
    EXPECT_GT(textExtent(dc, "WWWW").width, textExtent(dc, "W").width);
    fill(dc, Rect{0, 0, 200, 150}, Color{255, 255, 255});
    moveTo(dc, {5, 30});
    text(dc, "Tarvek");
    EXPECT_GT(penPosition(dc).x, 5);
    QImage image = pixels();
    int inked = 0;
    // The rows reach from above the baseline at 30 to just below it, and the columns end where
    // drawing the text left the pen. Softened edges count as ink too.
    for (int y = 10; y < 36; ++y)
        for (int x = 5; x < penPosition(dc).x; ++x) inked += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 20) << "drawn above its baseline";
}

} // namespace
